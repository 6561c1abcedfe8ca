// The pattern extraction on its own, without a screen, so that it can be
// tested and timed. The text is searched in place, in the parts the editor
// holds it in: the "rest of the text" of each step is an offset into it,
// never a copy.
//
// The search looks for two of the phrase's rarest bytes at their distance,
// sixteen positions at a time, and compares the whole phrase only where both
// are found. Rarity is judged from a sample of the text itself, since a diet
// log and a recipe file do not share letter frequencies. Should the two
// bytes keep matching where the phrase does not (a text made of few
// distinct letters), the search hands over to the C library's memmem,
// which is linear in any text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "pantry/find_patterns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pantry {

namespace {

constexpr std::size_t none = std::string_view::npos;

using Counts = std::array<std::uint32_t, 256>;

// Byte counts of the text, or of 64 slices of 1 KiB spread over it.
Counts sample_counts(const platform::TextView& text) {
  Counts counts{};
  constexpr std::size_t slice = 1024, slices = 64;
  auto count = [&](std::size_t from, std::size_t len) {
    text.each_run(from, len, [&](std::string_view run) {
      for (char c : run) ++counts[static_cast<unsigned char>(c)];
    });
  };
  if (text.size() <= slice * slices) {
    count(0, text.size());
  } else {
    const std::size_t step = (text.size() - slice) / (slices - 1);
    for (std::size_t k = 0; k < slices; ++k) count(k * step, slice);
  }
  return counts;
}

class PhraseFinder {
 public:
  PhraseFinder(std::string_view phrase, const Counts& counts) : phrase_(phrase) {
    auto rarest_except = [&](std::size_t skip) {
      std::size_t best = none;
      for (std::size_t k = 0; k < phrase.size(); ++k) {
        if (k == skip) continue;
        if (best == none ||
            counts[static_cast<unsigned char>(phrase[k])] < counts[static_cast<unsigned char>(phrase[best])])
          best = k;
      }
      return best;
    };
    std::size_t a = rarest_except(none);
    std::size_t b = phrase.size() > 1 ? rarest_except(a) : a;
    lo_ = std::min(a, b);
    hi_ = std::max(a, b);
  }

  // The first occurrence that starts at or after `from`, or none.
  std::size_t find(std::string_view text, std::size_t from) {
    const std::size_t n = text.size(), m = phrase_.size();
    if (m > n || from > n - m) return none;
    if (use_memmem_) return by_memmem(text, from);
    const char* s = text.data();
    const std::size_t last = n - m;  // the last possible start
    const char blo = phrase_[lo_], bhi = phrase_[hi_];
    std::size_t p = from;
    std::size_t misses = 0;
#if defined(__SSE2__)
    if (m > 1) {
      const __m128i vlo = _mm_set1_epi8(blo), vhi = _mm_set1_epi8(bhi);
      while (p + hi_ + 16 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + lo_));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + hi_));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, vlo), _mm_cmpeq_epi8(b, vhi))));
        while (mask != 0) {
          const std::size_t q = p + static_cast<unsigned>(__builtin_ctz(mask));
          if (q > last) return none;
          if (same(s + q)) return q;
          if (miss(misses, q + 1 - from)) return by_memmem(text, q + 1);
          mask &= mask - 1;
        }
        p += 16;
      }
    }
#endif
    // The rest (or all of it without SSE2): memchr on the rarest byte.
    while (p <= last) {
      const void* hit = std::memchr(s + p + lo_, blo, last - p + 1);
      if (hit == nullptr) return none;
      const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - s) - lo_;
      if (s[q + hi_] == bhi && same(s + q)) return q;
      if (miss(misses, q + 1 - from)) return by_memmem(text, q + 1);
      p = q + 1;
    }
    return none;
  }

 private:
  // The phrase at `at`; short phrases are compared in line, since a call
  // to memcmp costs more than the comparison itself.
  bool same(const char* at) const {
    const std::size_t m = phrase_.size();
    if (m > 16) return std::memcmp(at, phrase_.data(), m) == 0;
    for (std::size_t k = 0; k < m; ++k)
      if (at[k] != phrase_[k]) return false;
    return true;
  }

  // Counts a place where the two bytes matched and the phrase did not;
  // true once such places come so often that memmem will do better.
  bool miss(std::size_t& misses, std::size_t scanned) {
    ++misses;
    if (misses < 4096 || misses * 16 < scanned) return false;
    use_memmem_ = true;
    return true;
  }

  std::size_t by_memmem(std::string_view text, std::size_t from) {
    if (from > text.size()) return none;
    const void* hit = memmem(text.data() + from, text.size() - from, phrase_.data(), phrase_.size());
    return hit == nullptr ? none : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
  }

  std::string_view phrase_;
  std::size_t lo_ = 0, hi_ = 0;  // offsets in the phrase of the two rare bytes
  bool use_memmem_ = false;
};

