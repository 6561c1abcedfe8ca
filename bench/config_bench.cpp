// The colour configuration read from a 60 MiB colorcfg.dat (three numbers,
// then some twenty million short lines): only the three lines may cost
// anything. Beside it, the same file read whole, which is what reading
// every line would cost at the least.
//   config_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/os/files.h"
#include "screens/config.h"
#include "tests/support/temp_dir.h"

namespace {

struct HugeFile {
  testing_support::TempDir dir{false};
  std::string file = dir / "colorcfg.dat";
  HugeFile() {
    std::string junk;
    for (int k = 0; k < (1 << 18); ++k) junk += "12\n";
    std::ofstream out(file, std::ios::binary);
    out << "30\n27\n112\n";
    for (int k = 0; k < 80; ++k) out << junk;
  }
};

const HugeFile& huge_file() {
  static const HugeFile f;
  return f;
}

void BM_ColourConfigOfAHugeFile(benchmark::State& state) {
  const std::string path = huge_file().file;
  for (auto _ : state) {
    auto d = screens::read_colour_config(path);
    benchmark::DoNotOptimize(d);
  }
}

void BM_TheSameFileReadWhole(benchmark::State& state) {
  const std::string path = huge_file().file;
  for (auto _ : state) {
    platform::File f(path, platform::File::Mode::read);
    std::string all = f.read_all();
    benchmark::DoNotOptimize(all.data());
  }
}

BENCHMARK(BM_ColourConfigOfAHugeFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TheSameFileReadWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
