/*
 * Calls run directly with argument lists and compares the status, the output and the error text,
 * without starting a process. One test walks a table of bad command lines, one checks help and
 * version, and one saves into a temporary directory. The usage lines and messages are spelled out
 * here and not taken from the program, so a change of wording has to be made in both places. The
 * expected food suggestions depend on the food table and on how near names are ranked.
 */
#include "report/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace report {
namespace {

// These constants end in a newline, as the program's usage lines do, because error texts are
// compared whole.
const std::string program_usage =
    "usage: nutrimix-report [--foods FILE] [--output FILE] COMMAND [ARGUMENTS]\n";
const std::string combine_usage =
    "usage: nutrimix-report combine FOOD1 [FOOD2] [--exclude GROUPS] [--sort table|proef] [--format "
    "text|csv|json]\n";
const std::string list_usage = "usage: nutrimix-report list GROUP [--format text|csv|json]\n";
const std::string explain_usage =
    "usage: nutrimix-report explain FOOD1 [FOOD2 [FOOD3]] [--format text|json]\n";
const std::string best_usage =
    "usage: nutrimix-report best [--size 1|2|3] [--top N] [--exclude GROUPS] [--with FOOD] [--format "
    "text|csv|json]\n";

// Leave usage empty for errors that show the message alone: unknown foods and a foods file that
// cannot be read.
std::string error(const std::string& message, const std::string& usage = "") {
  return "nutrimix-report: " + message + "\n" + usage;
}

TEST(Report, BadInputWritesOnlyAMessageAndEndsWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Some rows fix an order or a boundary, not just a wording. "--top -3" shows that a value may
  // start with a dash and is then judged as a number. "tofo navy" holds two unknown foods and must
  // name the first. "m,,d" shows that an empty group is refused, not skipped. The --output row has
  // one before the command and one after it, and gets the usage of list because the second is met
  // after the command is known.
  const std::vector<Case> cases = {
      {{}, error("no command given", program_usage)},
      {{"lists", "m"}, error("unknown command \"lists\"", program_usage)},
      {{"--verbose", "list", "m"}, error("unknown option \"--verbose\"", program_usage)},
      {{"--foods"}, error("option --foods needs a value", program_usage)},
      {{"--foods", "a.csv", "--foods=b.csv", "list", "m"}, error("--foods is given twice", program_usage)},
      {{"--output", "a", "list", "m", "--output", "b"}, error("--output is given twice", list_usage)},
      {{"list", "m", "--sort", "proef"}, error("unknown option \"--sort\" for list", list_usage)},
      {{"list", "x"}, error("unknown group \"x\" (the groups are m, d, l, g, v, s, a, n)", list_usage)},
      {{"list", "m "}, error("unknown group \"m \" (the groups are m, d, l, g, v, s, a, n)", list_usage)},
      {{"list"}, error("list: too few arguments", list_usage)},
      {{"list", "m", "d"}, error("list: too many arguments (\"d\")", list_usage)},
      {{"combine", "rye", "nav", "--exclude", "m,x"},
       error("unknown group \"x\" (the groups are m, d, l, g, v, s, a, n)", combine_usage)},
      {{"combine", "rye", "nav", "--exclude", "m,,d"},
       error("unknown group \"\" (the groups are m, d, l, g, v, s, a, n)", combine_usage)},
      {{"combine", "rye", "nav", "--sort", "protein"},
       error("--sort must be table or proef, not \"protein\"", combine_usage)},
      {{"combine", "rye", "nav", "--format", "xml"},
       error("--format must be text, csv or json, not \"xml\"", combine_usage)},
      {{"combine", "rye", "nav", "tof"}, error("combine: too many arguments (\"tof\")", combine_usage)},
      {{"combine", "-x", "rye"}, error("unknown option \"-x\" for combine", combine_usage)},
      {{"combine", "rey"},
       error("unknown food \"rey\"; nearest: rye (rye), rco (ricotta cheese), roq (roquefort cheese)")},
      {{"combine", "rye", "navy"}, error("unknown food \"navy\"; nearest: nav (navy beans)")},
      {{"combine", "tofo", "navy"}, error("unknown food \"tofo\"; nearest: tof (tofu)")},
      // The full name with underscores, as the entry screen's list writes it.
      {{"explain", "navy_beans"}, error("unknown food \"navy_beans\"; nearest: nav (navy beans)")},
      {{"explain", "rye", "--format", "csv"},
       error("--format must be text or json, not \"csv\"", explain_usage)},
      {{"explain"}, error("explain: too few arguments", explain_usage)},
      {{"explain", "rye", "nav", "tof", "mik"},
       error("explain: too many arguments (\"mik\")", explain_usage)},
      {{"best", "--size", "4"}, error("--size must be 1, 2 or 3, not \"4\"", best_usage)},
      {{"best", "--top", "0"}, error("--top must be a whole number above 0, not \"0\"", best_usage)},
      {{"best", "--top", "-3"}, error("--top must be a whole number above 0, not \"-3\"", best_usage)},
      {{"best", "--top", "5x"}, error("--top must be a whole number above 0, not \"5x\"", best_usage)},
      {{"best", "--top"}, error("option --top needs a value", best_usage)},
      {{"best", "--with", "cod"},
       error("unknown food \"cod\"; nearest: cot (cottage cheese), cor (corn), lob (lobster)")},
      {{"best", "rye"}, error("best: too many arguments (\"rye\")", best_usage)},
      {{"--foods", "/nonexistent-dir/foods.csv", "list", "m"},
       error("cannot read the foods file (open /nonexistent-dir/foods.csv: No such file or directory)")},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets around each argument make blanks and empty arguments visible in a failure: " [list]
    // [m ]".
    for (const std::string& a : c.args) line += " [" + a + "]";
    SCOPED_TRACE(line);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, status::bad_input);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Help asked for is a success, so it must come with status 0 and an empty error text, unlike the
// usage line that follows an error.
TEST(Report, HelpAndVersionGoToStandardOutput) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(program_usage)) << r.out;
    // substr(23) cuts off "usage: nutrimix-report ", which is 23 characters long, and keeps the
    // newline. The search therefore covers the whole line of the command list, with its indent of
    // two blanks.
    for (const std::string& usage : {combine_usage, list_usage, explain_usage, best_usage})
      EXPECT_NE(r.out.find("  nutrimix-report " + usage.substr(23)), std::string::npos) << usage;
  }
  // A command's help wins over what else is wrong on the line.
  const Result combine = run({"combine", "cod", "--help"});
  // "cod" alone would be refused as an unknown food, but parse returns at --help before operands
  // are looked up.
  EXPECT_EQ(combine.status, 0);
  EXPECT_TRUE(combine.out.starts_with(combine_usage + "\n")) << combine.out;
  EXPECT_NE(combine.out.find("--sort table|proef"), std::string::npos);
  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the beginning is compared, because the version itself comes from the build.
  EXPECT_TRUE(version.out.starts_with("nutrimix-report ")) << version.out;
}

