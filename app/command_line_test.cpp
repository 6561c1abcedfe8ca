/*
 * Runs parse_command_line over a table of argument lists and compares the action and the one
 * string that matters for it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = app::CommandLine::Action;

// The pointers in argv point into the strings of args, so the program name is inserted before they
// are taken: a later insertion could move the strings.
app::CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "nutrimix");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // A C argv ends with a null pointer that argc does not count, hence args.size() and not
  // argv.size() below.
  argv.push_back(nullptr);
  return app::parse_command_line(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, OptionsAndTails) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string tail_or_option;
  };
  const Case cases[] = {
      {{}, Action::run, ""},
      {{"r"}, Action::run, "r"},
      {{" \tr"}, Action::run, "r"},  // leading blanks and tabs go
      {{"r "}, Action::run, "r "},   // trailing ones stay: no reverse display
      {{"r", "x"}, Action::run, "r x"},
      {{"R"}, Action::run, "R"},
      {{" -x"}, Action::run, "-x"},  // not an option: the blank comes first
      {{"--help"}, Action::help, ""},
      {{"r", "--help"}, Action::help, ""},
      {{"--version"}, Action::version, ""},
      {{"--version", "--help"}, Action::version, ""},
      {{"-x"}, Action::usage_error, "-x"},
      {{"-"}, Action::usage_error, "-"},
      {{"--"}, Action::usage_error, "--"},
      {{"--help=1"}, Action::usage_error, "--help=1"},
      {{"r", "-v", "--help"}, Action::usage_error, "-v"},
  };
  for (const Case& c : cases) {
    app::CommandLine cl = parse(c.args);
    std::string shown;
    // Brackets keep blanks visible and arguments apart in a failure message: "r " shows as [r ].
    for (const std::string& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(cl.action, c.action) << shown;
    // One table column serves both strings: option for a usage error, tail for the rest, which
    // must be empty for help and version.
    EXPECT_EQ(c.action == Action::usage_error ? cl.option : cl.tail, c.tail_or_option) << shown;
  }
}

}  // namespace
