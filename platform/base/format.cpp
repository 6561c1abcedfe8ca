/*
 * Writes values as text in one left-to-right pass over the format string. format reads each
 * placeholder into a Spec, takes the next argument, turns it into text (reals through real_text)
 * and hands it to pad_into, which aligns it. No state outlives a call.
 */
#include "platform/base/format.h"

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

// "%.*f" of any size: a large real has hundreds of digits, none to be cut.
std::string fixed_point(double v, int decimals) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  // snprintf returns the length the whole text needs, so 64 or more means buf holds a cut one. 2
  // to the 220th has 67 digits and takes the second pass, whose extra byte for the terminator is
  // popped again.
  if (n < static_cast<int>(sizeof buf)) return buf;
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), "%.*f", decimals, v);
  s.pop_back();
  return s;
}

}  // namespace

std::string plain_decimal(double v, int decimals) {
  std::string s = fixed_point(v, decimals);
  // Without a point the trailing zeros belong to the number: with 0 decimals, 100 must not become
  // 1.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // -0.0 arrives as "-0.0000000000" and is trimmed to "-0", as is a negative value that rounds to
  // zero.
  if (s == "-0") s = "0";
  return s;
}

std::string general_notation(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string lower_case(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

namespace {

struct Spec {
  bool left = false;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

// A missing width is -1, so pad is negative and nothing is added. The width counts bytes.
void pad_into(std::string& out, const std::string& value, const Spec& spec) {
  int pad = spec.width - static_cast<int>(value.size());
  if (pad > 0 && !spec.left) out.append(static_cast<std::size_t>(pad), ' ');
  out += value;
  if (pad > 0 && spec.left) out.append(static_cast<std::size_t>(pad), ' ');
}

// A precision outranks the letter: "%.2g" is fixed-point with two decimals.
std::string real_text(double v, const Spec& spec) {
  if (spec.precision >= 0) return fixed_point(v, spec.precision);
  if (spec.conversion == 'g') return general_notation(v);
  return plain_decimal(v);
}

}  // namespace

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 16 * args.size());
  auto arg = args.begin();
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    ++i;
    Spec spec;
    if (i < fmt.size() && fmt[i] == '-') spec.left = true, ++i;
    // Leaves the field at -1 when no digit follows, so an absent precision differs from ".0".
    auto digits = [&](int& into) {
      if (i >= fmt.size() || !std::isdigit(static_cast<unsigned char>(fmt[i]))) return;
      into = 0;
      while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])))
        into = into * 10 + (fmt[i++] - '0');
    };
    digits(spec.width);
    // The point belongs to the placeholder only before a digit; in "%/%." it is copied as text.
    if (i < fmt.size() && fmt[i] == '.' && i + 1 < fmt.size() &&
        std::isdigit(static_cast<unsigned char>(fmt[i + 1]))) {
      ++i;
      digits(spec.precision);
    }
    if (i < fmt.size() && std::isalpha(static_cast<unsigned char>(fmt[i]))) spec.conversion = fmt[i++];
    if (arg == args.end()) continue;  // a placeholder without an argument writes nothing
    const FormatArg& a = *arg++;
    switch (a.kind) {
      case FormatArg::Kind::text:
        pad_into(out, std::string(a.text), spec);
        break;
      case FormatArg::Kind::character:
        pad_into(out, std::string(1, a.character), spec);
        break;
      case FormatArg::Kind::integer:
        pad_into(
            out,
            spec.precision >= 0 ? real_text(static_cast<double>(a.integer), spec) : std::to_string(a.integer),
            spec);
        break;
      case FormatArg::Kind::real:
        pad_into(out, real_text(a.real, spec), spec);
        break;
    }
  }
  return out;
}

}  // namespace platform
