/*
 * Runs the file and system entries of the user menu. An entry number goes through pantry_action to
 * a function in the table, which asks its questions, does its work and returns. The actions that
 * talk to the user share one window, win::utility, and one path must take it away: finish after
 * the closing prompt, ask_line on Esc, or the action itself. Once it is gone the action must write
 * nothing more. Nothing is kept between calls.
 */
#include "pantry/utilities.h"

#include <optional>
#include <string>

#include "pantry/find_patterns.h"
#include "pantry/pantry.h"
#include "platform/base/format.h"
#include "platform/base/visible_text.h"
#include "platform/choosers/file_selector.h"
#include "platform/os/files.h"
#include "platform/os/system.h"
#include "screens/windows.h"

namespace pantry {

namespace {

using platform::Console;
using platform::UserMenuRequest;

namespace win = screens::win;

constexpr std::string_view continue_prompt = " Press Space Bar to Continue";
constexpr std::string_view copy_from_prompt = " Enter drive/directory to copy from: ";
constexpr std::string_view copy_to_prompt = " Enter drive/directory to copy to: ";
// A file given as its own destination is left alone (the platform refuses
// to copy it onto itself); the user should know why nothing happened.
constexpr std::string_view same_file_one = " Source and destination are the same file; nothing copied";
constexpr std::string_view same_file_all = " Files that are their own destination were left intact";

// Always seven rows high; callers choose only the place and the width.
void make_utility_window(Console& con, int row = 10, int col = 10, int width = 60) {
  con.make_window({win::utility, 7, 7, "", row, col, 7, width});
}

// The continue prompt and its key; Ctrl-Z gives up, which ends the same way.
void finish(Console& con) {
  // The key's value is not looked at, so whatever read_key returns for ends the pause, not just
  // the space bar.
  con.write(continue_prompt);
  con.read_key();
  con.remove(win::utility);
}

// A line, or nothing after Esc, which also takes the window away.
std::optional<std::string> ask_line(Console& con) {
  // Only a missing line closes the window; an empty string counts as an answer and reaches the
  // caller.
  std::optional<std::string> line = con.read_line();
  if (!line) con.remove(win::utility);
  return line;
}

struct Directories {
  std::string from, to;
};

// Esc at either question gives nothing, and a first answer already typed is dropped. The window is
// gone by then, so the caller just returns.
std::optional<Directories> ask_copy_directories(Console& con) {
  con.write(copy_from_prompt);
  con.newline();
  std::optional<std::string> from = ask_line(con);
  if (!from) return std::nullopt;
  con.write(copy_to_prompt);
  con.newline();
  std::optional<std::string> to = ask_line(con);
  if (!to) return std::nullopt;
  return Directories{*from, *to};
}

}  // namespace

void show_diskspace(Console& con, const UserMenuRequest&) {
  const std::string dir = platform::current_directory();
  // The drive letter of a DOS path; on Linux this is the root's '/'.
  const char drive = dir.empty() ? ' ' : dir.front();
  // Read before the window is made, so nothing is on the screen yet if a query throws.
  const double free_space = platform::free_disk_space();
  make_utility_window(con);
  con.newline();
  con.newline();
  con.printf(" Drive % has % bytes free space.\n", drive, free_space);
  con.write(" The free memory available is ");
  con.write(platform::general_notation(platform::free_memory()));
  con.newline();
  con.newline();
  finish(con);
}

void show_date_time(Console& con, const UserMenuRequest&) {
  const platform::Date d = platform::today();
  // Month first, then day and year. Both strings are built before the window opens, so the time
  // shown stands still while the prompt waits.
  const std::string date = platform::format("%/%/%", {d.month, d.day, d.year});
  const platform::Time t = platform::time_now();
  const std::string time = platform::format("%2:%2:%2", {t.hours, t.minutes, t.seconds});
  make_utility_window(con);
  con.newline();
  con.write("  The date is ");
  con.write(date);
  con.newline();
  con.write("  The time is ");
  con.write(time);
  con.newline();
  con.newline();
  finish(con);
}

void delete_a_file(Console& con, const UserMenuRequest&) {
  make_utility_window(con);
  con.newline();
  con.write(" Enter the file name you want to delete:");
  con.newline();
  con.move_to(2, 2);
  std::optional<std::string> name = ask_line(con);
  if (!name) return;
  // Gone before the delete, so that an error report shows over the editor.
  con.remove(win::utility);
  platform::delete_file(*name);
}

void delete_bak_files(Console& con, const UserMenuRequest&) {
  make_utility_window(con);
  con.newline();
  con.write(" We delete all '.bak' files in the directory");
  con.newline();
  con.write(" Enter drive/directory to delete from: ");
  con.newline();
  std::optional<std::string> dir = ask_line(con);
  if (!dir) return;
  for (const std::string& name : platform::list_files(*dir, "*.bak")) {
    // The name is written before the delete, so when one throws, the last name on the screen is
    // the file that failed.
    con.write(" " + platform::visible_text(name));
    platform::delete_file(platform::join_path(*dir, name));
  }
  con.newline();
  finish(con);
}

void copy_all_pantry_files(Console& con, const UserMenuRequest&) {
  make_utility_window(con);
  std::optional<Directories> dirs = ask_copy_directories(con);
  if (!dirs) return;
  bool some_onto_themselves = false;
  for (const std::string& name : platform::list_files(dirs->from, std::string(file_pattern))) {
    con.write(" " + platform::visible_text(name));
    // False means the file is its own destination, which is no error: the loop goes on, and one
    // message after it covers all such files.
    if (!platform::copy_file(platform::join_path(dirs->from, name), platform::join_path(dirs->to, name)))
      some_onto_themselves = true;
  }
  if (some_onto_themselves) {
    con.newline();
    con.write(same_file_all);
  }
  con.newline();
  con.newline();
  finish(con);
}

void copy_one_pantry_file(Console& con, const UserMenuRequest&) {
  // The file list is drawn in front of the editor's window; that window is
  // brought back afterwards so that no part of the list stays behind.
  const int editor_window = con.current();
  make_utility_window(con, 9, 8, 62);
  std::optional<Directories> dirs = ask_copy_directories(con);
  if (!dirs) return;
  con.clear();
  std::optional<std::string> source =
      platform::select_file(con, {win::directory, dirs->from, std::string(file_pattern), false});
  if (editor_window != 0 && con.exists(editor_window)) con.bring_to_front(editor_window);
  // Nothing was chosen, but both questions were answered, so ask_line has not removed the window
  // and it must go here.
  if (!source) {
    con.remove(win::utility);
    return;
  }
  // The editor's window was just raised over this one, so it has to come forward again before the
  // result is written.
  con.bring_to_front(win::utility);
  con.clear();
  con.write(platform::visible_text(*source));
  // The chosen source already carries its directory, so only its last part is joined to the
  // destination: /a/info copied to /b becomes /b/info.
  if (!platform::copy_file(*source, platform::join_path(dirs->to, platform::base_name(*source)))) {
    con.newline();
    con.write(same_file_one);
  }
  con.newline();
  con.newline();
  finish(con);
}

void access_dos(Console& con, const UserMenuRequest&) {
  // Makes no utility window, so there is none to remove and no closing prompt.
  con.run_suspended([] { platform::run_shell(); });
}

// The order of the initializers is the menu numbering, so moving one changes which entry runs it.
// The array is static, so the returned reference stays valid.
const std::array<PantryAction, platform::UserMenu::entries>& pantry_actions() {
  static constexpr std::array<PantryAction, platform::UserMenu::entries> actions = {
      find_patterns,    show_diskspace,        show_date_time,       delete_a_file,
      delete_bak_files, copy_all_pantry_files, copy_one_pantry_file, access_dos,
  };
  return actions;
}

PantryAction pantry_action(int entry) {
  // Tested before the cast, since entry 0 would turn -1 into a huge index. Entry 4 reads element
  // 3, delete_a_file; 0 and 9 give nullptr, which the caller must check before calling.
  if (entry < 1 || entry > platform::UserMenu::entries) return nullptr;
  return pantry_actions()[static_cast<std::size_t>(entry - 1)];
}

}  // namespace pantry
