#include "platform/editor/help_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/error.h"
#include "platform/os/files.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::HelpText;
using testing_support::TempDir;

// The lines as the whole-file reader gives them, to compare with.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  platform::File f(path, platform::File::Mode::read);
  while (auto l = f.read_line()) out.push_back(*l);
  return out;
}

TEST(HelpText, PagesGiveTheLinesOfTheWholeFileReader) {
  const std::string wide(70000, 'w');  // wider than one block read
  const std::string texts[] = {
      "",
      "one",
      "one\n",
      "one\r\ntwo\r\n",
      "one\ntwo",
      "\r",
      "\r\r\r",
      "one\n\r",
      "one\n\r\n",
      "\n\n\n",
      "mid\rdle\n",
      wide + "\nafter\n" + wide,
      std::string(65535, 'x') + "\n" + "at the block's edge\n" + std::string(65536, '\r'),
  };
  TempDir dir;
  for (const auto& text : texts) {
    dir.put("help", text);
    const auto want = read_lines(dir / "help");
    HelpText help(dir / "help");
    const std::string what = "a text of " + std::to_string(text.size()) + " bytes";
    // Forward, one line at a time.
    std::vector<std::uint64_t> starts;
    std::vector<std::string> got;
    for (std::uint64_t at = 0; at < help.end(); at = help.next(at)) {
      starts.push_back(at);
      auto one = help.lines(at, 1, 1 << 20);
      ASSERT_EQ(one.size(), 1u) << what;
      got.push_back(one[0]);
    }
    EXPECT_EQ(got, want) << what;
    EXPECT_EQ(help.lines(0, 1000, 1 << 20), want) << what;
    // Backward, the same places.
    std::vector<std::uint64_t> back;
    for (std::uint64_t at = help.end(); at > 0;) back.insert(back.begin(), at = help.prev(at));
    EXPECT_EQ(back, starts) << what;
    // The last page starts n lines before the end.
    for (int n = 1; n <= static_cast<int>(starts.size()) + 1; ++n) {
      std::uint64_t expected = n >= static_cast<int>(starts.size()) ? 0 : starts[starts.size() - n];
      EXPECT_EQ(help.last_page(n), expected) << what << ", " << n << " lines";
    }
  }
  // A line is cut to what a row can show.
  dir.put("help", wide + "\n");
  EXPECT_EQ(HelpText(dir / "help").lines(0, 5, 100), std::vector<std::string>{std::string(100, 'w')});
}

TEST(HelpText, OnlyAnOrdinaryFileIsRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ::mkdir((dir / "dir").c_str(), 0700);
  auto error = [](const std::string& path) { return testing_support::error_of([&] { HelpText h(path); }); };
  EXPECT_EQ(error(dir / "fifo"), platform::err::not_a_file);  // at once: nobody writes to it
  EXPECT_EQ(error(dir / "dir"), platform::err::access_denied);
  EXPECT_EQ(error(dir / "missing"), platform::err::file_not_found);
}

}  // namespace
