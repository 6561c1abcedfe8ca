/*
 * Checks the file, name and directory functions, and several system services, against a real file
 * system and the running process. The fixture tests prepare files with put and read them back with
 * get, which use standard streams, so a fault in File cannot hide itself on both sides. Failures
 * are compared by the error number that error_of takes from a lambda. Tests that replace or save
 * files also compare the directory's entries, which shows up left-over temporary files. Some tests
 * change limits, signal handling or the environment of the whole process, so the order of setting,
 * measuring and restoring matters there.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/base/error.h"
#include "platform/os/system.h"
#include "tests/support/error_of.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::FileSizeLimit;

// A fresh directory under /tmp for each test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good());
  }

  // A file that cannot be opened also reads as an empty text, so comparing with "" does not show
  // that the file exists.
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Entries of the directory, hidden ones included (left-over temporary files).
  std::vector<std::string> entries() const { return tmp_.entries(); }

  // Must be declared before dir_, which is initialised from it. With false the working directory
  // stays as it was, so tests in this fixture use full names.
  testing_support::TempDir tmp_{false};
  std::string dir_ = tmp_.path().string();
};

// The limits are tried on both sides: 32767 and -32768 pass, 32768 and -32769 do not. Many digits
// alone are no reason to refuse: a long run of zeros before 12 still gives 12, while twenty nines
// would overflow even a 64-bit integer. An empty {} in the table means no value.
TEST(ParseWholeNumber, LineRules) {
  struct Case {
    const char* line;
    std::optional<int> value;
  } cases[] = {
      {" 112 ", 112},
      {"30", 30},
      {"7", 7},
      {"-32768", -32768},
      {"32767", 32767},
      {"007", 7},
      {"  -0  ", 0},
      {"+5", {}},
      {"12a", {}},
      {"\t7", {}},
      {"7\t", {}},
      {"32768", {}},
      {"-32769", {}},
      {"", {}},
      {"  ", {}},
      {"-", {}},
      {"1 2", {}},
      {"- 5", {}},
      {"--5", {}},
      {"99999999999999999999", {}},
      {"0000000000000000000012", 12},
  };
  // The quotes make leading and trailing blanks visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.line), c.value) << '"' << c.line << '"';
}

TEST_F(FilesTest, ReadLineEndsAndCarriageReturns) {
  using Lines = std::vector<std::string>;
  // An empty file has no lines, while a lone line feed makes one empty line. The 100000-character
  // line checks that length neither splits nor cuts a line.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"a\rb\r\nc", {"ab", "c"}},  // a lone CR is dropped too; last line without LF counts
      {"", {}},
      {"\n", {""}},
      {"x\n\ny\n", {"x", "", "y"}},
      {"x\n\r", {"x"}},  // only a CR after the last line end: no further line
      {std::string(100000, 'z') + "\nend", {std::string(100000, 'z'), "end"}},
  };
  for (const auto& c : cases) {
    put("t", c.bytes);
    File f(path("t"), File::Mode::read);
    Lines got;
    while (auto line = f.read_line()) got.push_back(*line);
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.bytes);
    // Reading past the end stays harmless: a further call gives nothing again.
    EXPECT_EQ(f.read_line(), std::nullopt);
  }
}

TEST_F(FilesTest, ReadNumberLine) {
  put("colorcfg.dat", " 112 \r\n30\r\n+7\r\n");
  File f(path("colorcfg.dat"), File::Mode::read);
  EXPECT_EQ(f.read_number_line(), 112);
  EXPECT_EQ(f.read_number_line(), 30);
  // The line "+7" is consumed although it is not a number. Nothing is returned both here and at
  // the end of the file, so a caller cannot tell the two apart from the result alone.
  EXPECT_EQ(f.read_number_line(), std::nullopt);
  EXPECT_EQ(f.read_number_line(), std::nullopt);  // end of file
}

TEST_F(FilesTest, ReadAllIsByteExactFromTheCurrentPosition) {
  // The explicit length 14 is needed because a plain literal would stop at the inner null byte. It
  // counts the 13 written characters and the literal's closing null. The 3 MiB that follow make
  // the text span many reads.
  const std::string bytes = std::string("head\nA\0B\r\nC\r\r", 14) + std::string(3 << 20, '\x01') + "\xff";
  put("b", bytes);
  File f(path("b"), File::Mode::read);
  EXPECT_EQ(f.read_line(), "head");
  // The line read before took "head" and its line feed, five bytes, so the rest starts at offset
  // 5.
  EXPECT_EQ(f.read_all(), bytes.substr(5));
  EXPECT_EQ(f.read_all(), "");
  EXPECT_EQ(f.read_line(), std::nullopt);
}

TEST_F(FilesTest, WriteUsesCrLfAndDecimal) {
  {
    File f(path("w"), File::Mode::write);
    f.write("main");
    f.line_end();
    // Numbers are written without a separator: -32768 followed by 0 appears as "-327680".
    f.write_int(-32768);
    f.write_int(0);
    f.line_end();
    // Too large for 32 bits, so it checks the long long parameter.
    f.write_int(123456789012LL);
    f.flush();
    // The file is still open here; its contents can be seen through another stream because flush
    // has emptied the buffer.
    EXPECT_EQ(get("w"), "main\r\n-327680\r\n123456789012");
    f.close();
    f.close();  // closing a closed file does nothing
    EXPECT_FALSE(f.is_open());
  }
  // Write mode empties an existing file. Without that, the tail of this longer text would remain
  // after "new".
  put("w", "old contents that are longer");
  File f(path("w"), File::Mode::write);
  f.write("new");
  f.close();
  EXPECT_EQ(get("w"), "new");
}

// A C stream open for both reading and writing needs a flush or a seek between the two directions.
// The test makes no such call between its reads and writes, so File has to do the switching
// itself.
TEST_F(FilesTest, ModifyOverwritesFromTheStartAndKeepsTheRest) {
  put("m", "one\ntwo\nthree\n");
  {
    File f(path("m"), File::Mode::modify);
    EXPECT_EQ(f.read_line(), "one");
    f.rewind();
    f.write("ONE");
    // "ONE" replaced the first three bytes, so the next byte is the old line feed and the line
    // read is empty.
    EXPECT_EQ(f.read_line(), "");  // reads go on where the write stopped
    EXPECT_EQ(f.read_line(), "two");
    // The position is now at the start of "three", whose first two letters are overwritten to give
    // "THree".
    f.write("TH");  // and writes where the reads stopped
  }
  EXPECT_EQ(get("m"), "ONE\ntwo\nTHree\n");

  // Modify mode creates a missing file and does not raise file_not_found as read mode does.
  File created(path("new"), File::Mode::modify);
  EXPECT_EQ(created.read_line(), std::nullopt);
  EXPECT_EQ(get("new"), "");
}

TEST_F(FilesTest, AppendCreatesAndWritesAtTheEnd) {
  {
    File f(path("pattern"), File::Mode::append);
    f.write("first");
    f.line_end();
  }
  {
    File f(path("pattern"), File::Mode::append);
    // In append mode the rewind does not move where writes land, so "second" still follows the
    // first line.
    f.rewind();
    f.write("second");
  }
  EXPECT_EQ(get("pattern"), "first\r\nsecond");
}

// Ownership goes from a to b by construction and on to c by assignment, and the path goes with it.
// The moved-from object reports itself closed, and using a closed File raises invalid_handle.
TEST_F(FilesTest, MovedFileOwnsTheStream) {
  File a(path("mv"), File::Mode::write);
  File b = std::move(a);
  EXPECT_FALSE(a.is_open());
  b.write("x");
  File c;
  c = std::move(b);
  EXPECT_EQ(c.path(), path("mv"));
  c.close();
  EXPECT_EQ(get("mv"), "x");
  EXPECT_EQ(error_of([&] { c.write("y"); }), err::invalid_handle);
}

// Separates a missing last name (file_not_found) from a missing directory before it
// (path_not_found), for opening and deleting alike. A directory used as a file is access_denied.
TEST_F(FilesTest, ErrorNumbers) {
  ::mkdir(path("sub").c_str(), 0777);
  EXPECT_EQ(error_of([&] { File(path("missing"), File::Mode::read); }), err::file_not_found);
  EXPECT_EQ(error_of([&] { File(path("nodir/x"), File::Mode::read); }), err::path_not_found);
  EXPECT_EQ(error_of([&] { File(path("nodir/x"), File::Mode::write); }), err::path_not_found);
  EXPECT_EQ(error_of([&] { File(path("sub"), File::Mode::read); }), err::access_denied);
  EXPECT_EQ(error_of([&] { File(path("sub"), File::Mode::write); }), err::access_denied);
  EXPECT_EQ(error_of([&] { delete_file(path("missing")); }), err::file_not_found);
  EXPECT_EQ(error_of([&] { delete_file(path("nodir/missing")); }), err::path_not_found);
  EXPECT_EQ(error_of([&] { delete_file(path("sub")); }), err::access_denied);
  EXPECT_EQ(error_of([&] { list_files(path("nodir"), "*"); }), err::path_not_found);
  EXPECT_EQ(error_of([&] { free_disk_space(path("nodir")); }), err::path_not_found);
  // A C string call would end the name at the null byte and create "a", so such a name has to be
  // refused before it reaches the system.
  EXPECT_EQ(error_of([&] { File(std::string("a\0b", 3), File::Mode::write); }), err::invalid_name);
  // 300 characters exceed the 255 bytes that Linux file systems commonly allow for one name.
  EXPECT_EQ(error_of([&] { File(path(std::string(300, 'n')), File::Mode::write); }), err::name_too_long);

  File w(path("wo"), File::Mode::write);
  // The file is open, but for writing only, and reading it gives the same error as a closed one.
  EXPECT_EQ(error_of([&] { w.read_line(); }), err::invalid_handle);
}

// Read-only is the file's mode, so root too is refused.
// A file with no write bit is refused to every user, root included; each
// check runs as this process and as an unprivileged user in a child.
TEST_F(FilesTest, ReadOnlyFilesAreDeniedToEveryUser) {
  put("ro", "keep");
  put("src", "new");
  ::chmod(path("ro").c_str(), 0444);
  ::chmod(dir_.c_str(), 0777);  // for the unprivileged user
  // The directory is open to everyone, so the system alone would permit the delete and the
  // replacing rename. The refusal must therefore come from the look at the file's own mode. The
  // lambda runs twice on the same files, so the first run must leave "ro" in place.
  auto checks = [&] {
    EXPECT_EQ(error_of([&] { delete_file(path("ro")); }), err::access_denied);
    EXPECT_EQ(error_of([&] { save_file_atomically(path("ro"), "new"); }), err::access_denied);
    EXPECT_EQ(error_of([&] { copy_file(path("src"), path("ro")); }), err::access_denied);
    EXPECT_EQ(get("ro"), "keep");
  };
  checks();
  testing_support::run_checks_unprivileged(checks);
}

// A directory without write rights is the system's to refuse, so the
// checks run as an unprivileged user (root would be let in).
TEST_F(FilesTest, ReadOnlyPlacesAreDenied) {
  put("src", "new");
  ::mkdir(path("locked").c_str(), 0777);
  // Has to be written before the directory loses its write bits, or an ordinary user could not
  // create it.
  put("locked/diet", "old text");
  ::chmod(path("locked").c_str(), 0555);
  ::chmod(dir_.c_str(), 0755);  // for the unprivileged user
  testing_support::run_checks_unprivileged([&] {
    EXPECT_EQ(error_of([&] { delete_file(path("locked/diet")); }), err::access_denied);
    EXPECT_EQ(error_of([&] { save_file_atomically(path("locked/diet"), "new"); }), err::access_denied);
    EXPECT_EQ(error_of([&] { copy_file(path("src"), path("locked/diet")); }), err::access_denied);
    EXPECT_EQ(get("locked/diet"), "old text");
    EXPECT_EQ(error_of([&] { File(path("locked/other"), File::Mode::write); }), err::access_denied);
  });
  EXPECT_EQ(get("locked/diet"), "old text");
}

TEST_F(FilesTest, WriteErrorsRaiseAtWriteOrClose) {
  // "short" has five bytes, more than this limit of 2, so each write fails once its data leaves
  // the buffer.
  FileSizeLimit limit(2);
  File buffered(path("buffered"), File::Mode::write);
  buffered.write("short");  // still in the buffer
  EXPECT_EQ(error_of([&] { buffered.close(); }), err::disk_full);
  // A close that raises still leaves the File closed, so it is not closed a second time later.
  EXPECT_FALSE(buffered.is_open());

  File flushed(path("flushed"), File::Mode::write);
  flushed.write("short");
  EXPECT_EQ(error_of([&] { flushed.flush(); }), err::disk_full);

  File large(path("large"), File::Mode::write);
  // One MiB does not fit in the stream's buffer, so the error comes from write itself and not from
  // a later flush or close.
  EXPECT_EQ(error_of([&] { large.write(std::string(1 << 20, 'x')); }), err::disk_full);
}

// A link counts as what it points to, and a directory is not an existing file for file_exists.
TEST_F(FilesTest, FileExistsAndIsDirectory) {
  put("f", "x");
  ::mkdir(path("d").c_str(), 0777);
  ::symlink(path("f").c_str(), path("link").c_str());
  EXPECT_TRUE(file_exists(path("f")));
  EXPECT_TRUE(file_exists(path("link")));
  EXPECT_FALSE(file_exists(path("d")));
  EXPECT_FALSE(file_exists(path("none")));
  EXPECT_TRUE(is_directory(path("d")));
  EXPECT_FALSE(is_directory(path("f")));
}

TEST_F(FilesTest, CopyReplacesTargetAndKeepsTimeAndMode) {
  // The length 13 keeps the null byte and the text after it: six letters, CR LF, the null and
  // "data".
  put("src", std::string("pantry\r\n\0data", 13));
  ::chmod(path("src").c_str(), 0640);
  // utimensat takes the access time first and the modification time second. The nanoseconds are
  // not zero, so a copy that kept whole seconds only would be noticed.
  const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("src").c_str(), times, 0), 0);
  put("dst", "a longer old target that must vanish entirely");
  ::chmod(path("dst").c_str(), 0600);

  EXPECT_TRUE(copy_file(path("src"), path("dst")));
  EXPECT_EQ(get("dst"), get("src"));
  struct stat st;
  ASSERT_EQ(::stat(path("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  // The copy takes the source's mode 0640 in place of the target's old 0600. Saving differs: it
  // keeps the mode of the file it replaces.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"dst", "src"}));

  ::mkdir(path("to").c_str(), 0777);
  EXPECT_TRUE(copy_file(path("src"), join_path(path("to"), "src")));
  EXPECT_EQ(get("to/src"), get("src"));
}

TEST_F(FilesTest, CopyOntoItselfLeavesTheFileIntact) {
  put("x", "precious");
  ::mkdir(path("sub").c_str(), 0777);
  ::symlink(path("x").c_str(), path("alias").c_str());
  // The spellings differ but lead to one file, so comparing names would not be enough. "sub"
  // exists only so that "sub/../x" resolves. Both directions are tried because opening the target
  // for writing first would empty the source.
  for (const auto& spelling : {path("x"), dir_ + "/./x", dir_ + "/sub/../x", path("alias")}) {
    EXPECT_FALSE(copy_file(path("x"), spelling)) << spelling;
    EXPECT_FALSE(copy_file(spelling, path("x"))) << spelling;
    EXPECT_EQ(get("x"), "precious") << spelling;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"alias", "sub", "x"}));
}

// Both ways of replacing a file: through a link they write the link's
// target (in its own directory) and keep the link; onto a directory they are
// denied. Neither leaves a temporary file anywhere.
TEST_F(FilesTest, ReplacingThroughALinkOrOntoADirectory) {
  put("src", "new");
  ::mkdir(path("sub").c_str(), 0777);
  ::mkdir(path("dir").c_str(), 0777);
  // Both ways of replacing sit behind one signature, so they go through identical checks.
  const struct {
    const char* what;
    std::function<void(const std::string&)> replace;
  } writers[] = {
      {"copy", [&](const std::string& to) { EXPECT_TRUE(copy_file(path("src"), to)); }},
      {"save", [&](const std::string& to) { save_file_atomically(to, "new"); }},
  };
  for (const auto& w : writers) {
    // Each round starts from the old text and a new link; the unlink at the end of the round lets
    // the next symlink call succeed. The link's text is relative to the directory that holds the
    // link.
    put("sub/real", "old");
    ::symlink("sub/real", path("link").c_str());
    w.replace(path("link"));
    EXPECT_TRUE(fs::is_symlink(path("link"))) << w.what;
    EXPECT_EQ(get("sub/real"), "new") << w.what;

    EXPECT_EQ(error_of([&] { w.replace(path("dir")); }), err::access_denied) << w.what;
    EXPECT_TRUE(fs::is_directory(path("dir"))) << w.what;
    EXPECT_TRUE(fs::is_empty(path("dir"))) << w.what;

    EXPECT_EQ(entries(), (std::vector<std::string>{"dir", "link", "src", "sub"})) << w.what;
    // The temporary file belongs beside the link's target, so "sub" is counted too: just "real"
    // may be left.
    EXPECT_EQ(std::distance(fs::directory_iterator(path("sub")), fs::directory_iterator()), 1) << w.what;
    ::unlink(path("link").c_str());
  }
}

TEST_F(FilesTest, FailedCopyLeavesNoHalfTarget) {
  put("big", std::string(1 << 20, 'b'));
  put("dst", "old target");
  {
    FileSizeLimit limit(64 * 1024);
    // The source is 1 MiB and the limit 64 KiB, so writing breaks off part way. The old target
    // survives because it is replaced only after the new contents are complete.
    EXPECT_EQ(error_of([&] { copy_file(path("big"), path("dst")); }), err::disk_full);
  }
  EXPECT_EQ(get("dst"), "old target");
  EXPECT_EQ(entries(), (std::vector<std::string>{"big", "dst"}));

  EXPECT_EQ(error_of([&] { copy_file(path("none"), path("dst")); }), err::file_not_found);
  EXPECT_EQ(error_of([&] { copy_file(path("big"), path("nodir/dst")); }), err::path_not_found);
  ::mkdir(path("d").c_str(), 0777);
  EXPECT_EQ(error_of([&] { copy_file(path("big"), path("d")); }), err::access_denied);
  EXPECT_EQ(error_of([&] { copy_file(path("d"), path("dst")); }), err::access_denied);
  EXPECT_EQ(get("dst"), "old target");
}

TEST_F(FilesTest, SaveReplacesAndKeepsPermissions) {
  save_file_atomically(path("new"), "fresh");
  EXPECT_EQ(get("new"), "fresh");
  // 255 bytes is the usual longest name on Linux, so a temporary name made by adding to the
  // target's name would be too long.
  const std::string longest(255, 'L');  // the temporary name must still fit
  save_file_atomically(path(longest), "x");
  EXPECT_EQ(get(longest), "x");
  delete_file(path(longest));

  put("diet", "old text");
  ::chmod(path("diet").c_str(), 0604);
  // The length 10 counts "new", CR LF, the null byte and "text"; without it the text would end at
  // the null.
  save_file_atomically(path("diet"), std::string("new\r\n\0text", 10));
  EXPECT_EQ(get("diet"), std::string("new\r\n\0text", 10));
  struct stat st;
  ASSERT_EQ(::stat(path("diet").c_str(), &st), 0);
  // 0604 is an unusual mode, so finding it again shows that it was carried over and not made from
  // defaults. The mask 07777 also covers the set-user, set-group and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"diet", "new"}));
}

// The temporary file cannot take 1 MiB under a 64 KiB limit, so the save stops before the rename.
// The old text stays and the unfinished temporary file is removed.
TEST_F(FilesTest, FailedSaveLeavesTheOldFile) {
  put("diet", "old text");
  ::chmod(path("diet").c_str(), 0640);
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(error_of([&] { save_file_atomically(path("diet"), std::string(1 << 20, 'n')); }),
              err::disk_full);
  }
  EXPECT_EQ(get("diet"), "old text");
  EXPECT_EQ(entries(), (std::vector<std::string>{"diet"}));
  EXPECT_EQ(error_of([&] { save_file_atomically(path("nodir/x"), "x"); }), err::path_not_found);
}

TEST_F(FilesTest, ListFilesOrdinaryFilesSorted) {
  for (const char* name :
       {"zeta", "alpha", "Beta", "pattern", "a.bak", "b.txt.bak", "c.BAK", "d.bak.txt", ".bak"})
    put(name, "x");
  ::mkdir(path("dirnodot").c_str(), 0777);
  ::mkdir(path("dir.bak").c_str(), 0777);
  ::symlink(path("alpha").c_str(), path("linked").c_str());
  ::symlink(path("gone").c_str(), path("dangling").c_str());

  using Names = std::vector<std::string>;
  // The order is by byte value, so capitals come before small letters. The link to a file is
  // listed; the directory and the dangling link are not.
  EXPECT_EQ(list_files(dir_, "*."), (Names{"Beta", "alpha", "linked", "pattern", "zeta"}));
  // '*' may stand for nothing, so ".bak" matches, hidden or not. Case counts, which leaves out
  // "c.BAK", and the trailing slash on the directory makes no difference.
  EXPECT_EQ(list_files(dir_ + "/", "*.bak"), (Names{".bak", "a.bak", "b.txt.bak"}));
  EXPECT_EQ(list_files(dir_, "?eta"), (Names{"Beta", "zeta"}));
}

TEST(ListFiles, EmptyDirectoryIsTheCurrentOne) {
  testing_support::TempDir here;  // entered
  here.put("diet", "x");
  here.put("menu", "x");
  EXPECT_EQ(list_files("", "*"), (std::vector<std::string>{"diet", "menu"}));
  EXPECT_EQ(list_files(current_directory(), "*"), (std::vector<std::string>{"diet", "menu"}));
}

// A pattern ending in a dot asks for a name without any dot. '?' takes one character and not one
// byte: the two UTF-8 bytes of "é" match a single '?'. For "abcbc" with "*bc" the matcher must
// give up the first "bc" and try again further on, because the pattern has to reach the end of the
// name.
TEST(ListFiles, MatchesPattern) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"pattern", "*.", true},
      {"a.b", "*.", false},
      {".x", "*.", false},
      {"diet", "di*.", true},
      {"x.bak", "*.bak", true},
      {"x.BAK", "*.bak", false},
      {"x.bak.1", "*.bak", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"aébc", "a?bc", true},
      {"aXbXc", "a*b*c", true},
      {"abcbc", "*bc", true},
      {"", "*", true},
      {"anything", "*", true},
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"mississippi", "*s*ip*", true},
      {"mississippi", "*s*pa*", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

// A slash is added only where one is missing, and an absolute name drops the directory altogether.
// The name may also be a pattern such as "*.", which is joined unchanged.
TEST(PathJoin, Table) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"", "food.hlp", "food.hlp"},       {"backup", "diet", "backup/diet"},
      {"backup/", "diet", "backup/diet"}, {"/", "diet", "/diet"},
      {".", "x.bak", "./x.bak"},          {"..", "*.", "../*."},
      {"a/b", "/etc/x", "/etc/x"},        {"", "/abs", "/abs"},
      {"../up/", "f", "../up/f"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(PathJoin, BaseName) {
  EXPECT_EQ(base_name("/home/u/diet"), "diet");
  EXPECT_EQ(base_name("diet"), "diet");
  EXPECT_EQ(base_name("./x.bak"), "x.bak");
  // A name that ends in a separator has no last part, so the result is empty.
  EXPECT_EQ(base_name("dir/"), "");
}

// command_tail skips the program name, joins the rest with single blanks and then cuts blanks and
// tabs at the front only. So an empty argument followed by "r" first gives " r" and then "r",
// while trailing blanks stay.
TEST(FilesSystem, CommandTail) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {{"nutrimix"}, ""},
      {{"nutrimix", "r"}, "r"},
      {{"nutrimix", " \t r  "}, "r  "},
      {{"nutrimix", "a", "b c"}, "a b c"},
      {{"nutrimix", "", "r"}, "r"},
      {{"nutrimix", "\t"}, ""},
  };
  for (auto& c : cases) {
    // The pointers refer to the strings in c.args, which must not change while argv is in use. As
    // in main, a null pointer ends the list and is not part of the count.
    std::vector<char*> argv;
    for (auto& a : c.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(command_tail(static_cast<int>(c.args.size()), argv.data()), c.tail);
  }
}

TEST(FilesSystem, DateAndTimeAreLocal) {
  // Read again when the minute turned meanwhile: it cannot turn twice.
  std::time_t before, after;
  Date d;
  Time t;
  // Both readings must fall in the minute of before, or the comparison below could fail at a turn
  // of the hour or day. Seconds are not compared, as they may still differ.
  do {
    before = std::time(nullptr);
    d = today();
    t = time_now();
    after = std::time(nullptr);
  } while (before / 60 != after / 60);
  std::tm tm{};
  ::localtime_r(&before, &tm);
  EXPECT_EQ(d.year, tm.tm_year + 1900);
  EXPECT_EQ(d.month, tm.tm_mon + 1);
  EXPECT_EQ(d.day, tm.tm_mday);
  EXPECT_EQ(t.hours, tm.tm_hour);
  EXPECT_EQ(t.minutes, tm.tm_min);
  EXPECT_GE(t.hundredths, 0);
  // Hundredths are the nanoseconds divided by 10,000,000, so even 999,999,999 gives 99.
  EXPECT_LE(t.hundredths, 99);
}

TEST(FilesSystem, FreeSpaceAndMemory) {
  EXPECT_GT(free_disk_space(), 0.0);
  // Two live readings of one disk: other programs write to it meanwhile.
  EXPECT_NEAR(free_disk_space(""), free_disk_space("."), 256.0 * 1024 * 1024);
  double unbounded = free_memory();
  EXPECT_GT(unbounded, 0.0);

  // With an address-space limit, what is left under it bounds the answer.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  std::ifstream status("/proc/self/status");
  std::string line;
  double vm_size = 0;
  while (std::getline(status, line)) {
    // The label is seven characters long. stod skips the blanks after it and stops at the unit;
    // the figure is in units of 1024 bytes.
    if (line.rfind("VmSize:", 0) == 0) vm_size = std::stod(line.substr(7)) * 1024;
  }
  ASSERT_GT(vm_size, 0);
  const double headroom = 256.0 * 1024 * 1024;
  struct rlimit lim = old;
  // free_memory subtracts the address space in use from this limit, so about 256 MiB should
  // remain.
  lim.rlim_cur = static_cast<rlim_t>(vm_size + headroom);
  // A soft limit above the hard one would be refused by setrlimit, so the test cannot run in that
  // case.
  if (old.rlim_max != RLIM_INFINITY && lim.rlim_cur > old.rlim_max) GTEST_SKIP() << "hard limit too low";
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &lim), 0);
  // The old limit is put back right after this reading, before the checks, so that they do not run
  // short of address space.
  double bounded = free_memory();
  ::setrlimit(RLIMIT_AS, &old);
  EXPECT_LE(bounded, headroom);
  // Address space taken since VmSize was read makes the answer smaller than the headroom; half of
  // it, 128 MiB, is the allowance.
  EXPECT_GT(bounded, headroom / 2);
}

TEST_F(FilesTest, RunShellReportsExitStatus) {
  auto script = [&](const std::string& name, const std::string& body) {
    put(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path(name).c_str(), 0755);
    return path(name);
  };
  tmp_.set_env("SHELL", script("exit3", "exit 3"));
  EXPECT_EQ(run_shell(), 3);

  tmp_.set_env("SHELL", path("no-such-shell"));
  // The fork succeeds and only the exec fails, so nothing is raised: the child ends with 127, as
  // shells report a command not found.
  EXPECT_EQ(run_shell(), 127);

  // A signal ignored here must be back to its default in the shell.
  auto old_handler = ::signal(SIGUSR1, SIG_IGN);
  // An ignored signal stays ignored across exec. Had run_shell not reset it, the script would
  // survive its own kill and exit with 0.
  tmp_.set_env("SHELL", script("usr1", "kill -USR1 $$\nexit 0"));
  // The result is kept so that the old handler is back before the check.
  int status = run_shell();
  ::signal(SIGUSR1, old_handler);
  EXPECT_EQ(status, 128 + SIGUSR1);

  // No arguments: the shell sees an empty command line.
  tmp_.set_env("SHELL", script("args", "exit $#"));
  EXPECT_EQ(run_shell(), 0);
}

}  // namespace
}  // namespace platform
