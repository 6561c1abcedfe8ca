// A key as the program sees it: a character, or an extended key given by its
// PC scan code (arrows, F-keys, Alt-letters). Shift with a cursor key, which
// the PC told apart only by its shift state, carries the shift flag.
#pragma once

#include <cstdint>

namespace platform {

struct Key {
  char32_t ch = 0;        // the character; 0 for an extended key
  std::uint8_t scan = 0;  // PC scan code of an extended key
  bool shift = false;     // Shift held with an extended key

  static constexpr Key chr(char32_t c) { return Key{c, 0, false}; }
  static constexpr Key ext(std::uint8_t s, bool shifted = false) { return Key{0, s, shifted}; }
  constexpr bool is_ext() const { return ch == 0; }
  constexpr bool is(char32_t c) const { return ch == c; }
  constexpr bool is_ext(std::uint8_t s) const { return ch == 0 && scan == s; }
  bool operator==(const Key&) const = default;
};

namespace key {
inline constexpr char32_t ctrl_c = 3;
inline constexpr char32_t ctrl_d = 4;
inline constexpr char32_t ctrl_e = 5;
inline constexpr char32_t backspace = 8;
inline constexpr char32_t tab = 9;
inline constexpr char32_t enter = 13;
inline constexpr char32_t ctrl_s = 19;
inline constexpr char32_t ctrl_x = 24;
inline constexpr char32_t ctrl_z = 26;
inline constexpr char32_t esc = 27;

// PC scan codes of extended keys.
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pgup = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pgdn = 81;
inline constexpr std::uint8_t ins = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_pgdn = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t ctrl_pgup = 132;
inline constexpr std::uint8_t alt_f1 = 104;  // Alt-F1 to Alt-F10 are 104 to 113
inline constexpr std::uint8_t alt_p = 25;
inline constexpr std::uint8_t alt_x = 45;
// Not a PC key: a bracketed paste from the terminal, whose text the reader
// takes with Console::take_paste.
inline constexpr std::uint8_t paste = 240;

constexpr std::uint8_t f(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? f1 + n - 1 : f11 + n - 11);
}

// Scan code of Alt with a letter (a to z), 0 for anything else.
constexpr std::uint8_t alt_letter(char c) {
  constexpr std::uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return (c >= 'a' && c <= 'z') ? codes[c - 'a'] : 0;
}
}  // namespace key

}  // namespace platform
