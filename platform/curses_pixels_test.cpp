// The real terminal's pictures, driven through a pseudo-terminal whose far
// end answers the pixel query as a terminal of each kind would, and then
// reads what the program sent.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/curses_terminal.h"
#include "platform/pixel_image.h"

namespace platform {
namespace {

struct PtyRun {
  std::string output;  // everything the program wrote to the terminal
  int status = -1;     // bit 0: the picture was taken, bit 1: open failed
};

// In a child on a pseudo-terminal of 80 x 25 cells of 10 x 20 pixels: opens
// the terminal, shows a screen, offers a picture, shows the same screen
// again, then another one, and closes.
PtyRun run_with_reply(const std::string& reply) {
  winsize ws{25, 80, 800, 500};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("TMUX");
    unsetenv("STY");
    unsetenv("NUTRIMIX_PIXELS");
    std::string error;
    auto t = CursesTerminal::open(error);
    if (!t) _exit(2);
    Screen page;
    page.at(3, 3).ch = U'x';
    page.cursor_visible = false;
    t->show(page);
    std::vector<std::uint8_t> rgb(640 * 480 * 3, 0);
    for (std::size_t i = 0; i < rgb.size(); i += 7) rgb[i] = 0xaa;
    bool taken = t->show_image(rgb.data(), 640, 480);
    t->show(page);
    (void)!write(STDOUT_FILENO, "\x1b[0;mark1m", 10);
    Screen text;
    text.at(5, 5).ch = U'y';
    t->show(text);
    (void)!write(STDOUT_FILENO, "\x1b[0;mark2m", 10);
    t->close();
    _exit(taken ? 1 : 0);
  }
  PtyRun run;
  bool answered = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the child is gone
    run.output.append(buf, static_cast<std::size_t>(n));
    if (!answered && run.output.find(pixel_query) != std::string::npos) {
      answered = true;
      if (!reply.empty()) (void)!write(master, reply.data(), reply.size());
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(CursesPixels, KittyPicturesStayForTheSamePageAndGoForAnother) {
  PtyRun r = run_with_reply("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  ASSERT_EQ(r.status, 1) << "the picture was not taken";
  std::size_t image = r.output.find("\x1b_Gf=100,a=T");
  std::size_t mark1 = r.output.find("mark1"), mark2 = r.output.find("mark2");
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(count(r.output, "\x1b_Gf=100,a=T"), 1u);
  // Saved cursor, top-left corner, then the picture.
  EXPECT_EQ(r.output.rfind("\x1b"
                           "7\x1b[H",
                           image),
            r.output.rfind("\x1b"
                           "7",
                           image));
  // Shown again unchanged: nothing deletes it; another screen does.
  std::string between = r.output.substr(image, mark1 - image);
  std::size_t deletes_before = count(r.output.substr(0, image), kitty_delete_all);
  EXPECT_EQ(count(between, kitty_delete_all), 0u);
  EXPECT_EQ(count(r.output.substr(mark1, mark2 - mark1), kitty_delete_all), 1u);
  EXPECT_EQ(deletes_before, 1u);  // the picture clears any earlier one first
}

TEST(CursesPixels, SixelPicturesAreRepaintedOverForAnotherPage) {
  PtyRun r = run_with_reply("\x1b[?62;4;22c");
  ASSERT_EQ(r.status, 1) << "the picture was not taken";
  std::size_t image = r.output.find("\x1bP");
  ASSERT_NE(image, std::string::npos);
  std::size_t end = r.output.find("\x1b\\", image);
  ASSERT_NE(end, std::string::npos);
  // 80 cells of 10 pixels, 24 rows of 20: the bottom row stays text.
  std::string six = r.output.substr(image, end + 2 - image);
  EXPECT_NE(six.find("\"1;1;800;480"), std::string::npos) << six.substr(0, 40);
  std::size_t mark1 = r.output.find("mark1"), mark2 = r.output.find("mark2");
  EXPECT_EQ(count(r.output.substr(end, mark1 - end), "\x1b[2J"), 0u);
  EXPECT_EQ(count(r.output.substr(mark1, mark2 - mark1), "\x1b[2J"), 1u);
}

TEST(CursesPixels, ATerminalWithoutPicturesKeepsTheCells) {
  PtyRun r = run_with_reply("\x1b[?62;22c");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("\x1bP"), std::string::npos);
  EXPECT_EQ(r.output.find("\x1b_Gf="), std::string::npos);
}

}  // namespace
}  // namespace platform
