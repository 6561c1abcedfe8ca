// The full-screen text editor. It works in the current front window, keeps
// the text as bytes, shows valid UTF-8 as characters and anything else as
// visible placeholders, and never changes a byte it was not asked to.
#pragma once

#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/user_menu.h"

namespace platform {

struct EditorCall {
  std::string text;
  std::string header1;          // first header text (may be empty)
  std::string header2;          // second header text: the file's full name
  long start_position = 0;      // byte offset of the cursor at the start
  std::string help_file = "food.hlp";
  std::string status_line;
  UserMenuHook user_menu;                       // called for entries 1 to 8
  std::function<void(int number)> report_error;  // the facility error report
};

struct EditorResult {
  std::string text;
  long position = 0;  // byte offset of the cursor at the end
  int status = 0;     // 0: ended with F10 (save); otherwise ended with Esc
};

EditorResult run_editor(Console& con, EditorCall call);

}  // namespace platform
