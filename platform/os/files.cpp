// File and system services on POSIX. Every failure goes through the one
// errno table below, so the numbers users see stay the DOS ones whatever
// call failed. Files are stdio streams opened from our own open(2) so that
// we choose the flags (close-on-exec, no truncation in modify mode).
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/base/error.h"
#include "platform/base/scope_exit.h"
#include "platform/base/unique_fd.h"
#include "platform/base/utf8.h"
#include "platform/os/file_write.h"

namespace platform {

namespace {

struct ErrnoCode {
  int errno_value;
  int dos_code;
};

// errno -> DOS error code. EIO is listed as a write fault; reads report
// a read fault themselves (raise_read_error).
constexpr ErrnoCode errno_table[] = {
    {ENOENT, 2}, {ENOTDIR, 3},   {ELOOP, 3},   {EMFILE, 4},         {ENFILE, 4},   {EACCES, 5},  {EPERM, 5},
    {EISDIR, 5}, {ENOTEMPTY, 5}, {EBADF, 6},   {ENOMEM, 8},         {EAGAIN, 8},   {ENODEV, 15}, {ENXIO, 15},
    {EXDEV, 17}, {EROFS, 19},    {EIO, 29},    {EBUSY, 32},         {ETXTBSY, 32}, {ENOSPC, 39}, {EDQUOT, 39},
    {EFBIG, 39}, {EEXIST, 80},   {EINVAL, 87}, {ENAMETOOLONG, 206}, {EILSEQ, 123},
};

constexpr int fallback_dos_code = 87;  // invalid parameter: nothing closer

[[noreturn]] void raise_dos(int dos_code, const std::string& what) {
  throw RuntimeError(err::dos_base + dos_code, what);
}

// The parent directory text of path, or empty when path names an entry
// of the current directory.
std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// ENOENT means "path not found" when it is the directory part that is
// missing, not the file itself.
void raise_path_error(int e, const std::string& path, const char* op) {
  std::string what = std::string(op) + " " + path + ": " + std::strerror(e);
  if (e == ENOENT) {
    auto parent = parent_of(path);
    if (!parent.empty() && !is_directory(parent)) raise_dos(3, what);
  }
  raise_file_error(e, what);
}

namespace {

// A directory that is itself missing is "path not found".
[[noreturn]] void raise_directory_error(int e, const std::string& dir, const char* op) {
  std::string what = std::string(op) + " " + dir + ": " + std::strerror(e);
  if (e == ENOENT) raise_dos(3, what);
  raise_file_error(e, what);
}

[[noreturn]] void raise_read_error(int e, const std::string& path) {
  std::string what = "read " + path + ": " + std::strerror(e);
  if (e == EIO) raise_dos(30, what);
  raise_file_error(e, what);
}

// A C path must not hold a NUL: the system would silently cut the name.
const char* c_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw RuntimeError(err::invalid_name, "NUL in file name");
  return path.c_str();
}

// fsync refuses objects that cannot be synchronised (pipes, devices);
// that is not a failure of the data.
bool sync_failed(int fd) {
  if (::fsync(fd) == 0) return false;
  return errno != EINVAL && errno != EROFS;
}

// '?' stands for one character, as the file list shows it: a byte that is
// not UTF-8 is one of its own.
std::size_t next_char(std::string_view s, std::size_t i) {
  const Utf8Sequence q = utf8_sequence(s, i);
  return i + (q.kind == Utf8Sequence::Kind::character ? q.length : 1);
}

bool glob_match(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = next_char(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last '*' swallow one more character and try again.
      p = star + 1;
      n = star_n = next_char(name, star_n);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// A read-only file is not deleted or replaced, as on DOS; the system
// itself would only ask whether the directory is writable. Read-only is
// the file's own mode, no write bit for anyone, so that root is refused
// too; a file this user may not write is refused as well.
void refuse_read_only(const std::string& path, const char* op) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      (::access(path.c_str(), W_OK) != 0 && errno == EACCES))
    raise_path_error(EACCES, path, op);
}

int dos_error_code(int errno_value) {
  for (const auto& entry : errno_table) {
    if (entry.errno_value == errno_value) return entry.dos_code;
  }
  return fallback_dos_code;
}

void raise_file_error(int errno_value, const std::string& what) {
  raise_dos(dos_error_code(errno_value), what);
}

std::optional<int> parse_whole_number(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && line[i] == '-') {
    negative = true;
    ++i;
  }
  std::size_t digits_start = i;
  long value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    value = value * 10 + (line[i] - '0');
    if (value > 32768) return std::nullopt;  // also keeps long leading-zero-free texts from overflowing
    ++i;
  }
  if (i == digits_start) return std::nullopt;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i != line.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int>(value);
}

// --- File

