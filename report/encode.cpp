/*
 * Turns values into text that other programs can parse. Numbers share one shortest-form routine,
 * and the JSON number path adds only the finite check in front of it; text is scanned byte by byte
 * and no state is kept.
 */
#include "report/encode.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {

std::string shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0);  // + 0.0: no "-0"
  return std::string(buf, r.ptr);
}

std::string csv_field(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A plain char may be signed, and UTF-8 bytes from 0x80 up would then compare below 0x20 and
    // be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string json_number(double v) {
  return std::isfinite(v) ? shortest(v) : "null";
}

}  // namespace report
