// The file-selection window: the ordinary files of a directory that match
// a pattern, sorted by name, one of them highlighted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace platform {

// What to list and where; the caller's window, pattern and new files' text.
struct FileSelection {
  int window = 0;         // drawn inside this window (brought to the front)
  std::string directory;  // empty: the current directory
  std::string pattern = "*";
  // A typed name of a file that does not exist yet is accepted and the file
  // created with this first content (nothing is created when empty).
  bool allow_new = false;
  std::string new_file_content{};
  // The name chosen when the list opens (the file just edited); the first
  // name when it is not listed.
  std::string initial{};
};

// Why a typed name cannot be made into a new file here (empty, "." or
// "..", a '/', a control character): a message
// for the user; empty when it can.
std::string new_name_problem(std::string_view name);

// The chosen file's full name (directory joined with the name); nothing
// when the user gives up with Esc. Only ordinary files are listed or
// accepted: a FIFO, device or socket typed by name is refused.
std::optional<std::string> select_file(Console& con, const FileSelection& what);

}  // namespace platform
