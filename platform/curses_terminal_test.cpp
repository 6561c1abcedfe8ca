// The real terminal is driven end to end in tmux; here only the refusals,
// which must leave the terminal untouched and say why.
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

class CursesTerminalOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* t = std::getenv("TERM")) saved_term_ = t;
  }
  void TearDown() override {
    if (saved_term_)
      setenv("TERM", saved_term_->c_str(), 1);
    else
      unsetenv("TERM");
  }
  std::optional<std::string> saved_term_;
};

TEST_F(CursesTerminalOpen, RefusesUnsetOrDumbTerm) {
  const struct {
    const char* term;  // nullptr: unset
    const char* says;
  } cases[] = {{nullptr, "TERM is not set"}, {"", "TERM is not set"}, {"dumb", "TERM=dumb"}};
  for (const auto& c : cases) {
    if (c.term)
      setenv("TERM", c.term, 1);
    else
      unsetenv("TERM");
    std::string error;
    EXPECT_EQ(CursesTerminal::open(error), nullptr) << (c.term ? c.term : "(unset)");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(CursesTerminalOpen, RefusesInputThatIsNotATerminal) {
  setenv("TERM", "xterm-256color", 1);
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
