#include "platform/editor/piece_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using platform::PieceText;

// Every operation checked against a plain string doing the same: random
// inserts and erases of all sizes, across the 64 KiB piece boundaries of a
// text larger than one piece.
TEST(PieceText, RandomEditsKeepTheSameBytesAsAPlainString) {
  std::mt19937 rng(12345);
  std::string model;
  for (int i = 0; i < 200000; ++i) model += static_cast<char>(i % 61 == 0 ? '\n' : 'a' + i % 26);
  PieceText t(model);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  for (int step = 0; step < 3000; ++step) {
    std::size_t off = pick(model.size());
    if (pick(2) == 0 && !model.empty()) {
      std::size_t len = pick(step % 50 == 0 ? 100000 : 20);
      t.erase(off, len);
      model.erase(std::min(off, model.size()), len);
    } else {
      std::string s(pick(step % 40 == 0 ? 70000 : 5), static_cast<char>('A' + step % 26));
      if (!s.empty()) s[0] = '\n';
      t.insert(off, s);
      model.insert(std::min(off, model.size()), s);
    }
    ASSERT_EQ(t.size(), model.size()) << "step " << step;
    if (step % 97 == 0) {
      ASSERT_EQ(t.str(), model) << "step " << step;
      std::size_t probe = pick(model.size());
      std::size_t want =
          static_cast<std::size_t>(std::count(model.begin(), model.begin() + static_cast<long>(probe), '\n'));
      ASSERT_EQ(t.newlines_before(probe), want) << "step " << step;
      ASSERT_EQ(t.find('\n', probe), model.find('\n', probe));
      ASSERT_EQ(t.rfind('\n', probe), probe == 0 ? std::string::npos : model.rfind('\n', probe - 1));
    }
  }
  EXPECT_EQ(t.str(), model);
  EXPECT_EQ(t.slice(1000, 5000), model.substr(1000, 5000));
}

TEST(PieceText, LineCountsComeInStepsAndStayRightAfterEdits) {
  const std::string line = "line of some forty characters or so...\n";
  const std::size_t len = line.size();
  std::string text;
  for (int i = 0; i < 30000; ++i) text += line;
  PieceText t(text);
  EXPECT_FALSE(t.counted_newlines_before(t.size()).has_value());  // nothing counted at the start
  int steps = 0;
  while (t.count_some(256 * 1024)) ++steps;
  EXPECT_GT(steps, 2);
  EXPECT_EQ(t.counted_newlines_before(t.size()), 30000u);
  t.insert(len * 100, "two\nnew\n");
  t.erase(len * 20000, len * 3);
  EXPECT_EQ(t.counted_newlines_before(t.size()), 30000u + 2 - 3);
  // The 101st line starts where the insert went in; the 102nd after "two\n".
  EXPECT_EQ(t.after_newline(100), len * 100);
  EXPECT_EQ(t.after_newline(101), len * 100 + 4);
  EXPECT_EQ(t.after_newline(40000), PieceText::npos);
}

TEST(PieceText, AnUnchangedTextComesBackWithoutACopy) {
  std::string text(300000, 'x');
  const char* bytes = text.data();
  PieceText t(std::move(text));
  EXPECT_FALSE(t.changed());
  std::string back = t.take();
  EXPECT_EQ(back.data(), bytes);
  EXPECT_EQ(back.size(), 300000u);

  PieceText u(std::string("abc"));
  u.insert(1, "X");
  EXPECT_TRUE(u.changed());
  EXPECT_EQ(u.take_original(), "abc");
}

// What undo keeps and a block copy uses: pieces cut from the text go back
// in anywhere as the same bytes, with their line feeds still counted.
TEST(PieceText, PiecesCutOutGoBackAsTheSameBytes) {
  std::string model;
  for (int i = 0; i < 200000; ++i) model += static_cast<char>(i % 53 == 0 ? '\n' : 'a' + i % 26);
  PieceText t(model);
  t.insert(70000, "typed\nhere");
  model.insert(70000, "typed\nhere");
  std::vector<platform::Piece> cut = t.pieces_of(60000, 80000);  // across pieces and the typed ones
  std::string cut_bytes = model.substr(60000, 80000);
  t.erase(60000, 80000);
  model.erase(60000, 80000);
  ASSERT_EQ(t.str(), model);
  t.insert_pieces(10, cut);
  model.insert(10, cut_bytes);
  EXPECT_EQ(t.str(), model);
  t.insert_pieces(t.size(), t.pieces_of(5, 3));  // a piece of the text at its own end
  model += model.substr(5, 3);
  EXPECT_EQ(t.str(), model);
  EXPECT_EQ(t.newlines_before(t.size()),
            static_cast<std::size_t>(std::count(model.begin(), model.end(), '\n')));
  EXPECT_TRUE(t.pieces_of(t.size(), 5).empty());
}

TEST(PieceText, TypingOnGrowsOnePieceAndThePublishedListIsWhole) {
  PieceText t(std::string(100, '.'));
  for (int i = 0; i < 1000; ++i) t.insert(50 + static_cast<std::size_t>(i), "k");
  // Split original, then one piece that grew: three pieces, not a thousand.
  EXPECT_EQ(t.published().size(), 3u);
  std::string joined;
  for (const auto& p : t.published()) joined.append(p.data, p.len);
  EXPECT_EQ(joined, t.str());
}

// The emergency save reads pieces from a signal handler: bytes once stored,
// handed in or typed, stay where they are and as they are, whatever edits
// follow (new add blocks, erasing them from the text, splitting pieces).
TEST(PieceText, StoredBytesNeverMove) {
  PieceText t(std::string(200000, 'o'));
  t.insert(100, "typed");
  t.insert(150000, std::string(70000, 'p'));  // a second add block
  struct Kept {
    const char* data;
    std::string bytes;
  };
  std::vector<Kept> kept;
  std::string joined;
  for (const auto& p : t.published()) {
    kept.push_back({p.data, std::string(p.data, p.len)});
    joined += kept.back().bytes;
  }
  ASSERT_EQ(joined, t.str());

  std::mt19937 rng(7);
  for (int step = 0; step < 500; ++step) {
    std::size_t off = std::uniform_int_distribution<std::size_t>(0, t.size())(rng);
    if (step % 3 == 0) {
      t.erase(off, step % 50 == 0 ? 100000 : 7);
    } else {
      t.insert(off, std::string(step % 25 == 0 ? 300000 : 3, static_cast<char>('a' + step % 26)));
    }
  }
  t.erase(0, t.size());
  for (const Kept& k : kept) EXPECT_EQ(std::string(k.data, k.bytes.size()), k.bytes);
}

}  // namespace
