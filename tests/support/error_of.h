// The run-time error number a piece of code raises, for tests.
#pragma once

#include <functional>

#include "platform/base/error.h"

namespace testing_support {

// 0 when fn raises none.
inline int error_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace testing_support
