// The editor's options, kept in a small text file of "name=on" or
// "name=off" lines (editor.cfg beside the colour file), so that a choice
// made in one edit holds for the next.
#pragma once

#include <string>

namespace platform {

struct EditorOptions {
  bool word_wrap = false;
  bool auto_indent = false;
};

// A missing or unreadable file, and any line not understood, leave the
// defaults for what they do not say.
EditorOptions read_editor_options(const std::string& path);

// Through a temporary file and a rename. Lines of the old file that are not
// ours are kept as they were. Raises RuntimeError when it cannot.
void write_editor_options(const std::string& path, const EditorOptions& options);

}  // namespace platform
