/*
 * Keeps the text as a list of pieces that point into the original string or into add blocks. Reads
 * turn an offset into a piece and a place inside it by a binary search over starts_, then go on
 * piece by piece. Changes copy the live list into the spare slot, alter the copy and end in
 * publish(), which swaps the slots and brings the offsets, version and count of uncounted pieces
 * up to date. Line feed counts are filled into the live list as they are needed.
 */
#include "platform/editor/piece_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

std::size_t count_newlines(const char* p, std::size_t n) {
  std::size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Each matching byte becomes all ones, the mask takes one bit from each of the 16 bytes, and
    // the number of set bits is the number of line feeds. The loop below counts the last bytes,
    // fewer than 16 here, or all of them without SSE2.
    count += static_cast<std::size_t>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))));
  }
#endif
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

namespace {

// Line feeds of p[from, to), counted on the shorter side when the whole
// piece is counted already.
long long part_newlines(const Piece& p, std::size_t from, std::size_t to) {
  if (p.newlines < 0) return -1;
  std::size_t n = to - from;
  // For 50000 bytes out of a counted piece of 60000, only the 10000 outside are scanned and their
  // line feeds taken off the total.
  if (n <= p.len / 2) return static_cast<long long>(count_newlines(p.data + from, n));
  long long rest =
      static_cast<long long>(count_newlines(p.data, from) + count_newlines(p.data + to, p.len - to));
  return p.newlines - rest;
}

}  // namespace

// The pieces point into original_ itself, not into the argument, so original_ must stay as it is
// while they are in use. Nothing is counted here, which spares a scan of the whole text on
// opening.
PieceText::PieceText(std::string original) : original_(std::move(original)) {
  auto& list = slots_[0];
  for (std::size_t off = 0; off < original_.size(); off += max_piece)
    list.push_back({original_.data() + off, std::min(max_piece, original_.size() - off), -1});
  size_ = original_.size();
  starts_.resize(list.size() + 1);
  for (std::size_t i = 0; i < list.size(); ++i) starts_[i + 1] = starts_[i] + list[i].len;
  uncounted_ = list.size();
}

PieceText::Loc PieceText::locate(std::size_t off) const {
  const auto& list = pieces();
  if (off >= size_) return {list.size(), 0};
  // An offset on a border belongs to the later piece: with pieces of 10 and 5 bytes, 10 gives {1,
  // 0} and 9 gives {0, 9}. The closing entry of starts_ is left out of the search. insert relies
  // on inner being 0 at a border to find the piece that ends there.
  auto it = std::upper_bound(starts_.begin(), starts_.begin() + static_cast<long>(list.size()), off);
  std::size_t i = static_cast<std::size_t>(it - starts_.begin()) - 1;
  return {i, off - starts_[i]};
}

char PieceText::at(std::size_t off) const {
  Loc l = locate(off);
  return pieces()[l.index].data[l.inner];
}

std::string PieceText::slice(std::size_t off, std::size_t len) const {
  std::string out;
  if (off >= size_) return out;
  len = std::min(len, size_ - off);
  out.reserve(len);
  const auto& list = pieces();
  for (Loc l = locate(off); len > 0 && l.index < list.size(); ++l.index, l.inner = 0) {
    std::size_t n = std::min(len, list[l.index].len - l.inner);
    out.append(list[l.index].data + l.inner, n);
    len -= n;
  }
  return out;
}

std::string_view PieceText::chunk_at(std::size_t off) const {
  Loc l = locate(off);
  if (l.index >= pieces().size()) return {};
  const Piece& p = pieces()[l.index];
  return {p.data + l.inner, p.len - l.inner};
}

std::string_view PieceText::chunk_before(std::size_t off) const {
  if (off == 0) return {};
  // Looking up the byte before off, not off itself, picks the piece that ends at off when off is
  // on a border. off must not be past size().
  Loc l = locate(off - 1);
  return {pieces()[l.index].data, l.inner + 1};
}

