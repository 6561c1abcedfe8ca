#include "platform/editor/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/curses_terminal.h"
#include "platform/editor/editor.h"

namespace platform {

namespace {

// Prepared before the handler may run; the handler only reads it.
struct Recovery {
  char path[4096];
  char temp[4096 + 16];
  const PieceText* text;
};
Recovery g_recovery;
volatile std::sig_atomic_t g_armed = 0;

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

RecoveryGuard::RecoveryGuard(const std::string& path, const PieceText& text) {
  if (path.empty() || path.size() + 1 > sizeof g_recovery.path || path.find('\0') != std::string::npos)
    return;
  g_armed = 0;
  std::memcpy(g_recovery.path, path.c_str(), path.size() + 1);
  std::memcpy(g_recovery.temp, path.c_str(), path.size());
  std::memcpy(g_recovery.temp + path.size(), ".tmp", 5);
  g_recovery.text = &text;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
  armed_ = true;
  // The real terminal calls it on SIGHUP and SIGTERM before it restores itself.
  CursesTerminal::set_emergency_hook(&editor_emergency_save);
}

RecoveryGuard::~RecoveryGuard() {
  if (!armed_) return;
  CursesTerminal::set_emergency_hook(nullptr);
  g_armed = 0;
}

void editor_emergency_save() noexcept {
  if (!g_armed) return;
  const PieceText* text = g_recovery.text;
  if (!text->changed()) return;
  int saved_errno = errno;
  int fd = ::open(g_recovery.temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    bool ok = true;
    for (const Piece& p : text->published()) ok = ok && write_all(fd, p.data, p.len);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
      ::rename(g_recovery.temp, g_recovery.path);
    else
      ::unlink(g_recovery.temp);
  }
  errno = saved_errno;
}

}  // namespace platform
