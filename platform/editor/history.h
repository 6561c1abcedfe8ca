// Undo and redo for the editor. A step holds, for each change it made, the
// pieces the change took out and put in: references to bytes the text keeps
// anyway, never copies, so the history costs memory in proportion to the
// edits and not to the text. Typing and deleting grow the open step of their
// kind until something else happens; every other edit is a step of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/editor/piece_text.h"

namespace platform {

// Where the cursor and the block were before or after a step.
struct Marks {
  std::size_t cursor = 0, block_begin = 0, block_end = 0;
  std::optional<std::size_t> anchor;  // an F4 mark going
  bool sticky = false;
  bool operator==(const Marks&) const = default;
};

// One change: at off, `removed` went out and `inserted` came in.
struct Edit {
  std::size_t off = 0;
  std::vector<Piece> removed, inserted;
  std::size_t removed_len = 0, inserted_len = 0;
};

enum class StepKind { typing, deleting, single };

struct Step {
  StepKind kind = StepKind::single;
  std::vector<Edit> edits;
  Marks before, after;
};

class History {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // Around one editing operation: the kind of step it makes and the marks
  // before it, then the marks it left. The step is made at the first change,
  // so an operation that changes nothing leaves the history as it was.
  void begin(StepKind kind, const Marks& now);
  void end(const Marks& now);
  bool recording() const { return recording_; }
  void record_insert(std::size_t off, std::vector<Piece> inserted, std::size_t len);
  void record_erase(std::size_t off, std::vector<Piece> removed, std::size_t len);

  // The next edit starts a step of its own.
  void seal() { open_ = false; }

  // The step to take back (its edits are undone last first), or to do
  // again; nullptr when there is none.
  const Step* undo();
  const Step* redo();

  // The text is as it was saved: at the start, or undone back to it.
  bool at_saved() const { return saved_ == done_; }
  // The text came in different from its file: no step is the saved one.
  void forget_saved() { saved_ = none; }
  // The text as it is now was saved; the next edit starts a step of its own.
  void mark_saved() {
    saved_ = done_;
    open_ = false;
  }

 private:
  Step& current();

  std::vector<Step> steps_;
  std::size_t done_ = 0;   // steps in effect; those after them can be redone
  std::size_t saved_ = 0;  // done_ when the text was as saved
  bool open_ = false;      // the last step takes the next edit of its kind
  bool recording_ = false;
  bool started_ = false;  // the operation being recorded has its step
  StepKind kind_ = StepKind::single;
  Marks before_;
};

}  // namespace platform
