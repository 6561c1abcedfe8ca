/*
 * Records edits as steps and moves a border, done_, through the list of them: steps before it are
 * in effect, those after it can be redone. Between begin and end, the record calls ask current()
 * for the step to write to, which is made or reopened at the first change. Undo and redo only move
 * the border and hand out the step; applying its edits is left to the caller.
 */
#include "platform/editor/history.h"

namespace platform {

namespace {

// Pieces that follow each other in memory become one, so that a run of
// typing stays one piece however long it is.
void append_pieces(std::vector<Piece>& to, const std::vector<Piece>& more) {
  for (const Piece& p : more) {
    if (!to.empty()) {
      Piece& last = to.back();
      if (last.data + last.len == p.data && last.len + p.len <= PieceText::max_piece) {
        last.len += p.len;
        last.newlines = last.newlines >= 0 && p.newlines >= 0 ? last.newlines + p.newlines : -1;
        continue;
      }
    }
    to.push_back(p);
  }
}

std::vector<Piece> joined(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  std::vector<Piece> out = a;
  append_pieces(out, b);
  return out;
}

}  // namespace

void History::begin(StepKind kind, const Marks& now) {
  recording_ = true;
  started_ = false;
  kind_ = kind;
  before_ = now;
}

void History::end(const Marks& now) {
  // Without a recorded change open_ stays as it was, so an empty operation does not break up a run
  // of typing.
  if (recording_ && started_) {
    steps_[done_ - 1].after = now;
    open_ = kind_ != StepKind::single;
  }
  recording_ = false;
  started_ = false;
}

Step& History::current() {
  if (!started_) {
    started_ = true;
    bool joins = open_ && kind_ != StepKind::single && done_ == steps_.size() && done_ > 0 &&
                 steps_.back().kind == kind_;
    if (joins) {
      // The step grows past the text that was saved.
      if (saved_ == done_) saved_ = none;
    } else {
      if (saved_ != none && saved_ > done_) saved_ = none;  // redo past it is gone
      // Steps undone earlier are dropped here, since the new step takes their place.
      steps_.resize(done_);
      steps_.push_back(Step{kind_, {}, before_, before_});
      ++done_;
    }
  }
  return steps_[done_ - 1];
}

void History::record_insert(std::size_t off, std::vector<Piece> inserted, std::size_t len) {
  if (!recording_ || len == 0) return;
  Step& s = current();
  if (!s.edits.empty()) {
    Edit& e = s.edits.back();
    // Typing "ab" at 10 and then "c" at 12 gives one edit at 10 with inserted_len 3.
    if (e.removed.empty() && off == e.off + e.inserted_len) {
      append_pieces(e.inserted, inserted);
      e.inserted_len += len;
      return;
    }
  }
  s.edits.push_back(Edit{off, {}, std::move(inserted), 0, len});
}

void History::record_erase(std::size_t off, std::vector<Piece> removed, std::size_t len) {
  if (!recording_ || len == 0) return;
  Step& s = current();
  if (!s.edits.empty()) {
    Edit& e = s.edits.back();
    // Erasing 10 and then 9 leaves one edit at 9; the new bytes go in front to keep text order.
    if (e.inserted.empty() && off + len == e.off) {  // Backspace on
      e.removed = joined(removed, e.removed);
      e.off = off;
      e.removed_len += len;
      return;
    }
    if (e.inserted.empty() && off == e.off) {  // Delete on
      append_pieces(e.removed, removed);
      e.removed_len += len;
      return;
    }
  }
  s.edits.push_back(Edit{off, std::move(removed), {}, len, 0});
}

const Step* History::undo() {
  open_ = false;
  if (done_ == 0) return nullptr;
  return &steps_[--done_];
}

const Step* History::redo() {
  open_ = false;
  if (done_ == steps_.size()) return nullptr;
  return &steps_[done_++];
}

}  // namespace platform
