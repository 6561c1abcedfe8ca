// Random keys over awkward texts, checked after every key against a plain
// string edited the same way and against line, column and character counts
// done directly on the bytes. Undo and redo are checked against a plain
// history of whole texts. Fixed seeds: a failure names its seed and step.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

#include "platform/base/cell_chars.h"
#include "platform/base/clusters.h"
#include "platform/base/utf8.h"
#include "platform/editor/editor_keys.h"
#include "platform/editor/editor_state.h"

namespace {

using platform::EditorKeys;
using platform::EditorState;
using platform::Key;
namespace key = platform::key;

// Where characters start: grapheme clusters of code points decoded from the
// text's start, utf8proc's breaks between them; a byte that is not UTF-8
// and a control each on its own, CR LF one character, a run of marks cut
// every max_cluster_points code points. The end counts as a start.
std::vector<bool> char_starts(const std::string& t) {
  std::vector<bool> at(t.size() + 1, false);
  auto lone = [](char32_t c, std::size_t len) {
    return (c == 0xFFFD && len == 1) || c < 0x20 || (c >= 0x7F && c < 0xA0);
  };
  char32_t prev = 0;
  bool prev_lone = true;
  std::size_t points = 0;
  utf8proc_int32_t state = 0;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t from = i;
    char32_t c = platform::decode_utf8(t, i);
    bool is_lone = lone(c, i - from);
    bool crlf = prev == U'\r' && c == U'\n';
    bool joins = !crlf && !prev_lone && !is_lone && points < platform::max_cluster_points &&
                 !utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                                   static_cast<utf8proc_int32_t>(c), &state);
    if (!joins && !crlf) {
      at[from] = true;
      points = 0;
      state = 0;
    }
    ++points;
    prev = c;
    prev_lone = is_lone;
  }
  at[t.size()] = true;
  return at;
}

// Cells of the character at [i, end): two for a wide first code point, a
// flag or an emoji presentation, else one; one for all that shows as a sign
// or on a dotted circle (its first code point takes no cell).
int width_at(const std::string& t, std::size_t i, std::size_t end) {
  std::size_t j = i;
  char32_t first = platform::decode_utf8(t, j);
  if (j - i == 1 && first == 0xFFFD) return 1;
  int own = utf8proc_charwidth(static_cast<utf8proc_int32_t>(first));
  if (own != 1) return own == 2 ? 2 : 1;
  std::string_view rest(t.data() + j, end - j);
  bool flag = first >= 0x1F1E6 && first <= 0x1F1FF && rest.substr(0, 3) == "\xF0\x9F\x87";
  return flag || rest.find("\xEF\xB8\x8F") != std::string_view::npos ? 2 : 1;
}

std::size_t next_start(const std::vector<bool>& at, std::size_t off) {
  if (off + 1 >= at.size()) return at.size() - 1;
  do ++off;
  while (!at[off]);
  return off;
}

// Where the cursor goes after bytes went in before off: past the character
// they joined, if any.
std::size_t start_at_or_after(const std::string& t, std::size_t off) {
  auto at = char_starts(t);
  while (!at[off]) ++off;
  return off;
}

std::size_t start_at_or_before(const std::vector<bool>& at, std::size_t off) {
  while (off > 0 && !at[off]) --off;
  return off;
}

std::size_t line_end_at(const std::string& t, std::size_t off) {
  std::size_t nl = t.find('\n', off);
  if (nl == std::string::npos) return t.size();
  return nl > off && t[nl - 1] == '\r' ? nl - 1 : nl;
}

// Display column (0-based) of off: tabs to the next multiple of 8, every
// other character its cells.
int column_at(const std::string& t, std::size_t off) {
  std::size_t nl = off == 0 ? std::string::npos : t.rfind('\n', off - 1);
  std::size_t i = nl == std::string::npos ? 0 : nl + 1;
  auto at = char_starts(t);
  int col = 0;
  for (std::size_t n; i < off; i = n) {
    n = next_start(at, i);
    col = t[i] == '\t' ? (col / 8 + 1) * 8 : col + width_at(t, i, n);
  }
  return col;
}

