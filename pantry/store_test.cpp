#include "pantry/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "pantry/pantry.h"
#include "platform/base/error.h"
#include "tests/support/temp_dir.h"

namespace {

using pantry::position_change;
using pantry::start_position;
using testing_support::TempDir;

// The start position is read from any whole number with blanks around it,
// as it always was; only the form the program writes is a position line
// that a store may write over (a bare number is the user's: "2026", "12").
TEST(StartPosition, AWholeNumberWithBlanksAroundItElse20) {
  struct Case {
    const char* line;
    long want;
    bool position_line;
  } cases[] = {
      {"20   ", 20, true},         {"144    ", 144, true},  {"57   ", 57, true},    {"7          ", 7, true},
      {"100000   ", 100000, true}, {"2026", 2026, false},   {"12", 12, false},      {"57  ", 57, false},
      {"  57", 57, false},         {"  57   ", 57, false},  {"-3", -3, false},      {"-3   ", -3, false},
      {"+5   ", 20, false},        {"Shopping", 20, false}, {"", 20, false},        {"   ", 20, false},
      {"12 eggs", 20, false},      {"57   x", 20, false},   {"57  \t ", 20, false}, {"\t5", 20, false},
      {"5-", 20, false},           {"- 5", 20, false},      {"12abc", 20, false},   {"100000", 100000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start_position(c.line), c.want) << '"' << c.line << '"';
    EXPECT_EQ(pantry::is_position_line(c.line), c.position_line) << '"' << c.line << '"';
  }
}

// Each case: the file's start, the cursor's offset, and the file's start
// after the store: the offset itself followed by four blanks, written over
// the old number without costing a line end or a word.
TEST(PositionChange, StoresThePositionWithoutCostingAWord) {
  struct Case {
    const char* what;
    std::string head;
    long position;
    std::string want;
  } cases[] = {
      {"fits over the old number", "20   \r\nabc", 5, "5    \r\nabc"},
      {"blanks follow to the line end", "12345678   \r\nabc", 7, "7          \r\nabc"},
      {"no digit of a longer number is left", "1000000     \nabc", 25, "25          \nabc"},
      {"one character more takes the CR", "20   \r\nabc", 20, "20    \nabc"},
      {"a longer number rewrites the line, CR LF kept", "20   \r\nabc", 123, "123    \r\nabc"},
      {"an LF is never taken", "20   \nabc", 20, "20    \nabc"},
      {"a short line grows", "1   \r\nabc", 12, "12    \r\nabc"},
      {"a year is the user's", "2026\r\nplan", 3, "11    \r\n2026\r\nplan"},
      {"a number on its own is the user's", "12\nx", 1, "7    \n12\nx"},
      {"two blanks are not enough", "57  \nx", 1, "7    \n57  \nx"},
      {"blanks before the number", "  57\r\nx", 2, "9    \r\n  57\r\nx"},
      {"a blank line holds no word: written over", "   \nabc", 4, "4    \nabc"},
      {"an empty first line grows", "\r\nabc", 4, "4    \r\nabc"},
      {"the user's words get a line above them", "Shopping\r\nmilk", 12, "20    \r\nShopping\r\nmilk"},
      {"LF line ends stay LF", "Shopping\nmilk", 12, "19    \nShopping\nmilk"},
      {"a number followed by words is words", "12 eggs\r\n", 3, "11    \r\n12 eggs\r\n"},
      {"an empty text", "", 0, "0    "},
      {"no line end at all", "Shopping", 3, "11    \r\nShopping"},
      {"a position line without a line end", "20   ", 20, "20    "},
      {"a CR ending the file ends the line", "5   \r", 7, "7    \r"},
      {"blanks and a CR ending the file", "  \r", 3, "3    \r"},
  };
  for (const auto& c : cases) {
    auto ch = position_change(c.head, c.position);
    std::string got = c.head;
    got.replace(0, ch.replace, ch.text);
    EXPECT_EQ(got, c.want) << c.what;
    // Read back, the line gives the number stored.
    std::string first = got.substr(0, got.find_first_of("\r\n"));
    EXPECT_EQ(start_position(first), ch.position) << c.what;
    if (ch.text.find('\n') != std::string::npos) {
      // A line put above the words moves the cursor with the text it was on.
      EXPECT_EQ(ch.position, c.position + static_cast<long>(ch.text.size())) << c.what;
      if (static_cast<std::size_t>(c.position) < c.head.size()) {
        EXPECT_EQ(got[static_cast<std::size_t>(ch.position)], c.head[static_cast<std::size_t>(c.position)])
            << c.what;
      }
    } else {
      EXPECT_EQ(ch.position, c.position) << c.what;
    }
  }
}

// After Esc: what the file holds afterwards, and how it got there: not
// touched at all, one write in place (same file), or a whole safe save (a
// new file under the name, the permissions kept).
TEST(StorePosition, LooksWithoutWritingUnlessTheNumberChanges) {
  enum How { untouched, in_place, saved_whole };
  const std::string body = std::string("line\r\n") + std::string(5000, 'x') + "\r\n";
  struct Case {
    const char* what;
    std::string before;
    long position;
    std::string after;
    How how;
  } cases[] = {
      {"a new number that fits", "20      \r\n" + body, 123, "123     \r\n" + body, in_place},
      {"taking the CR", "20   \r\n" + body, 57, "57    \n" + body, in_place},
      {"the same number, other blanks", "20   \r\n" + body, 20, "20   \r\n" + body, untouched},
      {"a number after blanks is the user's", "  57\r\nx", 20, "  57\r\nx", untouched},
      {"a year is the user's", "2026\r\nplan\r\n", 3, "2026\r\nplan\r\n", untouched},
      {"the user's words", "Shopping\r\nmilk\r\n", 12, "Shopping\r\nmilk\r\n", untouched},
      {"a number followed by words", "12 eggs\n", 3, "12 eggs\n", untouched},
      {"a blank line is a position line", "       \r\nabc", 20, "20     \r\nabc", in_place},
      {"a line too short grows", "20   \nabc", 21, "21    \nabc", saved_whole},
      {"a CR ending the file ends the line", "12   \r", 7, "7    \r", in_place},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.put("info", c.before);
    ::chmod((dir / "info").c_str(), 0640);
    auto before = platform::identity_of(dir / "info");
    ASSERT_TRUE(before) << c.what;
    // A write within the clock's granularity would show no new time.
    struct timespec earlier[2] = {{0, UTIME_OMIT}, {1000, 0}};
    ::utimensat(AT_FDCWD, (dir / "info").c_str(), earlier, 0);
    before = platform::identity_of(dir / "info");
    pantry::store_position(dir / "info", c.position, *before);
    EXPECT_EQ(dir.get("info"), c.after) << c.what;
    auto after = platform::identity_of(dir / "info");
    ASSERT_TRUE(after) << c.what;
    How how = *after == *before ? untouched : after->inode == before->inode ? in_place : saved_whole;
    EXPECT_EQ(how, c.how) << c.what;
    struct stat st;
    ASSERT_EQ(::stat((dir / "info").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.what;
  }
}

TEST(StorePosition, AFileChangedOnDiskOrGoneIsLeftAsItIs) {
  TempDir dir;
  dir.put("info", "20   \r\nold\r\n");
  auto read_as = platform::identity_of(dir / "info");
  ASSERT_TRUE(read_as);
  // Another program appends a line, or puts a new file in its place.
  for (bool replace : {false, true}) {
    if (replace) {
      dir.put("new", "20   \r\nsomeone else's\r\n");
      std::filesystem::rename(dir / "new", dir / "info");
    } else {
      std::ofstream(dir / "info", std::ios::app) << "appended\r\n";
    }
    const std::string now = dir.get("info");
    pantry::store_position(dir / "info", 9, *read_as);
    EXPECT_EQ(dir.get("info"), now) << (replace ? "replaced" : "appended");
  }
  // A file deleted while it was edited stays deleted.
  pantry::store_position(dir / "gone", 5, *read_as);
  EXPECT_FALSE(dir.has("gone"));
}

TEST(StoreText, SavesTheTextWithItsPositionLineAndKeepsTheMode) {
  TempDir dir;
  dir.put("diet", "old");
  ::chmod((dir / "diet").c_str(), 0604);
  std::string text = "20   \r\nnew text\r\n";
  long position = 10;
  pantry::store_text(dir / "diet", text, position);
  EXPECT_EQ(dir.get("diet"), "10    \nnew text\r\n");
  EXPECT_EQ(position, 10);
  EXPECT_EQ(text, dir.get("diet"));
  struct stat st;
  ASSERT_EQ(::stat((dir / "diet").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(StoreText, AFailedSaveLeavesTheTextAsItWasEdited) {
  TempDir dir;
  for (std::string first : {"Shopping", "1", "20   "}) {
    const std::string edited = first + "\r\nmilk\r\n";
    std::string text = edited;
    long position = 12;
    EXPECT_THROW(pantry::store_text(dir / "missing/shop", text, position), platform::RuntimeError) << first;
    EXPECT_EQ(text, edited) << first;
    EXPECT_EQ(position, 12) << first;
  }
}

TEST(RecoveryPath, ADotNameBesideTheFile) {
  EXPECT_EQ(pantry::recovery_path("/home/cook/info"), "/home/cook/.info.recover");
  EXPECT_EQ(pantry::recovery_path("info"), ".info.recover");
}

TEST(HeadingWindow, KeywordTableInOrderOnTheNameInCapitals) {
  struct Case {
    const char* name;
    int want;
  } cases[] = {
      {"C:\\FOOD\\MYRECIPE", 16},
      {"/home/cook/MYRECIPE", 16},
      {"/home/cook/myrecipe", 16},
      {"/home/cook/RECORDS", 17},
      {"/home/cook/COMBO", 18},
      {"/home/cook/XEXTRA", 19},
      {"/home/cook/INFO", 0},
      {"/home/cook/info", 0},
      {"C:\\RECIPE\\AB", 16},  // a keyword in the directory, near the end
      {"/food/recipe/ab", 16},
      {"/food/recipe/abc", 0},  // one character more and it is out of the tail
      {"/x/RECIPERECORD", 17},  // only RECORD is in the last nine
      {"/x/RECORDRECIPE", 16},
      {"/x/RECIPE-RECORD-COMBO", 18},
      {"REC", 0},
      {"RECIPE", 0},  // not longer than 8 characters
      {"MYRECIPE", 0},
      {"ARECORD", 0},
      {"/tmp/RECIPE\xC3\xA9\xC3\xA9", 16},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(pantry::heading_window(c.name), c.want) << c.name;
}

}  // namespace
