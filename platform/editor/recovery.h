// Recovery of an edit: the text being edited, kept beside its file so that
// neither a signal nor SIGKILL nor a power cut costs more than the last two
// seconds of typing.
//
// The recovery file of "info" is ".info.recover"; while that one holds text
// the user has not dealt with, a later edit keeps its text in
// ".info.recover.2", then ".3" and so on, never over an earlier one. It is
// written through the file-writing seam (temporary file with a random
// name, fsync, rename): by a background thread once the user has not typed
// for two seconds, and from the signal handler when the program is ended
// (editor_emergency_save, editor.h).
#pragma once

#include <string>
#include <vector>

#include "platform/editor/piece_text.h"

namespace platform {

// The recovery files kept beside a file, by their first name: base, then
// base.2, base.3, ...; ordinary files only, in that order.
std::vector<std::string> kept_recoveries(const std::string& base);

// The recovery file of one edit. The Pantry keeps it over the whole pass:
// the editor writes it, the Pantry removes it once the text is saved or
// the user confirmed throwing it away.
class RecoveryFile {
 public:
  // base: the first name (".info.recover" beside "info"). The name used is
  // the first of the series that nothing has yet.
  explicit RecoveryFile(std::string base);
  const std::string& base() const { return base_; }
  const std::string& path() const { return path_; }
  // path holds text of this edit: it was written, or restored from.
  bool ours() const { return ours_; }
  // A kept file whose text the user restored: from now on this edit's.
  void adopt(const std::string& path);
  // Removes the file when it is ours, after any write in progress ends.
  void remove();

  // For the writers: the name was taken meanwhile, the next free one, or
  // this edit's text is in path now.
  void advance();
  void written(const std::string& path);

 private:
  std::string base_, path_;
  bool ours_ = false;
};

// While one lives, the editor's text is kept: the signal handler writes it
// (editor_emergency_save), and keep_now() writes it in the background.
class RecoveryGuard {
 public:
  // holds_text: the file has this very text already (a restored one).
  RecoveryGuard(RecoveryFile& file, const PieceText& text, bool holds_text);
  ~RecoveryGuard();
  RecoveryGuard(const RecoveryGuard&) = delete;
  RecoveryGuard& operator=(const RecoveryGuard&) = delete;

  // The text differs from what was last kept (or given to a write).
  bool due() const;
  // A background write is under way.
  bool busy() const;
  // Starts a background write of the text as it is now. Costs a copy of
  // the piece list, never of the text.
  void keep_now();
  // After a background write ended: nothing, or a message for the user
  // when it failed.
  std::string collect();
  // Before the text's memory goes: a write in progress stops reading it.
  void release_text();

 private:
  RecoveryFile& file_;
  const PieceText& text_;
  std::vector<Piece> kept_;
  bool armed_ = false;
};

}  // namespace platform
