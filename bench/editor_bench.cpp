// The editor on generated text files of 1, 10 and 100 MiB (lines of about
// 60 characters): time from reading the file to the first painted screen
// and the peak memory of that, each size in a process of its own; then the
// cost of a keystroke at the start, the middle and the end of the text,
// Ctrl-End and Ctrl-Home, and ending the edit. The terminal is a script that
// hands over its keys at once, as a user typing ahead would.
//
// Then, each repeated and given as min / median / max:
//   long   a typed key at the end of a 20 MB line and at the end of a short
//          line of the same text, and the ratio of the two;
//   wrap   the same with word wrap on (Ctrl-K O), and Down through the
//          rows at the end of the 20 MB line;
//   undo   F7 on a 10 MiB block, Ctrl-Z, Ctrl-Y and Ctrl-Z again;
//   search F3 with case folding to the last line of 100 MiB;
//   f10    F10 and the save after one typed key on 100 MiB, time and peak
//          memory, beside vim -u NONE -N doing the same with :w;
//   esc    Esc and the stored position on an unchanged 100 MiB file;
//   hook   the memory while a user-menu entry runs on 100 MiB;
//   wide   10 MiB of ASCII beside 10 MiB of Japanese (two cells a
//          character): the first screen and a key typed, moved over and
//          paged in the middle of each ("wide ascii" or "wide japanese":
//          one of them, for a profiler).
//   cmake --preset bench
//   ninja -C build-bench editor_bench && build-bench/editor_bench [open keys long undo f10 esc hook]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pantry/store.h"
#include "platform/console/console.h"
#include "platform/editor/editor.h"
#include "platform/os/files.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Keys come only when the editor waits for one; polls find none, so the
// idle work (counting lines) runs as it would while the user thinks.
class BenchTerminal : public platform::Terminal {
 public:
  std::deque<platform::Key> keys;
  std::vector<Clock::time_point> shown;              // the time of every show
  std::vector<Clock::time_point> waits;              // the time of every wait for a key
  std::function<void(const platform::Key&)> on_key;  // called as each key is handed over

  std::optional<platform::Key> read(int timeout_ms) override {
    if (timeout_ms >= 0) return std::nullopt;
    waits.push_back(Clock::now());
    if (keys.empty()) throw std::runtime_error("script ran out");
    platform::Key k = keys.front();
    keys.pop_front();
    if (on_key) on_key(k);
    return k;
  }
  void show(const platform::Screen&) override { shown.push_back(Clock::now()); }
  void suspend() override {}
  void resume() override {}
  std::int64_t now_ms() override { return ++clock_; }

 private:
  std::int64_t clock_ = 0;
};

std::string work_dir;

// A diet log of about `mib` MiB: lines of words picked at random, each
// followed by `gap`, until a line holds `per_line` characters.
std::string make_lines(std::size_t mib, const std::vector<std::string>& words, const std::string& gap,
                       std::size_t per_line) {
  auto characters = [](const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::string text = "20   \r\n";
  unsigned seed = 7;
  while (text.size() < mib << 20) {
    std::string line;
    for (std::size_t n = 0; n < per_line;) {
      seed = seed * 1103515245 + 12345;
      const std::string& word = words[(seed >> 16) % words.size()];
      line += word;
      line += gap;
      n += characters(word) + characters(gap);
    }
    text += line + "\r\n";
  }
  return text;
}

// Lines of about 60 characters.
std::string make_text(std::size_t mib) {
  return make_lines(
      mib, {"beans", "rice", "tofu", "milk", "cheese", "wheat", "corn", "egg", "tuna", "spinach"}, " ", 58);
}

// The same in Japanese: lines of about 30 wide characters (60 cells).
std::string make_wide_text(std::size_t mib) {
  return make_lines(
      mib, {"豆腐", "ご飯", "牛乳", "チーズ", "小麦", "とうもろこし", "卵", "まぐろ", "ほうれん草", "味噌"},
      "、", 29);
}

std::string make_file(std::size_t mib) {
  std::string path = work_dir + "/bench" + std::to_string(mib) + "mib";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << make_text(mib);
  return path;
}

std::string read_file(const std::string& path) {
  platform::File f(path, platform::File::Mode::read);
  std::string text = f.read_all();
  f.close();
  return text;
}

platform::EditorCall call_for(std::string text) {
  platform::EditorCall call;
  call.text = std::move(text);
  call.header2 = "/tmp/bench";
  call.start_position = 20;
  call.status_line = "F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only";
  return call;
}

// Read and first screen, in a child process so that its peak is its own.
void first_screen(const std::string& path, std::size_t mib) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    BenchTerminal term;
    platform::Console con(term);
    con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
    term.keys.push_back(platform::Key::chr(platform::key::esc));
    auto start = Clock::now();
    platform::File f(path, platform::File::Mode::read);
    std::string text = f.read_all();
    f.close();
    double read_ms = ms_since(start);
    platform::run_editor(con, call_for(std::move(text)));
    double first = std::chrono::duration<double, std::milli>(term.shown.front() - start).count();
    std::printf("%4zu MiB  read %7.1f ms  first screen %7.1f ms", mib, read_ms, first);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  double peak = static_cast<double>(ru.ru_maxrss) / 1024.0;
  std::printf("  peak %6.1f MiB (%.2f x the file)\n", peak, peak / static_cast<double>(mib));
}

