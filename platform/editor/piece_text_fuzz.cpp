// The editor's text store under random edits against a plain string edited
// the same way: inserts and deletes, and the block keys' copy, move and
// delete of a range (copies as bytes or as the text's own pieces). After every edit the store must read as
// the string through every way of reading it (bytes, slices, chunks, searches, line counts, the list a signal
// handler would save), and hand back at the end the text, or the original untouched when nothing changed.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/editor/piece_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::PieceText;

// The model's own scans go through the C library, which the fuzzer does not
// watch: over texts of a hundred kilobytes they would cost it most of its time.
std::size_t model_newlines(const std::string& s, std::size_t end) {
  std::size_t n = 0;
  for (const char* p = s.data(); (p = static_cast<const char*>(std::memchr(p, '\n', s.data() + end - p)));
       ++p)
    ++n;
  return n;
}

// Just after the n-th line feed; 0 for n = 0, npos when there are fewer.
std::size_t model_after_newline(const std::string& s, std::size_t n) {
  if (n == 0) return 0;
  const char* p = s.data();
  for (; (p = static_cast<const char*>(std::memchr(p, '\n', s.data() + s.size() - p))); ++p)
    if (--n == 0) return static_cast<std::size_t>(p - s.data()) + 1;
  return PieceText::npos;
}

// Reads the store every way at a few places chosen by the input.
void check_reads(PieceText& t, const std::string& m, fuzz::Reader& in, const std::string& ops) {
  const std::string where = " after" + ops;
  FUZZ_CHECK(t.size() == m.size(), "size" + where);
  std::size_t published = 0;
  for (const platform::Piece& p : t.published()) {
    FUZZ_CHECK(p.len > 0 && p.len <= PieceText::max_piece,
               "a piece of " + std::to_string(p.len) + " bytes" + where);
    FUZZ_CHECK(std::string_view(p.data, p.len) == std::string_view(m).substr(published, p.len),
               "the published pieces are not the text" + where);
    published += p.len;
  }
  FUZZ_CHECK(published == m.size(), "the published pieces are not the text" + where);
  if (m.size() <= 4096)
    FUZZ_CHECK(t.str() == m, "text " + fuzz::shown(t.str()) + " not " + fuzz::shown(m) + where);

  const std::size_t off = static_cast<std::size_t>(in.number(0, static_cast<long long>(m.size())));
  if (off < m.size()) FUZZ_CHECK(t.at(off) == m[off], "byte at " + std::to_string(off) + where);
  const std::size_t len = static_cast<std::size_t>(in.number(0, 70));
  FUZZ_CHECK(t.slice(off, len) == m.substr(off, len), "slice at " + std::to_string(off) + where);
  std::string_view after = t.chunk_at(off), before = t.chunk_before(off);
  FUZZ_CHECK(off == m.size() ? after.empty() : !after.empty(), "chunk at " + std::to_string(off) + where);
  FUZZ_CHECK(std::string_view(m).substr(off, after.size()) == after,
             "chunk at " + std::to_string(off) + where);
  FUZZ_CHECK(before.size() <= off && std::string_view(m).substr(off - before.size(), before.size()) == before,
             "chunk before " + std::to_string(off) + where);

  const char c = "\n\r a\xC3"[in.number(0, 4)];
  std::size_t want = m.find(c, off);
  FUZZ_CHECK(t.find(c, off) == (want == std::string::npos ? PieceText::npos : want), "find" + where);
  const void* last = memrchr(m.data(), c, off);
  want = last ? static_cast<std::size_t>(static_cast<const char*>(last) - m.data()) : PieceText::npos;
  FUZZ_CHECK(t.rfind(c, off) == want, "rfind" + where);

  if (auto counted = t.counted_newlines_before(off))
    FUZZ_CHECK(*counted == model_newlines(m, off), "counted line feeds" + where);
  if (in.flag()) t.count_some(static_cast<std::size_t>(in.number(1, 1 << 17)));
  FUZZ_CHECK(t.newlines_before(off) == model_newlines(m, off),
             "line feeds before " + std::to_string(off) + where);
  const std::size_t n = static_cast<std::size_t>(in.number(0, 40));
  FUZZ_CHECK(t.after_newline(n) == model_after_newline(m, n), "after line feed " + std::to_string(n) + where);
}

// The bytes an edit puts in: from the input, or a run of a repeated byte
// long enough to pass the size of a piece.
std::string new_bytes(fuzz::Reader& in) {
  if (in.number(0, 31) == 0)
    return std::string(static_cast<std::size_t>(in.number(1, 70'000)), "x\n"[in.flag()]);
  return in.bytes(static_cast<std::size_t>(in.number(0, 24)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  std::string original = in.bytes(static_cast<std::size_t>(in.number(0, 200)));
  if (in.number(0, 7) == 0)
    original = std::string(static_cast<std::size_t>(in.number(1, 3)) * 40'000, 'o') + original;
  std::string m = original;
  PieceText t(original);
  std::string ops;  // what was done, for the failure message
  bool changed = false;
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    const auto off = static_cast<std::size_t>(in.number(0, static_cast<long long>(m.size())));
    const auto len = static_cast<std::size_t>(in.number(0, static_cast<long long>(m.size() - off)));
    switch (in.number(0, 4)) {
      case 0: {
        std::string b = new_bytes(in);
        t.insert(off, b);
        m.insert(off, b);
        changed = changed || !b.empty();
        ops += " insert " + std::to_string(off) + "+" + std::to_string(b.size());
        break;
      }
      case 1:
      case 2: {  // delete a character or a block
        t.erase(off, len);
        m.erase(off, len);
        changed = changed || len > 0;
        ops += " erase " + std::to_string(off) + "+" + std::to_string(len);
        break;
      }
      case 3: {  // copy the block [off, off + len) to `to`, as pieces or as bytes
        const auto to = static_cast<std::size_t>(in.number(0, static_cast<long long>(m.size())));
        const bool pieces = in.flag();
        // Copies of the whole text double it: past a MiB the run has shown what it can.
        if (m.size() + len > (1 << 20)) break;
        if (pieces)
          t.insert_pieces(to, t.pieces_of(off, len));
        else
          t.insert(to, t.slice(off, len));
        m.insert(to, m.substr(off, len));
        changed = changed || len > 0;
        ops += std::string(pieces ? " copy pieces " : " copy ") + std::to_string(off) + "+" +
               std::to_string(len) + ">" + std::to_string(to);
        break;
      }
      default: {  // move it: out, then in where `to` is in the text without it
        const auto to = static_cast<std::size_t>(in.number(0, static_cast<long long>(m.size() - len)));
        std::vector<platform::Piece> b = t.pieces_of(off, len);
        t.erase(off, len);
        t.insert_pieces(to, b);
        std::string mb = m.substr(off, len);
        m.erase(off, len);
        m.insert(to, mb);
        changed = changed || len > 0;
        ops += " move " + std::to_string(off) + "+" + std::to_string(len) + ">" + std::to_string(to);
        break;
      }
    }
    FUZZ_CHECK(t.changed() == changed, "changed() is " + std::to_string(t.changed()) + " after" + ops);
    check_reads(t, m, in, ops);
  }
  FUZZ_CHECK(t.str() == m, "text after" + ops);
  if (in.flag()) {
    FUZZ_CHECK(t.take_original() == original, "the original after" + ops);
  } else {
    FUZZ_CHECK(t.take() == (changed ? m : original), "the text handed back after" + ops);
  }
  FUZZ_CHECK(t.size() == 0 && t.published().empty() && !t.changed(), "not empty after it was taken");
  return 0;
}
