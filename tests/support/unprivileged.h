// Runs a piece of a test as a user without root's rights, in a child
// process, so that a test run as root (as CI runs) also shows what an
// ordinary user gets. As root the child takes the ids of the user `nobody`,
// supplementary groups dropped; any other user is unprivileged already and
// the child keeps its ids.
//
// Only plain data crosses back: fn returns a text that the parent checks.
// GoogleTest's assertions inside fn would be lost with the child. Files fn
// works on must be reachable by that user (a directory of mode 0777 made by
// the test, for example).
#pragma once

#include <functional>
#include <string>

namespace testing_support {

struct UnprivilegedRun {
  enum class Outcome {
    ran,      // fn ran to its end; text is what it returned
    no_user,  // running as root and there is no user `nobody`; text says so
    failed,   // the child could not drop its rights, fn threw, or it died; text says how
  };
  Outcome outcome;
  std::string text;
};

UnprivilegedRun run_unprivileged(const std::function<std::string()>& fn);

// Runs checks, GoogleTest's assertions and all, as run_unprivileged does:
// each failure in the child is reported in the calling test at its own
// file and line, and so is a child that could not run them. Where there is
// no user to drop to, the calling test is skipped with the reason.
void run_checks_unprivileged(const std::function<void()>& checks);

}  // namespace testing_support