std::string utf8(char32_t c) {
  std::string s;
  platform::append_utf8(s, c);
  return s;
}

// Texts with every kind of byte the editor must carry unchanged.
std::string random_text(std::mt19937& rng) {
  static const std::vector<std::string> parts = {
      "ab",
      "Rice ",
      "x",
      "\r\n",
      "\r\n",
      "\n",
      "\n",
      "\t",
      "\r",
      "\xFF",
      "\x80",
      "\xE2\x82",
      std::string(1, '\0'),
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9D\x84\x9E",
      "\xC3",
      "\xA9",
      "   ",
      "20   ",
      "\x1B[31m",
      "\xED\xA0\x80",
      "日本",
      "e\xCC\x81",
      "\xCC\x81",
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
      "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
      "\xF0\x9F\x87\xAF",
      "\xE2\x80\xAE",
      "\xE2\x9D\xA4\xEF\xB8\x8F",
      "\xE1\x84\x80\xE1\x85\xA1"};
  std::string t;
  int n = std::uniform_int_distribution<int>(0, 16)(rng);
  for (int k = 0; k < n; ++k)
    t += parts[std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(rng)];
  return t;
}

struct Action {
  enum Kind { key, go_to, paste } kind = key;
  Key k;
  std::size_t line = 0;
  std::string pasted;
};

Action random_action(std::mt19937& rng) {
  static const std::vector<char32_t> typed = {U'a',  U'Z',      U' ',      U'~',          U'0',
                                              U'é',  U'€',      U'𝄞',      U'\u00A0',     U'ß',
                                              U'日', U'\u0301', U'\uFE0F', U'\U0001F345', U'\U0001F1EF'};
  static const std::vector<std::uint8_t> moves = {
      key::left, key::right, key::up,        key::down,     key::home,      key::end,
      key::pgup, key::pgdn,  key::ctrl_home, key::ctrl_end, key::ctrl_left, key::ctrl_right};
  static const std::vector<std::uint8_t> others = {key::del,  key::del,  key::ins,  key::f(4),
                                                   key::f(4), key::f(5), key::f(6), key::f(7),
                                                   key::f(1), key::f(3), key::f(10)};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  Action a;
  switch (pick(13)) {
    case 0:
      a.k = Key::chr(static_cast<char32_t>(0x20 + pick(0x5F)));
      break;
    case 1:
      a.k = Key::chr(typed[pick(typed.size())]);
      break;
    case 2:
      a.k = Key::chr(std::vector<char32_t>{key::enter, key::tab, key::backspace, 0x7F, key::esc}[pick(5)]);
      break;
    case 3:
    case 4:
    case 5:
      a.k = Key::ext(moves[pick(moves.size())], pick(2) == 0);
      break;
    case 6:
    case 7:
      a.k = Key::ext(others[pick(others.size())]);
      break;
    case 8:
      a.k = Key::chr(std::vector<char32_t>{key::backspace, key::enter}[pick(2)]);
      if (pick(2)) a.k = Key::ext(key::del);
      break;
    case 10:
    case 11:
      a.k = Key::chr(pick(3) == 0 ? 25 : key::ctrl_z);  // Ctrl-Y, Ctrl-Z
      break;
    case 12:
      a.kind = Action::paste;
      a.k = Key::ext(key::paste);
      a.pasted = random_text(rng);
      break;
    default:
      a.kind = Action::go_to;
      a.line = pick(12);
      break;
  }
  return a;
}

std::string describe(const Key& k) {
  std::ostringstream o;
  if (k.is_ext())
    o << "ext " << int(k.scan) << (k.shift ? " shift" : "");
  else
    o << "chr " << std::hex << static_cast<unsigned long>(k.ch);
  return o.str();
}

