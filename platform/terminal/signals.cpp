#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/base/unique_fd.h"

namespace platform {

namespace {

// --- state the handlers read ----------------------------------------------

void (*volatile g_hook)() = nullptr;
void (*volatile g_report_hook)() = nullptr;
void (*volatile g_restore)() = nullptr;
volatile std::sig_atomic_t g_shell_running = 0;
UniqueFd g_pipe_in, g_pipe_out;  // the handlers write to g_pipe_out

// Every signal whose default is to end the process: each would otherwise
// leave the terminal raw.
constexpr int fatal_signals[] = {SIGTERM, SIGHUP,  SIGPIPE,   SIGALRM, SIGUSR1,
                                 SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
constexpr int event_signals[] = {SIGWINCH, SIGINT};
// Dispositions from before curses started (curses puts in its own for some),
// put back at close and used to die with.
struct sigaction g_old[NSIG];
bool g_installed[NSIG];

void restore_terminal() {
  if (auto fn = g_restore) fn();
}

// Dies of sig as the program would have without us.
void die_of(int sig) {
  sigaction(sig, &g_old[sig], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// The emergency hook once, whichever signal comes first; its report once
// the terminal is the user's again.
void run_hook() {
  static volatile std::sig_atomic_t hook_ran = 0;
  if (hook_ran) return;
  hook_ran = 1;
  if (auto fn = g_hook) fn();
}

void report_after_restore() {
  static volatile std::sig_atomic_t reported = 0;
  if (reported) return;
  reported = 1;
  if (auto fn = g_report_hook) fn();
}

void on_fatal_signal(int sig) {
  int saved_errno = errno;
  run_hook();
  restore_terminal();
  report_after_restore();
  die_of(sig);
  errno = saved_errno;
}

void on_crash_signal(int sig, siginfo_t* info, void*) {
  // The hook uses only system calls on memory prepared beforehand; after a
  // fault that memory may be what is damaged, which at worst ends us here.
  run_hook();
  restore_terminal();
  report_after_restore();
  // A fault from an instruction happens again when we return, now under the
  // old disposition (a sanitizer's report, or a core dump); a signal that
  // was sent must be sent again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGQUIT) {
    die_of(sig);
  } else {
    sigaction(sig, &g_old[sig], nullptr);
  }
}

void on_event_signal(int sig) {
  int saved_errno = errno;
  char c = sig == SIGWINCH ? 'W' : 'I';
  if (!(sig == SIGINT && g_shell_running)) (void)!::write(g_pipe_out.get(), &c, 1);
  errno = saved_errno;
}

void install(int sig, struct sigaction& sa) {
  sigaction(sig, &sa, nullptr);
  g_installed[sig] = true;
}

}  // namespace

void set_emergency_hook(void (*fn)(), void (*report)()) {
  g_hook = fn;
  g_report_hook = report;
}

TerminalSignals::TerminalSignals() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  g_pipe_in.reset(fds[0]);
  g_pipe_out.reset(fds[1]);
  for (int sig : fatal_signals) sigaction(sig, nullptr, &g_old[sig]);
  for (int sig : crash_signals) sigaction(sig, nullptr, &g_old[sig]);
  for (int sig : event_signals) sigaction(sig, nullptr, &g_old[sig]);
}

TerminalSignals::~TerminalSignals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_old[sig], nullptr);
    g_installed[sig] = false;
  }
  g_restore = nullptr;
  g_shell_running = 0;
  g_pipe_in.reset();
  g_pipe_out.reset();
}

bool TerminalSignals::ok() const {
  return static_cast<bool>(g_pipe_in);
}

void TerminalSignals::take_over(void (*restore)()) {
  g_restore = restore;
  g_shell_running = 0;
  // A crash from a runaway recursion needs a stack of its own to run on.
  static char alt_stack[64 * 1024];
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
  }
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);
  sa.sa_handler = on_fatal_signal;
  // An ignored signal (a hang-up under nohup) stays ignored.
  for (int sig : fatal_signals)
    if (g_old[sig].sa_handler != SIG_IGN) install(sig, sa);

  sa.sa_handler = nullptr;
  sa.sa_sigaction = on_crash_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int sig : crash_signals)
    if (g_old[sig].sa_handler != SIG_IGN) install(sig, sa);

  struct sigaction ev {};
  sigemptyset(&ev.sa_mask);
  ev.sa_handler = on_event_signal;
  ev.sa_flags = SA_RESTART;  // file reads elsewhere need not see EINTR
  for (int sig : event_signals)
    if (g_old[sig].sa_handler != SIG_IGN) install(sig, ev);
}

int TerminalSignals::events_fd() const {
  return g_pipe_in.get();
}

TerminalSignals::Events TerminalSignals::take_events() {
  Events e;
  char buf[64];
  for (ssize_t got; (got = ::read(g_pipe_in.get(), buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      if (buf[i] == 'W') e.resized = true;
      if (buf[i] == 'I') e.interrupted = true;
    }
  }
  return e;
}

void TerminalSignals::set_shell_running(bool running) {
  g_shell_running = running ? 1 : 0;
}

bool TerminalSignals::hang_up_handled() const {
  return g_installed[SIGHUP];
}

}  // namespace platform
