// Bytes of heap in use, for tests that check memory stays flat. Under
// AddressSanitizer its own allocator's count, which is exact (glibc's
// counters do not see that allocator); otherwise glibc's.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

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
// glibc counts the blocks it caches per thread for reuse (up to seven of each
// size to 1 KiB) as in use. With every cache slot taken first the count no
// longer depends on what the caches held, so two counts compare to a few
// bytes.
inline std::size_t heap_in_use() {
  constexpr int sizes = 64, per_size = 7;
  void* held[sizes * per_size];
  for (int k = 0; k < sizes * per_size; ++k)
    held[k] = std::malloc(static_cast<std::size_t>(16 * (k / per_size) + 24));
  const struct mallinfo2 m = mallinfo2();
  const std::size_t n = m.uordblks + m.hblkhd;  // small blocks, and large ones mapped on their own
  for (void* p : held) std::free(p);
  return n;
}
#endif

}  // namespace testing_support