// Checks what holds after every key; returns a message for the first fault.
std::string check_invariants(EditorState& s, const std::string& model) {
  std::ostringstream err;
  std::string t = s.str();
  if (t != model) return "text differs from the model";
  if (s.text().size() != t.size()) return "size() differs from the text";
  auto at = char_starts(t);
  if (s.cursor() > t.size()) return "cursor past the end";
  if (!at[s.cursor()]) return "cursor inside a character";
  if (s.block_begin() > s.block_end() || s.block_end() > t.size()) return "block out of the text";
  if (s.has_block() && (!at[s.block_begin()] || !at[s.block_end()])) {
    err << "block [" << s.block_begin() << "," << s.block_end() << ") inside a character";
    return err.str();
  }
  std::size_t lines_before = static_cast<std::size_t>(std::count(t.begin(), t.begin() + s.cursor(), '\n'));
  if (auto l = s.cursor_line(); l && *l != lines_before + 1) return "line before counting wrong";
  s.text().count_some(1 << 20);
  auto line = s.cursor_line();
  if (!line || *line != lines_before + 1) return "cursor line wrong";
  if (s.text().newlines_before(t.size()) != static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')))
    return "line count wrong";
  if (s.cursor_column() != column_at(t, s.cursor()) + 1) return "cursor column wrong";
  int vr = s.cursor_view_row(), vc = s.cursor_view_col();
  if (vr < 0 || vr >= s.rows() || vc < 0 || vc >= s.cols()) return "cursor outside the view";
  auto rows = s.visible_rows();
  std::size_t shown = rows[static_cast<std::size_t>(vr)].offsets[static_cast<std::size_t>(vc)];
  std::size_t want = s.cursor() == line_end_at(t, s.cursor()) ? EditorState::npos : s.cursor();
  if (shown != want) return "the cell under the cursor shows another character";
  // Every cell of the cursor's row, counted from the line's start.
  std::size_t nl = s.cursor() == 0 ? std::string::npos : t.rfind('\n', s.cursor() - 1);
  std::size_t ls = nl == std::string::npos ? 0 : nl + 1, le = line_end_at(t, ls);
  std::vector<std::size_t> cells(static_cast<std::size_t>(s.cols()), EditorState::npos);
  int col = 0;
  for (std::size_t i = ls, n; i < le && col < s.left() + s.cols(); i = n) {
    n = next_start(at, i);
    int w = t[i] == '\t' ? 8 - col % 8 : width_at(t, i, n);
    for (int k = col; k < col + w; ++k)
      if (k >= s.left() && k < s.left() + s.cols()) cells[static_cast<std::size_t>(k - s.left())] = i;
    col += w;
  }
  if (rows[static_cast<std::size_t>(vr)].offsets != cells) return "the cursor's row shows other characters";
  return {};
}

// A paste as it should go in: line ends as the text's, control characters
// other than the tab gone, bytes that are not UTF-8 as U+FFFD.
std::string cleaned_paste(const std::string& raw, const std::string& line_end) {
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      i += raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
      out += line_end;
      continue;
    }
    char32_t c = platform::decode_utf8(raw, i);
    if (c == U'\t' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0))) out += utf8(c);
  }
  return out;
}

// The text, block and F4 or Shift anchor as the keys should leave them.
// Edits move the block's ends and the anchor as bytes come and go; ends that
// an edit leaves inside a joined character widen to take it whole.
struct Model {
  std::string text;
  std::size_t b0 = 0, b1 = 0;
  std::optional<std::size_t> anchor;
  bool sticky = false;

  void fit() {
    auto at = char_starts(text);
    b0 = start_at_or_before(at, b0);
    if (!at[b1]) b1 = next_start(at, start_at_or_before(at, b1));
    if (anchor) *anchor = start_at_or_before(at, *anchor);
  }
  void insert(std::size_t off, const std::string& bytes) {
    text.insert(off, bytes);
    std::size_t n = bytes.size();
    if (b1 > b0) {
      if (off <= b0) b0 += n;
      if (off < b1) b1 += n;
    }
    if (anchor && off < *anchor) *anchor += n;
    fit();
  }
  void erase(std::size_t off, std::size_t len) {
    if (len == 0) return;
    text.erase(off, len);
    auto adjust = [&](std::size_t& x) { x = x <= off ? x : (x >= off + len ? x - len : off); };
    adjust(b0);
    adjust(b1);
    if (anchor) adjust(*anchor);
    fit();
  }
  void end_shift() {
    if (anchor && !sticky) anchor.reset();
  }
  void span(std::size_t cursor) {
    if (anchor) {
      b0 = std::min(*anchor, cursor);
      b1 = std::max(*anchor, cursor);
    }
  }
  void set_block(std::size_t begin, std::size_t end) {
    b0 = begin;
    b1 = end;
    fit();
  }

