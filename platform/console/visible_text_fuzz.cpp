// Bytes from files and names on their way to the terminal: made visible,
// cut to a width, and written into a window raw or visible; then every cell
// of the screen as the back ends send it (a cluster's code points, or
// visible_glyph; UTF-8). No control of C0, DEL or C1, raw or as a code
// point, may reach the terminal, every byte sent is valid UTF-8, every
// character is as wide as its cells (a wide one with its tail right of it,
// never a tail alone), and the visible text takes the cells of the bytes.
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/base/clusters.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"
#include "platform/console/console.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_style.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Output only: nobody types.
class Quiet : public platform::Terminal {
 public:
  std::optional<platform::Key> read(int) override { return std::nullopt; }
  void show(const platform::Screen&) override {}
  void suspend() override {}
  void resume() override {}
  std::int64_t now_ms() override { return 0; }
};

// Decodes strictly; false at the first byte that is not UTF-8 or at a
// control of C0, DEL or C1.
bool safe_utf8(const std::string& s, std::string& why) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return why = "not UTF-8 at byte " + std::to_string(i), false;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return why = "not UTF-8 at byte " + std::to_string(i + k), false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return why = "overlong or not a character at byte " + std::to_string(i), false;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
      return why = "control U+" + std::to_string(cp) + " at byte " + std::to_string(i), false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  FUZZ_CHECK(locale, "no C.UTF-8 locale");
  fuzz::Reader in(data, size);
  const auto cells = static_cast<std::size_t>(in.number(0, 90));
  const bool keep_end = in.flag();
  const std::string bytes = in.rest();
  std::string why;

  // The width the editor counts for each cluster is the width drawn.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t e = platform::cluster_end(bytes, i);
    const std::string_view cluster = std::string_view(bytes).substr(i, e - i);
    FUZZ_CHECK(platform::cluster_width(cluster) == platform::cluster_glyph(cluster).width,
               "counted and drawn widths differ for " + fuzz::shown(std::string(cluster)));
    i = e;
  }
  const std::string visible = platform::visible_text(bytes);
  FUZZ_CHECK(safe_utf8(visible, why), why + " in the visible text of " + fuzz::shown(bytes));
  FUZZ_CHECK(platform::cell_count(visible) == platform::cell_count(bytes),
             "the visible text takes other cells than " + fuzz::shown(bytes));
  const std::string fitted = platform::fit_cells(visible, cells, keep_end);
  FUZZ_CHECK(safe_utf8(fitted, why), why + " in the cut text of " + fuzz::shown(bytes));
  FUZZ_CHECK(platform::cell_count(fitted) <= cells, "the cut text is wider than " + std::to_string(cells));

  Quiet term;
  platform::Console con(term);
  con.make_window({5, 0x1E, 0x1B, fitted, 2, 3, 12, 60});
  con.write(bytes);  // raw, as a caller that forgot would
  con.newline();
  con.write(visible);
  std::string out;
  const platform::Screen& screen = con.screen();
  for (int r = 0; r < platform::screen_rows; ++r)
    for (int c = 0; c < platform::screen_cols; ++c) {
      const char32_t ch = screen.at(r, c).ch;
      if (ch == platform::wide_tail) {
        FUZZ_CHECK(c > 0 && platform::cell_width(screen.at(r, c - 1).ch) == 2,
                   "a tail without its character");
        continue;
      }
      const int width = screen.wide_at(r, c) ? 2 : 1;
      FUZZ_CHECK(platform::cell_width(ch) == width, "a character not as wide as its cells");
      if (platform::is_cluster(ch)) {
        platform::append_cell_text(out, ch);
        continue;
      }
      char32_t g = platform::visible_glyph(ch);
      int w = wcwidth(static_cast<wchar_t>(g));
      FUZZ_CHECK(w == width || (g == 0xFFFD && w == 1), "a glyph of another width than its cells");
      platform::append_utf8(out, g);
    }
  FUZZ_CHECK(safe_utf8(out, why), why + " sent to the terminal from " + fuzz::shown(bytes));
  return 0;
}
