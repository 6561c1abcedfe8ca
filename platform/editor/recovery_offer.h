// Before an edit begins: the recovery files kept beside the file, offered
// to the user one after the other.
#pragma once

#include <optional>
#include <string>

#include "platform/console/console.h"

namespace platform {

struct RecoveryChoice {
  std::optional<std::string> text;  // the kept text the user restored
  std::string path;                 // the recovery file it came from
};

// Shows, in the current window, each recovery file kept for base (see
// kept_recoveries) with the time it was written: R restores its text and
// ends the offer, D deletes the file, Esc keeps it and the file opens as
// it is. Nothing to offer returns at once.
RecoveryChoice offer_recovery(Console& con, const std::string& base, const std::string& file_name);

}  // namespace platform
