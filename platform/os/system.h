// The system services the program shows or calls: the command line, free
// memory, the date and time, the user's shell. Failures raise as file
// operations do (RuntimeError(7000 + DOS code)).
#pragma once

#include <string>

namespace platform {

// The arguments after the program name joined by blanks, leading blanks and
// tabs removed, trailing ones kept.
std::string command_tail(int argc, char** argv);
// Bytes still free for the program's data: available memory of the system,
// bounded by the address-space limit when one is set.
double free_memory();
struct Date {
  int year, month, day;
};
struct Time {
  int hours, minutes, seconds, hundredths;
};
Date today();
Time time_now();
// Runs the user's shell ($SHELL, else /bin/sh) and waits for it to end;
// a stopped shell is continued. When we hold the terminal's foreground, the
// shell gets it while it runs and we take it back after, however it ended.
// Call it inside Console::run_suspended.
int run_shell();

}  // namespace platform
