/*
 * Applies one key to a LineEdit, changing its text and cursor in place. Enter and Esc return
 * before anything changes; the other keys all end in the same return. Typed and pasted characters
 * both go through put, and settle must follow it, since an inserted character can join its
 * neighbours in one cluster.
 */
#include "platform/console/line_edit.h"

#include "platform/base/clusters.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"

namespace platform {

namespace {

// The cursor to the end of the cluster it is in.
void settle(LineEdit& line) {
  if (line.cursor >= line.text.size()) return;
  std::size_t s = cluster_start(line.text, line.cursor);
  if (s != line.cursor) line.cursor = cluster_end(line.text, s);
}

bool put(LineEdit& line, char32_t ch, std::size_t max_length) {
  std::string enc;
  append_utf8(enc, ch);
  // Counted in bytes and checked before the insert, so a character goes in whole or not at all:
  // with 3 of 4 bytes used, a two-byte é is refused.
  if (line.text.size() + enc.size() > max_length) return false;
  line.text.insert(line.cursor, enc);
  line.cursor += enc.size();
  return true;
}

}  // namespace

LineOutcome edit_line(LineEdit& line, const Key& k, std::string_view pasted, std::size_t max_length) {
  std::string& text = line.text;
  std::size_t& pos = line.cursor;
  if (k.is(key::esc)) return LineOutcome::abandoned;
  if (k.is(key::enter)) return LineOutcome::entered;
  if (k.is(key::backspace)) {
    if (pos > 0) {
      std::size_t p = cluster_start(text, pos - 1);
      text.erase(p, pos - p);
      // The erase can bring together text that forms one cluster, so the cursor goes to that
      // cluster's start.
      pos = cluster_start(text, p);
    }
  } else if (k.is_ext(key::del)) {
    if (pos < text.size()) {
      text.erase(pos, cluster_end(text, pos) - pos);
      pos = cluster_start(text, pos);
    }
  } else if (k.is_ext(key::left)) {
    if (pos > 0) pos = cluster_start(text, pos - 1);
  } else if (k.is_ext(key::right)) {
    if (pos < text.size()) pos = cluster_end(text, pos);
  } else if (k.is_ext(key::home)) {
    pos = 0;
  } else if (k.is_ext(key::end)) {
    pos = text.size();
  } else if (k.is_ext(key::paste)) {
    const std::string lines = pasted_text(pasted, "\n");
    std::string_view first(lines);
    first = first.substr(0, first.find('\n'));
    for (std::size_t i = 0; i < first.size();) {
      char32_t ch = decode_utf8(first, i);
      if (ch != U'\t' && !put(line, ch, max_length)) break;
    }
    settle(line);
  } else if (!k.is_ext() && k.ch >= 32 && !(k.ch >= 127 && k.ch < 160)) {
    put(line, k.ch, max_length);
    settle(line);
  }
  return LineOutcome::editing;
}

}  // namespace platform
