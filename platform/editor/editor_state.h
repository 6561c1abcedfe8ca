// What the editor edits and shows, apart from keys and screen: the text, the
// cursor, the block and the view. Offsets are byte offsets. The cursor stays
// on the first byte of a character as the user sees it (a grapheme cluster,
// clusters.h: a letter with its marks, an emoji sequence, a flag; or one
// byte that is not UTF-8) and never between the CR and LF of a line end,
// which count as one character. A character takes one cell or two; tabs
// take the cells up to the next multiple of 8.
//
// With word wrap on, a line longer than the view is shown over several
// rows, each broken after the last blank that fits (a blank at the edge
// hangs past it), or inside a word that fills a whole row; the text is not
// changed. Up, Down, PgUp and PgDn then go by rows.
//
// Every edit is recorded in the history, so that undo puts back the text,
// the cursor and the block as they were before a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/editor/history.h"
#include "platform/editor/line_columns.h"
#include "platform/editor/piece_text.h"

namespace platform {

enum class Motion {
  left,
  right,
  up,
  down,
  home,
  end,
  page_up,
  page_down,
  text_start,
  text_end,
  word_left,
  word_right
};

// One visible row: a cell character per cell (screen.h; wide ones followed
// by a tail) and, per cell, the offset of the character it shows (npos for
// cells past the end of the line).
struct ViewRow {
  std::u32string cells;
  std::vector<std::size_t> offsets;
};

class EditorState {
 public:
  static constexpr std::size_t npos = PieceText::npos;

  // start: the cursor's offset, clamped into the text.
  EditorState(std::string text, long start, int rows, int cols);

  const PieceText& text() const { return text_; }
  PieceText& text() { return text_; }
  std::string str() const { return text_.str(); }
  std::size_t cursor() const { return cursor_; }
  bool changed() const { return text_.changed(); }
  // The text came in different from its file: it never counts as unchanged.
  void mark_changed();
  // Not byte for byte the text that was read or last saved (an edit undone
  // by hand, a letter typed and deleted, is no difference).
  bool differs() const;
  // The text as it is now is in its file.
  void saved();
  // The first `len` bytes become `bytes` (the line a save wrote at the
  // start), as a step of its own; the cursor stays on its character.
  void replace_start(std::size_t len, std::string_view bytes);

  // --- options
  bool wrap() const { return wrap_; }
  void set_wrap(bool on);
  // Enter starts the new line with the blanks and tabs that begin the line
  // it was pressed on (those before the cursor).
  bool auto_indent() const { return auto_indent_; }
  void set_auto_indent(bool on) { auto_indent_ = on; }

  // The block [block_begin, block_end); none when empty.
  bool has_block() const { return block_end_ > block_begin_; }
  std::size_t block_begin() const { return block_begin_; }
  std::size_t block_end() const { return block_end_; }
  std::string block_text() const;
  bool marking() const { return anchor_.has_value() && sticky_; }  // F4 pressed once

  // Found text or a mark set from outside, shown until the next key.
  std::size_t highlight_begin() const { return highlight_begin_; }
  std::size_t highlight_end() const { return highlight_end_; }
  void clear_highlight() { highlight_begin_ = highlight_end_ = 0; }

  bool overwrite() const { return overwrite_; }
  void set_overwrite(bool on) { overwrite_ = on; }
  // "\r\n" when at least half of the text's first line ends are CR LF,
  // else "\n"; "\r\n" for a text without line ends (the program writes
  // CR LF itself).
  const std::string& line_end() const { return line_end_; }

  // --- view
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  void set_view_size(int rows, int cols);
  std::size_t top() const { return top_; }
  int left() const { return left_; }
  std::vector<ViewRow> visible_rows() const;
  int cursor_view_row() const;  // row of the cursor in the view
  int cursor_view_col() const;
  // 1-based; nothing while the lines before the cursor are not counted yet.
  std::optional<std::size_t> cursor_line() const;
  int cursor_column() const;  // 1-based display column

  // --- keys' work
  // extend: Shift held; the block runs from where the Shift move began.
  void move(Motion m, bool extend = false);
  void end_shift();        // a key other than a Shift move: the next one starts a new block
  void type(char32_t ch);  // inserts, or replaces the character at the cursor
  void new_line();
  void tab();
  void backspace();
  void del();
  void mark();        // F4: once at the start, once at the end
  bool copy_block();  // to the cursor; the copy becomes the block
  bool move_block();  // to the cursor; not into itself
  bool delete_block();
  void insert_as_block(std::string_view bytes);  // a file read in at the cursor
  // A paste, as the terminal gave it: one step, its line ends the text's
  // own, the cursor after it. False when nothing of it could go in.
  bool paste(std::string_view raw);
  // Undo the last step, or do the last one undone again; false when there
  // is none.
  bool undo();
  bool redo();
  // The next typing or deleting starts a step of its own (a pause, another key).
  void end_step() { history_.seal(); }
  // Forward from the character after the cursor, round the end to the
  // start, with Unicode case folding: "CRÈME" finds "crème", "STRASSE"
  // "straße". wrapped tells whether it went round.
  bool search(std::string_view needle, bool& wrapped);
  // A match of a folded needle (case_folded) in the text.
  struct Match {
    std::size_t begin = npos, end = npos;
  };
  // The first match that starts in [from, limit); none: begin is npos.
  Match find(const std::u32string& folded, std::size_t from, std::size_t limit) const;
  // One match replaced, as a step of its own; the cursor after it.
  void replace(Match m, std::string_view with);
  // Every match starting in [from, limit) replaced, in one edit; how many.
  // A caller makes one step of several with a Batch around them.
  std::size_t replace_all(const std::u32string& folded, std::string_view with, std::size_t from,
                          std::size_t limit);
  bool goto_line(std::size_t line);  // 1-based; false past the last line

