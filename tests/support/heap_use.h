// Bytes of heap in use, for tests that check memory stays flat. Under
// AddressSanitizer its own allocator's count, which is exact; glibc's
// counters do not see that allocator, and without it they also hold a
// kilobyte or two of freed blocks kept in malloc's caches.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)  // g++
#define TESTING_SUPPORT_ASAN 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define TESTING_SUPPORT_ASAN 1
#endif
#endif

#if defined(TESTING_SUPPORT_ASAN)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

#if defined(TESTING_SUPPORT_ASAN)
inline constexpr bool exact_heap_count = true;
inline std::size_t heap_in_use() {
  return __sanitizer_get_current_allocated_bytes();
}
#else
inline constexpr bool exact_heap_count = false;
inline std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}
#endif

}  // namespace testing_support
