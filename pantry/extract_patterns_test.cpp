#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pantry/find_patterns.h"

namespace {

using pantry::extract_patterns;

// The rule as it reads, with the rest of the text copied at every step.
std::string literal_rule(std::string x, const std::string& phrase, long after, long before) {
  std::string out;
  for (;;) {
    const auto found = x.find(phrase);
    if (found == std::string::npos) return out;
    const long len = static_cast<long>(x.size());
    const long p = static_cast<long>(found) + 1;
    const long s = p - before > 0 ? p - before : 1;
    const long n = before + after < len - s ? before + after : len - s;
    out += x.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n)) + "\r\n\r\n";
    if (len < p + after) return out;
    x = x.substr(static_cast<std::size_t>(p + after));
  }
}

// Few letters give many near misses and matches at every offset of the
// sixteen-byte blocks and of the end of the text.
TEST(ExtractPatterns, AgreesWithTheRuleAsWrittenOnRandomTexts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const char* alphabet = round % 3 == 0 ? "ab" : round % 3 == 1 ? "abc\n" : "abcdefgh E";
    const std::size_t letters = std::char_traits<char>::length(alphabet);
    auto random_text = [&](std::size_t len) {
      std::string t;
      for (std::size_t k = 0; k < len; ++k) t += alphabet[rng() % letters];
      return t;
    };
    const std::string text = random_text(rng() % 300);
    const std::string phrase = random_text(1 + rng() % 5);
    const long after = static_cast<long>(rng() % 12), before = static_cast<long>(rng() % 12);
    ASSERT_EQ(extract_patterns(text, phrase, after, before), literal_rule(text, phrase, after, before))
        << "text '" << text << "' phrase '" << phrase << "' after " << after << " before " << before;
  }
}

// The editor hands its text over in pieces: a phrase across the ends of
// one or more of them, and extracts made of several, come out the same.
TEST(ExtractPatterns, TheTextInPiecesGivesTheSameExtracts) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (std::size_t k = 0, len = rng() % 200; k < len; ++k) text += "abc"[rng() % 3];
    std::string phrase;
    for (std::size_t k = 0, len = 1 + rng() % 6; k < len; ++k) phrase += "abc"[rng() % 3];
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t n = std::min<std::size_t>(text.size() - at, rng() % 4 == 0 ? rng() % 40 : rng() % 4);
      parts.push_back(std::string_view(text).substr(at, n));  // empty ones too
      at += n;
    }
    const long after = static_cast<long>(rng() % 12), before = static_cast<long>(rng() % 12);
    ASSERT_EQ(extract_patterns(platform::TextView(parts), phrase, after, before),
              literal_rule(text, phrase, after, before))
        << "text '" << text << "' phrase '" << phrase << "' in " << parts.size() << " pieces";
  }
}

TEST(ExtractPatterns, UndefinedInputsGiveNothingAndHugeCountsDoNotOverflow) {
  EXPECT_EQ(extract_patterns("an egg", "", 3, 3), "");
  EXPECT_EQ(extract_patterns("an egg", "egg", -1, 3), "");
  EXPECT_EQ(extract_patterns("an egg", "egg", 3, -1), "");
  // The whole text but its last character, and the search ends there.
  EXPECT_EQ(extract_patterns("an egg, an egg", "egg", LONG_MAX, LONG_MAX), "an egg, an eg\r\n\r\n");
}

// A phrase whose bytes are common in the text: the two-byte filter keeps
// firing where the phrase is absent, and the search must stay correct.
TEST(ExtractPatterns, NearMissesEverywhereStillFindTheOneMatch) {
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "aaaaaaab";
  text += "aaaaaaaaab";
  const std::string phrase = "aaaaaaaaab";
  EXPECT_EQ(extract_patterns(text, phrase, 10, 0), "aaaaaaaaa\r\n\r\n");
}

// A common phrase with large counts gives many times the text's size; the
// run must reach the file in bounded pieces, not be held whole in memory.
TEST(ExtractPatterns, ALargeRunArrivesInBoundedPiecesInOrder) {
  const std::string text(20000, 'a');
  const std::string whole = extract_patterns(text, "a", 0, 300);
  ASSERT_GT(whole.size(), 5u << 20);
  std::string joined;
  std::size_t pieces = 0, largest = 0;
  extract_patterns(text, "a", 0, 300, [&](std::string_view piece) {
    ++pieces;
    largest = std::max(largest, piece.size());
    joined += piece;
  });
  EXPECT_EQ(joined, whole);
  EXPECT_GE(pieces, 5u);
  EXPECT_LE(largest, (1u << 20) + 304);

  pieces = 0;
  extract_patterns(text, "b", 0, 300, [&](std::string_view) { ++pieces; });
  EXPECT_EQ(pieces, 0u);
}

}  // namespace
