#include "screens/colour_selection.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/choosers/colour_chooser.h"
#include "platform/os/files.h"
#include "screens/config.h"
#include "screens/display.h"

namespace screens {

namespace {

constexpr const char* colour_file_name = "colorcfg.dat";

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

  check_config_present(con, ConfigFile::colour);

  con.bring_to_front(win::heading_extra);
  con.clear();
  con.write("      Hello!");
  platform::choose_colour(con, win::heading_extra, ChooserTarget::text);
  const int heading_attr = con.info(win::heading_extra).spec.attr;

  // The old file stays whole until the new one is: all three values are
  // known before anything is written, and the save replaces it at once.
  std::string contents;
  for (int v : {main_attr, border_attr, heading_attr}) contents += std::to_string(v) + "\r\n";
  auto rebuild = [&] {
    for (int n = win::menu_box; n <= win::pantry_text; ++n) con.remove(n, false);
    rerun_startup();
  };
  try {
    platform::save_file_atomically(colour_file_name, contents);
  } catch (const platform::RuntimeError&) {
    // The old file stands, so the windows go back to it: window 19 would
    // keep the sample in place of its headings, and the report clears the
    // current window, which must not be one the sections rely on.
    rebuild();
    con.select(win::instructions);
    throw;
  }
  rebuild();
  throw platform::ReturnToMenu{};
}

}  // namespace screens
