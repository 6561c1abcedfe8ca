// The editor's keys: each key is handed to the handler with the state it
// works on. Keys that only change the text, the cursor or the block are done
// here; keys that need the screen (prompts, help, menus, the end) come back
// as a command for the editor's screen loop.
#pragma once

#include "platform/editor/editor_state.h"
#include "platform/keys.h"

namespace platform {

enum class EditorCommand {
  none,
  help,            // F1
  goto_line,       // F2
  search,          // F3
  search_again,    // Ctrl-L
  write_block,     // Ctrl-K W
  read_file,       // Ctrl-K R
  app_menu,        // F9: the user menu listed
  user_menu,       // Alt-F1 and a digit 1 to 8
  save,            // F10
  quit,            // Esc
  no_block,        // F5, F6, F7 or Ctrl-K W with no block marked
  not_into_block,  // F6 with the cursor inside the block
};

struct KeyOutcome {
  EditorCommand command = EditorCommand::none;
  int entry = 0;  // user_menu: 1 to 8
};

class EditorKeys {
 public:
  KeyOutcome handle(EditorState& s, const Key& k);
  // Alt-F1 or Ctrl-K was pressed and waits for its second key.
  bool pending() const { return prefix_ != Prefix::none; }

 private:
  enum class Prefix { none, alt_f1, ctrl_k };
  KeyOutcome second_key(const Key& k);
  Prefix prefix_ = Prefix::none;
};

}  // namespace platform
