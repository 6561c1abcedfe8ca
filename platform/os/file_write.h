// The one way the program writes a user's file, so that no byte of it is
// lost or changed without the user's say.
//
// A new text goes to a temporary file beside the file it stands for, made
// with O_CREAT | O_EXCL | O_NOFOLLOW under a name with a random part, so
// that nothing planted under a name we chose is ever opened, truncated or
// followed. It is flushed to the disk and only then renamed over the file,
// and the directory is synced after. Until the directory holds the new name
// the old file stays reachable under a second hard link, so that a failure
// at any step (open, write, fsync, rename, directory sync) leaves the old
// file byte for byte and no temporary behind.
//
// The low steps (namespace seam) are plain system calls on buffers the
// caller prepared, so the editor's recovery can use them inside a signal
// handler. A test can make any step fail (set_write_fault).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"
#include "platform/os/files.h"

namespace platform {

enum class WriteStep { open, write, fsync, rename, dir_sync };

// Called before every step of every write: a non-zero errno makes the step
// fail with it. For tests; nullptr (the default) lets every step run.
using WriteFault = int (*)(WriteStep step);
void set_write_fault(WriteFault fault);

namespace seam {

// Room for any path the seam builds (a name beside a path of PATH_MAX).
inline constexpr std::size_t path_room = 4096 + 64;

// "<dir>/.<name>.<16 random hex digits>.<tag>" beside target, into out;
// false when it does not fit.
bool temp_name_beside(const char* target, const char* tag, char* out, std::size_t room);
// A new file, never an existing name or a link: O_CREAT | O_EXCL | O_NOFOLLOW.
// Each returns 0 or the errno of the failure.
int open_new(const char* path, mode_t mode, int* fd);
int write_all(int fd, const void* data, std::size_t size);
int sync(int fd);
// Puts a finished, closed temporary in place of target and syncs the
// directory. replace false: only where nothing has target's name (EEXIST
// otherwise). On failure the temporary is gone and target is as it was.
int install(const char* temp, const char* target, bool replace);

}  // namespace seam

// The file a path stands for: symbolic links followed, however many, to
// the name they end at (which need not exist yet). Other paths unchanged.
std::string link_target(const std::string& path);

// A file written whole beside the one it replaces, put in place by commit.
// Errors raise RuntimeError(7000 + DOS code); the temporary is then gone.
class AtomicFile {
 public:
  // path: the file to replace or make; links are followed to their target,
  // so a link stays a link. A name the program chose itself (follow_links
  // false) is never followed: a link there is replaced. The new file gets
  // the old one's permissions and owner, or those of any new file when
  // there is none.
  explicit AtomicFile(const std::string& path, bool follow_links = true);
  ~AtomicFile();  // without a commit the temporary is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // The rest of an open file descriptor; from names it in errors.
  void copy_from(int fd, const std::string& from);
  void set_mode(mode_t mode);
  void set_modification_time(const timespec& t);
  // Flush, sync, rename, directory sync. replace false: only where no file
  // has the name; then false and nothing changed when one has.
  bool commit(bool replace = true);
  // Gives up: the temporary goes, the old file stays.
  void discard();

  const std::string& target() const { return target_; }
  bool existed() const { return existed_; }

 private:
  std::string target_;
  std::string temp_;
  UniqueFd fd_;
  bool existed_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::optional<timespec> mtime_;
};

// Overwrites the start of an existing file in place, without a copy of the
// rest: one write of bytes over old (the same size), then a sync. Nothing
// is written, and false returned, when the file is no longer the one
// `expect` describes or its start is no longer old (it changed on disk).
bool overwrite_start(const std::string& path, std::string_view old, std::string_view bytes,
                     const FileIdentity& expect);

}  // namespace platform
