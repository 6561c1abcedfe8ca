// The editor on generated text files of 1, 10 and 100 MiB (lines of about
// 60 characters): time from reading the file to the first painted screen
// and the peak memory of that, each size in a process of its own; then the
// cost of a keystroke at the start, the middle and the end of the text,
// Ctrl-End and Ctrl-Home, and ending the edit. The terminal is a script that
// hands over its keys at once, as a user typing ahead would.
//   cmake -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUTRIMIX_BENCH=ON
//   ninja -C build-release editor_bench && build-release/editor_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/editor/editor.h"
#include "platform/files.h"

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
  std::vector<Clock::time_point> shown;  // the time of every show
  std::vector<Clock::time_point> waits;  // the time of every wait for a key

  std::optional<platform::Key> read(int timeout_ms) override {
    if (timeout_ms >= 0) return std::nullopt;
    waits.push_back(Clock::now());
    if (keys.empty()) throw std::runtime_error("script ran out");
    platform::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  void show(const platform::Screen&) override { shown.push_back(Clock::now()); }
  void suspend() override {}
  void resume() override {}
  std::int64_t now_ms() override { return ++clock_; }

 private:
  std::int64_t clock_ = 0;
};

std::string make_file(std::size_t mib) {
  std::string path = "/tmp/nutrimix_bench_" + std::to_string(mib) + "mib";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string text = "20   \r\n";
  const char* words[] = {"beans", "rice", "tofu", "milk", "cheese",
                         "wheat", "corn", "egg",  "tuna", "spinach"};
  unsigned seed = 7;
  while (text.size() < mib << 20) {
    std::string line;
    while (line.size() < 58) {
      seed = seed * 1103515245 + 12345;
      line += words[(seed >> 16) % 10];
      line += ' ';
    }
    text += line + "\r\n";
  }
  out << text;
  return path;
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
  platform::File f(path, platform::File::Mode::read);
  std::string text = f.read_all();
  f.close();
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

}  // namespace

int main() {
  std::vector<std::size_t> sizes = {1, 10, 100};
  std::vector<std::string> paths;
  for (auto s : sizes) paths.push_back(make_file(s));
  std::printf("read and first screen:\n");
  for (std::size_t i = 0; i < sizes.size(); ++i) first_screen(paths[i], sizes[i]);
  std::printf("keystrokes (each followed by a full redraw):\n");
  for (std::size_t i = 0; i < sizes.size(); ++i) keystrokes(paths[i], sizes[i]);
  for (const auto& p : paths) ::unlink(p.c_str());
}