  // One key: c is the cursor before it, now the editor's cursor after it.
  void key(const Key& k, std::size_t c, std::size_t now, bool overwrite, const std::string& line_end) {
    auto at = char_starts(text);
    if (motion_of(k)) {
      if (k.shift && !anchor) {
        anchor = c;
        sticky = false;
      } else if (!k.shift) {
        end_shift();
      }
      span(now);
      if (!k.shift) end_shift();
      return;
    }
    end_shift();
    bool has_block = b1 > b0;
    if (k.is_ext()) {
      if (k.scan == key::del && c < text.size()) {
        erase(c, next_start(at, c) - c);
        span(now);
      }
      if (k.scan == key::f(4)) {
        if (anchor && sticky) {
          span(c);
          anchor.reset();
          sticky = false;
        } else {
          anchor = c;
          sticky = true;
          b0 = b1 = c;
        }
      }
      // F6 without a block leaves an F4 mark going; F5 and F7 end it.
      if (k.scan == key::f(5) || k.scan == key::f(7) || (k.scan == key::f(6) && has_block)) anchor.reset();
      if (k.scan == key::f(5) && has_block) {
        std::string b = text.substr(b0, b1 - b0);
        insert(c, b);
        set_block(c, c + b.size());
      }
      if (k.scan == key::f(7) && has_block) {
        erase(b0, b1 - b0);
        b0 = b1 = 0;
      }
      if (k.scan == key::f(6) && has_block && !(c > b0 && c < b1)) {
        std::string b = text.substr(b0, b1 - b0);
        std::size_t to = c >= b1 ? c - b.size() : c;
        erase(b0, b.size());
        insert(to, b);
        set_block(to, to + b.size());
      }
      return;
    }
    if (k.ch == key::enter) insert(c, line_end);
    if (k.ch == key::tab) insert(c, "\t");
    if ((k.ch == key::backspace || k.ch == 0x7F) && c > 0) {
      std::size_t p = start_at_or_before(at, c - 1);
      erase(p, c - p);
      span(now);
    }
    if (k.ch >= 0x20 && k.ch != 0x7F) {
      if (overwrite && c < line_end_at(text, c)) erase(c, next_start(at, c) - c);
      insert(c, utf8(k.ch));
    }
    if (k.ch == key::enter || k.ch == key::tab || (k.ch >= 0x20 && k.ch != 0x7F)) span(now);
  }

  void paste(std::size_t c, std::size_t now, const std::string& bytes) {
    end_shift();
    insert(c, bytes);
    span(now);
  }

  static bool motion_of(const Key& k) {
    static const std::uint8_t moves[] = {key::left,      key::right,    key::up,        key::down,
                                         key::home,      key::end,      key::pgup,      key::pgdn,
                                         key::ctrl_home, key::ctrl_end, key::ctrl_left, key::ctrl_right};
    return k.is_ext() && std::find(std::begin(moves), std::end(moves), k.scan) != std::end(moves);
  }
};

// Undo's plain model: whole texts and marks before and after each step.
struct Snap {
  std::string text;
  std::size_t cursor, b0, b1;
  std::optional<std::size_t> anchor;
  bool sticky;
};

struct PlainHistory {
  enum Run { typing, deleting, other };
  std::vector<std::pair<Snap, Snap>> steps;
  std::size_t done = 0;
  bool open = false;
  Run last = other;

