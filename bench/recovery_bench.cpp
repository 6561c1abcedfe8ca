// The editor keeping its recovery file up to date on a large text: keys
// arrive on a real clock, every 5 ms, after a pause of 2.05 s that starts a
// background write of the whole text; each key's latency is the time from
// its arrival to the editor waiting for the next one. Beside it, the time
// the same write takes, which is what a key would wait for if the
// recovery were written in the editor's own loop.
//   cmake --preset bench && ninja -C build-bench recovery_bench
//   build-bench/recovery_bench [MiB] [runs]
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/editor/editor.h"
#include "platform/editor/recovery.h"
#include "platform/os/file_write.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Keys at fixed moments of a real clock; timed waits really wait.
class ClockTerminal : public platform::Terminal {
 public:
  struct Scheduled {
    platform::Key key;
    Clock::time_point at;
  };
  std::deque<Scheduled> keys;
  std::vector<double> latencies;  // ms, per key

  std::optional<platform::Key> read(int timeout_ms) override {
    auto now = Clock::now();
    if (pending_) {
      latencies.push_back(ms_between(handed_at_, now));
      pending_ = false;
    }
    if (keys.empty()) {
      if (timeout_ms < 0) throw std::runtime_error("script ran out");
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return std::nullopt;
    }
    auto due = keys.front().at;
    if (timeout_ms >= 0 && due > now + std::chrono::milliseconds(timeout_ms)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return std::nullopt;
    }
    if (due > now) std::this_thread::sleep_until(due);
    platform::Key k = keys.front().key;
    handed_at_ = std::max(due, now);
    pending_ = true;
    keys.pop_front();
    return k;
  }
  void show(const platform::Screen&) override {}
  void suspend() override {}
  void resume() override {}
  std::int64_t now_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  }

 private:
  bool pending_ = false;
  Clock::time_point handed_at_;
};

std::string make_text(std::size_t mib) {
  std::string text = "20   \r\n";
  const std::string line = "beans rice tofu milk cheese wheat corn egg tuna spinach..\r\n";
  while (text.size() < mib << 20) text += line;
  return text;
}

struct Run {
  double worst_key_ms, median_key_ms, write_ms;
  std::size_t keys;
  double ended_ms;  // when the background write ended, from the first key after the pause
};

Run one_run(const std::string& dir, const std::string& text) {
  ClockTerminal term;
  platform::Console con(term);
  con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
  platform::RecoveryFile recovery(dir + "/.big.recover");
  platform::EditorCall call;
  call.text = text;
  call.header2 = dir + "/big";
  call.start_position = 20;
  call.recovery = &recovery;
  auto t = Clock::now() + std::chrono::milliseconds(100);
  term.keys.push_back({platform::Key::chr('x'), t});
  t += std::chrono::milliseconds(2050);  // the pause that starts the write, just before the keys
  for (int i = 0; i < 600; ++i, t += std::chrono::milliseconds(5))
    term.keys.push_back({platform::Key::chr(i % 2 ? 'a' : platform::key::backspace), t});
  t += std::chrono::milliseconds(100);
  term.keys.push_back({platform::Key::chr(platform::key::esc), t});
  term.keys.push_back({platform::Key::chr('y'), t});
  const auto burst = term.keys[1].at;
  platform::run_editor(con, std::move(call));
  bool kept = std::filesystem::exists(recovery.path());
  // The write must have run while the keys came: it ended among them. The
  // rename sets the file's status-change time.
  double ended_ms = 0;
  struct stat st;
  if (kept && ::stat(recovery.path().c_str(), &st) == 0) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    double ago_ms = static_cast<double>(now.tv_sec - st.st_ctim.tv_sec) * 1e3 +
                    static_cast<double>(now.tv_nsec - st.st_ctim.tv_nsec) / 1e6;
    ended_ms = ms_between(burst, Clock::now()) - ago_ms;
  }
  recovery.remove();

  // The same bytes written as the background writer does, in the foreground.
  auto w0 = Clock::now();
  {
    platform::AtomicFile f(dir + "/.big.foreground");
    f.write(text);
    f.commit();
  }
  double write_ms = ms_between(w0, Clock::now());
  std::filesystem::remove(dir + "/.big.foreground");

  auto lat = term.latencies;
  std::sort(lat.begin(), lat.end());
  if (!kept) std::fprintf(stderr, "warning: no recovery file was written\n");
  return {lat.back(), lat[lat.size() / 2], write_ms, lat.size(), ended_ms};
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  char tmpl[] = "/tmp/nutrimix_recovery_bench_XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string text = make_text(mib);
  std::vector<double> worst, median, write;
  for (int r = 0; r < runs; ++r) {
    Run run = one_run(dir, text);
    worst.push_back(run.worst_key_ms);
    median.push_back(run.median_key_ms);
    write.push_back(run.write_ms);
    std::printf(
        "run %d: %zu keys, worst key %.2f ms, median key %.3f ms (the background write ended %.0f ms into "
        "the "
        "keys); the same write in the foreground %.0f ms\n",
        r + 1, run.keys, run.worst_key_ms, run.median_key_ms, run.ended_ms, run.write_ms);
  }
  auto summary = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-36s min %8.2f  median %8.2f  max %8.2f ms\n", what, v.front(), v[v.size() / 2], v.back());
  };
  std::printf("%zu MiB, %d runs\n", mib, runs);
  summary("worst key, recovery in the background", worst);
  summary("median key", median);
  summary("foreground write (a key's wait)", write);
  std::filesystem::remove_all(dir);
  return 0;
}
