#include "screens/colour_selection.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/colour_chooser.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "screens/display.h"

namespace screens {

namespace {

constexpr const char* colour_file_name = "colorcfg.dat";

// Completes when colorcfg.dat is there; otherwise its error screen at the
// cursor, one key, program end. Stands in for the configuration files'
// own check until that lands beside it.
void check_colour_file_present(platform::Console& con) {
  if (platform::file_exists(colour_file_name)) return;
  static constexpr std::array<std::string_view, 17> lines = {
      "ERROR - Use the Dos 'Dir' command to examine your directories.",
      "File 'colorcfg.dat' must be in the same directory as 'nutrimix.exe' and is not",
      "or 'colorcfg.dat' has corrupted data; restore file from backup and rerun.",
      "",
      "If you just have the file in the wrong directory use the copy command",
      "to copy the 'colorcfg.dat' to the same directory as 'nutrimix.exe'",
      "",
      "Also if you only use one floppy (360K or larger) drive to run the system",
      "and have Pantry files on a different disk than 'nutrimix.exe', then",
      "you need to put 'colorcfg.dat', 'headcfg.dat', 'errmsg.err', and ",
      "'food.hlp on each added disk as well as the main system disk - use the",
      "dos copy command.  Then rerun the program to establish colors and",
      "defaults.  Also make sure 'headcfg.dat' has at least 15 lines in it",
      "since the program reads in and expects to have 15 lines each with a",
      "return in it",
      "",
      "PRESS THE SPACE BAR TO RETURN TO DOS AND MAKE CORRECTIONS",
  };
  con.newline();
  con.newline();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    con.write(lines[k]);
    if (k + 1 < lines.size()) con.newline();
  }
  platform::single_key(con);
  throw platform::ProgramEnd(0);
}

void write_at(platform::Console& con, int row, int col, std::string_view text) {
  con.move_to(row, col);
  con.write(text);
}

}  // namespace

void run_colour_selection(platform::Console& con, const std::function<void()>& rerun_startup) {
  using platform::ChooserTarget;
  con.select(win::instructions);
  write_at(con, 2, 32, "Use cursor arrow keys to move to color");
  write_at(con, 3, 32, "Select color with Return or Enter key");
  write_at(con, 7, 32, "Change color for the Border");
  write_at(con, 5, 32, "Value for Monochrome Monitor MUST be 7 or 112");
  platform::choose_colour(con, win::instructions, ChooserTarget::frame);
  write_at(con, 7, 32, "Change color for the Main Windows");
  platform::choose_colour(con, win::instructions, ChooserTarget::text);
  write_at(con, 7, 32, "Change color for Heading, Directory, Misc.");

  // What the windows show is what is stored: in reverse mode that is 112.
  const platform::WindowInfo instructions = con.info(win::instructions);
  const int main_attr = instructions.spec.attr;
  const int border_attr = instructions.spec.frame_attr;

  check_colour_file_present(con);

  con.bring_to_front(win::heading_extra);
  con.clear();
  con.write("      Hello!");
  platform::choose_colour(con, win::heading_extra, ChooserTarget::text);
  const int heading_attr = con.info(win::heading_extra).spec.attr;

  // The old file stays whole until the new one is: all three values are
  // known before anything is written, and the save replaces it at once.
  std::string contents;
  for (int v : {main_attr, border_attr, heading_attr}) contents += std::to_string(v) + "\r\n";
  platform::save_file_atomically(colour_file_name, contents);

  for (int n = 1; n <= 20; ++n) con.remove(n, false);
  rerun_startup();
  throw platform::ReturnToMenu{};
}

}  // namespace screens
