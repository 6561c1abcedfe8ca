// The full-screen text editor. It works in the current front window, keeps
// the text as bytes, shows valid UTF-8 as characters and anything else as
// visible placeholders, and never changes a byte it was not asked to.
//
// Layout: the window's first row is the header (the header texts, line,
// column and insert or overwrite mode); the rows below show the text. The
// status line goes on the screen row below the window (row 24 under the
// Pantry's windows), in a window of its own, or in the window's last row
// when the window reaches the bottom of the screen. Prompts and messages
// take the status line's place while they are shown.
#pragma once

#include <functional>
#include <string>

#include "platform/console/console.h"
#include "platform/editor/recovery.h"
#include "platform/editor/user_menu.h"

namespace platform {

// Windows the editor makes while it runs (the program's own go up to 26; the
// error reports keep 124 and the console 127).
namespace editor_window {
inline constexpr int status = 120, help = 121, user_menu = 122;
}

struct EditorCall {
  std::string text;
  std::string header1;      // first header text (may be empty)
  std::string header2;      // second header text: the file's full name
  long start_position = 0;  // byte offset of the cursor at the start
  std::string help_file;    // shown by F1
  std::string status_line;
  UserMenuHook user_menu;                        // called for entries 1 to 8
  std::function<void(int number)> report_error;  // the facility error report
  // The labels F9 lists; nullptr: editor_user_menu().
  const UserMenu* menu = nullptr;
  // Where the unsaved text is kept: two seconds after the last key, and
  // when the program is ended while the editor runs (a signal through
  // editor_emergency_save, Ctrl-Break). nullptr: nowhere.
  RecoveryFile* recovery = nullptr;
  // The file the text is saved to; Ctrl-K W will not write over it by any
  // name, so the file and the editor never disagree behind the user's back.
  // Empty: no such file.
  std::string file_path;
  // The text already differs from its file (an edit whose save failed comes
  // back, a restored recovery): Esc asks before throwing it away, and it is
  // recovered on a signal.
  bool text_changed = false;
  // The recovery file holds this very text already (it was restored from it).
  bool recovery_holds_text = false;
  // Asked at F10 and Ctrl-K S before the text is saved: a question for
  // the status row, where y goes on and any other key goes back to the
  // text; an empty answer asks nothing.
  std::function<std::string()> save_question;
  // Ctrl-K S: saves the text with the cursor at `position` and goes on
  // editing. It answers with what the save changed at the text's start
  // (its first `replaced` bytes became `start`), or raises RuntimeError,
  // reported, with nothing changed. Empty: Ctrl-K S saves nothing.
  struct Saved {
    std::size_t replaced = 0;
    std::string start;
  };
  std::function<Saved(std::string text, long position)> save;
  // A file Ctrl-K R read, before it goes in at the cursor (name as typed).
  std::function<void(const std::string& name, std::string& text)> reading_in;
  // Where word wrap and auto-indent are kept (editor_options.h); empty:
  // both start off and are not kept.
  std::string options_file;
};

struct EditorResult {
  // After F10 the edited text; after Esc the text as it came in, since the
  // user chose to throw the changes away.
  std::string text;
  long position = 0;  // byte offset of the cursor at the end
  int status = 0;     // 0: ended with F10 (save); 1: ended with Esc
};

// The user-menu request's mode flag: 0 insert, 1 overwrite.
EditorResult run_editor(Console& con, EditorCall call);

// Writes the text of the running editor to its recovery file when it has
// changed. Safe inside a signal handler: open, write, fsync, rename, close
// on memory prepared beforehand. Does nothing when no editor runs. False
// when the text could not be kept; editor_recovery_failure() then says why
// (and editor_recovery_report() writes that to standard error).
bool editor_emergency_save() noexcept;
const char* editor_recovery_failure() noexcept;
void editor_recovery_report() noexcept;

}  // namespace platform
