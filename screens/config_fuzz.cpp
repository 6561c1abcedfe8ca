// Both configuration readers on any file, against the file format worked
// out plainly: colorcfg.dat gives three attributes when its first three
// lines are whole numbers of 16 bits and nothing otherwise; headcfg.dat
// gives its first twelve lines when it has them and nothing otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/config.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Blanks, an optional minus, digits, blanks; -32768 to 32767.
std::optional<int> whole_number(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool minus = line[i] == '-';
  if (minus) ++i;
  std::size_t digits_end = line.find_first_not_of("0123456789", i);
  if (digits_end == std::string::npos) digits_end = line.size();
  if (digits_end == i || line.find_first_not_of(' ', digits_end) != std::string::npos) return std::nullopt;
  std::string digits = line.substr(i, digits_end - i);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 5) return std::nullopt;
  long v = std::stol(digits) * (minus ? -1 : 1);
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = (fuzz::scratch_dir() / "config").string();
  fuzz::put_file(path, bytes);
  const std::vector<std::string> lines = fuzz::file_lines(bytes);

  std::optional<screens::DisplaySettings> colours = screens::read_colour_config(path);
  std::optional<int> want[3];
  bool whole = lines.size() >= 3;
  for (int k = 0; k < 3 && whole; ++k)
    whole = (want[k] = whole_number(lines[static_cast<std::size_t>(k)])).has_value();
  FUZZ_CHECK(colours.has_value() == whole, "colours read from " + fuzz::shown(bytes));
  if (colours) {
    FUZZ_CHECK(colours->main_attr == *want[0] && colours->border_attr == *want[1] &&
                   colours->heading_attr == *want[2],
               "wrong attributes from " + fuzz::shown(bytes));
    FUZZ_CHECK(!colours->reverse, "reverse set by the file");
  }

  std::optional<screens::HeadingTexts> headings = screens::read_heading_config(path);
  FUZZ_CHECK(headings.has_value() == (lines.size() >= 12), "headings read from " + fuzz::shown(bytes));
  if (headings)
    for (std::size_t k = 0; k < 12; ++k)
      FUZZ_CHECK((*headings)[k] == lines[k],
                 "heading " + std::to_string(k + 1) + " of " + fuzz::shown(bytes));
  return 0;
}
