// The program's one formatted write. A placeholder is '%', an optional '-',
// an optional width, an optional '.' and precision, and an optional
// conversion letter; arguments fill placeholders in order and everything
// else is copied as it stands. Texts are aligned in the width, never cut.
// A real with a precision is fixed-point; without one it is plain decimal
// with up to 10 decimals, trailing zeros and a bare point dropped. '%' with
// no width is the default form: a character as itself, an integer in
// decimal, a real as above.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct FormatArg {
  enum class Kind { text, real, integer, character };
  FormatArg(std::string_view s) : kind(Kind::text), text(s) {}
  FormatArg(const char* s) : kind(Kind::text), text(s) {}
  FormatArg(const std::string& s) : kind(Kind::text), text(s) {}
  FormatArg(double v) : kind(Kind::real), real(v) {}
  FormatArg(int v) : kind(Kind::integer), integer(v) {}
  FormatArg(long v) : kind(Kind::integer), integer(v) {}
  FormatArg(long long v) : kind(Kind::integer), integer(v) {}
  FormatArg(char c) : kind(Kind::character), character(c) {}
  Kind kind;
  std::string_view text;
  double real = 0;
  long long integer = 0;
  char character = 0;
};

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args);

// A real in plain decimal: up to `decimals` decimals, trailing zeros and a
// bare point dropped ("12", "0.5", "-3.25").
std::string plain_decimal(double v, int decimals = 10);

// A real in general notation with six significant digits (like %g).
std::string general_notation(double v);

// A to Z become a to z; nothing else changes.
std::string lower_case(std::string_view s);

}  // namespace platform
