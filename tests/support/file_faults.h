// Ways for a test to make a write fail as a full disk or a broken device
// would, for root as well (who ignores permissions).
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <atomic>

#include "platform/os/file_write.h"

namespace testing_support {

// Limits the size of files this process may write: a write past it fails
// with EFBIG (the DOS "disk full"), part way when it starts below it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    lift();
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void lift() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  struct rlimit old_;
  sighandler_t old_handler_;
};

// While one lives, every write of the file-writing seam fails at `step`
// with `error`.
class WriteFailure {
 public:
  WriteFailure(platform::WriteStep step, int error) {
    step_ = step;
    error_ = error;
    hits_ = 0;
    platform::set_write_fault(&fail);
  }
  ~WriteFailure() { platform::set_write_fault(nullptr); }
  WriteFailure(const WriteFailure&) = delete;
  WriteFailure& operator=(const WriteFailure&) = delete;
  // How often the step was reached.
  int hits() const { return hits_; }

 private:
  static int fail(platform::WriteStep step) {
    if (step != step_) return 0;
    ++hits_;
    return error_;
  }
  // Atomic: the editor's recovery writes from a thread of its own.
  static inline std::atomic<platform::WriteStep> step_{};
  static inline std::atomic<int> error_{0};
  static inline std::atomic<int> hits_{0};
};

}  // namespace testing_support
