// The edited text as a piece table. The text handed in stays untouched in
// one string; typed and pasted bytes go to add blocks that never move; the
// text is the list of pieces in order. A keystroke costs the number of
// pieces, never the size of the text, and an unchanged text is handed back
// without a copy.
//
// Pieces of the original are at most 64 KiB, and each piece caches its count
// of line feeds once known, so line numbers cost one pass over the text the
// first time (done in small steps while the editor is idle) and little after.
//
// Every change builds the new piece list beside the published one and then
// publishes it with one store, so a signal handler reading published() always
// finds a whole text in memory that stays put while the editor runs.
//
// Bytes once stored are never moved or freed until take(), so a list of
// pieces cut from the text (pieces_of) stays good after any edit: undo keeps
// such lists instead of copies, and copying a block costs no bytes.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Piece {
  const char* data = nullptr;
  std::size_t len = 0;
  long long newlines = -1;  // line feeds in the piece; -1 until counted
};

class PieceText {
 public:
  static constexpr std::size_t npos = std::string::npos;
  static constexpr std::size_t max_piece = 64 * 1024;

  explicit PieceText(std::string original = {});
  PieceText(const PieceText&) = delete;
  PieceText& operator=(const PieceText&) = delete;

  std::size_t size() const { return size_; }
  bool changed() const { return changed_ != 0; }
  void mark_changed() { changed_ = 1; }
  // Undo back to the text as it was handed in: unchanged again.
  void set_changed(bool on) { changed_ = on ? 1 : 0; }
  // Goes up with every change.
  std::uint64_t version() const { return version_; }

  char at(std::size_t off) const;  // off < size()
  std::string slice(std::size_t off, std::size_t len) const;
  // The contiguous bytes from off to the end of its piece (empty at the end).
  std::string_view chunk_at(std::size_t off) const;
  // The contiguous bytes of the piece that ends at or holds off, up to off.
  std::string_view chunk_before(std::size_t off) const;

  // First c at or after from; npos when none. Pieces counted to hold no
  // line feed are passed over whole when c is one.
  std::size_t find(char c, std::size_t from) const;
  // Last c before `before`; npos when none.
  std::size_t rfind(char c, std::size_t before) const;

  void insert(std::size_t off, std::string_view bytes);
  void erase(std::size_t off, std::size_t len);
  // The pieces that hold [off, off + len), cut to it.
  std::vector<Piece> pieces_of(std::size_t off, std::size_t len) const;
  // Pieces of this text's own bytes (from pieces_of) put in at off.
  void insert_pieces(std::size_t off, const std::vector<Piece>& pieces);

  // Line feeds before off, counting pieces not counted yet.
  std::size_t newlines_before(std::size_t off);
  // The same without counting: nothing while a piece before off is uncounted.
  std::optional<std::size_t> counted_newlines_before(std::size_t off) const;
  // Counts uncounted pieces, about `budget` bytes of them. True while some
  // are left.
  bool count_some(std::size_t budget);
  bool all_counted() const { return uncounted_ == 0; }
  // Offset just after the n-th line feed (n >= 1); 0 for n = 0; npos when
  // the text has fewer.
  std::size_t after_newline(std::size_t n);

  // The whole text as one string.
  std::string str() const;
  // The whole text, moving the original out when it is unchanged. The
  // PieceText is empty afterwards.
  std::string take();
  // The text as it was handed in, whatever changed since. Empty afterwards.
  std::string take_original();

  // The published piece list, for a signal handler: the list that is live.
  const std::vector<Piece>& published() const { return slots_[live_]; }

 private:
  struct Loc {
    std::size_t index;  // piece; pieces().size() at the end
    std::size_t inner;  // offset inside it
  };
  const std::vector<Piece>& pieces() const { return slots_[live_]; }
  Loc locate(std::size_t off) const;
  std::string_view store(std::string_view bytes);
  std::vector<Piece> stored(std::string_view bytes);  // store(), in pieces of max_piece at most
  std::vector<Piece>& begin_change();
  void publish(std::size_t first_changed);
  void splice(Loc l, std::vector<Piece>& next, const std::vector<Piece>& added, std::size_t n);

  std::string original_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // current add block
  std::size_t block_size_ = 0, block_used_ = 0;
  std::vector<Piece> slots_[2];
  volatile std::sig_atomic_t live_ = 0;
  volatile std::sig_atomic_t changed_ = 0;
  std::vector<std::size_t> starts_;  // start offset of each live piece, and size_ at the end
  std::size_t size_ = 0;
  std::size_t uncounted_ = 0;     // pieces whose newlines are -1
  std::size_t count_cursor_ = 0;  // where count_some goes on
  std::uint64_t version_ = 0;
};

// Line feeds in n bytes.
std::size_t count_newlines(const char* p, std::size_t n);

}  // namespace platform
