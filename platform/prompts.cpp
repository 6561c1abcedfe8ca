/*
 * Reads single keys for the prompts and turns a wish to end into a thrown ReturnToMenu; a normal
 * return means carry on.
 */
#include "platform/prompts.h"

#include <string>

#include "platform/error.h"

namespace platform {

std::optional<Key> single_key(Console& con) {
  return con.read_key();
}

void end_or_continue(const Key& k) {
  if (k.is('e') || k.is('E')) throw ReturnToMenu{};
}

void reenter_or_end(const Key& k) {
  if (k.is(key::esc)) throw ReturnToMenu{};
}

void page_prompt(Console& con, int page) {
  con.write("  PRESS 'e' TO END; RETURN KEY TO CONTINUE -  " + std::to_string(page) + " of 6 ");
  std::optional<Key> k = single_key(con);
  // No key at all ends it, as 'e' does.
  if (!k) throw ReturnToMenu{};
  end_or_continue(*k);
}

}  // namespace platform
