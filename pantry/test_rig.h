// What the Pantry's tests share: a scripted console with an editor window
// in front, and a fresh working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/console/console.h"
#include "platform/editor/user_menu.h"
#include "tests/support/error_of.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace pantry_test {

namespace fs = std::filesystem;

using testing_support::error_of;

inline void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test in a fresh current directory of its own.
class InWorkDir : public ::testing::Test {
 protected:
  testing_support::TempDir work_;
};

// The console with the Pantry's windows as the editor leaves them: the
// file list window 14 behind the editor's window 13, which is current.
struct Rig {
  Rig() {
    con.make_window({14, 0x70, 0x7F, " DIRECTORY ", 4, 9, 17, 62});
    con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
    for (int row = 0; row < 22; ++row) con.write("editor text, row " + std::to_string(row) + "\n");
    before = con.screen();
  }
  platform::UserMenuRequest request(int entry) {
    platform::UserMenuRequest r;
    r.entry = entry;
    r.text = platform::TextView(text);
    return r;
  }
  // The screen as the user saw it while the last key was awaited.
  const platform::Screen& seen() const { return term.last_shown; }

  testing_support::ScriptedTerminal term;
  platform::Console con{term};
  platform::Screen before;
  std::string text;
};

// Rows of a window's text area (`width` cells from top, left on the
// screen). Trailing blanks are ignored on both sides: on a screen they
// cannot be told from the empty rest of the row.
inline ::testing::AssertionResult area_match(const platform::Screen& s, int top, int left, int width,
                                             const std::vector<std::string>& expected) {
  auto result = ::testing::AssertionSuccess();
  bool same = true;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::string got = testing_support::row_at(s, top + static_cast<int>(k), left, width);
    std::string want = expected[k];
    while (!want.empty() && want.back() == ' ') want.pop_back();
    if (got != want) {
      if (same) result = ::testing::AssertionFailure();
      same = false;
      result << "\nrow " << top + static_cast<int>(k) << "\n  want |" << expected[k] << "|\n  got  |" << got
             << "|";
    }
  }
  return result;
}

// The screen is back as it was before the action: no window left behind.
inline ::testing::AssertionResult screen_restored(const Rig& r) {
  if (r.con.exists(25)) return ::testing::AssertionFailure() << "window 25 is still there";
  if (r.con.screen().cells != r.before.cells)
    return ::testing::AssertionFailure() << "the screen is\n"
                                         << r.con.screen().text() << "\ninstead of\n"
                                         << r.before.text();
  return ::testing::AssertionSuccess();
}

}  // namespace pantry_test