// Keystrokes: each group of keys is timed between the screens shown before
// and after it.
void keystrokes(const std::string& path, std::size_t mib) {
  using platform::Key;
  namespace key = platform::key;
  BenchTerminal term;
  platform::Console con(term);
  con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
  std::string text = read_file(path);
  const int n = 200;
  struct Group {
    const char* what;
    std::vector<Key> keys;
  };
  std::vector<Group> groups;
  auto typing = [&](const char* what) {
    Group g{what, {}};
    for (int i = 0; i < n; ++i) g.keys.push_back(Key::chr(i % 2 ? 'a' : key::backspace));
    groups.push_back(g);
  };
  typing("type at the start");
  groups.push_back({"Ctrl-End", {Key::ext(key::ctrl_end)}});
  typing("type at the end");
  groups.push_back({"Ctrl-Home", {Key::ext(key::ctrl_home)}});
  groups.push_back({"go to the middle (F2)", {}});
  groups.back().keys.push_back(Key::ext(key::f(2)));
  for (char c : std::to_string(mib * 1024 * 1024 / 62 / 2)) groups.back().keys.push_back(Key::chr(c));
  groups.back().keys.push_back(Key::chr(key::enter));
  typing("type in the middle");
  Group arrows{"arrows in the middle", {}};
  for (int i = 0; i < n; ++i) arrows.keys.push_back(Key::ext(i % 4 < 2 ? key::down : key::up));
  groups.push_back(arrows);
  Group pages{"PgDn and PgUp", {}};
  for (int i = 0; i < n; ++i) pages.keys.push_back(Key::ext(i % 2 ? key::pgdn : key::pgup));
  groups.push_back(pages);

  for (const auto& g : groups)
    for (const Key& k : g.keys) term.keys.push_back(k);
  term.keys.push_back(Key::chr(key::esc));
  term.keys.push_back(Key::chr('y'));

  auto start = Clock::now();
  platform::EditorResult result = platform::run_editor(con, call_for(std::move(text)));
  auto t = Clock::now();
  std::size_t returned = result.text.size();
  result = platform::EditorResult{};
  double free_ms = ms_since(t);
  double quit_ms = std::chrono::duration<double, std::milli>(t - term.waits.back()).count();

  // Key i is read at waits[i] and done when the editor waits again.
  std::printf("%4zu MiB: first wait for a key %.1f ms after the start\n", mib,
              std::chrono::duration<double, std::milli>(term.waits.front() - start).count());
  std::size_t i = 0;
  for (const auto& g : groups) {
    double worst = 0, sum = 0;
    for (std::size_t k = 0; k < g.keys.size(); ++k, ++i) {
      double ms = std::chrono::duration<double, std::milli>(term.waits[i + 1] - term.waits[i]).count();
      sum += ms;
      worst = std::max(worst, ms);
    }
    if (g.keys.size() > 1)
      std::printf("   %-24s %8.1f us a key (worst %.1f us)\n", g.what,
                  sum * 1000 / static_cast<double>(g.keys.size()), worst * 1000);
    else
      std::printf("   %-24s %8.3f ms\n", g.what, sum);
  }
  std::printf("   %-24s %8.3f ms (then %.3f ms to free the %zu bytes)\n", "Esc y to the end", quit_ms,
              free_ms, returned);
}