std::size_t PieceText::find(char c, std::size_t from) const {
  const auto& list = pieces();
  for (Loc l = locate(from); l.index < list.size(); ++l.index, l.inner = 0) {
    const Piece& p = list[l.index];
    if (c == '\n' && p.newlines == 0) continue;
    if (const void* hit = std::memchr(p.data + l.inner, c, p.len - l.inner))
      return starts_[l.index] + static_cast<std::size_t>(static_cast<const char*>(hit) - p.data);
  }
  return npos;
}

std::size_t PieceText::rfind(char c, std::size_t before) const {
  if (before == 0) return npos;
  before = std::min(before, size_);
  const auto& list = pieces();
  Loc l = locate(before - 1);
  // The count starts one above the piece found so that the unsigned index can go down through 0
  // and stop.
  for (std::size_t i = l.index + 1; i-- > 0;) {
    const Piece& p = list[i];
    if (c == '\n' && p.newlines == 0) continue;
    std::size_t n = i == l.index ? l.inner + 1 : p.len;
    if (const void* hit = ::memrchr(p.data, c, n))
      return starts_[i] + static_cast<std::size_t>(static_cast<const char*>(hit) - p.data);
  }
  return npos;
}

std::string_view PieceText::store(std::string_view bytes) {
  std::size_t n = bytes.size();
  // block_ is left alone here, so typing after a large paste goes on filling the same small block.
  if (n > max_piece / 2) {
    // A large paste gets a block of its own, so small blocks stay small.
    blocks_.push_back(std::make_unique<char[]>(n));
    std::memcpy(blocks_.back().get(), bytes.data(), n);
    return {blocks_.back().get(), n};
  }
  // What is left of the old block stays unused; the block itself is kept, because pieces still
  // point into it.
  if (block_ == nullptr || block_used_ + n > block_size_) {
    blocks_.push_back(std::make_unique<char[]>(max_piece));
    block_ = blocks_.back().get();
    block_size_ = max_piece;
    block_used_ = 0;
  }
  char* at = block_ + block_used_;
  std::memcpy(at, bytes.data(), n);
  block_used_ += n;
  return {at, n};
}

// The live list stays whole while the copy is altered, so a reader that interrupts the change sees
// the text from before it. publish() must follow, or the change is lost with the next copy.
std::vector<Piece>& PieceText::begin_change() {
  auto& spare = slots_[1 - live_];
  spare = slots_[live_];
  return spare;
}

void PieceText::publish(std::size_t first_changed) {
  // The new list is complete before the one store that makes it live.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // The fences keep the compiler from moving the writes to the list past this store, or later
  // writes ahead of it, as a signal handler on this thread would see them.
  live_ = 1 - live_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  changed_ = 1;
  ++version_;
  const auto& list = pieces();
  starts_.resize(list.size() + 1);
  // Offsets up to and including that of first_changed still hold, so the sums go on from there.
  // Passing an index that is too high would leave wrong offsets before it.
  for (std::size_t i = first_changed; i < list.size(); ++i) starts_[i + 1] = starts_[i] + list[i].len;
  uncounted_ = static_cast<std::size_t>(
      std::count_if(list.begin(), list.end(), [](const Piece& p) { return p.newlines < 0; }));
}

void PieceText::insert(std::size_t off, std::string_view bytes) {
  if (bytes.empty()) return;
  off = std::min(off, size_);
  std::size_t n = bytes.size();
  auto nl = static_cast<long long>(count_newlines(bytes.data(), n));
  Loc l = locate(off);
  auto& next = begin_change();

  // Typing on at the end of the last typed bytes: the piece just grows.
  if (l.inner == 0 && l.index > 0) {
    Piece& prev = next[l.index - 1];
    // The piece before off must end exactly at the free part of the current block, and both the
    // block and the piece need room for the new bytes. Otherwise the bytes become pieces of their
    // own.
    if (block_ != nullptr && prev.data >= block_ && prev.data + prev.len == block_ + block_used_ &&
        block_used_ + n <= block_size_ && prev.len + n <= max_piece && n <= max_piece / 2) {
      // These bytes lie past the length that the published piece and any list from pieces_of have,
      // so neither sees them.
      std::memcpy(block_ + block_used_, bytes.data(), n);
      block_used_ += n;
      prev.len += n;
      if (prev.newlines >= 0) prev.newlines += nl;
      size_ += n;
      publish(l.index - 1);
      return;
    }
  }

  splice(l, next, stored(bytes), n);
}

