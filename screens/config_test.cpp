/*
 * Checks the configuration readers on real files in a temporary directory, and the error screens
 * on a scripted terminal that supplies keys and records what was shown. The reader tests run
 * tables of file contents through the default file names, comparing values only where a load is
 * expected. The screen tests catch platform::ProgramEnd and then inspect rows, cursor and leftover
 * keys, so both the text and the manner of ending are pinned down.
 */
#include "screens/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/base/error.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using screens::ConfigFile;
using testing_support::rows_match;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;

// The attributes default to 0 and are compared only when loads is true, so rejected cases can
// leave them out.
struct ColourCase {
  const char* name;
  std::string bytes;
  bool loads;
  int main_attr = 0, border_attr = 0, heading_attr = 0;
};

TEST(ColourConfig, LinesAreWholeNumbersByTheExactRule) {
  // A carriage return is dropped wherever it stands, so "3\r0" reads as 30 and "11\r2" as 112. The
  // limits are those of a signed 16-bit number, not of a byte: 300 and -1 load unchanged. The
  // binary case passes its length of 7 because a string built from the bare literal would stop at
  // the leading zero byte.
  const std::vector<ColourCase> cases = {
      {"blanks around", "  112  \n30\n7\n", true, 112, 30, 7},
      {"CR LF ends", "30\r\n27\r\n112\r\n", true, 30, 27, 112},
      {"CR anywhere", "3\r0\n27\n11\r2", true, 30, 27, 112},
      {"last line without LF", "1\n2\n3", true, 1, 2, 3},
      {"later lines ignored", "1\n2\n3\nnot a number\n", true, 1, 2, 3},
      {"range ends", "-32768\n32767\n-0\n", true, -32768, 32767, 0},
      {"beyond a byte kept as read", "300\n-1\n0\n", true, 300, -1, 0},
      {"plus sign", "+1\n2\n3\n", false},
      {"letter after digits", "1\n2a\n3\n", false},
      {"tab before digits", "1\n2\n\t3\n", false},
      {"beyond 32767", "32768\n2\n3\n", false},
      {"below -32768", "-32769\n2\n3\n", false},
      {"blank between sign and digits", "- 1\n2\n3\n", false},
      {"two numbers on a line", "1 2\n2\n3\n", false},
      {"empty line", "1\n\n3\n", false},
      {"two lines", "1\n2\n", false},
      {"empty file", "", false},
      {"binary", std::string("\0\x01\xff\n\x7f\n\n", 7), false},
  };
  // The reader is called with its default relative name, so the test depends on TempDir being the
  // current directory.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.put("colorcfg.dat", c.bytes);
    auto d = screens::read_colour_config();
    ASSERT_EQ(d.has_value(), c.loads);
    // A rejected file leaves d empty, so the comparisons below must not be reached.
    if (!c.loads) continue;
    EXPECT_EQ(d->main_attr, c.main_attr);
    EXPECT_EQ(d->border_attr, c.border_attr);
    EXPECT_EQ(d->heading_attr, c.heading_attr);
    EXPECT_FALSE(d->reverse);
  }
}

// Bytes this process has read so far (the kernel's count of read calls).
std::optional<long long> bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  // The file holds pairs of a name and a number. If it cannot be opened the first extraction fails
  // and the result is empty.
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return std::nullopt;
}

TEST(ColourConfig, OnlyThreeLinesAreReadOfAHugeFile) {
  TempDir dir;
  // Some twenty million short lines after the three: reading them all
  // would take seconds (bench/config_bench times it).
  std::string junk;
  // 262,144 lines of 3 bytes make 786,432 bytes; written 80 times that is about 63 million bytes.
  for (int k = 0; k < (1 << 18); ++k) junk += "12\n";
  {
    // The inner block closes the stream, so the file is completely written before the reader opens
    // it.
    std::ofstream out(dir.path() / "colorcfg.dat", std::ios::binary);
    out << "30\n27\n112\n";
    for (int k = 0; k < 80; ++k) out << junk;
  }
  auto before = bytes_read();
  if (!before) GTEST_SKIP() << "no count of bytes read in /proc/self/io";
  auto d = screens::read_colour_config();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->heading_attr, 112);
  // The limit of 1,048,576 bytes leaves room for buffered reading and for reading /proc/self/io
  // itself, yet is about a sixtieth of the file.
  EXPECT_LT(*bytes_read() - *before, 1 << 20) << "of a file of " << 80 * junk.size() << " bytes";
}

std::string lines(int n, const char* end = "\n") {
  std::string s;
  // Numbers start at 1, so the heading at index k of the result reads "heading k+1".
  for (int k = 1; k <= n; ++k) s += "heading " + std::to_string(k) + end;
  return s;
}