File::File(const std::string& path, Mode mode) : path_(path) {
  int flags = O_CLOEXEC;
  const char* stdio_mode = "rb";
  switch (mode) {
    case Mode::read:
      flags |= O_RDONLY;
      break;
    case Mode::write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      stdio_mode = "wb";
      break;
    case Mode::append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      stdio_mode = "ab";
      break;
    case Mode::modify:
      flags |= O_RDWR | O_CREAT;
      stdio_mode = "r+b";
      break;
  }
  // Non-blocking until we know it is an ordinary file: opening a FIFO
  // would wait for a writer, and reading it for ever.
  UniqueFd fd(::open(c_path(path), flags | O_NONBLOCK | O_NOCTTY, 0666));
  // ENXIO: a FIFO nobody reads, opened for writing.
  if (!fd && errno == ENXIO) throw RuntimeError(err::not_a_file, "open " + path + ": not an ordinary file");
  if (!fd) raise_path_error(errno, path, "open");
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) raise_path_error(errno, path, "open");
  if (!S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) raise_path_error(EISDIR, path, "open");
    throw RuntimeError(err::not_a_file, "open " + path + ": not an ordinary file");
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  fp_ = ::fdopen(fd.get(), stdio_mode);
  if (fp_ == nullptr) raise_path_error(errno, path, "open");
  fd.release();  // the stream's now
}

File::~File() {
  if (fp_ != nullptr) std::fclose(fp_);
}

File::File(File&& other) noexcept : fp_(other.fp_), path_(std::move(other.path_)) {
  other.fp_ = nullptr;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fp_ != nullptr) std::fclose(fp_);
    fp_ = other.fp_;
    path_ = std::move(other.path_);
    other.fp_ = nullptr;
  }
  return *this;
}

namespace {

std::FILE* open_stream(std::FILE* fp, const std::string& path) {
  if (fp == nullptr) throw RuntimeError(err::invalid_handle, "file not open: " + path);
  return fp;
}

// stdio wants a flush or a seek between writing and reading on one stream.
void prepare_read(std::FILE* fp, const std::string& path) {
  if (__fwriting(fp) && __freadable(fp) && std::fflush(fp) != 0) raise_path_error(errno, path, "write");
}

void prepare_write(std::FILE* fp, const std::string& path) {
  if (__freading(fp) && __fwritable(fp) && std::fseek(fp, 0, SEEK_CUR) != 0)
    raise_path_error(errno, path, "seek");
}

}  // namespace

std::optional<std::string> File::read_line() {
  auto* fp = open_stream(fp_, path_);
  prepare_read(fp, path_);
  // getline finds the line feed inside stdio's buffer: any length, one pass.
  char* raw = nullptr;
  std::size_t capacity = 0;
  ssize_t n = ::getline(&raw, &capacity, fp);
  std::unique_ptr<char, decltype(&std::free)> owned(raw, &std::free);
  if (n < 0) {
    if (std::ferror(fp)) raise_read_error(errno, path_);
    return std::nullopt;
  }
  bool ended = raw[n - 1] == '\n';
  std::string line(raw, static_cast<std::size_t>(n) - (ended ? 1 : 0));
  line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  // A last line of nothing but carriage returns is no line at all.
  if (!ended && line.empty()) return std::nullopt;
  return line;
}

std::optional<int> File::read_number_line() {
  auto line = read_line();
  if (!line) return std::nullopt;
  return parse_whole_number(*line);
}

std::string File::read_all() {
  auto* fp = open_stream(fp_, path_);
  prepare_read(fp, path_);
  std::string text;
  try {
    // Size the text from the file when we can: one allocation, one read.
    struct stat st;
    long pos = std::ftell(fp);
    if (::fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && pos >= 0 && st.st_size > pos) {
      text.resize(static_cast<std::size_t>(st.st_size - pos));
      text.resize(std::fread(text.data(), 1, text.size(), fp));
    }
    // Whatever is left (a growing file, a pipe) in large blocks. A file read
    // whole has nothing left: one byte's look tells, before growing the
    // text would copy it into a buffer twice its size.
    int next = std::feof(fp) || std::ferror(fp) ? EOF : std::getc(fp);
    if (next != EOF) std::ungetc(next, fp);
    constexpr std::size_t block = 1 << 20;
    while (next != EOF && !std::feof(fp) && !std::ferror(fp)) {
      auto old = text.size();
      text.resize(old + block);
      text.resize(old + std::fread(text.data() + old, 1, block, fp));
    }
  } catch (const std::length_error&) {
    throw RuntimeError(err::text_too_large, "read " + path_);
  } catch (const std::bad_alloc&) {
    throw RuntimeError(err::out_of_memory, "read " + path_);
  }
  if (std::ferror(fp)) raise_read_error(errno, path_);
  return text;
}