// The steps share one directory and build on each other: best.csv is created, replaced, and then
// has to survive each failure that follows.
TEST(Report, OutputFileIsWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  // Sorted because a directory is listed in no fixed order. Comparing all names also catches a
  // temporary file left behind by a save.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::ranges::sort(out);
    return out;
  };

  const Result first = run({"--output", dir / "best.csv", "best", "--size", "1", "--format", "csv"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "");
  // The file must hold exactly what the same command writes to standard output without --output.
  EXPECT_EQ(dir.get("best.csv"), run({"best", "--size", "1", "--format", "csv"}).out);

  // After the command too; replaces the old text.
  EXPECT_EQ(run({"list", "a", "--output=" + (dir / "best.csv")}).status, 0);
  // Whole equality, so nothing of the earlier csv text may remain.
  EXPECT_EQ(dir.get("best.csv"), run({"list", "a"}).out);

  // Bad input leaves the file as it was.
  const Result bad = run({"--output", dir / "best.csv", "combine", "cod"});
  EXPECT_EQ(bad.status, status::bad_input);
  EXPECT_EQ(dir.get("best.csv"), run({"list", "a"}).out);
  EXPECT_EQ(names(), std::vector<std::string>{"best.csv"});

  // A place that cannot be written: status 1, a message, no file.
  const Result nowhere = run({"--output", dir / "missing/out.txt", "list", "a"});
  EXPECT_EQ(nowhere.status, status::write_failed);
  EXPECT_EQ(nowhere.out, "");
  // Only the beginning is compared; the part in parentheses is the detail of the failed save.
  EXPECT_TRUE(nowhere.err.starts_with("nutrimix-report: cannot write " + (dir / "missing/out.txt") + " ("))
      << nowhere.err;
  // A directory passes the file type check in run, so this failure comes from the save itself.
  const Result onto_dir = run({"--output", dir.path().string(), "list", "a"});
  EXPECT_EQ(onto_dir.status, status::write_failed);
  EXPECT_EQ(names(), std::vector<std::string>{"best.csv"});

  // A pipe (or a device) is not replaced by a file, nor opened.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Nobody reads from this pipe. Opening it for writing in the usual way would wait for a reader,
  // so a run that did so would hang here.
  const Result onto_fifo = run({"--output", dir / "fifo", "list", "a"});
  EXPECT_EQ(onto_fifo.status, status::write_failed);
  EXPECT_EQ(onto_fifo.err, "nutrimix-report: cannot write " + (dir / "fifo") +
                               ": not a regular file (without --output the text goes to standard output)\n");
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  // The extra parentheses are needed because the comma between the braces would otherwise split
  // the macro's arguments.
  EXPECT_EQ(names(), (std::vector<std::string>{"best.csv", "fifo"}));
}

}  // namespace
}  // namespace report
