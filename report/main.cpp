// Entry of the report program. The whole text is made first, so that bad
// input writes nothing; then it goes out. A reader that stops early (a
// closed pipe) is not an error; any other failed write is.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file_write.h"
#include "report/report.h"

namespace {

// 0 when all was written or the reader went away, else the errno.
int write_all(int fd, std::string_view text) {
  const int e = platform::seam::write_all(fd, text.data(), text.size());
  return e == EPIPE ? 0 : e;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);  // EPIPE instead, told apart from a real write error
  const report::Result r = report::run(std::vector<std::string>(argv + 1, argv + argc));
  write_all(STDERR_FILENO, r.err);
  if (const int e = write_all(STDOUT_FILENO, r.out)) {
    const std::string m = "nutrimix-report: cannot write the output: " + std::string(std::strerror(e)) + "\n";
    write_all(STDERR_FILENO, m);
    return report::status::write_failed;
  }
  return r.status;
}