// --- repeated measurements

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

void print_spread(const char* what, const std::vector<double>& v, const char* unit) {
  Spread s = spread(v);
  std::printf("   %-34s %9.3f / %9.3f / %9.3f %s (%zu runs)\n", what, s.min, s.median, s.max, unit, v.size());
}

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A field of /proc/self/status in MiB (VmRSS, VmHWM).
double status_mib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0)
      return std::strtod(line.c_str() + std::strlen(field) + 1, nullptr) / 1024.0;
  return 0;
}

// Runs fn in a child process; what it writes to `out` comes back, with the
// child's peak memory in MiB.
std::string in_child(const std::function<void(std::FILE* out)>& fn, double& peak_mib) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::FILE* out = fdopen(fds[1], "w");
    fn(out);
    std::fclose(out);
    _exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  peak_mib = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return got;
}

using platform::Key;
namespace key = platform::key;

// The keys of a typed text.
void type_into(std::vector<Key>& keys, const std::string& text) {
  for (char c : text) keys.push_back(Key::chr(static_cast<unsigned char>(c)));
}

// The editor in the Pantry's window on `text`, with `keys`.
platform::EditorResult edit(std::string text, BenchTerminal& term, const std::vector<Key>& keys,
                            platform::UserMenuHook hook = {}) {
  platform::Console con(term);
  con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
  for (const Key& k : keys) term.keys.push_back(k);
  platform::EditorCall call = call_for(std::move(text));
  call.user_menu = std::move(hook);
  return platform::run_editor(con, std::move(call));
}

// The times at which the editor read each key, and when it ended.
std::vector<Clock::time_point> timed_run(std::string text, const std::vector<Key>& keys) {
  BenchTerminal term;
  edit(std::move(text), term, keys);
  term.waits.push_back(Clock::now());
  return term.waits;
}

// A typed key at the end of a 20 MB line against one at the end of a short
// line of the same text; with wrap, shown over rows.
void long_line(int runs, bool wrap) {
  std::string text = "20   \r\n";
  text += "a short line\r\n";
  const char* words[] = {"beans ", "rice ", "tofu\t", "milk ", "cheese ", "wheat ", "corn "};
  for (unsigned k = 0; text.size() < (20u << 20); ++k) text += words[k % 7];
  text += "\r\nthe end\r\n";
  const int typed = 40;
  std::vector<double> at_short, at_long, ratios;
  std::printf("a typed key at a line's end, the %zu-byte text%s:\n", text.size(),
              wrap ? ", word wrap on" : "");
  for (int r = 0; r < runs; ++r) {
    for (int where = 0; where < 2; ++where) {
      std::vector<Key> keys = {Key::ext(key::ctrl_home), Key::ext(key::down)};
      if (wrap) keys.insert(keys.begin(), {Key::chr(11), Key::chr('o')});
      if (where == 1) keys.push_back(Key::ext(key::down));
      keys.push_back(Key::ext(key::end));
      std::size_t first = keys.size();
      for (int i = 0; i < typed; ++i) keys.push_back(Key::chr(static_cast<char32_t>('a' + i % 26)));
      keys.push_back(Key::chr(key::esc));
      keys.push_back(Key::chr('y'));
      auto waits = timed_run(text, keys);
      std::vector<double> per_key;
      for (std::size_t i = first; i < first + typed; ++i)
        per_key.push_back(ms_between(waits[i], waits[i + 1]) * 1000);
      (where == 0 ? at_short : at_long).push_back(spread(per_key).median);
    }
    ratios.push_back(at_long.back() / at_short.back());
  }
  print_spread("key at the end of a short line", at_short, "us");
  print_spread("key at the end of the 20 MB line", at_long, "us");
  print_spread("ratio, 20 MB line / short line", ratios, "");
}

