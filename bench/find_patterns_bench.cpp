// Find Patterns over a 100 MiB diet log held in memory, as the editor would
// hand it over. The same text can be written to a file for a side-by-side
// run of grep:
//   find_patterns_bench --write_text=/tmp/log.txt
//   time grep -F -o -b tofu /tmp/log.txt > /dev/null
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "pantry/find_patterns.h"

namespace {

// Words of a food diary; "tofu" is one of many, so it turns up about once
// in every 60 words, and "quinoa salad" only where the two meet.
const std::string& diary_text() {
  static const std::string text = [] {
    static const char* const words[] = {
        "breakfast", "lunch",  "dinner", "oatmeal", "milk",   "eggs",    "toast",   "rice",  "beans",
        "lentils",   "tofu",   "peanut", "butter",  "bread",  "cheese",  "yogurt",  "apple", "banana",
        "spinach",   "carrot", "potato", "walked",  "ran",    "minutes", "grams",   "cups",  "protein",
        "calories",  "felt",   "good",   "tired",   "water",  "coffee",  "tea",     "soup",  "salad",
        "quinoa",    "corn",   "wheat",  "barley",  "sesame", "seeds",   "almonds", "fish",  "chicken",
        "turkey",    "pasta",  "sauce",  "garlic",  "onion",  "pepper",  "salt",    "and",   "with",
        "a",         "the",    "of",     "for",     "1",      "2",       "3",       "half",  "bowl",
        "plate",     "snack",  "late",   "early",   "day",    "week",    "weight",  "lb",    "kg"};
    constexpr std::size_t size = 100u << 20;
    std::mt19937 rng(42);
    std::string t;
    t.reserve(size + 64);
    std::size_t column = 0;
    while (t.size() < size) {
      const char* w = words[rng() % (sizeof words / sizeof words[0])];
      t += w;
      column += std::strlen(w) + 1;
      if (column > 70) {
        t += "\r\n";
        column = 0;
      } else {
        t += ' ';
      }
    }
    t.resize(size);
    return t;
  }();
  return text;
}

void run(benchmark::State& state, std::string_view phrase, long after, long before) {
  const std::string& text = diary_text();
  std::size_t out = 0;
  for (auto _ : state) {
    std::string extracts = pantry::extract_patterns(text, phrase, after, before);
    out = extracts.size();
    benchmark::DoNotOptimize(extracts.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["output_bytes"] = static_cast<double>(out);
}

void BM_FrequentWord(benchmark::State& state) {
  run(state, "tofu", 10, 5);
}
void BM_TwoWords(benchmark::State& state) {
  run(state, "quinoa salad", 20, 20);
}
void BM_Absent(benchmark::State& state) {
  run(state, "kohlrabi", 10, 5);
}
void BM_CommonLetters(benchmark::State& state) {
  run(state, "ea", 0, 0);
}

BENCHMARK(BM_FrequentWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Absent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonLetters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    constexpr std::string_view flag = "--write_text=";
    std::string_view arg = argv[k];
    if (arg.substr(0, flag.size()) == flag) {
      const std::string path(arg.substr(flag.size()));
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) return 1;
      const std::string& t = diary_text();
      const bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
      return std::fclose(f) == 0 && ok ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
