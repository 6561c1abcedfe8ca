#include "platform/terminal/terminal_style.h"

#include <climits>
#include <cwchar>

#include "platform/base/clusters.h"

namespace platform {

namespace {

// Rough brightness of a PC colour, enough to tell which of text and
// background is the lighter one.
int brightness(int pc) {
  int b = ((pc & 4) ? 30 : 0) + ((pc & 2) ? 59 : 0) + ((pc & 1) ? 11 : 0);
  return (pc & 8) ? b + 40 : b;
}

// The VT100 line-drawing letter for a line, corner, block or sign, and
// the plain character for a terminal whose set lacks it (those curses
// uses): single, heavy, double and rounded lines all become the one set.
struct LineDrawing {
  char letter, plain;
};
LineDrawing line_drawing(char32_t ch) {
  static constexpr struct {
    LineDrawing drawn;
    char32_t chars[12];
  } table[] = {
      {{'q', '-'}, {U'─', U'━', U'═', U'╌', U'╍', U'┄', U'┅', U'┈', U'┉', U'╼', U'╾'}},
      {{'x', '|'}, {U'│', U'┃', U'║', U'╎', U'╏', U'┆', U'┇', U'┊', U'┋', U'▏', U'▕', U'╽'}},
      {{'l', '+'}, {U'┌', U'┏', U'╔', U'╒', U'╓', U'╭', U'┍', U'┎'}},
      {{'k', '+'}, {U'┐', U'┓', U'╗', U'╕', U'╖', U'╮', U'┑', U'┒'}},
      {{'m', '+'}, {U'└', U'┗', U'╚', U'╘', U'╙', U'╰', U'┕', U'┖'}},
      {{'j', '+'}, {U'┘', U'┛', U'╝', U'╛', U'╜', U'╯', U'┙', U'┚'}},
      {{'t', '+'}, {U'├', U'┣', U'╠', U'╞', U'╟'}},
      {{'u', '+'}, {U'┤', U'┫', U'╣', U'╡', U'╢'}},
      {{'w', '+'}, {U'┬', U'┳', U'╦', U'╤', U'╥'}},
      {{'v', '+'}, {U'┴', U'┻', U'╩', U'╧', U'╨'}},
      {{'n', '+'}, {U'┼', U'╋', U'╬', U'╪', U'╫'}},
      {{'0', '#'}, {U'█'}},
      // Half and shaded blocks: the set has no halves; a mixed cell.
      {{'a', ':'}, {U'▒', U'▓', U'░', U'▀', U'▄', U'▌', U'▐'}},
      {{'o', '-'}, {U'▔', U'⎺'}},
      {{'p', '-'}, {U'⎻'}},
      {{'r', '-'}, {U'⎼'}},
      {{'s', '_'}, {U'▁', U'⎽'}},
      {{'`', '+'}, {U'◆', U'♦'}},
      {{'~', 'o'}, {U'·', U'•', U'…'}},  // … marks a cut name: a sign that is no letter
      {{'f', '\''}, {U'°'}},
      {{'g', '#'}, {U'±'}},
      {{'y', '<'}, {U'≤'}},
      {{'z', '>'}, {U'≥'}},
      {{'{', '*'}, {U'π'}},
      {{'|', '!'}, {U'≠'}},
      {{'}', 'f'}, {U'£'}},
      {{'+', '>'}, {U'→', U'►', U'▶'}},
      {{',', '<'}, {U'←', U'◄', U'◀'}},
      {{'-', '^'}, {U'↑', U'▲'}},
      {{'.', 'v'}, {U'↓', U'▼'}},
  };
  for (const auto& row : table)
    for (char32_t c : row.chars)
      if (c != 0 && c == ch) return row.drawn;
  return {0, 0};
}

// A braille cell (2 x 4 dots, used for lines on graph pages) as the line
// that its dots draw: slanting, level at some height, or upright.
TerminalGlyph braille_as_line(char32_t ch) {
  unsigned dots = static_cast<unsigned>(ch - 0x2800);
  static constexpr unsigned left[4] = {0x01, 0x02, 0x04, 0x40}, right[4] = {0x08, 0x10, 0x20, 0x80};
  int n_left = 0, n_right = 0, sum_left = 0, sum_right = 0;
  for (int r = 0; r < 4; ++r) {
    if (dots & left[r]) ++n_left, sum_left += r;
    if (dots & right[r]) ++n_right, sum_right += r;
  }
  if (n_left == 0 && n_right == 0) return {U' ', 0};
  if (n_left == 0 || n_right == 0) return {U'|', 'x'};
  // Compare the mean rows of the two columns, scaled to stay in integers.
  int l = sum_left * n_right, r = sum_right * n_left;
  if (l > r) return {U'/', 0};
  if (l < r) return {U'\\', 0};
  static constexpr char levels[4] = {'o', 'p', 'r', 's'};
  return {sum_left / n_left == 3 ? U'_' : U'-', levels[sum_left / n_left]};
}

// Whether the locale's character set has the character, as many columns
// wide as our cells give it.
bool locale_has(char32_t ch) {
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buf, static_cast<wchar_t>(ch), &state) != static_cast<std::size_t>(-1) &&
         wcwidth(static_cast<wchar_t>(ch)) == code_point_width(ch);
}

}  // namespace