// F3 over 100 MiB to a word that only the last line holds, in capitals:
// the search with case folding and the repaint of the place found.
void search_100(int runs) {
  const std::string text = make_text(100) + "CR\xC3\x88ME at the end\r\n";
  std::vector<double> ms;
  std::printf("F3 to the last line of a 100 MiB text:\n");
  for (int r = 0; r < runs; ++r) {
    std::vector<Key> keys = {Key::ext(key::f(3))};
    for (char32_t c : std::u32string(U"cr\u00E8me")) keys.push_back(Key::chr(c));
    keys.push_back(Key::chr(key::enter));
    const std::size_t enter = keys.size() - 1;
    keys.push_back(Key::chr(key::esc));
    auto waits = timed_run(text, keys);
    ms.push_back(ms_between(waits[enter], waits[enter + 1]));
  }
  print_spread("F3 \"cr\u00E8me\" to the end", ms, "ms");
}

// F7 on a 10 MiB block of a 20 MiB text, then Ctrl-Z, Ctrl-Y and Ctrl-Z.
void undo_block(int runs) {
  std::string text = make_text(20);
  const std::size_t line = 62, from = 1000, lines = (10u << 20) / line;
  std::vector<double> f7, undo, redo, undo_again;
  auto line_start = [&](std::size_t n) {
    std::size_t at = 0;
    for (std::size_t k = 1; k < n; ++k) at = text.find('\n', at) + 1;
    return at;
  };
  std::printf("undo of a block delete of %.2f MiB in a %zu-byte text:\n",
              static_cast<double>(line_start(from + lines) - line_start(from)) / (1 << 20), text.size());
  for (int r = 0; r < runs; ++r) {
    std::vector<Key> keys;
    auto go_to = [&](std::size_t n) {
      keys.push_back(Key::ext(key::f(2)));
      type_into(keys, std::to_string(n));
      keys.push_back(Key::chr(key::enter));
    };
    go_to(from);
    keys.push_back(Key::ext(key::f(4)));
    go_to(from + lines);
    keys.push_back(Key::ext(key::f(4)));
    std::size_t at = keys.size();
    keys.push_back(Key::ext(key::f(7)));
    keys.push_back(Key::chr(key::ctrl_z));
    keys.push_back(Key::chr(25));  // Ctrl-Y
    keys.push_back(Key::chr(key::ctrl_z));
    keys.push_back(Key::chr(key::esc));  // back to the text as it came: no question
    auto waits = timed_run(text, keys);
    if (waits.size() != keys.size() + 1) throw std::runtime_error("Esc asked after the undo");
    f7.push_back(ms_between(waits[at], waits[at + 1]));
    undo.push_back(ms_between(waits[at + 1], waits[at + 2]));
    redo.push_back(ms_between(waits[at + 2], waits[at + 3]));
    undo_again.push_back(ms_between(waits[at + 3], waits[at + 4]));
  }
  print_spread("F7 (delete the block)", f7, "ms");
  print_spread("Ctrl-Z (the block back)", undo, "ms");
  print_spread("Ctrl-Y (deleted again)", redo, "ms");
  print_spread("Ctrl-Z again", undo_again, "ms");
}

