// The real terminal's pictures, driven through a pseudo-terminal whose far
// end answers the pixel query as a terminal of each kind would (or not at
// all), and then reads what the program sent.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/pixel_image.h"
#include "tests/support/pty_session.h"

namespace platform {
namespace {

using testing_support::PtySession;

const PtySession::Env plain_xterm = {{"TERM", "xterm-256color"},
                                     {"TMUX", std::nullopt},
                                     {"STY", std::nullopt},
                                     {"NUTRIMIX_PIXELS", std::nullopt},
                                     {"LC_ALL", "C.UTF-8"}};

std::int64_t clock_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void report(int fd, const std::string& s) {
  (void)!write(fd, s.data(), s.size());
}

void mark(const char* m) {
  std::string s = std::string("\x1b[0;") + m + "m";
  (void)!write(STDOUT_FILENO, s.data(), s.size());
}

// A graph page: blue all over, a picture of PC blue with white specks.
Screen blue_page() {
  Screen page;
  for (Cell& c : page.cells) c = Cell{U' ', 0x1F, true};
  page.at(3, 3).ch = U'x';
  page.cursor_visible = false;
  return page;
}
std::vector<std::uint8_t> blue_picture() {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 640 * 480; ++i) {
    std::uint8_t white = i % 7 == 0 ? 0xff : 0x00;
    rgb.insert(rgb.end(), {white, white, std::uint8_t(white | 0xaa)});
  }
  return rgb;
}

// In the child: opens the terminal, shows a page (mark0), offers the
// picture, shows the same page again (mark1), then another screen
// (mark2), and closes. Exit status 1 when the
// picture was taken, 0 when not, 2 when the terminal did not open.
int show_picture(int) {
  // We answer at once, but a loaded machine may take its time to.
  CursesTerminal::set_reply_wait_ms(3000);
  std::string error;
  auto t = CursesTerminal::open(error);
  if (!t) return 2;
  Screen page = blue_page();
  t->show(page);
  mark("mark0");
  std::vector<std::uint8_t> rgb = blue_picture();
  bool taken = t->show_image(rgb.data(), 640, 480);
  t->show(page);
  mark("mark1");
  Screen text;
  text.at(5, 5).ch = U'y';
  t->show(text);
  mark("mark2");
  t->close();
  return taken ? 1 : 0;
}

// Answers the pixel query with `reply`, and a palette query (sixel
// terminals get one) with `palette` and the attributes again.
void answer(PtySession& s, const std::string& reply, const std::string& palette = "") {
  if (!s.wait_for(device_attributes_request)) return;
  s.type(reply);
  if (s.wait_for("\x1b]4;0;?", 0, 1000)) s.type(palette + "\x1b[?62;4c");
}

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(CursesPixels, KittyPicturesStayForTheSamePageAndGoForAnother) {
  PtySession r(25, 80, plain_xterm, show_picture);
  answer(r, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  ASSERT_EQ(r.finish(), 1) << "the picture was not taken";
  const std::string& out = r.output();
  std::size_t image = out.find("\x1b_Gf=100,a=T");
  std::size_t mark1 = out.find("mark1"), mark2 = out.find("mark2");
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(count(out, "\x1b_Gf=100,a=T"), 1u);
  // Saved cursor, top-left corner, then the picture.
  EXPECT_EQ(out.rfind("\x1b"
                      "7\x1b[H",
                      image),
            out.rfind("\x1b"
                      "7",
                      image));
  // Shown again unchanged: nothing deletes it; another screen does.
  std::string between = out.substr(image, mark1 - image);
  std::size_t deletes_before = count(out.substr(0, image), kitty_delete_all);
  EXPECT_EQ(count(between, kitty_delete_all), 0u);
  EXPECT_EQ(count(out.substr(mark1, mark2 - mark1), kitty_delete_all), 1u);
  EXPECT_EQ(deletes_before, 1u);  // the picture clears any earlier one first
  EXPECT_EQ(out.find("\x1b]4;"), std::string::npos) << "the palette matters to sixel only";
}

TEST(CursesPixels, SixelPicturesAreRepaintedOverForAnotherPage) {
  PtySession r(25, 80, plain_xterm, show_picture);
  answer(r, "\x1b[?62;4;22c");
  ASSERT_EQ(r.finish(), 1) << "the picture was not taken";
  const std::string& out = r.output();
  std::size_t image = out.find("\x1bPq");
  if (image == std::string::npos) image = out.find("\x1bP");
  ASSERT_NE(image, std::string::npos);
  std::size_t end = out.find("\x1b\\", image);
  ASSERT_NE(end, std::string::npos);
  // 80 cells of 10 pixels, 24 rows of 20: the bottom row stays text.
  std::string six = out.substr(image, end + 2 - image);
  EXPECT_NE(six.find("\"1;1;800;480"), std::string::npos) << six.substr(0, 40);
  std::size_t mark1 = out.find("mark1"), mark2 = out.find("mark2");
  EXPECT_EQ(count(out.substr(end, mark1 - end), "\x1b[2J"), 0u);
  EXPECT_EQ(count(out.substr(mark1, mark2 - mark1), "\x1b[2J"), 1u);
}

TEST(CursesPixels, SixelPicturesTakeTheTerminalsOwnColours) {
  // The terminal's blue is not the VGA's: the picture's background must be
  // the blue of the text row below it. Sixel colours are in per cent.
  PtySession own(25, 80, plain_xterm, show_picture);
  answer(own, "\x1b[?62;4c", "\x1b]4;4;rgb:0000/0000/eeee\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x07");
  ASSERT_EQ(own.finish(), 1);
  std::string six = own.output().substr(own.output().find("\x1bP"));
  EXPECT_NE(six.find(";2;0;0;93"), std::string::npos) << six.substr(0, 80);
  EXPECT_EQ(six.find(";2;0;0;67"), std::string::npos) << six.substr(0, 80);

  PtySession silent(25, 80, plain_xterm, show_picture);
  answer(silent, "\x1b[?62;4c");  // no palette answers: the VGA's colours
  ASSERT_EQ(silent.finish(), 1);
  EXPECT_NE(silent.output().find(";2;0;0;67"), std::string::npos);
}

TEST(CursesPixels, ATerminalWithoutPicturesKeepsTheCells) {
  PtySession r(25, 80, plain_xterm, show_picture);
  answer(r, "\x1b[?62;22c");
  EXPECT_EQ(r.finish(), 0);
  EXPECT_EQ(r.output().find("\x1bP"), std::string::npos);
  EXPECT_EQ(r.output().find("\x1b_Gf="), std::string::npos);
}

TEST(CursesPixels, NothingIsAskedBeforeTheFirstPicture) {
  PtySession r(25, 80, plain_xterm, show_picture);
  answer(r, "\x1b[?62;22c");
  ASSERT_EQ(r.finish(), 0);
  const std::string& out = r.output();
  std::size_t mark0 = out.find("mark0"), query = out.find(pixel_query(false));
  ASSERT_NE(mark0, std::string::npos);
  ASSERT_NE(query, std::string::npos);
  EXPECT_GT(query, mark0);
  EXPECT_EQ(count(out, device_attributes_request), 1u);
}

TEST(CursesPixels, ASilentTerminalCostsTheTimeoutOnceAndALateAnswerStillCounts) {
  PtySession r(25, 80, plain_xterm, [](int fd) {
    std::string error;
    auto t = CursesTerminal::open(error);
    if (!t) return 2;
    Screen page = blue_page();
    t->show(page);
    std::vector<std::uint8_t> rgb = blue_picture();
    for (int k = 0; k < 2; ++k) {
      std::int64_t start = clock_ms();
      bool taken = t->show_image(rgb.data(), 640, 480);
      report(fd, "took " + std::to_string(clock_ms() - start) + (taken ? " taken\n" : " cells\n"));
      // The terminal answers late, while the page waits for a key.
      while (t->read(300)) {
      }
    }
    t->close();
    return 0;
  });
  ASSERT_TRUE(r.wait_report(" cells\n"));
  r.type("\x1b[?62;4c");
  ASSERT_EQ(r.finish(), 0);
  int first = -1;
  char how[8] = {};
  ASSERT_EQ(std::sscanf(r.reports().c_str(), "took %d cells\ntook %*d %7s", &first, how), 2) << r.reports();
  EXPECT_GE(first, 90);
  EXPECT_LT(first, 1000);
  EXPECT_STREQ(how, "taken");  // from the late answer: it still counts
  EXPECT_EQ(count(r.output(), device_attributes_request), 1u) << "asked only once";
}

TEST(CursesPixels, KeysTypedDuringTheQueryAreKeptAndRepliesAreNot) {
  PtySession r(25, 80, plain_xterm, [](int fd) {
    CursesTerminal::set_reply_wait_ms(3000);
    std::string error;
    auto t = CursesTerminal::open(error);
    if (!t) return 2;
    Screen page = blue_page();
    t->show(page);
    std::vector<std::uint8_t> rgb = blue_picture();
    t->show_image(rgb.data(), 640, 480);
    std::string keys;
    while (auto k = t->read(300)) keys += k->is_ext() ? '#' : static_cast<char>(k->ch);
    report(fd, "keys " + keys + "\n");
    t->close();
    return 0;
  });
  ASSERT_TRUE(r.wait_for(device_attributes_request));
  r.type("q\x1b_Gi=31;EINVAL:no\x1b\\w\x1b[?62;22c\x1b]11;rgb:0/0/0\x1b\\e");
  ASSERT_EQ(r.finish(), 0);
  EXPECT_EQ(r.reports(), "keys qwe\n");
}

TEST(CursesPixels, InsideTmuxOnlyTheAttributesAreAsked) {
  // An APC string there would become the pane's title.
  PtySession::Env env = plain_xterm;
  env.push_back({"TMUX", "/tmp/tmux-0/default,1,0"});
  env.push_back({"NUTRIMIX_PIXELS", "1"});
  PtySession r(25, 80, env, show_picture);
  answer(r, "\x1b[?1;2c");
  ASSERT_EQ(r.finish(), 0);
  EXPECT_NE(r.output().find(device_attributes_request), std::string::npos);
  EXPECT_EQ(r.output().find("\x1b_"), std::string::npos);
}

}  // namespace
}  // namespace platform
