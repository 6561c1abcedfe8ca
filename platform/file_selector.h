// The file-selection window: the ordinary files of a directory that match
// a pattern, sorted by name, one of them highlighted.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"

namespace platform {

struct FileSelection {
  int window = 14;        // drawn inside this window (brought to the front)
  std::string directory;  // empty: the current directory
  std::string pattern = "*.";
  // A typed name of a file that does not exist yet is accepted and the file
  // created with this first content (nothing is created when empty).
  bool allow_new = false;
  std::string new_file_content = "20   \r\n";
};

// The chosen file's full name (directory joined with the name); nothing
// when the user gives up with Esc.
std::optional<std::string> select_file(Console& con, const FileSelection& what);

}  // namespace platform