  static Run run_of(const Action& a) {
    const Key& k = a.k;
    if (a.kind != Action::key) return other;
    if (!k.is_ext() && (k.ch == key::tab || (k.ch >= 0x20 && k.ch != 0x7F))) return typing;
    if (k.is(key::backspace) || k.is(0x7F) || k.is_ext(key::del)) return deleting;
    return other;
  }
  // Before a key: a key of another kind ends the run going.
  void key(const Action& a) {
    Run r = run_of(a);
    if (r != last || r == other) open = false;
    if (a.kind == Action::key) last = r;
    if (a.kind == Action::go_to) open = false;
  }
  // After a key that changed the text: a step of its own, or the run grows.
  void edited(const Action& a, const Snap& before, const Snap& after) {
    if (open && run_of(a) != other && done == steps.size() && done > 0) {
      steps.back().second = after;
    } else {
      steps.resize(done);
      steps.push_back({before, after});
      ++done;
    }
    open = run_of(a) != other;
  }
  const Snap* undo() {
    open = false;
    return done == 0 ? nullptr : &steps[--done].first;
  }
  const Snap* redo() {
    open = false;
    return done == steps.size() ? nullptr : &steps[done++].second;
  }
};

void run_seed(unsigned seed, int steps, bool long_lines = false) {
  std::mt19937 rng(seed);
  Model m;
  m.text = random_text(rng);
  if (long_lines) {
    // Lines far longer than the steps between column checkpoints.
    m.text.clear();
    for (int n = 0; n < 3; ++n) {
      std::string line;
      while (line.size() < 2000) {
        std::string part = random_text(rng);
        std::erase_if(part, [](char ch) { return ch == '\n' || ch == '\r'; });
        line += part + "ab\t\xC3\xA9 cd  ";
      }
      m.text += line + (n == 1 ? "\n" : "\r\n");
    }
  }
  PlainHistory history;
  const std::string& model = m.text;
  long start = std::uniform_int_distribution<long>(-2, static_cast<long>(model.size()) + 2)(rng);
  int rows = std::uniform_int_distribution<int>(1, 6)(rng),
      cols = std::uniform_int_distribution<int>(2, 20)(rng);
  EditorState s(model, start, rows, cols);
  EditorKeys keys;
  const std::string line_end = s.line_end();
  std::string trace;
  ASSERT_EQ(check_invariants(s, model), "") << "seed " << seed << " at the start";
  for (int step = 0; step < steps; ++step) {
    Action a = random_action(rng);
    std::string before = model;
    std::size_t c = s.cursor();
    bool had_block = s.has_block(), overwrite = s.overwrite();
    std::size_t b0 = s.block_begin(), b1 = s.block_end();
    history.key(a);
    // Marks as a step starts: a Shift mark ends at any key but a Shift move.
    Snap pre{model, c, m.b0, m.b1, m.anchor && m.sticky ? m.anchor : std::nullopt, m.sticky && m.anchor};
    bool edits = false;
    if (a.kind == Action::paste) {
      keys.handle(s, a.k);
      s.paste(a.pasted);
      std::string bytes = cleaned_paste(a.pasted, line_end);
      m.paste(c, s.cursor(), bytes);
      edits = !bytes.empty();
      trace += " [paste " + ::testing::PrintToString(a.pasted) + "]";
      ASSERT_EQ(s.cursor(), start_at_or_after(model, c + bytes.size()))
          << "seed " << seed << " step " << step << trace;
    } else if (a.k.is(key::ctrl_z) || a.k.is(25)) {
      trace += a.k.is(25) ? " [redo]" : " [undo]";
      keys.handle(s, a.k);
      m.end_shift();
      const Snap* back = a.k.is(25) ? history.redo() : history.undo();
      if (back) {
        m.text = back->text;
        m.b0 = back->b0;
        m.b1 = back->b1;
        m.anchor = back->anchor;
        m.sticky = back->sticky;
        ASSERT_EQ(s.cursor(), back->cursor) << "seed " << seed << " step " << step << trace;
      } else {
        ASSERT_EQ(s.cursor(), c) << "seed " << seed << " step " << step << trace;
      }
    } else if (a.kind == Action::go_to) {
      std::size_t lines = static_cast<std::size_t>(std::count(model.begin(), model.end(), '\n')) + 1;
      bool ok = s.goto_line(a.line);
      m.end_shift();
      trace += " goto " + std::to_string(a.line);
      ASSERT_EQ(ok, a.line >= 1 && a.line <= lines) << "seed " << seed << " step " << step << trace;
      if (ok) {
        ASSERT_EQ(s.cursor_line(), a.line) << "seed " << seed << " step " << step << trace;
      }
    } else {
      trace += " [" + describe(a.k) + "]";
      keys.handle(s, a.k);
      m.key(a.k, c, s.cursor(), overwrite, line_end);
      const Key& k = a.k;
      edits = (!k.is_ext() && (k.ch == key::enter || k.ch == key::tab || (k.ch >= 0x20 && k.ch != 0x7F))) ||
              ((k.is(key::backspace) || k.is(0x7F)) && c > 0) || (k.is_ext(key::del) && c < before.size()) ||
              (had_block &&
               (k.is_ext(key::f(5)) || k.is_ext(key::f(7)) || (k.is_ext(key::f(6)) && !(c > b0 && c < b1))));
      std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + trace;
      if (a.k.is_ext(key::ins)) {
        ASSERT_NE(s.overwrite(), overwrite) << where;
      }
      if (!a.k.is_ext() && a.k.ch >= 0x20 && a.k.ch != 0x7F) {
        ASSERT_EQ(s.cursor(), start_at_or_after(model, c + utf8(a.k.ch).size())) << where;
      }
      if (a.k.is(key::enter)) {
        ASSERT_EQ(s.cursor(), c + line_end.size()) << where;
      }
      // The block keys move bytes, they never make or lose any.
      if (a.k.is_ext(key::f(5)) && had_block) {
        ASSERT_EQ(s.text().size(), before.size() + (b1 - b0)) << where;
      }
      if (a.k.is_ext(key::f(7)) && had_block) {
        ASSERT_EQ(s.text().size(), before.size() - (b1 - b0)) << where;
      }
      if (a.k.is_ext(key::f(6))) {
        std::string x = s.str(), y = before;
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        ASSERT_EQ(x, y) << where;
      }
    }
    if (edits) history.edited(a, pre, Snap{model, s.cursor(), m.b0, m.b1, m.anchor, m.sticky});
    ASSERT_EQ(s.changed(), history.done != 0) << "seed " << seed << " step " << step << trace;
    ASSERT_EQ(s.line_end(), line_end);
    std::string fault = check_invariants(s, model);
    if (fault.empty() && (s.block_begin() != m.b0 || s.block_end() != m.b1))
      fault = "block [" + std::to_string(m.b0) + "," + std::to_string(m.b1) + ") expected";
    ASSERT_EQ(fault, "") << "seed " << seed << " step " << step
                         << "\ntext before: " << ::testing::PrintToString(before) << "\ncursor before " << c
                         << " block " << had_block << " [" << b0 << "," << b1 << ")\nkeys:" << trace
                         << "\nnow: " << ::testing::PrintToString(s.str()) << " cursor " << s.cursor()
                         << " block [" << s.block_begin() << "," << s.block_end() << ")";
    if (trace.size() > 400) trace.erase(0, trace.size() - 400);
  }
}

