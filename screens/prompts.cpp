/*
 * Reads single keys and turns those that give up into a ReturnToMenu exception, so callers have no
 * result to check.
 */
#include "screens/prompts.h"

#include <string>

#include "platform/base/error.h"

namespace screens {

std::optional<platform::Key> single_key(platform::Console& con) {
  return con.read_key();
}

void end_or_continue(const platform::Key& k) {
  if (k.is('e') || k.is('E')) throw platform::ReturnToMenu{};
}

void reenter_or_end(const platform::Key& k) {
  if (k.is(platform::key::esc)) throw platform::ReturnToMenu{};
}

void page_prompt(platform::Console& con, int page) {
  con.write("  PRESS 'e' TO END; RETURN KEY TO CONTINUE -  " + std::to_string(page) + " of 6 ");
  std::optional<platform::Key> k = single_key(con);
  // Tested before *k is used below, since Ctrl-Z leaves the optional empty.
  if (!k) throw platform::ReturnToMenu{};
  end_or_continue(*k);
}

}  // namespace screens
