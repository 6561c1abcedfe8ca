/*
 * Feeds byte strings with made-up arrival times to a KeyDecoder and compares the keys that come
 * out, so no test waits or reads a clock. Table tests go through check and decode, which give a
 * fresh decoder all of a case's bytes at once and drain it before and after the escape delay. The
 * tests of timing, split input, pastes and reset drive a decoder by hand, with times that move
 * forward.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// googletest finds this by argument-dependent lookup, so it must stay in Key's own namespace,
// outside the unnamed one below. std::dec keeps hex from sticking to later numbers.
void PrintTo(const Key& k, std::ostream* os) {
  if (k.is_ext())
    *os << "ext(" << int(k.scan) << (k.shift ? ", shift)" : ")");
  else
    *os << "chr(U+" << std::hex << std::uppercase << std::uint32_t(k.ch) << std::dec << ")";
}

namespace {

using Keys = std::vector<Key>;

Key ext(std::uint8_t s, bool shift = false) {
  return Key::ext(s, shift);
}
Key chr(char32_t c) {
  return Key::chr(c);
}

// Everything the bytes decode to, once they have all arrived together and
// the escape delay has passed.
Keys decode(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes, 1000);
  // At 1000 no time has passed, so only keys that are complete come out; by 5000 the delay is long
  // over and what is still held, such as a lone Esc, is resolved.
  Keys out;
  while (auto k = d.next(1000)) out.push_back(*k);
  while (auto k = d.next(5000)) out.push_back(*k);
  return out;
}

struct Case {
  const char* name;
  // A std::string can hold NUL bytes, but cases with them must give a length: a bare literal would
  // stop at its first NUL.
  std::string bytes;
  Keys keys;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, CharactersAndControlBytes) {
  check({
      {"letters", "aZ ~", {chr('a'), chr('Z'), chr(' '), chr('~')}},
      {"Enter as CR and as LF", "\r\n", {chr(13), chr(13)}},
      {"Backspace as DEL and as BS", "\x7f\b", {chr(8), chr(8)}},
      {"Tab, Ctrl-C, Ctrl-S, Ctrl-Z", "\t\x03\x13\x1a", {chr(9), chr(3), chr(19), chr(26)}},
      {"Ctrl-@ as on the PC", std::string(1, '\0'), {ext(3)}},
      {"UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {chr(U'é'), chr(U'€'), chr(U'😀')}},
  });
}

// A good start cut short gives one U+FFFD for all its bytes, as E2 82 before z. A sequence that
// can never be valid fails at its lead byte and its continuation bytes count as strays, so E0 80
// 80 gives three. The byte that cuts a character short is decoded afresh.
TEST(KeyDecoder, InvalidUtf8GivesReplacementCharacters) {
  check({
      {"stray continuation byte", "\x80x", {chr(0xFFFD), chr('x')}},
      {"byte that never starts a character", "\xff\xc0", {chr(0xFFFD), chr(0xFFFD)}},
      {"overlong form", "\xe0\x80\x80", {chr(0xFFFD), chr(0xFFFD), chr(0xFFFD)}},
      {"surrogate", "\xed\xa0\x80", {chr(0xFFFD), chr(0xFFFD), chr(0xFFFD)}},
      {"lead byte cut short by ASCII", "\xe2\x82z", {chr(0xFFFD), chr('z')}},
      {"lead byte cut short by Esc sequence", "\xc3\x1b[A", {chr(0xFFFD), ext(key::up)}},
      {"truncated at the end", "\xf0\x9f\x98", {chr(0xFFFD)}},
  });
}

// With PARMRK the driver sends a byte with a parity error as FF 00 and that byte, and a real FF as
// FF FF. So the a in the parity case vanishes into one U+FFFD, and the doubled FF gives one, not
// two.
TEST(KeyDecoder, BreakMarkedByTheDriverIsCtrlC) {
  check({
      {"break", std::string("\xff\0\0x", 4), {chr(3), chr('x')}},
      {"an FF byte, escaped", "\xff\xffx", {chr(0xFFFD), chr('x')}},
      {"parity error", std::string("\xff\0ax", 4), {chr(0xFFFD), chr('x')}},
      {"unmarked NUL is Ctrl-@", std::string("\0x", 2), {ext(3), chr('x')}},
  });
}

// xterm's modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4: 6 - 1 = 5 means Ctrl and Shift.
// Ctrl and Alt select another key code, while Shift is a flag beside it. rxvt changes the last
// byte instead: $ for Shift, ^ for Ctrl, lower-case letters for arrows.
TEST(KeyDecoder, CursorKeysInEveryFlavour) {
  check({
      {"CSI arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {ext(key::up), ext(key::down), ext(key::right), ext(key::left)}},
      {"SS3 arrows",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {ext(key::up), ext(key::down), ext(key::right), ext(key::left)}},
      {"Home",
       "\x1b[1~\x1b[H\x1bOH\x1b[7~",
       {ext(key::home), ext(key::home), ext(key::home), ext(key::home)}},
      {"End", "\x1b[4~\x1b[F\x1bOF\x1b[8~", {ext(key::end), ext(key::end), ext(key::end), ext(key::end)}},
      {"Ins Del PgUp PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {ext(key::ins), ext(key::del), ext(key::pgup), ext(key::pgdn)}},
      {"Shift-Up, Shift-End (xterm)", "\x1b[1;2A\x1b[1;2F", {ext(key::up, true), ext(key::end, true)}},
      {"Shift-PgDn (xterm)", "\x1b[6;2~", {ext(key::pgdn, true)}},
      {"Shift-Left, Shift-Home (rxvt)", "\x1b[d\x1b[7$", {ext(key::left, true), ext(key::home, true)}},
      {"Ctrl-Home, Ctrl-End (xterm)", "\x1b[1;5H\x1b[1;5F", {ext(key::ctrl_home), ext(key::ctrl_end)}},
      {"Ctrl-Left, Ctrl-Right (xterm)", "\x1b[1;5D\x1b[1;5C", {ext(key::ctrl_left), ext(key::ctrl_right)}},
      {"Ctrl-PgUp, Ctrl-PgDn (xterm)", "\x1b[5;5~\x1b[6;5~", {ext(key::ctrl_pgup), ext(key::ctrl_pgdn)}},
      {"Ctrl-Home, Ctrl-Left (rxvt)", "\x1b[7^\x1bOd", {ext(key::ctrl_home), ext(key::ctrl_left)}},
      {"Ctrl-Shift-Home keeps Shift", "\x1b[1;6H", {ext(key::ctrl_home, true)}},
      {"Alt-Up", "\x1b[1;3A", {ext(152)}},
      {"Shift-Tab", "\x1b[Z", {ext(key::shift_tab)}},
  });
}

// By the usual rules the Linux console's second [ would end the sequence and leave the A behind as
// text, so it needs a case of its own. Shifted function keys have their own codes and no shift
// flag: Shift-F1 is 84, so Shift-F5 is 84 + 4 = 88.
TEST(KeyDecoder, FunctionKeysInEveryFlavour) {
  Keys f1_to_f4 = {ext(key::f(1)), ext(key::f(2)), ext(key::f(3)), ext(key::f(4))};
  Keys f1_to_f10;
  for (int n = 1; n <= 10; ++n) f1_to_f10.push_back(ext(key::f(n)));
  check({
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", f1_to_f4},
      {"VT220 and rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", f1_to_f4},
      {"xterm F1-F10", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", f1_to_f10},
      {"Linux console F1-F10", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       f1_to_f10},
      {"F11, F12", "\x1b[23~\x1b[24~", {ext(key::f11), ext(key::f12)}},
      {"Shift-F1 (xterm, older xterm, Linux)", "\x1b[1;2P\x1bO2P\x1b[25~", {ext(84), ext(84), ext(84)}},
      {"Shift-F5, Ctrl-F5 (xterm)", "\x1b[15;2~\x1b[15;5~", {ext(88), ext(98)}},
      {"Alt-F1, Alt-F10", "\x1b[1;3P\x1b[21;3~", {ext(key::alt_f1), ext(113)}},
      {"Shift-F12", "\x1b[24;2~", {ext(136)}},
  });
}

// The digits stand in separate literals because a hex escape swallows any hex digits after it.
// Alt-O is known only after the delay, since SS3 begins with the same two bytes. Alt with a comma
// has no code, so both bytes are dropped.
TEST(KeyDecoder, AltKeys) {
  check({
      {"Alt-x", "\x1bx", {ext(key::alt_x)}},
      {"Alt-P, uppercase too", "\x1bp\x1bP", {ext(key::alt_p), ext(key::alt_p)}},
      {"Alt-digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {ext(120), ext(128), ext(129)}},
      {"Alt-O alone is not SS3", "\x1bO", {ext(key::alt_letter('o'))}},
      {"Alt with a key the PC had no code for", "\x1b,a", {chr('a')}},
  });
}

// ESC [ with nothing after it is taken as two typed keys, whereas ESC [ 1 ; 5 left incomplete is
// dropped. Esc before é stays a key too, unlike Esc before a comma.
TEST(KeyDecoder, EscAndItsNeighbours) {
  check({
      {"lone Esc", "\x1b", {chr(27)}},
      {"two Esc in a row", "\x1b\x1b", {chr(27), chr(27)}},
      {"Esc Esc [ A: Esc, then Up", "\x1b\x1b[A", {chr(27), ext(key::up)}},
      {"Esc [ alone: Esc, then '['", "\x1b[", {chr(27), chr('[')}},
      {"Esc before a non-ASCII character", "\x1b\xc3\xa9", {chr(27), chr(U'é')}},
  });
}

// The x shows where swallowing stops: too early and parameters would appear as keys, too late and
// x would be lost. A control byte or a new Esc ends an unfinished sequence and is itself decoded.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  check({
      {"unknown CSI final", "\x1b[5Jx", {chr('x')}},
      {"unknown tilde code", "\x1b[99~x", {chr('x')}},
      {"private parameters", "\x1b[?1;2cx", {chr('x')}},
      {"focus report", "\x1b[Ix\x1b[O", {chr('x')}},
      {"kitty style keys", "\x1b[97;5ux", {chr('x')}},
      {"keypad centre", "\x1b[E\x1bOE\x1b[Gx", {chr('x')}},
      {"cut off by a control byte", "\x1b[1;\rx", {chr(13), chr('x')}},
      {"cut off by a new sequence", "\x1b[1;5\x1b[B", {ext(key::down)}},
      {"incomplete at the end", "x\x1b[1;5", {chr('x')}},
      {"overlong parameters", "\x1b[" + std::string(100, '1') + ";5Hx", {chr('x')}},
      {"Alt with a control key", "\x1b\x01x", {chr('x')}},
  });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  // Each final byte here is 0x40 above its character: p is 0x70 and gives 0x30, the digit 0; M is
  // 0x4D and gives 13.
  check({{"digits, operators, Enter", "\x1bOp\x1bOy\x1bOk\x1bOM", {chr('0'), chr('9'), chr('+'), chr(13)}}});
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  EXPECT_EQ(d.next(100), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(100), 40);
  // 39 ms have passed, one short of the delay; at exactly 40 the Esc is due.
  EXPECT_EQ(d.next(139), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(139), 1);
  EXPECT_EQ(d.next(140), chr(27));
  EXPECT_EQ(d.ms_until_timeout(140), -1);
}

TEST(KeyDecoder, SequenceSplitWithinTheDelayIsOneKey) {
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  EXPECT_EQ(d.next(120), std::nullopt);
  d.feed('[', 130);
  EXPECT_EQ(d.next(160), std::nullopt);  // the delay counts from the last byte
  d.feed('A', 165);
  EXPECT_EQ(d.ms_until_timeout(165), 0);
  EXPECT_EQ(d.next(165), ext(key::up));
  EXPECT_EQ(d.next(500), std::nullopt);
}

TEST(KeyDecoder, ByteAfterTheDelayIsNotPartOfTheSequence) {
  // The back end may read Esc and, much later, 'x' without asking in between.
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  // 100 ms apart, the two must not join to Alt-x. feed gets the byte's arrival time, so the gap is
  // known although next was not called during it.
  d.feed('x', 200);
  EXPECT_EQ(d.next(200), chr(27));
  EXPECT_EQ(d.next(200), chr('x'));
}

TEST(KeyDecoder, Utf8SplitOverFeeds) {
  const std::string euro_then_emoji = "\xe2\x82\xac\xf0\x9f\x98\x80";
  KeyDecoder d(40);
  Keys got;
  for (std::size_t i = 0; i < euro_then_emoji.size(); ++i) {
    d.feed(static_cast<std::uint8_t>(euro_then_emoji[i]), 10 + static_cast<std::int64_t>(i));
    while (auto k = d.next(10 + static_cast<std::int64_t>(i))) got.push_back(*k);
  }
  EXPECT_EQ(got, (Keys{chr(U'€'), chr(U'😀')}));
}

TEST(KeyDecoder, CutOffUtf8IsResolvedAfterTheDelay) {
  KeyDecoder d(40);
  d.feed(0xc3, 0);
  EXPECT_EQ(d.next(10), std::nullopt);
  EXPECT_EQ(d.next(40), chr(0xFFFD));
}

TEST(KeyDecoder, OverlongSequenceDoesNotLeakAfterTheDelay) {
  // Skipping an endless sequence stops at the delay, so a key typed later
  // is not eaten.
  KeyDecoder d(40);
  d.feed("\x1b[" + std::string(60, '1'), 0);
  EXPECT_EQ(d.next(10), std::nullopt);
  d.feed('1', 10);
  // This comes 190 ms after the last byte. Within the delay, the A would be the sequence's final
  // byte and be swallowed with it.
  d.feed('A', 200);
  EXPECT_EQ(d.next(200), chr('A'));
}

// A bracketed paste is one key; its bytes, escape sequences and line ends
// included, are its text, and what comes around it decodes as ever.
TEST(KeyDecoder, BracketedPasteIsOneKeyWithItsBytes) {
  const Key paste = ext(key::paste);
  struct {
    const char* name;
    std::string bytes;
    Keys keys;
    std::vector<std::string> texts;
  } cases[] = {
      {"plain", "\x1b[200~one\r\ntwo\x1b[201~x", {paste, chr('x')}, {"one\r\ntwo"}},
      {"sequences inside are text",
       "\x1b[200~\x1b[A\x1b[200~\x03\x1b[201~",
       {paste},
       {"\x1b[A\x1b[200~\x03"}},
      {"keys before and after", "a\x1b[200~b\x1b[201~\x1b[B", {chr('a'), paste, ext(key::down)}, {"b"}},
      {"two, and an empty one", "\x1b[200~1\x1b[201~\x1b[200~\x1b[201~", {paste, paste}, {"1", ""}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, 1000);
    Keys keys;
    std::vector<std::string> texts;
    while (auto k = d.next(1000)) {
      keys.push_back(*k);
      // take_paste gives the text of the paste key returned last, so it is called before the next
      // key is fetched.
      if (k->is_ext(key::paste)) texts.push_back(d.take_paste());
    }
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

// The escape delay does not cut a paste; a paste whose end never comes is
// taken as it is once no byte has come for a while.
TEST(KeyDecoder, APasteWaitsForItsEndOrItsTimeout) {
  KeyDecoder d(40);
  d.feed("\x1b[200~ab", 0);
  EXPECT_EQ(d.next(500), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(500), KeyDecoder::paste_timeout_ms - 500);
  // The end marker arrives in three pieces 100 ms apart, more than the escape delay of 40, and is
  // still recognised; none of it stays in the text.
  d.feed("\x1b", 600);
  d.feed("[20", 700);
  d.feed("1~", 800);
  EXPECT_EQ(d.next(800), ext(key::paste));
  EXPECT_EQ(d.take_paste(), "ab");
  d.feed("\x1b[200~lost", 1000);
  EXPECT_EQ(d.next(1000 + KeyDecoder::paste_timeout_ms - 1), std::nullopt);
  EXPECT_EQ(d.next(1000 + KeyDecoder::paste_timeout_ms), ext(key::paste));
  EXPECT_EQ(d.take_paste(), "lost");
  // The timeout also ends the pasting state: q is a key again, not more text.
  d.feed("q", 3000);
  EXPECT_EQ(d.next(3000), chr('q'));
}

TEST(KeyDecoder, ResetDropsHeldBytes) {
  KeyDecoder d(40);
  d.feed("ab\x1b[", 0);
  d.reset();
  EXPECT_EQ(d.next(1000), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(1000), -1);
  // Only 100 ms pass before z, too few for the paste to time out, so z comes out as a key because
  // reset left the pasting state.
  d.feed("\x1b[200~half a paste", 1000);  // the shell took the terminal meanwhile
  d.reset();
  d.feed("z", 1100);
  EXPECT_EQ(d.next(1100), chr('z'));
}

}  // namespace
}  // namespace platform
