// What every signal does while the program owns the terminal, in one
// place. Those that end a process (SIGTERM, SIGHUP, SIGPIPE, ...) and the
// crash signals run the emergency hook, give the terminal back, run its
// report and then end the program as the signal would have; an ignored one
// (a hang-up under nohup) stays ignored. SIGWINCH and SIGINT become events
// on a pipe that the terminal's input wait watches beside the keyboard.
//
// Handlers can only use what was prepared beforehand: plain globals, the
// pipe, and functions that are async-signal-safe.
#pragma once

namespace platform {

// Runs on SIGTERM, SIGHUP, SIGQUIT, the crash signals and the like before
// the terminal is restored and the program dies (the editor writes its
// recovery file here); report runs after the restore (a failure to keep
// it goes to standard error). Both run inside a signal handler: they must
// not allocate, lock or touch curses; plain open/write/close/fsync of data
// prepared beforehand is what is safe. nullptr removes them.
void set_emergency_hook(void (*fn)(), void (*report)() = nullptr);

// The signal handling of one terminal: made before the terminal library
// starts (it saves the dispositions from before it, to put back and to die
// with), in force from take_over, undone by the destructor.
class TerminalSignals {
 public:
  TerminalSignals();  // makes the pipe: check ok()
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  bool ok() const;
  // Installs the handlers; restore gives the terminal back and must be
  // async-signal-safe.
  void take_over(void (*restore)());
  // The pipe's reading end, for poll().
  int events_fd() const;
  struct Events {
    bool resized = false;
    bool interrupted = false;
  };
  // The events since the last call.
  Events take_events();
  // While a command shell has the terminal, Ctrl-C is the shell's.
  void set_shell_running(bool running);
  // Whether a hang-up ends the program (it is not ignored).
  bool hang_up_handled() const;
};

}  // namespace platform
