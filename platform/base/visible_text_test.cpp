#include "platform/base/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A paste goes in as typing it would: the text's line ends, no control
// characters but the tab, U+FFFD for bytes that are not UTF-8.
TEST(PastedText, TakesTheTextsLineEndsAndDropsControls) {
  struct {
    const char* what;
    std::string raw, line_end, want;
  } cases[] = {
      {"CR, LF and CR LF each one line end", "a\rb\nc\r\nd", "\r\n", "a\r\nb\r\nc\r\nd"},
      {"the same into a text of LF", "a\rb\nc\r\nd", "\n", "a\nb\nc\nd"},
      {"CR CR is two line ends", "a\r\rb", "\n", "a\n\nb"},
      {"tab kept; C0, DEL and C1 dropped",
       "a\tb\x01\x1b\x7f\xc2\x85"
       "c",
       "\n", "a\tbc"},
      {"UTF-8 kept, other bytes as U+FFFD", "\xc3\xa9\xff\xe2\x82", "\n",
       "\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"nothing left", "\x01\x02", "\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::pasted_text(c.raw, c.line_end), c.want) << c.what;
}

}  // namespace
