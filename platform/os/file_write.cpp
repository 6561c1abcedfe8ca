// The file-writing seam. The seam:: steps use only system calls and the
// caller's buffers (async-signal-safe); AtomicFile and overwrite_start are
// the C++ face the rest of the program uses.
#include "platform/os/file_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/error.h"

namespace platform {

namespace {

std::atomic<WriteFault> g_fault{nullptr};

int fault_at(WriteStep step) {
  WriteFault f = g_fault.load(std::memory_order_relaxed);
  return f ? f(step) : 0;
}

std::size_t c_length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// Appends s to out at *at; false when it would not fit with its NUL.
bool put(char* out, std::size_t room, std::size_t* at, const char* s, std::size_t n) {
  if (*at + n + 1 > room) return false;
  std::memcpy(out + *at, s, n);
  *at += n;
  out[*at] = '\0';
  return true;
}

// 64 random bits: the system's generator, or, where it has none to give,
// the clock, the process and a counter mixed.
std::uint64_t random_bits() {
  std::uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  static std::atomic<std::uint64_t> counter{0};
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  v = static_cast<std::uint64_t>(ts.tv_nsec) ^ (static_cast<std::uint64_t>(ts.tv_sec) << 30) ^
      (static_cast<std::uint64_t>(::getpid()) << 48) ^ (++counter * 0x9E3779B97F4A7C15ull);
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdull;
  v ^= v >> 33;
  return v;
}

// The directory of path into out ("." when path has none).
bool directory_of(const char* path, char* out, std::size_t room) {
  std::size_t n = c_length(path), slash = n;
  while (slash > 0 && path[slash - 1] != '/') --slash;
  std::size_t at = 0;
  if (slash == 0) return put(out, room, &at, ".", 1);
  return put(out, room, &at, path, slash == 1 ? 1 : slash - 1);
}

int sync_directory(const char* target) {
  char dir[seam::path_room];
  if (!directory_of(target, dir, sizeof dir)) return ENAMETOOLONG;
  if (int e = fault_at(WriteStep::dir_sync)) return e;
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory we may write but not read cannot be synced; the rename
  // itself has happened, and nothing better can be done.
  if (fd < 0) return errno == EACCES ? 0 : errno;
  int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return e;
}

// rename that never replaces: EEXIST when target is there.
int rename_no_replace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second name, then the first goes.
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
}

}  // namespace

void set_write_fault(WriteFault fault) {
  g_fault.store(fault);
}

