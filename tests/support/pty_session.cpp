/*
 * Forks a child onto a new pseudo-terminal and plays the terminal for it, with a second pipe on
 * which the child reports. All reading goes through pump, which appends to output_ and reports_;
 * the waiting methods alternate between searching those strings and pumping until a deadline.
 * Reading happens only inside those calls, so a test types or resizes first and then waits. A
 * descriptor of -1 means that channel has ended.
 */
#include "tests/support/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace testing_support {

namespace {

// The monotonic clock keeps deadlines right when the system time is set during a test.
std::int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// At 10 x 20 pixels a cell, 25 rows of 80 columns give 800 x 500 pixels.
winsize window(int rows, int cols) {
  return winsize{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
                 static_cast<unsigned short>(cols * 10), static_cast<unsigned short>(rows * 20)};
}

}  // namespace

PtySession::PtySession(int rows, int cols, const Env& env, const std::function<int(int)>& child) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  winsize ws = window(rows, cols);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return;
  }
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // _exit keeps the child from returning into the test runner or flushing stdio buffers copied
    // from the parent.
    _exit(child(pipe_fds[1]));
  }
  ::close(pipe_fds[1]);
  report_ = pipe_fds[0];
}

PtySession::~PtySession() {
  // ended_ is set once finish has reaped the child; after that its pid may belong to another
  // process and must not be killed.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (report_ >= 0) ::close(report_);
}

bool PtySession::pump(int timeout_ms) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n < 0) return errno == EINTR;
  if (n == 0) return true;
  bool more = false;
  char buf[4096];
  for (int k = 0; k < 2; ++k) {
    // poll ignores a negative descriptor and leaves its revents 0, so a closed channel is skipped
    // here. A hangup still leads to a read, since bytes may be waiting before the end.
    if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) {
      more = more || fds[k].fd >= 0;
      continue;
    }
    ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
    if (got > 0) {
      (k == 0 ? output_ : reports_).append(buf, static_cast<std::size_t>(got));
      more = true;
    } else if (k == 0) {
      ::close(master_);  // the child is gone (EIO once the last slave closes)
      master_ = -1;
    } else {
      ::close(report_);
      report_ = -1;
    }
  }
  return more || master_ >= 0 || report_ >= 0;
}

bool PtySession::wait_for(std::string_view text, std::size_t from, int timeout_ms) {
  const std::int64_t deadline = now_ms() + timeout_ms;
  for (;;) {
    if (from <= output_.size()) {
      std::size_t at = output_.find(text, from);
      if (at != std::string::npos) {
        found_at_ = at;
        return true;
      }
    }
    std::int64_t left = deadline - now_ms();
    // pump returns false only after a round that read nothing, so no unsearched bytes are lost
    // here.
    if (left <= 0 || master_ < 0 || !pump(static_cast<int>(left))) return false;
  }
}

bool PtySession::wait_report(std::string_view text, int timeout_ms) {
  const std::int64_t deadline = now_ms() + timeout_ms;
  for (;;) {
    // The search covers everything reported so far, so a text that came earlier matches at once.
    if (reports_.find(text) != std::string::npos) return true;
    std::int64_t left = deadline - now_ms();
    if (left <= 0 || report_ < 0 || !pump(static_cast<int>(left))) return false;
  }
}

void PtySession::type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A write may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::resize(int rows, int cols) {
  winsize ws = window(rows, cols);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the child
}

int PtySession::finish(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const std::int64_t deadline = now_ms() + timeout_ms;
  // Output is drained before waiting, because a child blocked on a full terminal buffer could not
  // end.
  while ((master_ >= 0 || report_ >= 0) && now_ms() < deadline)
    if (!pump(static_cast<int>(deadline - now_ms()))) break;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      ended_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return status_;
    }
    if (now_ms() >= deadline) return -1;
    usleep(10000);
  }
}

}  // namespace testing_support
