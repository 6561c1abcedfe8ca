// The whole program under ten thousand random keys (tests/soak/soak.h) with
// a fixed seed: no crash, no hang, a heap as flat at the end as after the
// first keys, and nothing changed outside its own folder. The longer run
// with a seed of its own is bench/soak_bench.cpp.
#include "tests/soak/soak.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Soak, TenThousandKeysNoCrashNoHangNoGrowthNothingTouchedOutside) {
  constexpr unsigned seed = 7;
  constexpr long keys = 10'000;
  // On the error stream first, so that a crash too leaves it in the log.
  std::fprintf(stderr, "soak seed %u\n", seed);
  testing_support::SoakFolders folders;
  testing_support::SoakReport r = testing_support::run_soak(seed, keys);
  EXPECT_EQ(r.failure, "") << "seed " << seed << ", after " << r.keys << " keys; the screen:\n"
                           << r.last_screen;
  EXPECT_GE(r.keys, keys);
  EXPECT_TRUE(r.heap_measured) << "seed " << seed << ": no menu with the echo off after the first keys";
  EXPECT_EQ(folders.changes_outside(), "") << "seed " << seed;
  // The keys reached the screens they are meant for.
  for (const char* place : {"menu", "food entry", "group prompt", "editor", "file list", "line prompt"})
    EXPECT_GT(r.keys_by_screen[place], 0) << place;
}

}  // namespace
