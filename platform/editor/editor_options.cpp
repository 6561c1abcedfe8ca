/*
 * Loads and stores the editor's two on/off options as lines of text. Reading and writing both go
 * through lines_of and option_of, so they agree on what counts as an option line. Reading lays the
 * values found over the defaults; writing rebuilds the whole file from its old lines and then
 * saves it in one go.
 */
#include "platform/editor/editor_options.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/os/files.h"

namespace platform {

namespace {

constexpr std::string_view wrap_name = "word_wrap", indent_name = "auto_indent";

// A missing file gives no lines; a RuntimeError while reading is left to the callers, which both
// catch it.
std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  if (!file_exists(path)) return lines;
  File f(path, File::Mode::read);
  while (auto l = f.read_line()) lines.push_back(std::move(*l));
  f.close();
  return lines;
}

// The name of an option line and its value; nothing for any other line.
std::optional<std::pair<std::string_view, bool>> option_of(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
  // The match is exact: "word_wrap=on" counts, but "word_wrap = on" does not, because its value
  // starts with a blank.
  if (value != "on" && value != "off") return std::nullopt;
  // The name is a view into the caller's line, which must outlive the result.
  return std::pair{name, value == "on"};
}

}  // namespace

EditorOptions read_editor_options(const std::string& path) {
  EditorOptions o;
  std::vector<std::string> lines;
  try {
    lines = lines_of(path);
  } catch (const RuntimeError&) {
    return o;  // the defaults: an option file is no reason to refuse editing
  }
  for (const std::string& l : lines) {
    auto opt = option_of(l);
    if (!opt) continue;
    // When a name is repeated, the last line wins.
    if (opt->first == wrap_name) o.word_wrap = opt->second;
    if (opt->first == indent_name) o.auto_indent = opt->second;
  }
  return o;
}

void write_editor_options(const std::string& path, const EditorOptions& options) {
  std::vector<std::string> lines;
  try {
    lines = lines_of(path);
  } catch (const RuntimeError&) {
    lines.clear();  // unreadable: written anew
  }
  std::string out;
  bool wrap_done = false, indent_done = false;
  auto line = [](std::string_view name, bool on) { return std::string(name) + (on ? "=on\n" : "=off\n"); };
  for (const std::string& l : lines) {
    auto opt = option_of(l);
    if (opt && opt->first == wrap_name) {
      // The first line of this name gets the new value in its old place, and later repeats are
      // dropped.
      if (!wrap_done) out += line(wrap_name, options.word_wrap);
      wrap_done = true;
    } else if (opt && opt->first == indent_name) {
      if (!indent_done) out += line(indent_name, options.auto_indent);
      indent_done = true;
    } else {
      out += l + "\n";
    }
  }
  // An option the old file did not set is added at the end, so a new file gets both lines.
  if (!wrap_done) out += line(wrap_name, options.word_wrap);
  if (!indent_done) out += line(indent_name, options.auto_indent);
  save_file_atomically(path, out);
}

}  // namespace platform