namespace seam {

bool temp_name_beside(const char* target, const char* tag, char* out, std::size_t room) {
  std::size_t n = c_length(target), slash = n;
  while (slash > 0 && target[slash - 1] != '/') --slash;
  // Part of the name only: a long name and our suffix could pass the
  // system's limit of 255 bytes.
  std::size_t base = n - slash > 200 ? 200 : n - slash;
  char hex[17];
  std::uint64_t r = random_bits();
  for (int i = 15; i >= 0; --i, r >>= 4) hex[i] = "0123456789abcdef"[r & 15];
  hex[16] = '\0';
  std::size_t at = 0;
  return put(out, room, &at, target, slash) && put(out, room, &at, ".", 1) &&
         put(out, room, &at, target + slash, base) && put(out, room, &at, ".", 1) &&
         put(out, room, &at, hex, 16) && put(out, room, &at, ".", 1) &&
         put(out, room, &at, tag, c_length(tag));
}

int open_new(const char* path, mode_t mode, int* fd) {
  if (int e = fault_at(WriteStep::open)) return e;
  for (;;) {
    *fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (*fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int write_all(int fd, const void* data, std::size_t size) {
  if (int e = fault_at(WriteStep::write)) return e;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int sync(int fd) {
  if (int e = fault_at(WriteStep::fsync)) return e;
  // A file system that cannot sync at all says EINVAL: nothing is lost by it.
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

int install(const char* temp, const char* target, bool replace) {
  // The old file keeps a second name until the directory holds the new
  // one, so that a failed directory sync can put it back.
  char backup[path_room];
  bool have_backup = false, old_absent = !replace;
  if (replace && temp_name_beside(target, "old", backup, sizeof backup)) {
    if (::link(target, backup) == 0)
      have_backup = true;
    else if (errno == ENOENT)
      old_absent = true;
  }
  int e = fault_at(WriteStep::rename);
  if (e == 0) e = replace ? (::rename(temp, target) == 0 ? 0 : errno) : rename_no_replace(temp, target);
  if (e != 0) {
    ::unlink(temp);
    if (have_backup) ::unlink(backup);
    return e;
  }
  e = sync_directory(target);
  if (e != 0) {
    if (have_backup)
      ::rename(backup, target);
    else if (old_absent)
      ::unlink(target);
    return e;
  }
  if (have_backup) ::unlink(backup);
  return 0;
}

}  // namespace seam

std::string link_target(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
    if (n < 0 || static_cast<std::size_t>(n) >= to.size()) return p;
    to.resize(static_cast<std::size_t>(n));
    // A relative link counts from the directory that holds it.
    auto slash = p.find_last_of('/');
    p = (to.front() == '/' || slash == std::string::npos) ? to : p.substr(0, slash + 1) + to;
  }
  return p;  // a loop: the system will say so when it is opened
}

AtomicFile::AtomicFile(const std::string& path, bool follow_links)
    : target_(follow_links ? link_target(path) : path) {
  if (target_.find('\0') != std::string::npos) throw RuntimeError(err::invalid_name, "NUL in file name");
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    existed_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  char name[seam::path_room];
  for (int attempt = 0;; ++attempt) {
    if (!seam::temp_name_beside(target_.c_str(), "tmp", name, sizeof name))
      raise_file_error(ENAMETOOLONG, "save " + target_);
    // Private until it is whole; the permissions come at the commit.
    int fd = -1;
    int e = seam::open_new(name, 0600, &fd);
    fd_.reset(fd);
    if (e == 0) break;
    if (e != EEXIST || attempt == 8) raise_path_error(e, target_, "create a file beside");
  }
  temp_ = name;
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicFile::write(std::string_view bytes) {
  if (!fd_) throw RuntimeError(err::invalid_handle, "write after commit: " + target_);
  if (int e = seam::write_all(fd_.get(), bytes.data(), bytes.size())) {
    discard();
    raise_path_error(e, target_, "write");
  }
}

void AtomicFile::copy_from(int fd, const std::string& from) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      discard();
      if (e == EIO) throw RuntimeError(err::read_fault, "read " + from);
      raise_path_error(e, from, "read");
    }
    if (n == 0) return;
    write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

void AtomicFile::set_mode(mode_t mode) {
  mode_ = mode;
}

void AtomicFile::set_modification_time(const timespec& t) {
  mtime_ = t;
}

bool AtomicFile::commit(bool replace) {
  if (!fd_) throw RuntimeError(err::invalid_handle, "commit twice: " + target_);
  int e = 0;
  // Owner first: changing it may clear the set-id bits the mode restores.
  if (existed_) (void)!::fchown(fd_.get(), uid_, gid_);  // only root may, and only root needs it
  if (::fchmod(fd_.get(), mode_) != 0) e = errno;
  if (e == 0 && mtime_) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, *mtime_};
    if (::futimens(fd_.get(), times) != 0) e = errno;
  }
  if (e == 0) e = seam::sync(fd_.get());
  if (int c = fd_.close(); e == 0) e = c;
  if (e == 0) {
    e = seam::install(temp_.c_str(), target_.c_str(), replace);
    temp_.clear();  // install removed it, or it is the file now
  }
  if (e == EEXIST && !replace) return false;
  if (e != 0) {
    discard();
    raise_path_error(e, target_, "save");
  }
  return true;
}

bool overwrite_start(const std::string& path, std::string_view old, std::string_view bytes,
                     const FileIdentity& expect) {
  if (old.size() != bytes.size()) throw RuntimeError(err::invalid_parameter, "overwrite_start sizes differ");
  UniqueFd file;
  int e = fault_at(WriteStep::open);
  if (e == 0) {
    file.reset(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) e = errno;
  }
  if (e == ENOENT) return false;  // gone meanwhile: left gone
  if (e != 0) raise_path_error(e, path, "open");
  const int fd = file.get();
  struct stat st;
  if (::fstat(fd, &st) != 0) raise_path_error(errno, path, "open");
  if (!S_ISREG(st.st_mode) || !(FileIdentity::of(st) == expect)) return false;
  std::string now(old.size(), '\0');
  if (::pread(fd, now.data(), now.size(), 0) != static_cast<ssize_t>(now.size()) || now != old) return false;

  auto put_at_start = [&](std::string_view b) {
    if (int f = fault_at(WriteStep::write)) return f;
    ssize_t n = ::pwrite(fd, b.data(), b.size(), 0);
    if (n == static_cast<ssize_t>(b.size())) return 0;
    return n < 0 ? errno : EIO;
  };
  if (int w = put_at_start(bytes)) {
    (void)::pwrite(fd, old.data(), old.size(), 0);  // a part written goes back
    raise_path_error(w, path, "write");
  }
  if (int s = seam::sync(fd)) {
    // Not on the disk for sure: the old bytes back, so that what is there
    // is the file as it was.
    (void)::pwrite(fd, old.data(), old.size(), 0);
    raise_path_error(s, path, "sync");
  }
  return true;
}

}  // namespace platform
