#include "tests/soak/soak.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "app/app.h"
#include "platform/base/error.h"
#include "platform/console/console.h"
#include "platform/terminal/keys.h"
#include "tests/support/heap_use.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

namespace {

using platform::Key;
namespace key = platform::key;

// What the screen on view asks for, judged from its text.
enum class Place {
  menu,
  food_entry,
  group_prompt,
  page_prompt,
  line_prompt,
  question,
  editor,
  file_list,
  echo_switch,
  other
};
constexpr std::array<const char*, 10> place_names = {
    "menu",     "food entry", "group prompt", "page prompt", "line prompt",
    "question", "editor",     "file list",    "echo switch", "other"};

bool has(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

Place place_of(const platform::Screen& s) {
  const std::string all = s.text();
  const std::string row = s.row_text(s.cursor_row);
  if (has(all, "PRINTER LOG")) return Place::echo_switch;
  if (has(row, "(y/n)")) return Place::question;
  for (const char* line : {"Enter the ", "Enter drive/directory",
                           "Go to line:", "Search for:", "Read file:", "Write block to file:"})
    if (has(all, line)) return Place::line_prompt;
  if (has(all, "Space Bar") || has(all, "SPACE BAR") || has(all, "PRESS 'e'")) return Place::page_prompt;
  if (has(all, "F1:Help F2:Goto")) return Place::editor;
  if (has(all, "DIRECTORY")) return Place::file_list;
  if (has(row, "Enter Food") || has(row, "Exclude Grp")) return Place::food_entry;
  if (has(row, "FOOD GROUP")) return Place::group_prompt;
  if (has(all, "Please enter your choice 1 through 6:")) return Place::menu;
  return Place::other;
}

struct SoakFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct SoakDone {};

constexpr std::int64_t hang_ms = 30 * 60 * 1000;
constexpr long hang_polls = 1'000'000;
// A page where the count is exact (AddressSanitizer's, as CI runs). glibc's
// own counts as in use the blocks of this thread that another (the editor's
// recovery writer) has freed into its cache for reuse, up to seven of each
// size to 1 KiB, some 230 KiB at most; there the bound is that.
constexpr long long heap_slack = exact_heap_count ? 4096 : 64 * 4096;
constexpr long warm_up_keys = 100;
constexpr int way_back_keys = 500;

const char* const words[] = {"rye", "nav", "tun", "cod", "egg", "ric", "soy", "tof", "len",
                             "oat", "bar", "mil", "che", "pea", "xyz", "r",   ""};
const char group_letters[] = "mdlgvsan";

// The first keys: once through every section, so that what a section makes
// on its first use for the program's life (the editor's recovery writer)
// is there before the heap is first counted.
std::vector<Key> first_keys() {
  std::vector<Key> keys;
  auto type = [&](std::string_view s) {
    for (char c : s) keys.push_back(Key::chr(c == '\r' ? key::enter : static_cast<unsigned char>(c)));
  };
  type("2\0333\033\033");                      // List Foods, Determine Foods given up
  type("3rye\rnav\r\r\r\r\r\r\r\033");         // a whole combination search
  type("5rye\rnav\r\r\r\r\r\r\r  e\033\033");  // two graph pages
  type("1e1\r\r\r\r\r\r\r\r");                 // the instructions, the colour page
  keys.push_back(Key::ext(key::alt_p));        // the echo switch
  type("\0334\rx");                            // an edit, left idle
  for (char entry : {'3', '2'}) {              // date and time, disk space
    keys.push_back(Key::ext(key::alt_f1));
    type(std::string(1, entry) + " ");
  }
  type("\033y\033");  // not saved, back to the menu
  return keys;
}

class SoakTerminal : public ScriptedTerminal {
 public:
  SoakTerminal(unsigned seed, long keys, SoakReport& report)
      : rng_(seed), seed_(seed), limit_(keys), report_(report), warm_up_(first_keys()) {}
  platform::Console* con = nullptr;

  std::optional<Key> read(int timeout_ms) override {
    if (timeout_ms >= 0) {
      if (++polls_ > hang_polls)
        throw SoakFailure("hang: a million polls and timed waits without a wait for a key");
      if (now - last_key_ms_ > hang_ms)
        throw SoakFailure("hang: half an hour of the fake clock without a wait for a key");
      // Now and then a key typed while the program writes or pauses: from
      // a stream of its own, fixed for each wait for a key and only in the
      // first few timed waits after it, so that a wait on the recovery
      // writer, which real time decides, leaves the keys as the seed has them.
      if (timeout_ms > 0 && timed_waits_ < 8 && !keys_left() && report_.keys < limit_ &&
          pick(during_rng_, 40) == 0) {
        static const Key during[] = {Key::chr(key::esc), Key::chr(' '), Key::chr(key::ctrl_s),
                                     Key::ext(key::alt_p), Key::chr(key::enter)};
        key_at(now + pick(during_rng_, static_cast<unsigned>(timeout_ms) + 1), during[pick(during_rng_, 5)]);
        count(1);
      }
      // A long run of waits may be the program waiting on a thread of its
      // own (the recovery writer): give that real time, or the fake clock
      // would race through the watchdog's half hour.
      if (timeout_ms > 0 && ++timed_waits_ > 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::optional<Key> k = ScriptedTerminal::read(timeout_ms);
      if (k) note(*k);
      return k;
    }
    polls_ = 0;
    timed_waits_ = 0;
    during_rng_.seed(seed_ + static_cast<unsigned>(++waits_for_key_) * 2654435761u);
    last_key_ms_ = now;
    std::vector<int>().swap(waits);  // the scripted terminal's own log
    if (!keys_left()) plan();
    if (!keys_left()) push(Key::chr(key::enter));  // an empty word was typed
    Key k = *ScriptedTerminal::read(timeout_ms);
    note(k);
    return k;
  }

  // The last keys typed, oldest first.
  std::string recent_keys() const {
    std::ostringstream o;
    for (std::size_t k = 0; k < recent_.size(); ++k) {
      const Key& x = recent_[(recent_at_ + k) % recent_.size()];
      if (x == Key{}) continue;
      if (x.is_ext())
        o << " ext" << int(x.scan) << (x.shift ? "+shift" : "");
      else if (x.ch > 0x20 && x.ch < 0x7F)
        o << " '" << static_cast<char>(x.ch) << "'";
      else
        o << " chr" << static_cast<unsigned long>(x.ch);
    }
    return o.str();
  }

 private:
  static unsigned pick(std::mt19937& rng, unsigned n) {
    return std::uniform_int_distribution<unsigned>(0, n - 1)(rng);
  }
  unsigned pick(unsigned n) { return pick(rng_, n); }
  void count(long n) { report_.keys += n; }
  void note(const Key& k) {
    recent_[recent_at_] = k;
    recent_at_ = (recent_at_ + 1) % recent_.size();
  }
  void push(const Key& k) {
    key(k);
    count(1);
  }
  void push_text(std::string_view s) {
    for (char c : s) push(Key::chr(static_cast<unsigned char>(c)));
  }
  void push_word() { push_text(words[pick(std::size(words))]); }

  // Keys for the wait that has come: the screen's own mostly, any now and then.
  void plan() {
    const Place p = place_of(last_shown);
    ++report_.keys_by_screen[place_names[static_cast<std::size_t>(p)]];
    if (p == Place::menu) at_menu();
    if (warm_up_at_ < warm_up_.size()) return push(warm_up_[warm_up_at_++]);
    if (report_.keys >= limit_) return way_back(p);
    if (pick(20) == 0) return any_key();
    switch (p) {
      case Place::menu:
        if (pick(60) == 0) return push(Key::chr('6'));
        return push(Key::chr(static_cast<char32_t>('1' + pick(5))));
      case Place::food_entry:
        if (pick(4) == 0) return push(Key::chr(key::enter));
        if (pick(10) == 0) return push(Key::chr(key::esc));
        pick(3) == 0 ? push(Key::chr(static_cast<unsigned char>(group_letters[pick(8)]))) : push_word();
        return push(Key::chr(key::enter));
      case Place::group_prompt:
        if (pick(8) == 0) return push(Key::chr(key::esc));
        return push(Key::chr(static_cast<unsigned char>(group_letters[pick(8)])));
      case Place::page_prompt:
        return push(Key::chr(std::array<char32_t, 4>{U' ', U' ', U'e', key::esc}[pick(4)]));
      case Place::line_prompt:
        if (pick(20) == 0) return push_paste();
        if (pick(3) == 0) push_text(std::to_string(pick(30)));
        if (pick(2) == 0) push_word();
        return push(Key::chr(pick(6) == 0 ? key::esc : key::enter));
      case Place::question:
        return push(Key::chr(pick(2) ? U'y' : U'n'));
      case Place::editor:
        return editor_key();
      case Place::file_list:
        if (pick(12) == 0) return push_word();
        return push(std::array<Key, 7>{Key::ext(key::down), Key::ext(key::down), Key::ext(key::up),
                                       Key::chr(key::enter), Key::chr(key::enter), Key::chr(key::esc),
                                       Key::ext(key::pgdn)}[pick(7)]);
      case Place::echo_switch:
        return push(std::array<Key, 5>{Key::chr(key::enter), Key::ext(key::down), Key::ext(key::up),
                                       Key::chr(key::esc), Key::ext(key::f10)}[pick(5)]);
      case Place::other:
        return any_key();
    }
  }

  void editor_key() {
    unsigned r = pick(100);
    if (r < 35) return push(Key::chr(U"abcdefghijklmnopqrstuvwxyz  0123456789.,é€"[pick(42)]));
    if (r < 43) return push(Key::chr(key::enter));
    if (r < 48) return push(Key::chr(key::backspace));
    if (r < 52) return push(Key::ext(key::del));
    if (r < 67) {
      static const std::uint8_t moves[] = {key::left, key::right, key::up, key::down};
      return push(Key::ext(moves[pick(4)], pick(5) == 0));
    }
    if (r < 73) {
      static const std::uint8_t moves[] = {key::home,      key::end,      key::pgup,      key::pgdn,
                                           key::ctrl_home, key::ctrl_end, key::ctrl_left, key::ctrl_right};
      return push(Key::ext(moves[pick(8)], pick(6) == 0));
    }
    if (r < 79) return push(Key::ext(key::f(4 + static_cast<int>(pick(4)))));  // F4 to F7
    if (r < 82) {                                                              // Alt-F1 and an entry
      push(Key::ext(key::alt_f1));
      return push(Key::chr(static_cast<char32_t>('1' + pick(8))));
    }
    if (r < 84) return push(Key::ext(key::f(2 + static_cast<int>(pick(2)))));  // Goto, Search
    if (r < 85) return push(Key::ext(key::f(9)));
    if (r < 86) return push(Key::ext(key::f(1)));
    if (r < 87) return push(Key::ext(key::f10));
    if (r < 88) return push(Key::chr(key::esc));
    if (r < 89) return push(Key::ext(key::ins));
    if (r < 90) return push(Key::chr(key::ctrl_s));
    if (r < 91) return push(Key::ext(key::alt_p));
    if (r < 92) {  // Ctrl-K R or W
      push(Key::chr(11));
      return push(Key::chr(pick(2) ? U'r' : U'w'));
    }
    if (r < 93) return push(Key::chr(12));           // Ctrl-L
    if (r < 95) return push(Key::chr(key::ctrl_z));  // undo
    if (r < 96) return push(Key::chr(25));           // Ctrl-Y: redo
    if (r < 97) return push_paste();
    return push(Key::chr(key::tab));
  }

  // A paste from the terminal: a few words and line ends, now and then a
  // long one.
  void push_paste() {
    std::string text;
    const unsigned parts = pick(10) == 0 ? 400 : 1 + pick(6);
    for (unsigned k = 0; k < parts; ++k) {
      text += words[pick(std::size(words))];
      text += std::array<const char*, 4>{" ", "\r\n", "\n", "\t"}[pick(4)];
    }
    paste(text);
    count(1);
  }

  void any_key() {
    switch (pick(12)) {
      case 0:
      case 1:
        return push(Key::chr(key::esc));
      case 2:
        return push(Key::chr(key::enter));
      case 3:
        return push(Key::chr(' '));
      case 4:
        return push(Key::chr(static_cast<char32_t>('0' + pick(10))));
      case 5:
        return push(Key::chr(static_cast<char32_t>('a' + pick(26))));
      case 6:
        return push(
            Key::ext(std::array<std::uint8_t, 4>{key::up, key::down, key::left, key::right}[pick(4)]));
      case 7:
        return push(Key::ext(key::f(1 + static_cast<int>(pick(10)))));
      case 8:
        push(Key::ext(key::alt_f1));
        return push(Key::chr(static_cast<char32_t>('1' + pick(8))));
      case 9:
        return push(Key::chr(key::ctrl_s));
      case 10:
        return push(Key::ext(key::alt_p));
      default:
        return push(Key::chr('e'));
    }
  }

  // After the last key: the way back to the menu, and there the end.
  void way_back(Place p) {
    if (++way_back_ > way_back_keys) throw SoakFailure("hang: no way back to the main menu");
    switch (p) {
      case Place::menu:
        // The echo off as it was at the first count, through its own switch.
        if (con->printer_echo() || con->log_echo()) {
          key(Key::ext(key::alt_p));
          if (con->printer_echo()) key(Key::chr(key::enter));
          if (con->log_echo()) key(Key::ext(key::down)).key(Key::chr(key::enter));
          key(Key::chr(key::esc));
          return;
        }
        throw SoakDone{};
      case Place::question:
        key(Key::chr('y'));
        return;
      case Place::page_prompt:  // Esc where it ends, 'e' or Space where they do
        key(Key::chr(std::array<char32_t, 3>{key::esc, U'e', U' '}[way_back_ % 3]));
        return;
      default:
        key(Key::chr(way_back_ % 4 == 3 ? U' ' : key::esc));
        return;
    }
  }

  // The heap at the menu with the echo off, counted between keys. Window
  // buffers are as large as their text areas, which the colours decide (a
  // frame attribute of 0 drops the frame), so each layout of the windows has
  // a mark of its own: its first count after the first hundred keys. No
  // later count, the last one included, may pass its mark by more than a page.
  void at_menu() {
    ++report_.menus;
    if (con->printer_echo() || con->log_echo() || report_.keys < warm_up_keys) return;
    long layout = 0;
    for (int w = 1; w <= 127; ++w) {
      if (!con->exists(w)) continue;
      platform::WindowInfo i = con->info(w);
      layout += static_cast<long>(w) * 1'000'003 + i.text_rows * i.text_cols;
    }
    auto mark = std::find_if(marks_.begin(), marks_.begin() + static_cast<long>(marks_used_),
                             [&](const auto& m) { return m.first == layout; });
    const auto now = static_cast<long long>(heap_in_use());
    report_.heap_last = now;
    if (!report_.heap_measured) report_.heap_first = now;
    report_.heap_measured = true;
    if (mark == marks_.begin() + static_cast<long>(marks_used_)) {
      if (marks_used_ < marks_.size()) marks_[marks_used_++] = {layout, now};
      report_.layouts = static_cast<int>(marks_used_);
      return;
    }
    report_.heap_growth_most = std::max(report_.heap_growth_most, now - mark->second);
    if (now - mark->second > heap_slack)
      throw SoakFailure("the heap at the menu grew by " + std::to_string(now - mark->second) +
                        " bytes since the first count with these windows");
  }

  std::mt19937 rng_;
  unsigned seed_;
  std::mt19937 during_rng_;  // keys typed during timed waits
  long waits_for_key_ = 0;
  long limit_;
  SoakReport& report_;
  long polls_ = 0;
  int timed_waits_ = 0;  // in a row, since the last wait for a key
  std::vector<Key> warm_up_;
  std::size_t warm_up_at_ = 0;
  std::int64_t last_key_ms_ = 0;
  int way_back_ = 0;
  std::array<std::pair<long, long long>, 32> marks_{};  // layout of the windows, heap at its first count
  std::size_t marks_used_ = 0;
  std::array<Key, 40> recent_{};
  std::size_t recent_at_ = 0;
};

}  // namespace

SoakReport run_soak(unsigned seed, long keys) {
  SoakReport report;
  report.seed = seed;
  for (const char* name : place_names) report.keys_by_screen[name] = 0;
  // The variables the program reads, for the soak's time.
  SavedEnvironment env;
  env.set("NUTRIMIX_PRINT_COMMAND", "cat");  // the printer echo goes nowhere
  env.set("NUTRIMIX_LOG_FILE", "nutrimix.log");
  env.unset("NUTRIMIX_GRAPH_DIR");
  env.set("SHELL", "/bin/true");  // Access DOS comes straight back

  SoakTerminal term(seed, keys, report);
  try {
    for (;;) {
      platform::Console con(term);
      term.con = &con;
      ++report.starts;
      try {
        app::run_program(con, "");
        report.failure = "run_program returned";
        break;
      } catch (const platform::ProgramEnd&) {
        // Choice 6: the user starts it again.
      }
    }
  } catch (const SoakDone&) {
  } catch (const SoakFailure& e) {
    report.failure = e.what();
  } catch (const std::exception& e) {
    report.failure = std::string("the program threw: ") + e.what();
  }
  report.fake_ms = term.now;
  if (!report.failure.empty()) {
    report.last_screen = term.last_shown.text();
    report.failure += "\nlast keys:" + term.recent_keys();
  }
  return report;
}

SoakFolders::SoakFolders() : previous_(std::filesystem::current_path()), outer_(false) {
  namespace fs = std::filesystem;
  work_ = outer_.path() / "work";
  fs::create_directory(work_);
  fs::create_directory(outer_.path() / "other");
  outer_.put("info", "20   \r\nSomeone else's Pantry file.\r\n");
  outer_.put("diet.bak", "an old copy\n");
  outer_.put("pattern", "       \r\n");
  outer_.put("other/RECIPES", "20   \r\nnot to be copied over\r\n");
  for (const auto& e : fs::directory_iterator(TempDir::data_dir()))
    fs::copy_file(e.path(), work_ / e.path().filename());
  outer_before_ = snapshot(outer_.path(), work_);
  data_before_ = snapshot(TempDir::data_dir(), {});
  fs::current_path(work_);
}

SoakFolders::~SoakFolders() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

SoakFolders::Snapshot SoakFolders::snapshot(const std::filesystem::path& dir,
                                            const std::filesystem::path& skip) {
  namespace fs = std::filesystem;
  Snapshot s;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    std::string entry = std::to_string(static_cast<unsigned>(it->symlink_status().permissions())) + " ";
    if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      entry += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    s[fs::relative(it->path(), dir).string()] = entry;
  }
  return s;
}

std::string SoakFolders::changes_outside() const {
  std::string changes;
  auto compare = [&](const Snapshot& before, const Snapshot& after, const std::string& where) {
    for (const auto& [name, entry] : before) {
      auto it = after.find(name);
      if (it == after.end())
        changes += where + name + " is gone\n";
      else if (it->second != entry)
        changes += where + name + " changed\n";
    }
    for (const auto& [name, entry] : after)
      if (!before.count(name)) changes += where + name + " was added\n";
  };
  compare(outer_before_, snapshot(outer_.path(), work_), "beside the program's folder: ");
  compare(data_before_, snapshot(TempDir::data_dir(), {}), "in " + TempDir::data_dir().string() + ": ");
  return changes;
}

}  // namespace testing_support
