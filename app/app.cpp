/*
 * Runs the program as a start-up followed by an endless menu, with control passed by exceptions.
 * Start-up reads the two configuration files, builds the windows and labels the editor's menu;
 * each menu pass then draws the box, reads one key and calls the matching section. ReturnToMenu
 * brings a section back to the loop, a run-time error is reported by guarded_run, and ProgramEnd
 * leaves through run_program.
 */
#include "app/app.h"

#include <optional>
#include <string_view>

#include "errors/report.h"
#include "food/food_entry.h"
#include "platform/base/error.h"
#include "platform/editor/user_menu.h"
#include "screens/config.h"
#include "screens/display.h"

namespace app {

namespace {

constexpr std::string_view spacer = "                                     ";  // 37 blanks
constexpr std::string_view menu_lines[] = {
    "",
    spacer,
    "                Version  5.0               ",
    spacer,
    "            1. List Instructions     ",
    "            2. List Foods            ",
    "            3. Determine Foods       ",
    "            4. The Pantry        ",
    "            5. Graph Foods           ",
    "            6. Return to DOS         ",
    spacer,
};
constexpr std::string_view menu_prompt = "    Please enter your choice 1 through 6: ";

constexpr std::string_view user_menu_labels[platform::UserMenu::entries] = {
    "Find Patterns",       "Show Diskspace, Mem", "Show Date and Time",  "Delete a File",
    "Delete all .bak Fil", "Copy all Pantry Fil", "Copy one Pantry Fil", "Access DOS",
};

// Bringing the main window forward first covers whatever a section left on screen; the clear then
// removes an old error message from the box.
void draw_menu(platform::Console& con) {
  con.bring_to_front(screens::win::main);
  con.select(screens::win::menu_box);
  con.clear();
  for (std::string_view line : menu_lines) {
    con.write(line);
    con.newline();
  }
  // No newline follows, so the cursor waits right after the prompt: 42 characters from column 16
  // put it at column 58.
  con.write(menu_prompt);
}

}  // namespace

void startup_sequence(platform::Console& con, const std::string& command_tail) {
  using screens::ConfigFile;
  // Each file is checked for presence before it is read, and colour is finished before heading is
  // looked for, so a damaged colour file ends the program even when the heading file is missing
  // too.
  screens::check_config_present(con, ConfigFile::colour);
  std::optional<screens::DisplaySettings> display = screens::read_colour_config();
  // Must not return, since display is dereferenced below.
  if (!display) screens::end_with_corrupted_data(con);
  screens::check_config_present(con, ConfigFile::heading);
  std::optional<screens::HeadingTexts> headings = screens::read_heading_config();
  if (!headings) screens::end_with_corrupted_data(con);

  // Has to be set before the windows are built, because their attributes depend on it.
  display->reverse = screens::reverse_mode(command_tail);
  screens::build_all_window_sets(con, *display, *headings);

  // By number, so that a second start-up replaces rather than adds.
  for (int n = 1; n <= platform::UserMenu::entries; ++n)
    platform::editor_user_menu().set_label(n, user_menu_labels[n - 1]);

  con.bring_to_front(screens::win::abbreviations);
  food::draw_abbreviation_background(con);
}

void exit_screen(platform::Console& con) {
  con.bring_to_front(screens::win::main);
  con.clear();
  con.move_to(10, 29);
  con.write("HAVE A GREAT DAY!");
  con.move_to(12, 31);
  con.write(" BON APPETIT");
  con.move_to(17, 11);
  con.write("Enter 'cls' (clearscreen) below to get back to normal");
  con.move_to(21, 77);
  // No key is read after this, so the farewell must be shown here before the throw ends the
  // program.
  con.present();
  throw platform::ProgramEnd{0, {}};
}

void menu_pass(platform::Console& con, const Sections& sections) {
  draw_menu(con);
  std::optional<platform::Key> k = con.read_key();
  if (!k) return;  // Ctrl-Z: the menu again
  // Extended keys are refused before ch is compared, so Alt-1 is not taken for choice 1.
  if (k->is_ext() || k->ch < '1' || k->ch > '6') {
    con.newline();
    con.newline();
    con.write("Please enter a number from 1 to 6");
    con.newline();
    con.write("Press the SPACE BAR to continue");
    con.read_key();
    return;
  }
  // exit_screen does not return, so '6' never reaches the table: '1' to '5' give indexes 0 to 4,
  // and an empty entry just leads back to the menu.
  if (k->ch == '6') exit_screen(con);
  const Section& section = sections[static_cast<std::size_t>(k->ch - '1')];
  if (section) section(con);
}

void menu_loop(platform::Console& con, const Sections& sections) {
  for (;;) {
    try {
      // The result is ignored on purpose: after a reported error the loop simply draws the menu
      // again.
      errors::guarded_run(con, [&] { menu_pass(con, sections); });
    } catch (const platform::ReturnToMenu&) {
      // the section's state is gone with its stack; a fresh pass follows
    }
  }
}

void guarded_startup(platform::Console& con, const std::string& command_tail) {
  int failed = 0;
  bool started = errors::guarded_run(con, [&] {
    try {
      startup_sequence(con, command_tail);
    } catch (const platform::RuntimeError& e) {
      // Keeps the number for the closing notice; the rethrow lets guarded_run still report the
      // error.
      failed = e.number;
      throw;
    }
  });
  if (started) return;
  // Start-up failed without a RuntimeError passing through the catch above, so the notice gives
  // the out-of-memory number.
  if (failed == 0) failed = platform::err::out_of_memory;
  throw platform::ProgramEnd{
      0, "nutrimix: terminated unsuccessfully (run-time error " + std::to_string(failed) + " at start-up)"};
}

int run_program(platform::Console& con, const std::string& command_tail) {
  // Installed before start-up so that echo failures are reported from the beginning. No return
  // value is needed at the end, as menu_loop is left only by an exception.
  con.set_echo_error_handler([&con](int number) { errors::facility_error_report(con, number); });
  guarded_startup(con, command_tail);
  menu_loop(con, program_sections(command_tail));
}

}  // namespace app
