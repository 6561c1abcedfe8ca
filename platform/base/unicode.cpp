/*
 * Folds text for case-blind use: case_folded decodes one character at a time, and case_fold maps
 * ASCII by arithmetic and the rest through utf8proc.
 */
#include "platform/base/unicode.h"

#include <utf8proc.h>

#include "platform/base/utf8.h"

namespace platform {

std::size_t case_fold(char32_t c, char32_t out[max_folded]) {
  if (c < 0x80) {
    out[0] = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return 1;
  }
  utf8proc_int32_t buf[max_folded + 1];
  int last = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buf, max_folded + 1,
                                               UTF8PROC_CASEFOLD, &last);
  // utf8proc reports errors as negative counts; these, and results too long for out, leave the
  // character unfolded.
  if (n < 1 || static_cast<std::size_t>(n) > max_folded) {
    out[0] = c;
    return 1;
  }
  for (utf8proc_ssize_t i = 0; i < n; ++i) out[i] = static_cast<char32_t>(buf[i]);
  return static_cast<std::size_t>(n);
}

std::u32string case_folded(std::string_view bytes) {
  std::u32string out;
  char32_t f[max_folded];
  for (std::size_t i = 0; i < bytes.size();) out.append(f, case_fold(decode_utf8(bytes, i), f));
  return out;
}

}  // namespace platform