TEST(HeadingConfig, TwelveLinesByTheLineRule) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  // Text after the last line feed counts as a line, so eleven lines plus "heading 12" load. A lone
  // carriage return there does not make a twelfth line.
  const std::vector<Case> cases = {
      {"twelve", lines(12), true},   {"twelve, no LF after the last", lines(11) + "heading 12", true},
      {"fourteen", lines(14), true}, {"CR LF", lines(12, "\r\n"), true},
      {"eleven", lines(11), false},  {"eleven and a stray CR", lines(11) + "\r", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.put("headcfg.dat", c.bytes);
    auto h = screens::read_heading_config();
    ASSERT_EQ(h.has_value(), c.loads);
    if (!c.loads) continue;
    for (int k = 0; k < 12; ++k) EXPECT_EQ((*h)[k], "heading " + std::to_string(k + 1));
  }
}

TEST(HeadingConfig, BlankLinesAndAnEmptyTwelfthLineCount) {
  TempDir dir;
  // Twelve line feeds end exactly twelve lines. Blanks around the x must survive, since headings
  // are taken as they stand.
  dir.put("headcfg.dat", "\n\n  x  \n\n\n\n\n\n\n\n\n\n");
  auto h = screens::read_heading_config();
  ASSERT_TRUE(h);
  EXPECT_EQ((*h)[0], "");
  EXPECT_EQ((*h)[2], "  x  ");
  EXPECT_EQ((*h)[11], "");
}

// The wording is repeated here because the table in config.cpp is private to that file. A change
// of text has to be made in both places.
const std::vector<std::string> colour_screen = {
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

std::vector<std::string> heading_screen() {
  auto s = colour_screen;
  s[0] = "ERROR- Use the Dos 'Dir' command to examine your directories.";
  s[1] = "File 'headcfg.dat' must be in the same directory as 'nutrimix.exe' and is not";
  s[2] = "or 'headcfg.dat' has corrupted data; restore file from backup or run again.";
  s[5] = "to copy the 'headcfg.dat' to the same directory as 'nutrimix.exe'";
  return s;
}

TEST(MissingConfigFile, ScreenOnThePlainScreenThenOneKeyEndsWithStatusZero) {
  for (ConfigFile which : {ConfigFile::colour, ConfigFile::heading}) {
    SCOPED_TRACE(which == ConfigFile::colour ? "colorcfg.dat" : "headcfg.dat");
    TempDir dir;
    // A new terminal and console for each file put the cursor back at the top left, which the row
    // numbers below assume.
    ScriptedTerminal term;
    platform::Console con(term);
    term.key(platform::Key::ext(platform::key::f1));  // any key will do
    try {
      screens::check_config_present(con, which);
      // Reached only if the check returns, which it must not do when the file is absent.
      FAIL() << "did not end the program";
    } catch (const platform::ProgramEnd& e) {
      EXPECT_EQ(e.status, 0);
      EXPECT_EQ(e.notice, "");
    }
    const auto want = which == ConfigFile::colour ? colour_screen : heading_screen();
    EXPECT_TRUE(rows_match(con.screen(), 0, 0, {"", ""}));
    EXPECT_TRUE(rows_match(con.screen(), 2, 0, want, true));  // exact: the blank ending line 10
    EXPECT_TRUE(rows_match(con.screen(), 2, 0, want));        // and nothing after any line
    // Two newlines come first, so the 17 lines fill rows 2 to 18, counted from 0. The last one has
    // 57 characters, hence column 57.
    EXPECT_EQ(con.screen().cursor_row, 18);                   // no newline after the last line
    EXPECT_EQ(con.screen().cursor_col, 57);
    // The scripted key must have been consumed, which shows that the program waited before it
    // ended.
    EXPECT_FALSE(term.keys_left());
  }
}

TEST(MissingConfigFile, PresentFileCompletesWithoutAKeyAndADirectoryIsNoFile) {
  TempDir dir;
  ScriptedTerminal term;
  platform::Console con(term);
  // An empty file is enough to pass, because the check does not look at the contents.
  dir.put("colorcfg.dat", "");
  screens::check_config_present(con, ConfigFile::colour);  // no key scripted: must not wait
  std::filesystem::create_directory(dir.path() / "headcfg.dat");
  // The directory counts as a missing file, so the screen is written and a key is requested. With
  // none scripted, the terminal throws before ProgramEnd can be raised.
  EXPECT_THROW(screens::check_config_present(con, ConfigFile::heading), testing_support::ScriptExhausted);
}

TEST(CorruptedData, MessageAtTheCursorAndEndWithoutAKey) {
  ScriptedTerminal term;
  platform::Console con(term);
  try {
    screens::end_with_corrupted_data(con);
  } catch (const platform::ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_TRUE(rows_match(con.screen(), 0, 0,
                         {"", "", "Corrupted data in colorcfg.dat or headcfg.dat files", "",
                          "Restore files from backup and rerun the program", "", ""}));
  // Two newlines before the first message, two between the messages and two after the second add
  // up to row 6.
  EXPECT_EQ(con.screen().cursor_row, 6);
  EXPECT_EQ(con.screen().cursor_col, 0);
  EXPECT_EQ(term.last_shown, con.screen());  // on the terminal before the end
}

}  // namespace