std::vector<Piece> PieceText::stored(std::string_view bytes) {
  std::string_view kept = store(bytes);
  std::vector<Piece> pieces;
  // A paste of 150000 bytes lies in one block but becomes pieces of 65536, 65536 and 18928 bytes.
  for (std::size_t k = 0; k < kept.size(); k += max_piece) {
    std::size_t len = std::min(max_piece, kept.size() - k);
    pieces.push_back({kept.data() + k, len, static_cast<long long>(count_newlines(kept.data() + k, len))});
  }
  return pieces;
}

void PieceText::splice(Loc l, std::vector<Piece>& next, const std::vector<Piece>& added, std::size_t n) {
  std::size_t at = l.index;
  // Inserting at 40 in a piece of 100 bytes leaves pieces of 40 and 60 with the new ones between
  // them. At a border nothing is split and the new pieces go in before the piece at l.index.
  if (l.inner > 0) {
    Piece p = next[l.index];
    Piece left{p.data, l.inner, part_newlines(p, 0, l.inner)};
    Piece right{p.data + l.inner, p.len - l.inner, -1};
    // The right count follows from the left one, so a counted piece is not scanned twice.
    if (p.newlines >= 0) right.newlines = p.newlines - left.newlines;
    next[l.index] = left;
    next.insert(next.begin() + static_cast<long>(l.index) + 1, right);
    at = l.index + 1;
  }
  next.insert(next.begin() + static_cast<long>(at), added.begin(), added.end());
  size_ += n;
  publish(l.index);
}

void PieceText::insert_pieces(std::size_t off, const std::vector<Piece>& pieces) {
  std::vector<Piece> added;
  std::size_t n = 0;
  for (const Piece& p : pieces)
    if (p.len > 0) {
      // Only the references are put in, not the bytes, so the pieces must point to memory this
      // text still holds. Empty pieces are left out.
      added.push_back(p);
      n += p.len;
    }
  if (n == 0) return;
  Loc l = locate(std::min(off, size_));
  auto& next = begin_change();
  splice(l, next, added, n);
}

std::vector<Piece> PieceText::pieces_of(std::size_t off, std::size_t len) const {
  std::vector<Piece> out;
  if (off >= size_) return out;
  len = std::min(len, size_ - off);
  const auto& list = pieces();
  for (Loc l = locate(off); len > 0 && l.index < list.size(); ++l.index, l.inner = 0) {
    const Piece& p = list[l.index];
    std::size_t n = std::min(len, p.len - l.inner);
    // A piece taken whole passes on its cached count, or -1 if it has none; a cut one gets its
    // count from part_newlines.
    long long nl = l.inner == 0 && n == p.len ? p.newlines : part_newlines(p, l.inner, l.inner + n);
    out.push_back({p.data + l.inner, n, nl});
    len -= n;
  }
  return out;
}

void PieceText::erase(std::size_t off, std::size_t len) {
  if (off >= size_) return;
  len = std::min(len, size_ - off);
  if (len == 0) return;
  // Both ends are found in the old list, whose indexes still fit the copy. With three pieces of 10
  // bytes, erasing 18 at 4 gives {0, 4} and {2, 2}: the first 4 bytes of the first piece and the
  // last 8 of the third are kept. When both ends fall in one piece, both remainders come from it.
  Loc a = locate(off), b = locate(off + len);
  auto& next = begin_change();
  std::vector<Piece> kept;
  if (a.inner > 0) {
    const Piece& p = next[a.index];
    kept.push_back({p.data, a.inner, part_newlines(p, 0, a.inner)});
  }
  std::size_t last = b.index;  // first piece not touched
  if (b.inner > 0) {
    const Piece& p = next[b.index];
    kept.push_back({p.data + b.inner, p.len - b.inner, part_newlines(p, b.inner, p.len)});
    last = b.index + 1;
  }
  next.erase(next.begin() + static_cast<long>(a.index), next.begin() + static_cast<long>(last));
  next.insert(next.begin() + static_cast<long>(a.index), kept.begin(), kept.end());
  size_ -= len;
  publish(a.index);
}

