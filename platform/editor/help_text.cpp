#include "platform/editor/help_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/error.h"
#include "platform/os/files.h"

namespace platform {

namespace {

constexpr std::size_t block = 64 * 1024;

}  // namespace

HelpText::HelpText(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw RuntimeError(err::invalid_name, "NUL in file name");
  // Non-blocking: a FIFO given as the help file must not hang the editor.
  fd_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd_) {
    int e = errno;
    raise_file_error(e, "open " + path + ": " + std::strerror(e));
  }
  struct stat st;
  int e = ::fstat(fd_.get(), &st) == 0 ? 0 : errno;
  if (e != 0 || !S_ISREG(st.st_mode)) {
    fd_.reset();
    if (e != 0) raise_file_error(e, "open " + path);
    if (S_ISDIR(st.st_mode)) raise_file_error(EISDIR, "open " + path);
    throw RuntimeError(err::not_a_file, "open " + path + ": not an ordinary file");
  }
  end_ = static_cast<std::uint64_t>(st.st_size);
  // A last line of carriage returns alone is no line.
  char buf[block];
  std::uint64_t at = end_;
  while (at > 0) {
    std::uint64_t lo = at > block ? at - block : 0;
    std::size_t n = read_at(lo, buf, static_cast<std::size_t>(at - lo));
    if (n != at - lo) return;  // the file shrank meanwhile: take it as it was
    std::size_t i = n;
    while (i > 0 && buf[i - 1] == '\r') --i;
    at = lo + i;
    if (i > 0) {
      if (buf[i - 1] == '\n') end_ = at;
      return;
    }
  }
  end_ = 0;
}

std::size_t HelpText::read_at(std::uint64_t at, char* buf, std::size_t n) const {
  if (at >= end_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - at));
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd_.get(), buf + got, n - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // shorter than it was: what is left is the end
    got += static_cast<std::size_t>(r);
  }
  return got;
}

std::uint64_t HelpText::next(std::uint64_t at) const {
  char buf[block];
  for (std::uint64_t p = at; p < end_;) {
    std::size_t n = read_at(p, buf, sizeof buf);
    if (n == 0) break;
    if (const void* nl = std::memchr(buf, '\n', n)) {
      std::uint64_t after = p + static_cast<std::uint64_t>(static_cast<const char*>(nl) - buf) + 1;
      return std::min(after, end_);
    }
    p += n;
  }
  return end_;
}

std::uint64_t HelpText::prev(std::uint64_t at) const {
  if (at == 0) return 0;
  // The line feed before the one that ends the line above `at`.
  char buf[block];
  std::uint64_t hi = at - 1;
  while (hi > 0) {
    std::uint64_t lo = hi > block ? hi - block : 0;
    std::size_t n = read_at(lo, buf, static_cast<std::size_t>(hi - lo));
    for (std::size_t i = n; i > 0; --i)
      if (buf[i - 1] == '\n') return lo + i;
    if (n == 0) break;
    hi = lo;
  }
  return 0;
}

std::uint64_t HelpText::last_page(int n) const {
  std::uint64_t top = end_;
  for (int i = 0; i < n && top > 0; ++i) top = prev(top);
  return top;
}

std::vector<std::string> HelpText::lines(std::uint64_t at, int n, std::size_t max_bytes) const {
  std::vector<std::string> out;
  char buf[block];
  while (static_cast<int>(out.size()) < n && at < end_) {
    std::string line;
    std::uint64_t p = at;
    bool ended = false;
    while (!ended && p < end_) {
      // No more than the row can show, until it is full; then on to the line's end.
      std::size_t got =
          read_at(p, buf, line.size() < max_bytes ? std::min(max_bytes, sizeof buf) : sizeof buf);
      if (got == 0) break;
      const char* nl = static_cast<const char*>(std::memchr(buf, '\n', got));
      std::size_t take = nl ? static_cast<std::size_t>(nl - buf) : got;
      for (std::size_t i = 0; i < take && line.size() < max_bytes; ++i)
        if (buf[i] != '\r') line += buf[i];
      p += take;
      if (nl) {
        ++p;
        ended = true;
      }
    }
    out.push_back(std::move(line));
    at = p;
  }
  return out;
}

}  // namespace platform
