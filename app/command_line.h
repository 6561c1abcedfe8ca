// The program's arguments: --help and --version answer without the
// terminal; any other option is refused; every other command tail goes to
// the program as it stands (only "r" means something there).
#pragma once

#include <string>

namespace app {

struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::string tail;    // run: the command tail
  std::string option;  // usage_error: the option refused
};

CommandLine parse_command_line(int argc, char** argv);

std::string usage_line();
std::string help_text();
std::string version_text();

}  // namespace app
