// The editor's keys: each key is handed to the handler with the state it
// works on. Keys that only change the text, the cursor or the block are done
// here; keys that need the screen (prompts, help, menus, the end) come back
// as a command for the editor's screen loop.
#pragma once

#include <cstdint>

#include "platform/editor/editor_state.h"
#include "platform/terminal/keys.h"

namespace platform {

enum class EditorCommand {
  none,
  help,             // F1
  goto_line,        // F2
  search,           // F3
  search_again,     // Ctrl-L
  write_block,      // Ctrl-K W
  read_file,        // Ctrl-K R
  save_and_go_on,   // Ctrl-K S
  wrap_switched,    // Ctrl-K O: word wrap turned on or off
  indent_switched,  // Ctrl-K I: auto-indent turned on or off
  not_ctrl_k,       // Ctrl-K and a key that is no Ctrl-K command
  replace,          // F8
  app_menu,         // F9: the user menu listed
  user_menu,        // Alt-F1 and a digit 1 to 8
  save,             // F10, Ctrl-K D
  quit,             // Esc
  no_block,         // F5, F6, F7 or Ctrl-K W with no block marked
  not_into_block,   // F6 with the cursor inside the block
  paste,            // a bracketed paste: its text is the console's
  nothing_to_undo,  // Ctrl-Z with no step left
  nothing_to_redo,  // Ctrl-Y with no step undone
};

struct KeyOutcome {
  EditorCommand command = EditorCommand::none;
  int entry = 0;  // user_menu: 1 to 8
};

class EditorKeys {
 public:
  // A pause this long ends a run of typing: the next character is a step
  // of its own for undo.
  static constexpr std::int64_t typing_pause_ms = 1000;

  // now_ms: when the key came.
  KeyOutcome handle(EditorState& s, const Key& k, std::int64_t now_ms = 0);
  // Alt-F1 or Ctrl-K was pressed and waits for its second key.
  bool pending() const { return prefix_ != Prefix::none; }
  bool ctrl_k_pending() const { return prefix_ == Prefix::ctrl_k; }

 private:
  enum class Prefix { none, alt_f1, ctrl_k };
  // What a key does to the text, for the steps of undo.
  enum class Run { typing, deleting, other };
  KeyOutcome second_key(EditorState& s, const Key& k);
  KeyOutcome act(EditorState& s, const Key& k);
  Prefix prefix_ = Prefix::none;
  Run last_run_ = Run::other;
  std::int64_t last_key_ms_ = 0;
};

}  // namespace platform
