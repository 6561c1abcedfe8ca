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

#include "report/report.h"

namespace {

// 0 when all was written or the reader went away, else the errno.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EPIPE ? 0 : errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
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
