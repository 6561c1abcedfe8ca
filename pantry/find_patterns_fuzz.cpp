// The pattern extraction against the rule done the plain way: X the text
// still to search, P the first occurrence in it (from 1), the extract of
// Before + After characters from P - Before (at least 1), cut to
// len(X) - S, then on after the first P + After characters of X. Both forms
// of the extraction (one text, or pieces handed on), over one text or over
// the parts the editor holds it in, must give exactly that, for texts long
// enough to take the searcher off its fast path.
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pantry/find_patterns.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string reference(std::string_view text, std::string_view phrase, long long after, long long before) {
  std::string out;
  if (phrase.empty() || after < 0 || before < 0) return out;
  std::string_view x = text;
  for (;;) {
    // Through the C library, which the fuzzer does not watch.
    const void* found = memmem(x.data(), x.size(), phrase.data(), phrase.size());
    if (found == nullptr) return out;
    const long long p = static_cast<const char*>(found) - x.data() + 1,
                    len_x = static_cast<long long>(x.size());
    const long long s = p - before > 0 ? p - before : 1;
    const long long n = before + after < len_x - s ? before + after : len_x - s;
    out.append(x.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n)));
    out += "\r\n\r\n";
    if (len_x < p + after) return out;
    x.remove_prefix(static_cast<std::size_t>(p + after));
  }
}

long long count(fuzz::Reader& in) {
  switch (in.number(0, 7)) {
    case 0:
      return in.number(-3, -1);  // not a sound count: nothing is written
    case 1:
      return in.number(0, 2'000'000'000'000LL);
    default:
      return in.number(0, 40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const long long after = count(in), before = count(in);
  const std::string phrase = in.bytes(static_cast<std::size_t>(in.number(0, 6)));
  const auto repeat = static_cast<std::size_t>(in.flag() ? in.number(1, 20'000) : 1);
  // The editor hands its text over in parts: cut every `part` bytes (1 to
  // 4096), or at one or two bytes near the start, so that matches cross
  // their ends.
  const auto part = std::size_t{1} << in.number(0, 12);
  const bool ragged = in.flag();
  const std::string unit = in.rest();
  // A large Before makes every extract reach back to the start: the output
  // grows with the square of the text, so such texts stay short.
  const std::size_t longest = after <= 40 && before <= 40 ? 40'000 : 2'000;
  std::string text;
  for (std::size_t k = 0; k < repeat && text.size() < longest; ++k) text += unit;
  if (text.size() > longest) text.resize(longest);

  const std::string want = reference(text, phrase, after, before);
  const std::string what = fuzz::shown(phrase) + " after " + std::to_string(after) + " before " +
                           std::to_string(before) + " in " + std::to_string(repeat) + " x " +
                           fuzz::shown(unit);
  const std::string got =
      pantry::extract_patterns(text, phrase, static_cast<long>(after), static_cast<long>(before));
  FUZZ_CHECK(got == want, "extracts of " + what);
  std::string pieces;
  pantry::extract_patterns(text, phrase, static_cast<long>(after), static_cast<long>(before),
                           [&](std::string_view piece) { pieces.append(piece); });
  FUZZ_CHECK(pieces == want, "extracts in pieces of " + what);

  std::vector<std::string_view> parts;
  for (std::size_t at = 0, k = 0; at < text.size(); ++k) {
    const std::size_t n = std::min(ragged && at < 512 && k % 3 ? k % 2 + 1 : part, text.size() - at);
    parts.push_back(std::string_view(text).substr(at, n));
    at += n;
  }
  const platform::TextView view(parts);
  FUZZ_CHECK(
      pantry::extract_patterns(view, phrase, static_cast<long>(after), static_cast<long>(before)) == want,
      "extracts over parts of " + std::to_string(part) + " of " + what);
  pieces.clear();
  pantry::extract_patterns(view, phrase, static_cast<long>(after), static_cast<long>(before),
                           [&](std::string_view piece) { pieces.append(piece); });
  FUZZ_CHECK(pieces == want, "extracts in pieces over parts of " + std::to_string(part) + " of " + what);
  return 0;
}
