// The real terminal is driven end to end in tmux; here only the refusals,
// which must leave the terminal untouched and say why.
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace platform {
namespace {

class CursesTerminalOpen : public ::testing::Test {
 protected:
  testing_support::TempDir scope_{false};  // puts TERM back
};

TEST_F(CursesTerminalOpen, RefusesUnsetOrDumbTerm) {
  const struct {
    const char* term;  // nullptr: unset
    const char* says;
  } cases[] = {{nullptr, "TERM is not set"}, {"", "TERM is not set"}, {"dumb", "TERM=dumb"}};
  for (const auto& c : cases) {
    if (c.term)
      scope_.set_env("TERM", c.term);
    else
      scope_.unset_env("TERM");
    std::string error;
    EXPECT_EQ(CursesTerminal::open(error), nullptr) << (c.term ? c.term : "(unset)");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(CursesTerminalOpen, RefusesInputThatIsNotATerminal) {
  scope_.set_env("TERM", "xterm-256color");
  int saved_stdin = dup(STDIN_FILENO);
  int null_fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(saved_stdin, 0);
  ASSERT_GE(null_fd, 0);
  dup2(null_fd, STDIN_FILENO);
  std::string error;
  auto t = CursesTerminal::open(error);
  dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  ::close(null_fd);
  EXPECT_EQ(t, nullptr);
  EXPECT_NE(error.find("needs a terminal"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