  // --- set from outside (the user-menu answer), clamped into the text
  void set_cursor(std::size_t off);
  void set_block(std::size_t begin, std::size_t end);
  void set_top_line(std::size_t line);  // 1-based
  void set_highlight(std::size_t begin, std::size_t end);

  // Edits made while one lives are one step of undo.
  class Batch {
   public:
    explicit Batch(EditorState& s);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    EditorState& s_;
  };

  // --- character and line steps
  std::size_t next_char(std::size_t off) const;
  std::size_t prev_char(std::size_t off) const;
  std::size_t snap(std::size_t off) const;  // the start of the character holding off
  std::size_t line_start(std::size_t off) const;
  std::size_t line_end_of(std::size_t off) const;       // where the line's end (CR LF or LF) begins
  std::size_t next_line(std::size_t off) const;         // start of the next line; npos on the last
  std::size_t prev_line(std::size_t line_start) const;  // start of the line above; npos on the first
  int column_of(std::size_t off) const;
  std::size_t at_column(std::size_t line_start, int col) const;

 private:
  // One editing operation in the history: begun when made, ended when gone.
  // Inside a Batch it is part of the batch's step.
  class Recording {
   public:
    Recording(EditorState& s, StepKind kind) : s_(s), own_(!s.history_.recording()) {
      if (own_) s_.history_.begin(kind, s_.marks());
    }
    ~Recording() {
      if (!own_) return;
      s_.history_.end(s_.marks());
      s_.text_.set_changed(!s_.history_.at_saved());
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

   private:
    EditorState& s_;
    bool own_;
  };
  Marks marks() const;
  void restore(const Marks& m);

  void keep_cursor_visible(bool centre = false);
  void after_move(bool extend);
  void erase_range(std::size_t off, std::size_t len);
  void fit_block();
  void insert_text(std::string_view bytes);  // at the cursor, cursor after it
  void replace_range(std::size_t off, std::size_t len, std::string_view with);
  void became_block(std::size_t at, std::size_t len);
  void insert_at(std::size_t off, std::string_view bytes);
  void insert_at(std::size_t off, const std::vector<Piece>& pieces);
  void inserted(std::size_t off, std::size_t n);
  // The text's own changes, with the column checkpoints kept in step.
  void text_erase(std::size_t off, std::size_t len);
  void text_insert(std::size_t off, const std::vector<Piece>& pieces);
  void columns_edited(std::size_t off, std::size_t removed, std::size_t inserted, bool synced);
  void sync_columns() const;
  std::size_t cluster_before_or_at(std::size_t off) const;
  bool sure_cluster_start(std::size_t off) const;
  LineColumns::Point walk(std::size_t ls, LineColumns::Point from, std::size_t to, int goal) const;
  std::size_t skip_forward(std::size_t p, bool word) const;
  std::size_t skip_back(std::size_t p, bool word) const;
  std::size_t match_end(std::size_t off, const std::u32string& folded) const;

  // A row of the view: a whole line with wrap off; with it on, a part of
  // one. Lines longer than wrap_stretch also break at every wrap_stretch
  // bytes, so that finding the row of a place never walks further.
  static constexpr std::size_t wrap_stretch = 32 * 1024;
  struct Row {
    std::size_t start = 0;                        // its first character
    int col = 0;                                  // the line's column there
    std::size_t end = npos;                       // where the next row starts, or the line's end (wrap only)
    int end_col = 0;                              // the line's column at end
    bool last = true;                             // the line's last row
    std::size_t ls = 0, le = 0, stretch_end = 0;  // its line, and where its stretch ends (wrap only)
  };
  Row row_at(std::size_t off) const;
  // Every row of a stretch, remembered for a few stretches until the text
  // or the view's width changes: keys that stay near the cursor walk the
  // stretch once.
  const std::vector<Row>& stretch_rows(std::size_t ls, std::size_t le, std::size_t begin,
                                       std::size_t end) const;
  std::optional<Row> next_row(const Row& r) const;
  std::optional<Row> prev_row(const Row& r) const;
  Row row_from(std::size_t start, int col, std::size_t ls, std::size_t le, std::size_t stretch_end) const;
  // The stretch of the line [ls, le) that holds off: its start and end.
  std::pair<std::size_t, std::size_t> stretch_of(std::size_t ls, std::size_t le, std::size_t off) const;
  std::size_t at_row_column(const Row& r, int goal) const;  // goal: a view column
  int view_column(std::size_t off) const;
  std::vector<ViewRow> wrapped_rows() const;

  PieceText text_;
  std::size_t cursor_ = 0;
  std::size_t block_begin_ = 0, block_end_ = 0;
  std::optional<std::size_t> anchor_;
  bool sticky_ = false;  // the anchor was set by F4, not by Shift
  std::size_t highlight_begin_ = 0, highlight_end_ = 0;
  bool overwrite_ = false;
  bool wrap_ = false;
  bool auto_indent_ = false;
  // The text as read or last saved, for differs(); differs for good after
  // mark_changed().
  std::vector<Piece> saved_pieces_;
  std::size_t saved_size_ = 0;
  bool differs_for_good_ = false;
  std::string line_end_ = "\r\n";
  int rows_ = 1, cols_ = 1;
  std::size_t top_ = 0;
  int left_ = 0;
  int goal_col_ = -1;  // kept over up and down moves
  History history_;
  mutable LineColumns columns_;
  struct StretchRows {
    std::size_t begin = 0;
    std::vector<Row> rows;
  };
  mutable std::vector<StretchRows> stretches_;
  mutable std::uint64_t stretches_version_ = 0;
  mutable int stretches_cols_ = 0;
};

}  // namespace platform
