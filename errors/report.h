// Run-time error reporting: the guarded run, the error report after which
// a fresh menu pass starts, the facility error report after which the
// editor carries on, and the message lookup in ERRMSG.ERR.
#pragma once

#include <functional>
#include <string>

#include "platform/console/console.h"

namespace errors {

struct Message {
  std::string text;  // the whole matching line, number included
  std::string help;  // the text after that line up to the next '#'
};

// Never gives up: a missing file, a missing number and too little memory
// each give their own message text.
Message lookup_message(const std::string& file_name, int number);

// The full report in window 26 (short form after Ctrl-Z). Number 0 is a
// request to end the program and is not reported.
void error_report(platform::Console& con, int number);

// The small report in window 26 for facilities that carry on afterwards.
void facility_error_report(platform::Console& con, int number);

// Runs fn; a run-time error abandons it and is reported. Returns false
// after an error. An error raised while the report is shown ends the
// program (ProgramEnd with the low byte of its number and a notice).
bool guarded_run(platform::Console& con, const std::function<void()>& fn);

// Both reports first run the cleanups, in the order they were added: the
// Find Patterns output file closes itself through one. A cleanup holds for
// as long as its object lives, however the scope ends; a temporary one
// would be gone at once, hence [[nodiscard]].
class [[nodiscard]] ReportCleanup {
 public:
  [[nodiscard]] explicit ReportCleanup(std::function<void()> fn);
  ~ReportCleanup();
  ReportCleanup(const ReportCleanup&) = delete;
  ReportCleanup& operator=(const ReportCleanup&) = delete;

 private:
  int id_;
};

}  // namespace errors
