// Find Patterns: every place where a key phrase occurs in the edited text,
// with some characters around it, appended to the Pantry file `pattern`.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/editor/user_menu.h"

namespace pantry {

// The extracts of one run, each followed by CR LF CR LF. Positions count
// from 1 in the text still to be searched, X: for the first occurrence P
// of the phrase, the extract is N characters from S, where S is P - before
// when that is above 0 (else 1) and N is before + after, cut to len(X) - S;
// the search then goes on after the first P + after characters of X, or
// ends when X is shorter than that. Case counts. An empty phrase or a
// negative count gives nothing.
std::string extract_patterns(std::string_view text, std::string_view phrase, long after, long before);
// The same extracts handed to `write` in order, in pieces of about a MiB,
// so that a run of any size needs no more memory than one piece.
void extract_patterns(std::string_view text, std::string_view phrase, long after, long before,
                      const std::function<void(std::string_view)>& write);
// The same over the editor's text as it holds it, in parts.
std::string extract_patterns(const platform::TextView& text, std::string_view phrase, long after,
                             long before);
void extract_patterns(const platform::TextView& text, std::string_view phrase, long after, long before,
                      const std::function<void(std::string_view)>& write);

// Entry 1 of the editor's user menu: asks for the phrase, After and
// Before in window 25, appends the run to "pattern" in the current
// directory and says where the patterns are.
void find_patterns(platform::Console& con, const platform::UserMenuRequest& req);

}  // namespace pantry