// One typed key and F10 on a 100 MiB file, the save included, each run in a
// process of its own; vim -u NONE -N doing the same beside it.
void save_100(const std::string& path, int runs) {
  std::vector<double> ours_ms, ours_peak, vim_ms, vim_peak;
  const std::string vim_file = work_dir + "/vim100mib", vim_time = work_dir + "/vim_time";
  bool have_vim = std::system("command -v vim >/dev/null 2>&1") == 0;
  std::printf("F10 after one typed key on a 100 MiB file, the save included:\n");
  for (int r = 0; r < runs; ++r) {
    double peak = 0;
    std::string got = in_child(
        [&](std::FILE* out) {
          BenchTerminal term;
          platform::EditorResult res = edit(read_file(path), term, {Key::chr('x'), Key::ext(key::f10)});
          pantry::store_text(path, res.text, res.position);
          std::fprintf(out, "%f", ms_between(term.waits.back(), Clock::now()));
        },
        peak);
    ours_ms.push_back(std::strtod(got.c_str(), nullptr));
    ours_peak.push_back(peak);
    if (!have_vim) continue;
    if (std::system(("cp " + path + " " + vim_file).c_str()) != 0) throw std::runtime_error("cp");
    in_child(
        [&](std::FILE*) {
          std::string w =
              "let g:t = reltime() | w | call writefile([reltimestr(reltime(g:t))], '" + vim_time + "')";
          execlp("vim", "vim", "-u", "NONE", "-N", "-es", "-c", "normal! ix", "-c", w.c_str(), "-c", "q!",
                 vim_file.c_str(), static_cast<char*>(nullptr));
          _exit(127);
        },
        peak);
    std::ifstream in(vim_time);
    double secs = 0;
    in >> secs;
    vim_ms.push_back(secs * 1000);
    vim_peak.push_back(peak);
  }
  print_spread("nutrimix: F10 to saved", ours_ms, "ms");
  print_spread("nutrimix: peak memory of the run", ours_peak, "MiB");
  if (!have_vim) return;
  print_spread("vim -u NONE -N: :w", vim_ms, "ms");
  print_spread("vim -u NONE -N: peak memory of the run", vim_peak, "MiB");
  std::vector<double> ratio;
  for (std::size_t i = 0; i < ours_ms.size(); ++i) ratio.push_back(ours_ms[i] / vim_ms[i]);
  print_spread("time ratio, nutrimix / vim", ratio, "");
  ::unlink(vim_file.c_str());
}

// Esc on an unchanged 100 MiB file: the editor ends and the position is stored.
void quit_100(const std::string& path, int runs) {
  std::vector<double> ms;
  std::printf("Esc on an unchanged 100 MiB file, the position stored:\n");
  for (int r = 0; r < runs; ++r) {
    double peak = 0;
    std::string got = in_child(
        [&](std::FILE* out) {
          BenchTerminal term;
          auto read_as = platform::identity_of(path);
          platform::EditorResult res = edit(read_file(path), term, {Key::chr(key::esc)});
          if (read_as) pantry::store_position(path, res.position, *read_as);
          std::fprintf(out, "%f", ms_between(term.waits.back(), Clock::now()));
        },
        peak);
    ms.push_back(std::strtod(got.c_str(), nullptr));
  }
  print_spread("Esc to the position stored", ms, "ms");
}

// The memory of the process while a user-menu entry runs on a changed
// 100 MiB text, against the memory while editing just before.
void hook_100(const std::string& path, int runs) {
  std::vector<double> editing, in_entry;
  std::printf("a user-menu entry on a changed 100 MiB text (resident memory):\n");
  for (int r = 0; r < runs; ++r) {
    double peak = 0;
    std::string got = in_child(
        [&](std::FILE* out) {
          double before = 0, during = 0;
          BenchTerminal term;
          term.on_key = [&](const Key& k) {
            if (k.is_ext(key::alt_f1)) before = status_mib("VmRSS:");
          };
          edit(read_file(path), term,
               {Key::chr('x'), Key::ext(key::alt_f1), Key::chr('1'), Key::chr(key::esc), Key::chr('y')},
               [&](const platform::UserMenuRequest& q) {
                 during = status_mib("VmRSS:");
                 platform::UserMenuAnswer a;
                 a.mode = q.mode;
                 return a;
               });
          std::fprintf(out, "%f %f", before, during);
        },
        peak);
    double b = 0, d = 0;
    std::sscanf(got.c_str(), "%lf %lf", &b, &d);
    editing.push_back(b);
    in_entry.push_back(d);
  }
  print_spread("while editing", editing, "MiB");
  print_spread("while the entry runs", in_entry, "MiB");
  std::vector<double> growth;
  for (std::size_t i = 0; i < editing.size(); ++i) growth.push_back(in_entry[i] - editing[i]);
  print_spread("growth for the entry", growth, "MiB");
}

}  // namespace

