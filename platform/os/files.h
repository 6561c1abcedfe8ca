// Files, directories and names. Names are Linux names; a failing
// operation raises RuntimeError(7000 + the DOS error code that matches
// errno). Saving never risks the old file: temporary file, flush, rename.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The DOS error code for an errno value (2 file not found, 3 path not found,
// 5 access denied, ...); one table for the whole program.
int dos_error_code(int errno_value);
// Raises RuntimeError(7000 + dos_error_code(errno_value)).
[[noreturn]] void raise_file_error(int errno_value, const std::string& what);
// The same for operation op on path, except that a missing directory part
// of path is "path not found" (3), not "file not found".
[[noreturn]] void raise_path_error(int errno_value, const std::string& path, const char* op);

// A line that holds a whole number: optional blanks, an optional minus,
// at least one digit, then only blanks; -32768 to 32767. Anything else
// (a tab, a plus sign, a letter, too large) gives nothing.
std::optional<int> parse_whole_number(std::string_view line);

// What tells that a file changed on disk since it was read: which file it
// is, its size and its modification time to the nanosecond.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
  template <typename Stat>  // struct stat, without its header here
  static FileIdentity of(const Stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  }
};
// Links followed; nothing when there is no such file.
std::optional<FileIdentity> identity_of(const std::string& path);

// Only ordinary files (and links to them) are opened: a FIFO, device or
// socket raises err::not_a_file at once instead of blocking, a directory
// err::access_denied.
class File {
 public:
  enum class Mode { read, write, append, modify };  // modify: created empty when absent
  File() = default;
  File(const std::string& path, Mode mode);  // raises on failure
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fp_ != nullptr; }
  const std::string& path() const { return path_; }
  FileIdentity identity() const;
  int descriptor() const { return fp_ ? fileno(fp_) : -1; }

  // A line feed ends a line, carriage returns are dropped, a last line
  // without a line end counts; nothing at the end of the file.
  std::optional<std::string> read_line();
  // The next line as a whole number (parse_whole_number); nothing at the
  // end of the file or when the line is not one.
  std::optional<int> read_number_line();
  // The rest of the file as one text, bytes unchanged.
  std::string read_all();

  void write(std::string_view text);
  void write_int(long long v);
  void line_end();  // CR LF
  void rewind();    // later writes overwrite from the start
  void flush();     // to the operating system and to the disk
  void close();     // closing a closed file does nothing

 private:
  std::FILE* fp_ = nullptr;
  std::string path_;
};

bool file_exists(const std::string& path);  // an ordinary file
bool is_directory(const std::string& path);
void delete_file(const std::string& path);
// Raises "Access denied" (the operation op named) when path is an ordinary
// file without write rights: no write bit for anyone (root too), or none
// for this user. Deletes, copies and saves all ask it first.
void refuse_read_only(const std::string& path, const char* op);
// Copies, replacing an existing target and keeping the source's
// modification time. A copy onto the same file leaves it intact and
// returns false; otherwise true.
bool copy_file(const std::string& from, const std::string& to);
// Writes contents to a temporary file beside path, flushes it to disk and
// renames it over path, keeping path's permissions when it existed.
void save_file_atomically(const std::string& path, std::string_view contents);

// Ordinary files (not directories) of dir that match pattern, bare names,
// sorted by name. "*." matches names without a dot; '*' and '?' as usual.
// An empty dir is the current directory.
std::vector<std::string> list_files(const std::string& dir, const std::string& pattern);
bool matches_pattern(std::string_view name, std::string_view pattern);
// Joins a directory text and a name: empty means the current directory,
// a separator is supplied when missing, an absolute name stands alone.
std::string join_path(std::string_view dir, std::string_view name);
// The name without its directory.
std::string base_name(std::string_view path);

// The current directory's full name.
std::string current_directory();
// Free bytes of the file system that holds dir (the current one if empty).
double free_disk_space(const std::string& dir = "");

}  // namespace platform
