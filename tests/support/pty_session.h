// A child process on a pseudo-terminal of its own, with this process at the
// far end playing the terminal: it reads everything the child sends, types
// bytes (replies included) and changes the window size. The child reports
// what it saw on a pipe of its own, since its standard output is the
// terminal under test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

class PtySession {
 public:
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nullopt: unset

  // Runs child(report_fd) in a new process on a pseudo-terminal of rows x
  // cols cells of 10 x 20 pixels, with env applied; its return value is the
  // exit status.
  PtySession(int rows, int cols, const Env& env, const std::function<int(int report_fd)>& child);
  ~PtySession();  // ends the child (only it, by its pid) if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads until the child's output, from byte `from` on, holds text; false
  // after timeout_ms. Returns where it was found in found_at.
  bool wait_for(std::string_view text, std::size_t from = 0, int timeout_ms = 5000);
  // Reads until the report pipe holds text.
  bool wait_report(std::string_view text, int timeout_ms = 5000);
  void type(std::string_view bytes);
  void resize(int rows, int cols);
  // Reads until the child has ended; its exit status, or -1 when it did not
  // end in time or died of a signal.
  int finish(int timeout_ms = 5000);

  const std::string& output() const { return output_; }
  const std::string& reports() const { return reports_; }
  std::size_t found_at() const { return found_at_; }

 private:
  bool pump(int timeout_ms);  // one round of reading; false when nothing more can come

  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  bool ended_ = false;
  int status_ = -1;
  std::size_t found_at_ = 0;
  std::string output_, reports_;
};

}  // namespace testing_support