CellStyle cell_style(std::uint8_t attr, bool bright_bg, ColourMode mode) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool high_bit = (attr & 0x80) != 0;
  if (bright_bg && high_bit) bg |= 8;
  CellStyle s;
  s.blink = high_bit && !bright_bg;
  switch (mode) {
    case ColourMode::sixteen:
      s.fg = swap_red_blue(fg);
      s.bg = swap_red_blue(bg);
      break;
    case ColourMode::eight:
      s.fg = swap_red_blue(fg & 7);
      s.bg = swap_red_blue(bg & 7);
      s.bold = (fg & 8) != 0;
      break;
    case ColourMode::mono:
      // Text on a background lighter than itself (the PC's 0x70 and its
      // kin) is inverse video; the rest is normal, bright text bold. A
      // graphics cell's background is the page's (or a second ink below a
      // line): its ink is lit whatever the colours, or a green bar on a
      // cyan page would show as blank cells.
      s.reverse = !bright_bg && brightness(bg) > brightness(fg);
      s.bold = (fg & 8) != 0;
      break;
  }
  return s;
}

Cell solid_block_as_background(const Cell& cell, ColourMode mode) {
  int fg = cell.attr & 0x0F;
  bool bright = fg >= 8;
  if (cell.ch != U'\u2588' || mode == ColourMode::mono ||
      (bright && (!cell.bright_bg || mode != ColourMode::sixteen)))
    return cell;
  Cell blank = cell;
  blank.ch = U' ';
  blank.attr = static_cast<std::uint8_t>((cell.attr & 0x0F) | (fg & 7) << 4 | (bright ? 0x80 : 0));
  return blank;
}

char32_t visible_glyph(char32_t ch) {
  constexpr char32_t replacement = 0xFFFD;
  if (ch < 0x7F && ch >= 0x20) return ch;
  if (char32_t safe = safe_code_point(ch); safe != ch) return safe;
  // The terminal's width must be ours, or every later cell of the row moves.
  if (wcwidth(static_cast<wchar_t>(ch)) != code_point_width(ch))
    return wcwidth(replacement) == 1 ? replacement : U'?';
  return ch;
}

TerminalGlyph terminal_glyph(char32_t ch, bool utf8_locale) {
  if (utf8_locale || (ch >= 0x20 && ch < 0x7F)) return {visible_glyph(ch), 0};
  const char32_t sign = safe_code_point(ch);
  if (sign >= 0x2800 && sign <= 0x28FF) return braille_as_line(sign);
  if (locale_has(sign)) return {visible_glyph(sign), 0};
  if (LineDrawing d = line_drawing(sign); d.letter) return {static_cast<char32_t>(d.plain), d.letter};
  return {U'?', 0};
}

std::array<char, 128> acs_letters(std::string_view acsc) {
  std::array<char, 128> letters{};
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    auto letter = static_cast<unsigned char>(acsc[i]);
    if (letter < letters.size()) letters[letter] = acsc[i + 1];
  }
  return letters;
}

}  // namespace platform
