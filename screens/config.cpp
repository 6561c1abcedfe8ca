/*
 * Loads the two start-up files into plain values and shows the screens that end the program when
 * one is absent or damaged. The readers report bad content as an empty optional and leave the
 * reaction to their caller. The presence check looks at existence alone, so a damaged file passes
 * it and is noticed by a reader later. Both endings throw platform::ProgramEnd with status 0, so
 * the stack unwinds normally.
 */
#include "screens/config.h"

#include <array>
#include <string_view>

#include "platform/base/error.h"
#include "platform/os/files.h"

namespace screens {

std::optional<DisplaySettings> read_colour_config(const std::string& path) {
  platform::File f(path, platform::File::Mode::read);
  // Only three lines are ever read, so a huge or binary file costs little.
  std::array<int, 3> v{};
  for (int& x : v) {
    std::optional<int> n = f.read_number_line();
    // One bad line rejects the whole file: "1", "2a", "3" stops at the second line, and no
    // half-filled settings reach the caller.
    if (!n) return std::nullopt;
    x = *n;
  }
  DisplaySettings d;
  d.main_attr = v[0];
  d.border_attr = v[1];
  d.heading_attr = v[2];
  return d;
}

std::optional<HeadingTexts> read_heading_config(const std::string& path) {
  platform::File f(path, platform::File::Mode::read);
  HeadingTexts h;
  // The size of HeadingTexts sets how many lines the file must have, so changing that type changes
  // the file format.
  for (std::string& line : h) {
    std::optional<std::string> l = f.read_line();
    // A blank line arrives as an empty string, not as an empty optional, so it counts as a
    // heading.
    if (!l) return std::nullopt;
    line = std::move(*l);
  }
  return h;
}

namespace {

// The shared lines of both missing-file screens; the file-specific ones
// (1, 2, 3 and 6) are filled in per file.
constexpr std::array<std::string_view, 17> colour_screen = {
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

std::array<std::string_view, 17> screen_lines(ConfigFile which) {
  // Works on a copy, so the heading variant leaves the shared table unchanged. The views point at
  // string literals and stay valid after the return.
  std::array<std::string_view, 17> lines = colour_screen;
  if (which == ConfigFile::heading) {
    lines[0] = "ERROR- Use the Dos 'Dir' command to examine your directories.";
    lines[1] = "File 'headcfg.dat' must be in the same directory as 'nutrimix.exe' and is not";
    lines[2] = "or 'headcfg.dat' has corrupted data; restore file from backup or run again.";
    lines[5] = "to copy the 'headcfg.dat' to the same directory as 'nutrimix.exe'";
  }
  return lines;
}

}  // namespace

void write_missing_file_screen(platform::Console& con, ConfigFile which) {
  con.newline();
  con.newline();
  const auto lines = screen_lines(which);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    con.write(lines[k]);
    // The last line gets no line end, which leaves the cursor right behind the prompt text.
    if (k + 1 < lines.size()) con.newline();
  }
}

void check_config_present(platform::Console& con, ConfigFile which) {
  if (platform::file_exists(which == ConfigFile::colour ? colour_file : heading_file)) return;
  write_missing_file_screen(con, which);
  con.read_key();  // any key, Ctrl-Z included
  throw platform::ProgramEnd{0, {}};
}

void end_with_corrupted_data(platform::Console& con) {
  con.newline();
  con.newline();
  con.write("Corrupted data in colorcfg.dat or headcfg.dat files");
  con.newline();
  con.newline();
  con.write("Restore files from backup and rerun the program");
  con.newline();
  con.newline();
  // No key is awaited here, so the message has to be put on the terminal before the throw.
  con.present();
  throw platform::ProgramEnd{0, {}};
}

}  // namespace screens
