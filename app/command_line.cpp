/*
 * Turns the argument vector into a single decision and supplies the texts that go with it.
 * parse_command_line reads argv from the left and returns at the first argument that begins with a
 * dash; when there is none, it has platform::command_tail build the tail from the whole vector.
 * help_text starts with usage_line, so the short and the long form share one synopsis. Nothing
 * here prints or ends the process: the result goes back to the caller as a CommandLine or a
 * string.
 */
#include "app/command_line.h"

#include "app/build_info.h"
#include "platform/os/system.h"

namespace app {

// A return from inside the loop leaves tail empty, and option is filled for usage_error only. With
// "r -v --help" the loop passes over "r", returns usage_error with option "-v" and does not look
// at "--help".
CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  // The first option decides; "nutrimix r --help" still helps.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Plain words are skipped, not collected, because the tail is built from argv later. Only the
    // first character counts: " -x" with a leading blank is a plain word, while "-" alone is an
    // option.
    if (arg.empty() || arg[0] != '-') continue;
    if (arg == "--help") {
      cl.action = CommandLine::Action::help;
    } else if (arg == "--version") {
      cl.action = CommandLine::Action::version;
    } else {
      // The comparisons above take the whole argument, so "--help=1" and "--" end here too.
      cl.action = CommandLine::Action::usage_error;
      cl.option = arg;
    }
    return cl;
  }
  cl.tail = platform::command_tail(argc, argv);
  return cl;
}

std::string usage_line() {
  // No newline at the end: help_text relies on its own literal to begin with one.
  return "usage: nutrimix [r] | --help | --version";
}

std::string version_text() {
  return std::string("nutrimix ") + build_info::version;
}

std::string help_text() {
  // The raw literal is shown as it stands, with its line breaks and indents. The directory order
  // it describes is the one pantry_dir follows in home.cpp, so the two have to change together.
  return usage_line() + R"(

Combines foods for a balanced protein intake: a table of 24 foods, the
foods that complement one or two chosen ones with the nutrient totals and
protein efficiency of each combination, bar graphs, and a Pantry of your own
text files with a full-screen editor. Needs a terminal of 80 x 25 or more.

  r            reverse display: black on grey, whatever colorcfg.dat says
  --help       show this text and end
  --version    show the version and end

The Pantry directory, where the program works and keeps your files:
  1. the current directory, when it holds colorcfg.dat or headcfg.dat;
  2. otherwise $NUTRIMIX_HOME, when set;
  3. otherwise $XDG_DATA_HOME/nutrimix (~/.local/share/nutrimix when
     XDG_DATA_HOME is unset or empty).
A directory of 2 or 3 that does not exist yet, or holds neither file, is made
on the first start and filled with copies of the installed defaults
(share/nutrimix); a file already there is never replaced.

Files in the Pantry directory:
  colorcfg.dat   the colours; read at start, written by the colour page
  headcfg.dat    the Pantry's twelve heading lines; read only
  ERRMSG.ERR     the error messages; read only
  food.hlp       the editor's help (F1); read only
  info           the program's notes, a Pantry file like any other
  pattern        where Find Patterns appends what it extracts
  nutrimix.log   the log echo (Alt-P), unless NUTRIMIX_LOG_FILE names another
Every file whose name has no dot is a Pantry file, read and written by the
editor; the file utilities delete and copy files in directories you name.

Settings (environment):
  NUTRIMIX_HOME              the Pantry directory when the current one is not
                             set up (default: see above)
  XDG_DATA_HOME              where the Pantry directory goes otherwise
                             (default: ~/.local/share)
  NUTRIMIX_PRINT_COMMAND     command that takes the printer echo (Alt-P) on
                             its standard input (default: lp)
  NUTRIMIX_LOG_FILE          file the log echo (Alt-P) appends to
                             (default: nutrimix.log)
  NUTRIMIX_GRAPHICS_ADAPTER  adapter number for the graph colours, or none
                             (default: detected, VGA, 9)
  NUTRIMIX_GRAPH_DIR         folder where every graph page is also saved as
                             a PNG file (default: none)
  NUTRIMIX_PIXELS            1: ask the terminal for pixel graphs (sixel or
                             kitty) even inside tmux or screen; 0: never ask,
                             graphs in cells only (default: ask, except in
                             tmux, screen and the Linux console)
  NO_COLOR                   set and not empty: no colours, reverse and bold
                             only
A relative NUTRIMIX_LOG_FILE or NUTRIMIX_GRAPH_DIR counts from the directory
the program was started in.

Exit status:
  0   the program ended by itself: choice 6, Ctrl-C, a missing or damaged
      configuration file, an error report at start-up
  1   no terminal to run on, or no Pantry directory
  2   an unknown option
  70  an internal error
  any other: the low byte of the number of a run-time error that came
      while an error report was on the screen
)";
}

}  // namespace app
