// System services on POSIX.
#include "platform/os/system.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "platform/base/scope_exit.h"
#include "platform/os/files.h"

namespace platform {

namespace {

// A "Key:   1234 kB" figure of a /proc file, in bytes.
std::optional<double> proc_kib_field(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::strtod(line.c_str() + key.size() + 1, nullptr) * 1024.0;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  auto start = tail.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : tail.substr(start);
}

double free_memory() {
  double available;
  if (auto mem = proc_kib_field("/proc/meminfo", "MemAvailable")) {
    available = *mem;
  } else {
    available =
        static_cast<double>(::sysconf(_SC_AVPHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE));
  }
  struct rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    double used = proc_kib_field("/proc/self/status", "VmSize").value_or(0.0);
    available = std::min(available, std::max(0.0, static_cast<double>(limit.rlim_cur) - used));
  }
  return available;
}

namespace {

struct LocalNow {
  std::tm tm;
  long nanoseconds;
};

LocalNow local_now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  LocalNow now{};
  ::localtime_r(&ts.tv_sec, &now.tm);
  now.nanoseconds = ts.tv_nsec;
  return now;
}

}  // namespace

Date today() {
  auto now = local_now();
  return {now.tm.tm_year + 1900, now.tm.tm_mon + 1, now.tm.tm_mday};
}

Time time_now() {
  auto now = local_now();
  return {now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec, static_cast<int>(now.nanoseconds / 10'000'000)};
}

namespace {

// The terminal on standard input, when our process group holds its
// foreground: only then is there a terminal to lend the shell.
bool own_terminal_foreground() {
  pid_t fg = ::tcgetpgrp(STDIN_FILENO);
  return fg >= 0 && fg == ::getpgrp();
}

}  // namespace

int run_shell() {
  const char* env_shell = std::getenv("SHELL");
  std::string shell = (env_shell != nullptr && *env_shell != '\0') ? env_shell : "/bin/sh";

  // Like system(): while the shell runs, Ctrl-C and Ctrl-\ are the shell's.
  // SIGTTOU is ignored so that we may hand the terminal's foreground back
  // and forth from the background.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int, old_quit, old_ttou;
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  ::sigaction(SIGTTOU, &ignore, &old_ttou);
  const ScopeExit restore([&] {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    ::sigaction(SIGTTOU, &old_ttou, nullptr);
  });

  // The shell runs as a job of its own in the terminal's foreground, as a
  // shell would run it; however it ends, the foreground comes back to us,
  // or our next read of the terminal would fail.
  const bool lend = own_terminal_foreground();
  const pid_t ours = ::getpgrp();

  pid_t pid = ::fork();
  if (pid < 0) raise_file_error(errno, "start " + shell);
  if (pid == 0) {
    if (lend) {
      ::setpgid(0, 0);
      ::tcsetpgrp(STDIN_FILENO, ::getpid());
    }
    // The shell must not inherit our handlers, ignored signals or mask.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const ScopeExit take_back([lend, ours] {
    if (lend) ::tcsetpgrp(STDIN_FILENO, ours);
  });
  if (lend) {
    // Both sides do it, so it holds whichever runs first.
    ::setpgid(pid, pid);
    ::tcsetpgrp(STDIN_FILENO, pid);
  }

  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, lend ? WUNTRACED : 0) < 0) {
      if (errno == EINTR) continue;
      raise_file_error(errno, "wait for " + shell);
    }
    if (!WIFSTOPPED(status)) break;
    // A stopped shell would hold the terminal with nobody to read it: the
    // user goes on at its prompt instead.
    ::tcsetpgrp(STDIN_FILENO, pid);
    ::kill(pid, SIGCONT);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

}  // namespace platform
