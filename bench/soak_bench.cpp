// The long soak: 100,000 random keys through the whole program (see
// tests/soak/soak.h) with a seed of its own, or the one given, to repeat a
// run that failed. Prints the seed, the keys per screen, the heap at the
// menu, the peak memory and the time.
//   cmake -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUTRIMIX_BENCH=ON
//   ninja -C build-release soak_bench && build-release/soak_bench [SEED [KEYS]]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/soak/soak.h"

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::stoul(argv[1])) : std::random_device{}();
  const long keys = argc > 2 ? std::stol(argv[2]) : 100'000;
  std::printf("soak seed %u, %ld keys\n", seed, keys);
  std::fflush(stdout);
  testing_support::SoakFolders folders;
  const auto start = std::chrono::steady_clock::now();
  testing_support::SoakReport r = testing_support::run_soak(seed, keys);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string outside = folders.changes_outside();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);

  std::printf("keys %ld in %.1f s (%.0f per second), %d program starts, %ld waits at the menu\n", r.keys,
              secs, r.keys / secs, r.starts, r.menus);
  std::printf("fake clock %.1f min\n", r.fake_ms / 60000.0);
  for (const auto& [place, n] : r.keys_by_screen) std::printf("  %-12s %7ld waits\n", place.c_str(), n);
  if (r.heap_measured)
    std::printf(
        "heap at the menu: %lld bytes at the first count, %lld at the last; at most %+lld bytes over the "
        "first count with the same windows (%d layouts)\n",
        r.heap_first, r.heap_last, r.heap_growth_most, r.layouts);
  std::printf("peak resident memory %ld KiB\n", ru.ru_maxrss);
  if (!outside.empty()) std::printf("changed outside the program's folder:\n%s", outside.c_str());
  if (!r.failure.empty())
    std::printf("FAILED (seed %u): %s\nthe screen:\n%s\n", seed, r.failure.c_str(), r.last_screen.c_str());
  return r.failure.empty() && outside.empty() ? 0 : 1;
}
