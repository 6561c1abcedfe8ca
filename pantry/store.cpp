#include "pantry/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/base/error.h"
#include "platform/base/unique_fd.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"

namespace pantry {

namespace {

constexpr long default_position = 20;

// A whole number with blanks around it: what the start position is read
// from. As wide as a long: positions in a large file pass the 16-bit
// numbers of other lines.
bool whole_number(std::string_view s, long* value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  std::size_t digits = i;
  long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (i - digits >= 18) return false;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == digits) return false;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return false;
  if (value) *value = negative ? -v : v;
  return true;
}

// A position line in the form this program writes it: a whole number and
// at least three blanks, nothing else. A line that is only a number ("2026"
// as a year) is the user's, and a store never writes over it.
bool position_line(std::string_view s, long* value) {
  std::size_t i = 0;
  long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (i >= 18) return false;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == 0 || s.size() - i < 3 || s.find_first_not_of(' ', i) != std::string_view::npos) return false;
  if (value) *value = v;
  return true;
}

// A first line a store may write over: one of ours, or only blanks (the
// place Find Patterns leaves for it in a new `pattern`), where no word is lost.
bool ours(std::string_view line, long* value) {
  return position_line(line, value) || line.find_first_not_of(' ') == std::string_view::npos;
}

std::string field(long position) {
  return std::to_string(position) + "    ";
}

// The first line of a file and its line end, read only as far as needed,
// from the file that was read: nothing when it is gone or another now.
std::optional<std::string> read_head(const std::string& path, const platform::FileIdentity& read_as) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return std::nullopt;
    platform::raise_file_error(errno, "open " + path);
  }
  const int fd = file.get();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(platform::FileIdentity::of(st) == read_as))
    return std::nullopt;
  std::string head;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) platform::raise_file_error(errno, "read " + path);
    std::size_t had = head.size();
    head.append(buf, static_cast<std::size_t>(n));
    if (n == 0 || head.find('\n', had) != std::string::npos) break;
  }
  return head;
}

}  // namespace

bool is_position_line(std::string_view line) {
  return position_line(line, nullptr);
}

long start_position(std::string_view first_line) {
  long v = default_position;
  return whole_number(first_line, &v) ? v : default_position;
}

PositionChange position_change(std::string_view head, long position) {
  std::size_t nl = head.find('\n');
  std::size_t line_len = nl == std::string_view::npos ? head.size() : nl;
  // A CR before the line feed, or ending a file that has none, ends the
  // line: the line reader drops it, so it is no word of the user's.
  bool cr_end = line_len > 0 && head[line_len - 1] == '\r';
  bool crlf = cr_end && nl != std::string_view::npos;
  if (cr_end) --line_len;
  std::string_view line = head.substr(0, line_len);
  std::string line_end = nl == std::string_view::npos || crlf ? "\r\n" : "\n";

  // The number written is the editor's own, so that it reads back as the
  // cursor's place; only the room it takes differs from line to line.
  PositionChange c;
  c.position = position;
  std::string f = field(position);
  if (ours(line, nullptr)) {
    // Over the old number: the field, and blanks to the line's end so that
    // no digit of a longer old number is left. One character more takes the
    // CR of a CR LF: the file keeps its length, the cursor its place, and
    // the line still ends. A line shorter still becomes the field; nothing
    // after it is overwritten.
    c.replace = line.size();
    c.text = f;
    if (f.size() < line.size())
      c.text.append(line.size() - f.size(), ' ');
    else if (crlf && f.size() == line.size() + 1)
      c.replace = line.size() + 1;
    return c;
  }
  // The user's words (a bare number too): a new position line above them.
  // Everything after it moves down by that line, the cursor too, so the
  // number counts it.
  c.replace = 0;
  for (;;) {
    c.text = f + line_end;
    std::string shifted = field(position + static_cast<long>(c.text.size()));
    if (shifted.size() == f.size()) {
      c.position = position + static_cast<long>(c.text.size());
      c.text = shifted + line_end;
      return c;
    }
    f = shifted;
  }
}

void store_text(const std::string& path, std::string& text, long& position) {
  PositionChange c = position_change(text, position);
  std::string old = text.substr(0, c.replace);
  text.replace(0, c.replace, c.text);
  try {
    platform::save_file_atomically(path, text);
  } catch (...) {
    // The user gets the text back as it was edited, the cursor on its place.
    text.replace(0, c.text.size(), old);
    throw;
  }
  position = c.position;
}

void store_position(const std::string& path, long position, const platform::FileIdentity& read_as) {
  auto head = read_head(path, read_as);
  if (!head) return;  // gone, or someone else's text now: no number goes into it
  std::string_view line = std::string_view(*head).substr(0, head->find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  long stored = -1;
  // The user's words stay as they are, and a number already right is right.
  if (!ours(line, &stored) || stored == position) return;
  PositionChange c = position_change(*head, position);
  if (c.replace == c.text.size()) {
    // A few bytes of the same length in one write: no word can be lost,
    // and no copy of the file is made.
    platform::overwrite_start(path, std::string_view(*head).substr(0, c.replace), c.text, read_as);
    return;
  }
  std::string all;
  {
    platform::File f(path, platform::File::Mode::read);
    if (!(f.identity() == read_as)) return;
    all = f.read_all();
    f.close();
  }
  all.replace(0, c.replace, c.text);
  platform::save_file_atomically(path, all);
}

}  // namespace pantry
