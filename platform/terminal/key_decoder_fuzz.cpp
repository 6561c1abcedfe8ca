// The key decoder under random bytes and arrival times. The input is a
// program of steps: single bytes after a gap, reads of keys, quiet spells,
// runs of plain text, bracketed pastes and terminal strings (OSC, DCS, APC,
// PM, SOS). What must hold: never more keys than bytes; the bytes held back
// stay few; nothing pending is ever due without a key coming out (a busy
// loop for the console); after a quiet spell nothing is held or pending;
// plain text comes out as its characters, a paste as one key with its bytes
// as they were; and a terminal string gives no key at all.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/utf8.h"
#include "platform/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::Key;
using platform::KeyDecoder;
// What the decoder promises to keep at most.
constexpr std::size_t held_bound = KeyDecoder::max_held + KeyDecoder::max_reply_body;

struct Run {
  KeyDecoder dec;
  int delay;
  std::int64_t now = 0;
  std::size_t bytes_in = 0, keys_out = 0;
  std::string trace;                // the bytes fed, for the failure message
  std::vector<std::string> pastes;  // the text of each paste key, in order

  explicit Run(int delay_ms) : dec(delay_ms), delay(delay_ms) {}

  void feed(std::uint8_t b) {
    dec.feed(b, now);
    ++bytes_in;
    trace += static_cast<char>(b);
    FUZZ_CHECK(dec.held_bytes() <= held_bound,
               std::to_string(dec.held_bytes()) + " bytes held after " + fuzz::shown(trace));
  }

  // The next key, with the invariants of every read.
  std::optional<Key> next() {
    std::optional<Key> k = dec.next(now);
    if (k) {
      ++keys_out;
      if (k->is_ext(platform::key::paste)) pastes.push_back(dec.take_paste());
      FUZZ_CHECK(keys_out <= bytes_in, "more keys than bytes from " + fuzz::shown(trace));
      if (k->is_ext())
        FUZZ_CHECK(k->scan != 0, "an extended key without a scan code from " + fuzz::shown(trace));
      else
        FUZZ_CHECK(k->ch <= 0x10FFFF && (k->ch < 0xD800 || k->ch > 0xDFFF),
                   "not a character from " + fuzz::shown(trace));
    } else {
      FUZZ_CHECK(dec.ms_until_timeout(now) != 0, "due but no key, after " + fuzz::shown(trace));
    }
    return k;
  }

  std::vector<Key> drain() {
    std::vector<Key> keys;
    while (auto k = next()) keys.push_back(*k);
    return keys;
  }

  // Time enough for anything held, and a paste whose end never came, to be
  // settled; every key taken.
  std::vector<Key> settle() {
    now += std::max(delay, KeyDecoder::paste_timeout_ms);
    std::vector<Key> keys = drain();
    FUZZ_CHECK(dec.held_bytes() == 0, "bytes still held after a quiet spell: " + fuzz::shown(trace));
    FUZZ_CHECK(dec.ms_until_timeout(now) == -1, "still waiting after a quiet spell: " + fuzz::shown(trace));
    return keys;
  }
};

// Printable ASCII and whole UTF-8 characters.
std::u32string plain_text(fuzz::Reader& in) {
  std::u32string text;
  for (auto n = in.number(0, 40); n > 0 && !in.empty(); --n) {
    std::uint8_t b = in.byte();
    if (b < 0xC0) {
      text += static_cast<char32_t>(0x20 + b % 0x5F);
    } else {
      char32_t cp = static_cast<char32_t>(in.number(0xA0, 0x10FFFF));
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      text += cp;
    }
  }
  return text;
}

void terminal_string(Run& r, fuzz::Reader& in) {
  static const char introducers[] = {']', 'P', '_', '^', 'X'};
  r.settle();
  const std::size_t keys_before = r.keys_out;
  const std::int64_t start = r.now;
  r.feed(0x1B);
  r.feed(static_cast<std::uint8_t>(introducers[in.number(0, 4)]));
  for (auto n = in.number(0, 300); n > 0 && !in.empty(); --n) {
    std::uint8_t b = in.byte();
    // In pieces, never slower than Esc, and well within a string's time.
    if (in.flag() && r.delay > 1 && r.now - start < KeyDecoder::max_string_ms / 2) r.now += 1;
    r.feed(static_cast<std::uint8_t>(0x20 + b % 0x5F));
  }
  if (in.flag()) {
    r.feed(0x07);
  } else {
    r.feed(0x1B);
    r.feed('\\');
  }
  r.drain();
  r.settle();
  FUZZ_CHECK(r.keys_out == keys_before, "keys from inside the terminal string " + fuzz::shown(r.trace));
}

// Any bytes but the paste's end, marked as a paste.
void paste(Run& r, fuzz::Reader& in) {
  std::string text = in.bytes(static_cast<std::size_t>(in.number(0, 300)));
  if (text.find("\x1b[201~") != std::string::npos) return;
  r.settle();
  const std::size_t keys_before = r.keys_out, pastes_before = r.pastes.size();
  for (char b : "\x1b[200~" + text + "\x1b[201~") {
    if (in.flag() && r.delay > 1) r.now += 1;  // in pieces, but never as slow as a lone Esc
    r.feed(static_cast<std::uint8_t>(b));
  }
  r.settle();
  FUZZ_CHECK(r.keys_out == keys_before + 1 && r.pastes.size() == pastes_before + 1,
             "a paste not one key: " + fuzz::shown(r.trace));
  FUZZ_CHECK(r.pastes.back() == text,
             "the paste " + fuzz::shown(text) + " came as " + fuzz::shown(r.pastes.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  Run r(static_cast<int>(in.number(1, 100)));
  while (!in.empty()) {
    std::uint8_t op = in.byte();
    switch (op & 7) {
      case 5:
        for (int k = op >> 3; k >= 0; --k) r.next();
        break;
      case 6:
        r.now += in.number(0, 3 * r.delay);
        break;
      case 7:
        if (op & 8) {
          terminal_string(r, in);
        } else {
          r.settle();
          std::u32string text = plain_text(in);
          std::string bytes;
          for (char32_t c : text) platform::append_utf8(bytes, c);
          for (char b : bytes) r.feed(static_cast<std::uint8_t>(b));
          std::vector<Key> keys = r.settle();
          std::u32string got;
          for (const Key& k : keys) got += k.ch;
          FUZZ_CHECK(got == text, "plain text " + fuzz::shown(bytes) + " came out otherwise");
        }
        break;
      case 4:
        if (op & 8) {
          paste(r, in);
          break;
        }
        [[fallthrough]];
      default:
        r.now += op >> 3;
        r.feed(in.byte());
        break;
    }
  }
  r.settle();
  return 0;
}