void File::write(std::string_view text) {
  auto* fp = open_stream(fp_, path_);
  prepare_write(fp, path_);
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), fp) != text.size()) raise_path_error(errno, path_, "write");
}

void File::write_int(long long v) {
  write(std::to_string(v));
}

void File::line_end() {
  write("\r\n");
}

void File::rewind() {
  auto* fp = open_stream(fp_, path_);
  if (std::fseek(fp, 0, SEEK_SET) != 0) raise_path_error(errno, path_, "seek");
  std::clearerr(fp);
}

void File::flush() {
  auto* fp = open_stream(fp_, path_);
  if (std::fflush(fp) != 0) raise_path_error(errno, path_, "write");
  if (sync_failed(fileno(fp))) raise_path_error(errno, path_, "sync");
}

void File::close() {
  if (fp_ == nullptr) return;
  std::FILE* fp = fp_;
  fp_ = nullptr;
  // Buffered data reaches the system only now, so a full disk shows here.
  if (std::fclose(fp) != 0) raise_path_error(errno, path_, "close");
}

// --- whole files

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(c_path(path), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(c_path(path), &st) == 0 && S_ISDIR(st.st_mode);
}

void delete_file(const std::string& path) {
  refuse_read_only(c_path(path), "delete");
  if (::unlink(path.c_str()) != 0) raise_path_error(errno, path, "delete");
}

bool copy_file(const std::string& from, const std::string& to) {
  const UniqueFd in(::open(c_path(from), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!in) raise_path_error(errno, from, "copy from");

  struct stat src;
  if (::fstat(in.get(), &src) != 0) raise_path_error(errno, from, "copy from");
  if (S_ISDIR(src.st_mode)) raise_path_error(EISDIR, from, "copy from");
  if (!S_ISREG(src.st_mode))
    throw RuntimeError(err::not_a_file, "copy from " + from + ": not an ordinary file");
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

  std::string target = link_target(to);
  struct stat dst;
  if (::stat(c_path(target), &dst) == 0) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return false;
    if (S_ISDIR(dst.st_mode)) raise_path_error(EISDIR, to, "copy to");
    if (!S_ISREG(dst.st_mode))
      throw RuntimeError(err::not_a_file, "copy to " + to + ": not an ordinary file");
    refuse_read_only(target, "copy to");
  }

  AtomicFile out(target);
  out.copy_from(in.get(), from);
  out.set_mode(src.st_mode & 0777);
  out.set_modification_time(src.st_mtim);
  out.commit();
  return true;
}

void save_file_atomically(const std::string& path, std::string_view contents) {
  std::string target = link_target(path);
  struct stat old;
  bool existed = ::stat(c_path(target), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) raise_path_error(EISDIR, path, "save");
  if (existed && !S_ISREG(old.st_mode))
    throw RuntimeError(err::not_a_file, "save " + path + ": not an ordinary file");
  if (existed) refuse_read_only(target, "save");

  AtomicFile out(target);
  out.write(contents);
  out.commit();
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat st;
  if (::stat(c_path(path), &st) != 0) return std::nullopt;
  return FileIdentity::of(st);
}

FileIdentity File::identity() const {
  struct stat st;
  if (::fstat(fileno(open_stream(fp_, path_)), &st) != 0) raise_path_error(errno, path_, "status of");
  return FileIdentity::of(st);
}

// --- directories and names

std::vector<std::string> list_files(const std::string& dir, const std::string& pattern) {
  const std::string where = dir.empty() ? "." : dir;
  DIR* d = ::opendir(c_path(where));
  if (d == nullptr) raise_directory_error(errno, where, "list");
  const ScopeExit close_dir([d] { ::closedir(d); });

  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(d);
    if (entry == nullptr) {
      if (errno != 0) raise_directory_error(errno, where, "list");
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !matches_pattern(name, pattern)) continue;
    // Follow symbolic links: a link to an ordinary file is an ordinary file.
    struct stat st;
    if (::fstatat(::dirfd(d), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool matches_pattern(std::string_view name, std::string_view pattern) {
  // A pattern ending in a dot asks for names without any dot ("*." is the
  // files without extension).
  if (pattern.size() > 1 && pattern.back() == '.') {
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  return glob_match(name, pattern);
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string base_name(std::string_view path) {
  auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// --- the file system

std::string current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) raise_file_error(errno, "current directory");
    buffer.resize(buffer.size() * 2);
  }
}

double free_disk_space(const std::string& dir) {
  const std::string where = dir.empty() ? "." : dir;
  struct statvfs vfs;
  if (::statvfs(c_path(where), &vfs) != 0) raise_directory_error(errno, where, "free space of");
  return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

}  // namespace platform
