// Runs a step when the scope ends, however it ends: what a function must
// put back (signal dispositions, a flag, the terminal's foreground) is
// written once, beside what it changed.
#pragma once

#include <utility>

namespace platform {

template <typename Fn>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Fn fn_;
};

}  // namespace platform