// The phrase in a text of parts: inside a part as PhraseFinder finds it,
// and across the ends of parts in a small window of the bytes around them.
class ViewFinder {
 public:
  ViewFinder(std::string_view phrase, const platform::TextView& text)
      : phrase_(phrase), text_(text), finder_(phrase, sample_counts(text)) {}

  // The first occurrence that starts at or after `from`, or none.
  std::size_t find(std::size_t from) {
    const std::size_t n = text_.size(), m = phrase_.size();
    if (m > n || from > n - m) return none;
    const auto& parts = text_.parts();
    for (std::size_t i = text_.part_at(from); i < parts.size(); ++i) {
      const std::size_t start = text_.part_start(i), end = start + parts[i].size();
      // Starts in this part are either wholly inside it or run past its end.
      std::size_t q = finder_.find(parts[i], from > start ? from - start : 0);
      if (q != none) return start + q;
      if (end == n) break;
      std::size_t lo = std::max({from, start, end - std::min(end, m - 1)});
      if (lo >= end) continue;
      std::string window = text_.slice(lo, end - lo + m - 1);
      std::size_t k = window.find(phrase_);
      if (k != std::string::npos) return lo + k;
    }
    return none;
  }

 private:
  std::string_view phrase_;
  const platform::TextView& text_;
  PhraseFinder finder_;
};

// The extracts straight into one text, which is sized once the first MiB
// of the text shows how much it is likely to need.
struct IntoText {
  std::string& out;
  void append(const char* p, std::size_t n) { out.append(p, n); }
  void expect(std::size_t bytes) { out.reserve(bytes); }
  void finish() {}
};

// The extracts through one buffer of about a MiB, handed on whenever it
// fills, so that a run of any size holds no more than that in memory.
struct ThroughBuffer {
  static constexpr std::size_t piece = 1 << 20;
  explicit ThroughBuffer(const std::function<void(std::string_view)>& write) : write(write) {
    buf.reserve(piece + (1 << 17));
  }
  void append(const char* p, std::size_t n) {
    buf.append(p, n);
    if (buf.size() >= piece) {
      write(buf);
      buf.clear();
    }
  }
  void expect(std::size_t) {}
  void finish() {
    if (!buf.empty()) write(buf);
    buf.clear();
  }
  const std::function<void(std::string_view)>& write;
  std::string buf;
};

template <class Out>
void extract_into(Out& out, const platform::TextView& text, std::string_view phrase, long after,
                  long before) {
  if (phrase.empty() || after < 0 || before < 0) return;
  // Counts beyond the text's length act as the length itself, and cannot
  // overflow once cut to it.
  const auto n = static_cast<std::int64_t>(text.size());
  const std::int64_t aft = std::min<std::int64_t>(after, n), bef = std::min<std::int64_t>(before, n);
  ViewFinder finder(phrase, text);
  std::int64_t base = 0;  // X is the text from here on
  constexpr std::int64_t expect_after = 1 << 20;
  std::size_t written = 0;
  bool expected = false;
  for (;;) {
    const std::size_t at = finder.find(static_cast<std::size_t>(base));
    if (at == none) break;
    const std::int64_t len_x = n - base;
    const std::int64_t p = static_cast<std::int64_t>(at) - base + 1;
    const std::int64_t s = p - bef > 0 ? p - bef : 1;
    const std::int64_t len = bef + aft < len_x - s ? bef + aft : len_x - s;
    text.each_run(static_cast<std::size_t>(base + s - 1), static_cast<std::size_t>(len),
                  [&](std::string_view run) { out.append(run.data(), run.size()); });
    out.append("\r\n\r\n", 4);
    written += static_cast<std::size_t>(len) + 4;
    if (!expected && base >= expect_after) {
      // Growing a large output step by step costs more than the search.
      expected = true;
      const double estimate =
          static_cast<double>(written) * static_cast<double>(n) / static_cast<double>(base + 1) * 1.2;
      out.expect(static_cast<std::size_t>(std::min(estimate, 2.0 * static_cast<double>(n))));
    }
    if (len_x < p + aft) break;
    base += p + aft;
  }
  out.finish();
}

}  // namespace

std::string extract_patterns(const platform::TextView& text, std::string_view phrase, long after,
                             long before) {
  std::string out;
  IntoText into{out};
  extract_into(into, text, phrase, after, before);
  return out;
}

void extract_patterns(const platform::TextView& text, std::string_view phrase, long after, long before,
                      const std::function<void(std::string_view)>& write) {
  ThroughBuffer through(write);
  extract_into(through, text, phrase, after, before);
}

std::string extract_patterns(std::string_view text, std::string_view phrase, long after, long before) {
  return extract_patterns(platform::TextView(text), phrase, after, before);
}

void extract_patterns(std::string_view text, std::string_view phrase, long after, long before,
                      const std::function<void(std::string_view)>& write) {
  extract_patterns(platform::TextView(text), phrase, after, before, write);
}

}  // namespace pantry
