#include "platform/terminal_style.h"

#include <cwchar>

namespace platform {

namespace {

// Rough brightness of a PC colour, enough to tell which of text and
// background is the lighter one.
int brightness(int pc) {
  int b = ((pc & 4) ? 30 : 0) + ((pc & 2) ? 59 : 0) + ((pc & 1) ? 11 : 0);
  return (pc & 8) ? b + 40 : b;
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

char32_t visible_glyph(char32_t ch) {
  constexpr char32_t replacement = 0xFFFD;
  if (ch < 0x20) return 0x2400 + ch;
  if (ch == 0x7F) return 0x2421;
  if (ch < 0x7F) return ch;
  if ((ch >= 0x80 && ch <= 0x9F) || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return replacement;
  if (wcwidth(static_cast<wchar_t>(ch)) != 1) return wcwidth(replacement) == 1 ? replacement : U'?';
  return ch;
}

}  // namespace platform