// The row starts of a text wrapped at `cols` cells, done plainly line by
// line: a row ends after the last blank that fits, after a blank that
// passes the edge, or inside a word that fills it.
std::vector<std::size_t> plain_rows(const std::string& t, int cols) {
  auto at = char_starts(t);
  std::vector<std::size_t> rows;
  for (std::size_t ls = 0;;) {
    const std::size_t le = line_end_at(t, ls);
    rows.push_back(ls);
    std::size_t start = ls, after_blank = std::string::npos;
    int col = 0, row_col = 0, after_blank_col = 0;
    for (std::size_t i = ls; i < le;) {
      bool blank = t[i] == ' ' || t[i] == '\t';
      int w = t[i] == '\t' ? (col / 8 + 1) * 8 - col : width_at(t, i, next_start(at, i));
      if (col + w - row_col > cols && i > start) {
        if (blank) {
          start = next_start(at, i);
          row_col = col + w;
        } else if (after_blank != std::string::npos) {
          start = after_blank;
          row_col = after_blank_col;
        } else {
          start = i;
          row_col = col;
        }
        rows.push_back(start);
        i = start;
        col = row_col;
        after_blank = std::string::npos;
        continue;
      }
      col += w;
      i = next_start(at, i);
      if (blank) {
        after_blank = i;
        after_blank_col = col;
      }
    }
    std::size_t nl = t.find('\n', le);
    if (nl == std::string::npos) break;
    ls = nl + 1;
  }
  return rows;
}

