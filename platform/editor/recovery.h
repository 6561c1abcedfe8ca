// The running editor's text, reachable from a signal handler. While a guard
// lives, editor_emergency_save (editor.h) writes the published pieces to the
// recovery file: first to a temporary name beside it, then renamed, so that
// an older recovery file is replaced only by a whole new one.
#pragma once

#include <string>

#include "platform/editor/piece_text.h"

namespace platform {

class RecoveryGuard {
 public:
  // An empty path, or one too long for the prepared buffer, arms nothing.
  RecoveryGuard(const std::string& path, const PieceText& text);
  ~RecoveryGuard();
  RecoveryGuard(const RecoveryGuard&) = delete;
  RecoveryGuard& operator=(const RecoveryGuard&) = delete;
  bool armed() const { return armed_; }

 private:
  bool armed_ = false;
};

}  // namespace platform
