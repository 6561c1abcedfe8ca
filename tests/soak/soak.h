// The whole program under a long run of random keys: started on a scripted
// terminal in the current directory (which must hold the data files) and
// fed keys weighted towards what the screen on view asks for: menu digits
// at the menu, food abbreviations at the food prompts, group letters, text,
// cursor and block keys, undo, redo and pastes in the editor, Alt-F1 and a
// digit for its user menu, Esc, Enter, Space, F-keys, Ctrl-S and Alt-P
// anywhere. The first keys go once through every section. When the program
// ends (choice 6) it is started again. After the last key it is led back to
// the main menu.
//
// Watched: a wait for a key must come within half an hour of the fake clock
// and a million polls (else the program hangs), and the heap at the main
// menu must stay within a page of what it was at the first main menu after
// the first hundred keys, to the end (counted with the printer and log echo
// off, and for each layout of the windows apart: the colours decide which
// windows have frames, and so the size of their buffers). The page holds
// where the count is exact, under AddressSanitizer; glibc's count, which
// takes what another thread keeps cached for reuse as in use, gets 64.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

struct SoakReport {
  unsigned seed = 0;
  long keys = 0;   // keys typed
  int starts = 0;  // times the program was started
  long menus = 0;  // waits at the main menu
  std::int64_t fake_ms = 0;
  std::map<std::string, long> keys_by_screen;
  bool heap_measured = false;
  long long heap_first = 0, heap_last = 0;  // bytes in use at the first and the last count
  long long heap_growth_most = 0;           // the most a count passed the first one with its windows
  int layouts = 0;                          // layouts of the windows counted (the colours change them)
  std::string failure;                      // what went wrong; empty when all held
  std::string last_screen;                  // the screen on view when it went wrong
};

SoakReport run_soak(unsigned seed, long keys);

// Where a soak runs: a temporary folder holding decoy files (a Pantry file,
// a .bak file, a folder with a file in it), and inside it the program's
// folder with copies of the data files, entered while this lives.
class SoakFolders {
 public:
  SoakFolders();
  ~SoakFolders();
  SoakFolders(const SoakFolders&) = delete;
  SoakFolders& operator=(const SoakFolders&) = delete;
  const std::filesystem::path& work() const { return work_; }
  // Every change outside the program's folder since it was made: decoys
  // changed, gone or added beside it, data files changed at their source.
  std::string changes_outside() const;

 private:
  using Snapshot = std::map<std::string, std::string>;  // path: mode and contents
  static Snapshot snapshot(const std::filesystem::path& dir, const std::filesystem::path& skip);
  std::filesystem::path previous_;
  TempDir outer_;  // removed after the program's folder is left
  std::filesystem::path work_;
  Snapshot outer_before_, data_before_;
};

}  // namespace testing_support