// Random keys with word wrap on: after each, the view's rows, the cursor's
// row and its column agree with the text wrapped plainly.
void run_wrap_seed(unsigned seed, int steps) {
  std::mt19937 rng(seed);
  std::string text;
  for (int n = 0; n < 4; ++n) text += random_text(rng) + "Rice and beans, ab\tcd " + random_text(rng);
  int rows = std::uniform_int_distribution<int>(1, 6)(rng),
      cols = std::uniform_int_distribution<int>(2, 20)(rng);
  EditorState s(text, std::uniform_int_distribution<long>(0, static_cast<long>(text.size()))(rng), rows,
                cols);
  s.set_wrap(true);
  EditorKeys keys;
  std::string trace;
  for (int step = 0; step < steps; ++step) {
    Action a = random_action(rng);
    if (a.kind == Action::go_to) {
      s.goto_line(a.line);
    } else {
      trace += " [" + describe(a.k) + "]";
      if (keys.handle(s, a.k).command == platform::EditorCommand::paste) s.paste(a.pasted);
    }
    const std::string t = s.str();
    const std::vector<std::size_t> plain = plain_rows(t, cols);
    const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " text " +
                              ::testing::PrintToString(t) + " cols " + std::to_string(cols) + trace;
    auto top = std::find(plain.begin(), plain.end(), s.top());
    ASSERT_NE(top, plain.end()) << where << "\ntop " << s.top();
    auto k = static_cast<std::size_t>(top - plain.begin());
    auto shown = s.visible_rows();
    for (std::size_t r = 0; r < shown.size() && k + r < plain.size(); ++r) {
      std::size_t first = shown[r].offsets[0];
      if (first != EditorState::npos) {
        ASSERT_EQ(first, plain[k + r]) << where << "\nrow " << r;
      }
    }
    auto holder = std::upper_bound(plain.begin(), plain.end(), s.cursor()) - 1;
    ASSERT_EQ(s.cursor_view_row(), holder - top) << where << "\ncursor " << s.cursor();
    ASSERT_EQ(s.cursor_view_col(), column_at(t, s.cursor()) - column_at(t, *holder))
        << where << "\ncursor " << s.cursor();
    if (trace.size() > 400) trace.erase(0, trace.size() - 400);
  }
}

TEST(EditorRandom, WrappedRowsAgreeWithPlainWrapping) {
  for (unsigned seed = 3000; seed < 3150; ++seed) {
    run_wrap_seed(seed, 40);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(EditorRandom, KeysKeepTextCursorBlockAndLinesRight) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    run_seed(seed, 20);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Long runs, so that undo and redo go back and forth over many steps.
TEST(EditorRandom, UndoAndRedoOverLongRunsMatchThePlainHistory) {
  for (unsigned seed = 1000; seed < 1040; ++seed) {
    run_seed(seed, 150);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Lines of thousands of bytes: columns, the view's place and the rows come
// from checkpoints along the line, through edits, undo and redo.
TEST(EditorRandom, LongLinesKeepColumnsAndViewRight) {
  for (unsigned seed = 2000; seed < 2030; ++seed) {
    run_seed(seed, 60, true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
