#include "tests/support/unprivileged.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

namespace {

using testing_support::run_checks_unprivileged;

TEST(RunChecksUnprivileged, RunAsAnotherUserThanRoot) {
  run_checks_unprivileged([] {
    EXPECT_NE(::geteuid(), 0u);
    EXPECT_NE(::getegid(), 0u);
  });
}

// Whatever goes wrong in the child is a failure of the calling test.
TEST(RunChecksUnprivileged, FailuresInTheChildFailTheTest) {
  EXPECT_NONFATAL_FAILURE(run_checks_unprivileged([] { EXPECT_EQ(1, 2) << "expected in the child"; }),
                          "expected in the child");
  EXPECT_NONFATAL_FAILURE(run_checks_unprivileged([] {
                            ASSERT_TRUE(false) << "asserted in the child";
                            ADD_FAILURE() << "not reached";
                          }),
                          "asserted in the child");
  EXPECT_NONFATAL_FAILURE(run_checks_unprivileged([] { throw std::runtime_error("thrown in the child"); }),
                          "thrown in the child");
  EXPECT_NONFATAL_FAILURE(run_checks_unprivileged([] { ::_exit(3); }), "ended with status 3 without a reply");
  // A message of several lines, with the bytes the encoding itself uses.
  EXPECT_NONFATAL_FAILURE(run_checks_unprivileged([] { ADD_FAILURE() << "two\n12\nlines 3 x"; }),
                          "two\n12\nlines 3 x");
}

}  // namespace