// The first screen and the cost of keys in the middle of 10 MiB of narrow
// and of wide text, each run afresh.
void wide_text(int runs, bool ascii, bool japanese) {
  struct Kind {
    const char* name;
    std::string text;
  };
  std::vector<Kind> kinds;
  if (ascii) kinds.push_back({"ASCII", make_text(10)});
  if (japanese) kinds.push_back({"Japanese", make_wide_text(10)});
  const std::string middle = std::to_string(10 * 1024 * 1024 / 62 / 2);
  struct Group {
    const char* what;
    std::vector<Key> keys;
  };
  std::vector<Group> groups = {{"go to the middle (F2)", {Key::ext(key::f(2))}}};
  type_into(groups[0].keys, middle);
  groups[0].keys.push_back(Key::chr(key::enter));
  auto repeat = [](const char* what, Key a, Key b) {
    Group g{what, {}};
    for (int i = 0; i < 200; ++i) g.keys.push_back(i % 2 ? a : b);
    return g;
  };
  groups.push_back(repeat("type a key in the middle", Key::chr('a'), Key::chr(key::backspace)));
  Group right{"Right and Left", {}};
  for (int i = 0; i < 200; ++i) right.keys.push_back(Key::ext(i % 80 < 40 ? key::right : key::left));
  groups.push_back(right);
  groups.push_back(repeat("Down and Up", Key::ext(key::down), Key::ext(key::up)));
  groups.push_back(repeat("PgDn and PgUp", Key::ext(key::pgdn), Key::ext(key::pgup)));
  std::printf("10 MiB of text, min / median / max:\n");
  for (const Kind& kind : kinds) {
    std::vector<double> first;
    std::vector<std::vector<double>> per_key(groups.size());
    for (int r = 0; r < runs; ++r) {
      std::vector<Key> keys;
      for (const Group& g : groups) keys.insert(keys.end(), g.keys.begin(), g.keys.end());
      keys.push_back(Key::chr(key::esc));
      keys.push_back(Key::chr('y'));
      BenchTerminal term;
      auto start = Clock::now();
      edit(kind.text, term, keys);
      first.push_back(ms_between(start, term.waits.front()));
      std::size_t i = 0;
      for (std::size_t g = 0; g < groups.size(); ++g) {
        double sum = 0;
        for (std::size_t k = 0; k < groups[g].keys.size(); ++k, ++i)
          sum += ms_between(term.waits[i], term.waits[i + 1]);
        per_key[g].push_back(sum * 1000 / static_cast<double>(groups[g].keys.size()));
      }
    }
    std::printf("  %s\n", kind.name);
    print_spread("first screen", first, "ms");
    for (std::size_t g = 0; g < groups.size(); ++g) print_spread(groups[g].what, per_key[g], "us a key");
  }
}

int main(int argc, char** argv) {
  char dir[] = "/tmp/nutrimix-bench.XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  work_dir = dir;
  std::vector<std::string> wanted(argv + 1, argv + argc);
  auto want = [&](const char* s) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), s) != wanted.end();
  };
  std::vector<std::size_t> sizes = {1, 10, 100};
  std::vector<std::string> paths;
  for (auto s : sizes) paths.push_back(make_file(s));
  if (want("open")) {
    std::printf("read and first screen:\n");
    for (std::size_t i = 0; i < sizes.size(); ++i) first_screen(paths[i], sizes[i]);
  }
  if (want("keys")) {
    std::printf("keystrokes (each followed by a full redraw):\n");
    for (std::size_t i = 0; i < sizes.size(); ++i) keystrokes(paths[i], sizes[i]);
  }
  if (want("long")) long_line(11, false);
  if (want("wrap")) long_line(11, true);
  if (want("undo")) undo_block(11);
  if (want("search")) search_100(7);
  if (want("f10")) save_100(paths[2], 7);
  if (want("esc")) quit_100(paths[2], 11);
  if (want("hook")) hook_100(paths[2], 5);
  if (want("wide")) {
    bool one = std::find(wanted.begin(), wanted.end(), "ascii") != wanted.end() ||
               std::find(wanted.begin(), wanted.end(), "japanese") != wanted.end();
    wide_text(11, !one || want("ascii"), !one || want("japanese"));
  }
  for (const auto& p : paths) ::unlink(p.c_str());
  ::unlink((work_dir + "/vim_time").c_str());
  ::rmdir(work_dir.c_str());
}