std::size_t PieceText::newlines_before(std::size_t off) {
  Loc l = locate(off);
  auto& list = slots_[live_];
  std::size_t n = 0;
  for (std::size_t i = 0; i < l.index; ++i) {
    if (list[i].newlines < 0) {
      // The count is cached in the live list, and the next change copies it along, so the piece is
      // not scanned again while it stays whole.
      list[i].newlines = static_cast<long long>(count_newlines(list[i].data, list[i].len));
      --uncounted_;
    }
    n += static_cast<std::size_t>(list[i].newlines);
  }
  // The piece that holds off is counted only up to it, and that partial count is not cached.
  if (l.index < list.size()) n += count_newlines(list[l.index].data, l.inner);
  return n;
}

std::optional<std::size_t> PieceText::counted_newlines_before(std::size_t off) const {
  Loc l = locate(off);
  const auto& list = pieces();
  std::size_t n = 0;
  for (std::size_t i = 0; i < l.index; ++i) {
    if (list[i].newlines < 0) return std::nullopt;
    n += static_cast<std::size_t>(list[i].newlines);
  }
  if (l.index < list.size()) n += count_newlines(list[l.index].data, l.inner);
  return n;
}

bool PieceText::count_some(std::size_t budget) {
  auto& list = slots_[live_];
  // The list may have become shorter since the last call.
  if (count_cursor_ >= list.size()) count_cursor_ = 0;
  std::size_t done = 0;
  // The budget is checked between pieces, so a call can run over it by part of a piece. seen
  // limits the call to one round of the list.
  for (std::size_t seen = 0; uncounted_ > 0 && seen < list.size() && done < budget; ++seen) {
    Piece& p = list[count_cursor_];
    if (p.newlines < 0) {
      p.newlines = static_cast<long long>(count_newlines(p.data, p.len));
      --uncounted_;
      done += p.len;
    }
    if (++count_cursor_ >= list.size()) count_cursor_ = 0;
  }
  return uncounted_ > 0;
}

std::size_t PieceText::after_newline(std::size_t n) {
  if (n == 0) return 0;
  auto& list = slots_[live_];
  std::size_t seen = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Piece& p = list[i];
    if (p.newlines < 0) {
      p.newlines = static_cast<long long>(count_newlines(p.data, p.len));
      --uncounted_;
    }
    // With 3 and 4 line feeds in two pieces, n = 5 skips the first piece and stops at the second
    // line feed of the next.
    if (seen + static_cast<std::size_t>(p.newlines) < n) {
      seen += static_cast<std::size_t>(p.newlines);
      continue;
    }
    const char* q = p.data;
    for (;;) {
      // memchr finds a line feed every time, because the piece is known to hold at least n - seen
      // more of them.
      q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(p.data + p.len - q)));
      if (++seen == n) return starts_[i] + static_cast<std::size_t>(q - p.data) + 1;
      ++q;
    }
  }
  return npos;
}

std::string PieceText::str() const {
  std::string out;
  out.reserve(size_);
  for (const Piece& p : pieces()) out.append(p.data, p.len);
  return out;
}

std::string PieceText::take_original() {
  // With the flag cleared, take() moves original_ out instead of joining the pieces.
  changed_ = 0;
  return take();
}

std::string PieceText::take() {
  // The text has to be taken out first, as everything below drops the pieces and their bytes.
  std::string out = changed() ? str() : std::move(original_);
  // Nothing is left that a recovery file should hold, from here on.
  changed_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // The empty spare list goes live before the old one is cleared, so published() never shows a
  // list that is being taken apart. The blocks are freed only when neither list points into them.
  slots_[1 - live_].clear();
  live_ = 1 - live_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slots_[1 - live_].clear();
  original_.clear();
  blocks_.clear();
  block_ = nullptr;
  block_size_ = block_used_ = 0;
  size_ = 0;
  // starts_ keeps its closing entry even for an empty text, since publish() adds up from
  // starts_[0].
  starts_.assign(1, 0);
  uncounted_ = 0;
  ++version_;
  return out;
}

}  // namespace platform
