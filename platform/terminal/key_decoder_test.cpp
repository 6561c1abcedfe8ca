/*
 * Feeds made-up byte strings with made-up arrival times to KeyDecoder and compares the keys,
 * terminal replies and paste texts that come out. The plain tables go through check and decode,
 * which deliver the bytes at one moment and read again once the escape delay is over. Tests of
 * timing, replies, pastes and reset drive a decoder by hand, often with a delay of 40 ms so that
 * deadlines can be worked out. Time is just the number passed to feed, next and ms_until_timeout,
 * so no test sleeps and results repeat exactly. Keys come from next, answers from next_reply, and
 * a paste's text from take_paste after its key was read.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in Key's own
// namespace and outside the unnamed one below. Without it a failed comparison would show a Key as
// raw bytes.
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
Keys decode(const std::string& bytes, bool eight_bit_meta = false) {
  KeyDecoder d;
  d.set_eight_bit_meta(eight_bit_meta);
  // The first loop takes what is complete on arrival, the second, 4000 ms later, what had to wait,
  // such as a lone Esc. Both append to one list, so a table cannot show which keys were delayed;
  // the tests with an explicit delay do that.
  d.feed(bytes, 1000);
  Keys out;
  while (auto k = d.next(1000)) out.push_back(*k);
  while (auto k = d.next(5000)) out.push_back(*k);
  return out;
}

struct Case {
  const char* name;
  // A plain literal ends at its first NUL when it becomes a string, so entries with NUL bytes must
  // give their length, as std::string("\0x", 2) does.
  std::string bytes;
  Keys keys;
};

// Runs with 8-bit meta off; tables that need it on call decode themselves. A mismatch is reported
// under the case's name and the remaining cases still run.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, CharactersAndControlBytes) {
  // A Key whose ch is 0 counts as extended, so NUL cannot come out as a character and is expected
  // as scan code 3.
  check({
      {"letters", "aZ ~", {chr('a'), chr('Z'), chr(' '), chr('~')}},
      {"Enter as CR and as LF", "\r\n", {chr(13), chr(13)}},
      {"Backspace as DEL and as BS", "\x7f\b", {chr(8), chr(8)}},
      {"Tab, Ctrl-C, Ctrl-S, Ctrl-Z", "\t\x03\x13\x1a", {chr(9), chr(3), chr(19), chr(26)}},
      {"Ctrl-@ as on the PC", std::string(1, '\0'), {ext(3)}},
      {"UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {chr(U'é'), chr(U'€'), chr(U'😀')}},
  });
}

// The number of replacement characters matters. A valid beginning that is cut short gives one for
// the whole piece, as E2 82 before 'z' does. In E0 80 80 the second byte can never follow E0, so
// the three bytes give three. The byte that cuts a character short is decoded afresh and not lost.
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

// These are the marks a terminal driver writes with PARMRK set: FF 00 00 for a break, FF FF for a
// real FF byte, and FF 00 before a byte with a parity error. In the parity case the damaged 'a' is
// replaced, not typed.
TEST(KeyDecoder, BreakMarkedByTheDriverIsCtrlC) {
  check({
      {"break", std::string("\xff\0\0x", 4), {chr(3), chr('x')}},
      {"an FF byte, escaped", "\xff\xffx", {chr(0xFFFD), chr('x')}},
      {"parity error", std::string("\xff\0ax", 4), {chr(0xFFFD), chr('x')}},
      {"unmarked NUL is Ctrl-@", std::string("\0x", 2), {ext(3), chr('x')}},
  });
}

// The modifier parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4. So 2 is Shift, 3 is
// Alt, 5 is Ctrl, and 6 is Ctrl with Shift, which gives the Ctrl scan code with the shift flag
// set. The other Ctrl and Alt entries expect that flag to be off.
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
      {"Ctrl-Up, Ctrl-Down (xterm)", "\x1b[1;5A\x1b[1;5B", {ext(141), ext(145)}},
      {"Alt-Ins, Alt-Del, Alt-Home (xterm)", "\x1b[2;3~\x1b[3;3~\x1b[1;3H", {ext(162), ext(163), ext(151)}},
      {"Shift-Tab", "\x1b[Z", {ext(key::shift_tab)}},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryFlavour) {
  Keys f1_to_f4 = {ext(key::f(1)), ext(key::f(2)), ext(key::f(3)), ext(key::f(4))};
  Keys f1_to_f10;
  // Yields scan codes 59 to 68. The tilde codes in the table have gaps where these do not: F5 is
  // 15 but F6 is 17, and F10 is 21 but F11 is 23, so a constant offset cannot map them.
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
      {"Ctrl-F11, Ctrl-F12", "\x1b[23;5~\x1b[24;5~", {ext(137), ext(138)}},
      {"Alt-F11, Alt-F12", "\x1b[23;3~\x1b[24;3~", {ext(139), ext(140)}},
  });
}

TEST(KeyDecoder, AltKeys) {
  // The Alt-digits literal is split because a hex escape swallows the hex digits after it: "\x1b1"
  // in one piece would be a single escape too large for a char. Esc O is also how an SS3 sequence
  // begins, so Alt-O can be told only once nothing follows. In the last entry the comma goes
  // together with its Esc, and the 'a' is still typed.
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
      {"Alt-minus, Alt-equals", "\x1b-\x1b=", {ext(130), ext(131)}},
      {"Alt with a key the PC had no code for", "\x1b,a", {chr('a')}},
  });
}

TEST(KeyDecoder, AltPAndAltF1AsEachTerminalSendsThem) {
  const Key alt_p = ext(key::alt_p), alt_f1 = ext(key::alt_f1);
  // Code 112 is 'p'. Less one, modifier 33 is 32, the Meta bit, and 67 is 66, Caps Lock 64 plus
  // Alt 2; both must count as Alt, and the lock must not get in the way. The field after the
  // colon, 80 for 'P', is not needed for the match. The rxvt form stays two keys, Esc and F1, and
  // not Alt-F1.
  check({
      {"Esc prefix: xterm asked for metaSendsEscape, tmux, the Linux console",
       "\x1bp\x1b[1;3P",
       {alt_p, alt_f1}},
      {"unambiguous protocol (CSI u)", "\x1b[112;3u\x1b[1;3P", {alt_p, alt_f1}},
      {"CSI u with Meta, Caps Lock and a shifted-key field", "\x1b[112;33u\x1b[112:80;67u", {alt_p, alt_p}},
      {"xterm modifyOtherKeys", "\x1b[27;3;112~", {alt_p}},
      {"rxvt: Esc before the function key", "\x1b\x1b[11~", {chr(27), ext(key::f(1))}},
  });
  // xterm's default 8-bit meta, where the locale is not UTF-8.
  EXPECT_EQ(decode("\xf0", true), (Keys{alt_p}));
  // In a UTF-8 locale the same byte is no character, never a key by guess.
  EXPECT_EQ(decode("\xf0"), (Keys{chr(0xFFFD)}));
}

// In this mode a byte with the top bit set is Alt with the byte less 0x80: F0 gives 70, 'p', and
// B1 gives 31, '1'. The doubled FF is first undone to one FF, which is Alt with Del and gives
// nothing. The break mark is recognised ahead of this rule.
TEST(KeyDecoder, EightBitMetaWhereTheLocaleIsNotUtf8) {
  const struct {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"Alt with letters, either case", "\xf0\xd0\xf8", {ext(key::alt_p), ext(key::alt_p), ext(key::alt_x)}},
      {"Alt with digits, '-' and '='", "\xb1\xb0\xad\xbd", {ext(120), ext(129), ext(130), ext(131)}},
      {"Alt with a control key or Del gives nothing", "\x81\x9b\xff\xffx", {chr('x')}},
      {"Alt with a key the PC had no code for", "\xa0\xac", {}},
      {"plain ASCII and escape sequences are unchanged",
       "a\x1b[A\x1bp",
       {chr('a'), ext(key::up), ext(key::alt_p)}},
      {"the break mark still is Ctrl-C", std::string("\xff\0\0", 3), {chr(3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, true), c.keys) << c.name;
}

TEST(KeyDecoder, UnambiguousKeyProtocol) {
  // Ctrl maps a letter to its control code, 97 to 1 and 122 to 26, and '[' to 27. The rejected
  // code points are 55296, the first surrogate, 1114112, one past the last Unicode character, and
  // 31, a control code. Combinations without a PC key vanish instead of falling back to the
  // unmodified character.
  check({
      {"plain and shifted letters", "\x1b[97u\x1b[97;2u", {chr('a'), chr('A')}},
      {"Ctrl with letters and with [", "\x1b[97;5u\x1b[122;5u\x1b[91;5u", {chr(1), chr(26), chr(27)}},
      {"Enter, Tab, Shift-Tab, Backspace, Esc",
       "\x1b[13u\x1b[9u\x1b[9;2u\x1b[127u\x1b[27u",
       {chr(13), chr(9), ext(key::shift_tab), chr(8), chr(27)}},
      {"a character beyond ASCII", "\x1b[233u\x1b[8364u", {chr(U'é'), chr(U'€')}},
      {"Alt with a non-ASCII key or with Esc", "\x1b[233;3u\x1b[27;3u", {}},
      {"Ctrl with a digit", "\x1b[49;5u", {}},
      {"code points that are no characters", "\x1b[55296u\x1b[1114112u\x1b[31u", {}},
      {"xterm modifyOtherKeys: Ctrl-a, Shift-Tab",
       "\x1b[27;5;97~\x1b[27;2;9~",
       {chr(1), ext(key::shift_tab)}},
  });
}

TEST(KeyDecoder, TerminalStringsAreNeverKeys) {
  // Each one between two typed letters: only the letters come out.
  const struct {
    const char* name;
    std::string string;
  } cases[] = {
      {"kitty's graphics answer (APC, ST)", "\x1b_Gi=31;OK\x1b\\"},
      {"kitty's graphics error (APC, ST)", "\x1b_Gi=31;ENOENT:bad\x1b\\"},
      {"a palette answer (OSC, BEL)", "\x1b]4;1;rgb:cdcd/0000/0000\x07"},
      {"a background answer (OSC, ST)", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
      {"a capability answer (DCS)", "\x1bP1+r736d6d=1b5b3f31303334\x1b\\"},
      {"a status answer that looks like Alt-P (DCS)", "\x1bP1$r0m\x1b\\"},
      {"privacy message (PM)", "\x1b^hidden\x07"},
      {"start of string (SOS)", "\x1bXanything at all\x1b\\"},
      {"control bytes inside a string", "\x1b]2;a\rb\x1a\x03c\x07"},
      {"8-bit bytes inside a string", "\x1b]2;\xc3\xa9\xff\x07"},
      {"an empty string", "\x1b_\x1b\\"},
      {"primary device attributes", "\x1b[?62;4;22c"},
      {"device attributes longer than any key", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29;42c"},
      {"a mode report", "\x1b[?1036;1$y"},
  };
  for (const auto& c : cases) {
    // The letter after the string checks its end: stopping too early would type part of the body,
    // stopping too late would eat the 'b'. The second run matters because bytes such as C3 or FF
    // would be tried as Alt keys in 8-bit meta mode if the string did not claim them.
    EXPECT_EQ(decode("a" + c.string + "b"), (Keys{chr('a'), chr('b')})) << c.name;
    EXPECT_EQ(decode("a" + c.string + "b", true), (Keys{chr('a'), chr('b')})) << c.name << ", 8-bit meta";
  }
}

TEST(KeyDecoder, StringsAndAttributesAreKeptAsReplies) {
  KeyDecoder d;
  // Replies are sorted out while the bytes are fed, so next_reply finds them before next has been
  // called at all. The bodies come without introducer and terminator, and device attributes also
  // lose the '?' and the final 'c'.
  d.feed("\x1b_Gi=31;OK\x1b\\x\x1b]4;1;rgb:cdcd/0000/0000\x07\x1b[?62;4c\x1bPq\x1b\\", 0);
  using R = TerminalReply;
  EXPECT_EQ(d.next_reply(), (R{R::Kind::apc, "Gi=31;OK"}));
  EXPECT_EQ(d.next_reply(), (R{R::Kind::osc, "4;1;rgb:cdcd/0000/0000"}));
  EXPECT_EQ(d.next_reply(), (R{R::Kind::device_attributes, "62;4"}));
  EXPECT_EQ(d.next_reply(), (R{R::Kind::dcs, "q"}));
  EXPECT_EQ(d.next_reply(), std::nullopt);
  // The 'x' typed between two answers stays in the key stream, which is read independently of the
  // replies.
  EXPECT_EQ(d.next(0), chr('x'));
  EXPECT_EQ(d.next(1000), std::nullopt);

  // Only so many are kept, the newest; a body longer than any answer we
  // ask for is dropped, but still never typed.
  for (int i = 0; i < int(KeyDecoder::max_replies) + 5; ++i) d.feed("\x1b]" + std::to_string(i) + "\x07", 10);
  // One byte over the limit. The dropped body must not push out a stored reply either, or the
  // oldest one below would be 6.
  d.feed("\x1b]" + std::string(KeyDecoder::max_reply_body + 1, 'z') + "\x07", 10);
  // max_replies + 5 strings numbered from 0 were fed, so 0 to 4 have been pushed out and 5 is the
  // oldest left. The loop after it takes the remaining max_replies - 1.
  EXPECT_EQ(d.next_reply(), (R{R::Kind::osc, "5"}));
  for (int i = 6; i < int(KeyDecoder::max_replies) + 5; ++i) d.next_reply();
  EXPECT_EQ(d.next_reply(), std::nullopt);
  EXPECT_EQ(d.next(1000), std::nullopt);
}

TEST(KeyDecoder, IntroducersTypedAloneAreAltKeys) {
  // Alt-Shift-P sends Esc P and nothing more for a while: Alt-P, not a
  // string that would eat what comes next.
  KeyDecoder d(40);
  d.feed("\x1bP", 100);
  EXPECT_EQ(d.next(120), std::nullopt);
  EXPECT_EQ(d.next(140), ext(key::alt_p));
  d.feed("\x1bX", 200);
  // At 300 the 40 ms after Esc X have long passed, so feeding 'q' has to settle the pair as Alt-X
  // first. Otherwise 'q' would become the first byte of a string.
  d.feed('q', 300);
  EXPECT_EQ(d.next(300), ext(key::alt_x));
  EXPECT_EQ(d.next(300), chr('q'));
  d.feed("\x1b]", 400);
  d.feed('q', 500);
  EXPECT_EQ(d.next(500), chr('q'));  // Alt-] had no code on the PC
}

TEST(KeyDecoder, ALostTerminatorEatsTypingOnlyBriefly) {
  const std::int64_t t0 = 1000, limit = KeyDecoder::max_string_ms;
  {  // in time: still the string
    KeyDecoder d;
    d.feed("\x1b_Gi=31;", t0);
    // The limit is inclusive: a byte exactly max_string_ms after the start still belongs to the
    // string.
    d.feed("OK", t0 + limit);
    d.feed("\x1b\\z", t0 + limit);
    EXPECT_EQ(d.next(t0 + 2000), chr('z'));
    EXPECT_EQ(d.next_reply(), (TerminalReply{TerminalReply::Kind::apc, "Gi=31;OK"}));
  }
  {  // no terminator: typing after the time limit is typing again
    KeyDecoder d;
    d.feed("\x1b]11;rgb:00", t0);
    // This byte is swallowed but does not extend the limit, which runs from the start of the
    // string. Counted from the last byte, "bc" would still be inside, as it comes only limit - 99
    // ms after the 'a'.
    d.feed('a', t0 + 100);
    d.feed("bc", t0 + limit + 1);
    EXPECT_EQ(d.next(t0 + 2000), chr('b'));
    EXPECT_EQ(d.next(t0 + 2000), chr('c'));
    EXPECT_EQ(d.next(t0 + 2000), std::nullopt);
    EXPECT_EQ(d.next_reply(), std::nullopt);
  }
  {  // a flood without terminator: bounded in length too
    KeyDecoder d;
    // Esc P does not count towards max_string_bytes. If it did, the last two 'q' would come out as
    // keys before the 'x'.
    d.feed("\x1bP" + std::string(KeyDecoder::max_string_bytes, 'q') + "xy", t0);
    EXPECT_EQ(d.next(t0 + 2000), chr('x'));
    EXPECT_EQ(d.next(t0 + 2000), chr('y'));
    EXPECT_LE(d.held_bytes(), KeyDecoder::max_reply_body);
  }
  {  // a key sequence after a cut string is the key
    KeyDecoder d;
    // Inside a string, Esc ends it only when a backslash follows. Any other byte here cuts the
    // string off, its body is discarded without a reply, and the Esc starts a new sequence.
    d.feed("\x1b]0;title\x1b[A\x1bOP", t0);
    EXPECT_EQ(d.next(t0 + 2000), ext(key::up));
    EXPECT_EQ(d.next(t0 + 2000), ext(key::f(1)));
    EXPECT_EQ(d.next_reply(), std::nullopt);
  }
}

TEST(KeyDecoder, BoundedWhateverArrives) {
  // Random bytes at random times, rich in Esc and introducers: never more
  // keys than bytes, never more held than the bounds.
  std::uint32_t seed = 7;
  // The unsigned arithmetic wraps at 32 bits, and the division drops the low bits, whose pattern
  // repeats quickly. With the fixed seed each run of the test sees the same bytes; the second pass
  // carries on from where the first left the seed.
  auto rnd = [&seed](std::uint32_t n) { return (seed = seed * 1103515245 + 12345) / 65536 % n; };
  // There is a NUL in the middle, so the length must come from sizeof and not from strlen; one is
  // subtracted below for the terminating NUL.
  const char interesting[] = "\x1b\x1b[]P_^X\\\x07?;1c~u\xff\x00\xc3";
  for (bool meta : {false, true}) {
    KeyDecoder d;
    d.set_eight_bit_meta(meta);
    std::int64_t now = 0;
    std::size_t bytes = 0, keys = 0;
    for (int i = 0; i < 200000; ++i) {
      // Seven steps in eight leave the clock alone, so sequences often arrive whole; the others
      // add up to 399 ms, enough to cut one off.
      now += rnd(8) == 0 ? rnd(400) : 0;
      auto b = static_cast<std::uint8_t>(rnd(3) ? interesting[rnd(sizeof interesting - 1)] : rnd(256));
      d.feed(b, now);
      ++bytes;
      // Checked before anything is read, when the decoder holds the most. ASSERT stops at the
      // first breach instead of reporting it for the rest of the 200000 steps.
      ASSERT_LE(d.held_bytes(), KeyDecoder::max_held + KeyDecoder::max_reply_body);
      while (d.next(now)) ++keys;
      while (d.next_reply()) {
      }
      ASSERT_LE(keys, bytes);
    }
    while (d.next(now + 10000)) ++keys;
    EXPECT_LE(keys, bytes);
    EXPECT_EQ(d.held_bytes(), 0u) << "everything settles once the delay has passed";
  }
}

TEST(KeyDecoder, EscAndItsNeighbours) {
  // Esc [ left alone turns into two keys, while Esc O in the AltKeys table turns into Alt-O, since
  // '[' has no Alt key to stand for. A second Esc does not form a pair with the first: it may
  // begin a sequence of its own, as in Esc Esc [ A.
  check({
      {"lone Esc", "\x1b", {chr(27)}},
      {"two Esc in a row", "\x1b\x1b", {chr(27), chr(27)}},
      {"Esc Esc [ A: Esc, then Up", "\x1b\x1b[A", {chr(27), ext(key::up)}},
      {"Esc [ alone: Esc, then '['", "\x1b[", {chr(27), chr('[')}},
      {"Esc before a non-ASCII character", "\x1b\xc3\xa9", {chr(27), chr(U'é')}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  // The trailing 'x' shows that a sequence is dropped up to its last byte and no further. A
  // control byte or a new Esc ends an unfinished one and still counts itself. Once parameters have
  // come, a sequence that times out vanishes, unlike the bare Esc [ above, whose bytes are typed.
  // The overlong entry ends like Ctrl-Home but must not give that key.
  check({
      {"unknown CSI final", "\x1b[5Jx", {chr('x')}},
      {"unknown tilde code", "\x1b[99~x", {chr('x')}},
      {"private parameters", "\x1b[?1;2cx", {chr('x')}},
      {"focus report", "\x1b[Ix\x1b[O", {chr('x')}},
      {"a key of the unambiguous protocol's private range (Caps Lock)", "\x1b[57358ux", {chr('x')}},
      {"keypad centre", "\x1b[E\x1bOE\x1b[Gx", {chr('x')}},
      {"cut off by a control byte", "\x1b[1;\rx", {chr(13), chr('x')}},
      {"cut off by a new sequence", "\x1b[1;5\x1b[B", {ext(key::down)}},
      {"incomplete at the end", "x\x1b[1;5", {chr('x')}},
      {"overlong parameters", "\x1b[" + std::string(100, '1') + ";5Hx", {chr('x')}},
      {"Alt with a control key", "\x1b\x01x", {chr('x')}},
  });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  // In these sequences the last letter is 0x40 above the character meant: 'p' is 70 and gives 30,
  // '0'; 'k' is 6B and gives 2B, '+'; 'M' is 4D and gives 0D, Enter.
  check({{"digits, operators, Enter", "\x1bOp\x1bOy\x1bOk\x1bOM", {chr('0'), chr('9'), chr('+'), chr(13)}}});
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  EXPECT_EQ(d.next(100), std::nullopt);
  // The deadline is 100 + 40 = 140. At 139 one millisecond is left and no key is out; at 140
  // exactly the Esc is due. A result of -1 means that nothing is pending, so a caller may wait
  // without a timeout.
  EXPECT_EQ(d.ms_until_timeout(100), 40);
  EXPECT_EQ(d.next(139), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(139), 1);
  EXPECT_EQ(d.next(140), chr(27));
  EXPECT_EQ(d.ms_until_timeout(140), -1);
}

TEST(KeyDecoder, SequenceSplitWithinTheDelayIsOneKey) {
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  EXPECT_EQ(d.next(120), std::nullopt);
  // This byte moves the deadline from 140 to 170, which is why the read at 160 still waits.
  // Counted from the Esc, the sequence would have fallen apart before the 'A' at 165.
  d.feed('[', 130);
  EXPECT_EQ(d.next(160), std::nullopt);  // the delay counts from the last byte
  d.feed('A', 165);
  // A finished key makes the wait 0, so a caller does not sleep while there is something to read.
  EXPECT_EQ(d.ms_until_timeout(165), 0);
  EXPECT_EQ(d.next(165), ext(key::up));
  EXPECT_EQ(d.next(500), std::nullopt);
}

TEST(KeyDecoder, ByteAfterTheDelayIsNotPartOfTheSequence) {
  // The back end may read Esc and, much later, 'x' without asking in between.
  KeyDecoder d(40);
  d.feed(0x1b, 100);
  // The feed has to notice by itself that the Esc ran out at 140. Looking only at the order of the
  // bytes, it would make Alt-X of the two.
  d.feed('x', 200);
  EXPECT_EQ(d.next(200), chr(27));
  EXPECT_EQ(d.next(200), chr('x'));
}

TEST(KeyDecoder, Utf8SplitOverFeeds) {
  const std::string euro_then_emoji = "\xe2\x82\xac\xf0\x9f\x98\x80";
  KeyDecoder d(40);
  Keys got;
  for (std::size_t i = 0; i < euro_then_emoji.size(); ++i) {
    // The bytes come 1 ms apart and next is called after each, so a replacement character given
    // too early for an unfinished character would show up in the result.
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
  // More digits than the decoder may hold, so it can only skip the rest of the sequence. The 'A'
  // at 200 would be a valid final byte; it is typed only because the skipping ended 40 ms after
  // the '1' at 10.
  d.feed("\x1b[" + std::string(KeyDecoder::max_held + 60, '1'), 0);
  EXPECT_EQ(d.next(10), std::nullopt);
  d.feed('1', 10);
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
      {"a terminal string pasted is text",
       "\x1b[200~a\x1b]0;t\x07\x1b_G\x1b\\b\x1b[201~",
       {paste},
       {"a\x1b]0;t\x07\x1b_G\x1b\\b"}},
      {"a reply between pastes is no key",
       "\x1b[200~1\x1b[201~\x1b_Gi=31;OK\x1b\\\x1b[200~2\x1b[201~",
       {paste, paste},
       {"1", "2"}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, 1000);
    Keys keys;
    std::vector<std::string> texts;
    // Read at the arrival time only: a paste with its end marker must be ready at once, without
    // waiting for a delay.
    while (auto k = d.next(1000)) {
      keys.push_back(*k);
      // The bytes of both pastes are in before the first key is read, so take_paste must give the
      // text that belongs to the key just returned. An empty paste still gives a key, with an
      // empty text.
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
  // The end marker comes in three pieces 100 ms apart, each gap longer than the 40 ms escape
  // delay, and must still be recognised and kept out of the text.
  d.feed("\x1b", 600);
  d.feed("[20", 700);
  d.feed("1~", 800);
  EXPECT_EQ(d.next(800), ext(key::paste));
  EXPECT_EQ(d.take_paste(), "ab");
  d.feed("\x1b[200~lost", 1000);
  EXPECT_EQ(d.next(1000 + KeyDecoder::paste_timeout_ms - 1), std::nullopt);
  EXPECT_EQ(d.next(1000 + KeyDecoder::paste_timeout_ms), ext(key::paste));
  EXPECT_EQ(d.take_paste(), "lost");
  // The timeout also has to leave paste mode, or this 'q' would be collected as more text.
  d.feed("q", 3000);
  EXPECT_EQ(d.next(3000), chr('q'));
}

TEST(KeyDecoder, ResetDropsHeldBytes) {
  KeyDecoder d(40);
  d.feed("ab\x1b[", 0);
  // Drops the finished keys 'a' and 'b' along with the unfinished Esc [, and the deadline with
  // them. The second reset below must also leave paste mode, or the 'z' would become paste text.
  d.reset();
  EXPECT_EQ(d.next(1000), std::nullopt);
  EXPECT_EQ(d.ms_until_timeout(1000), -1);
  d.feed("\x1b[200~half a paste", 1000);  // the shell took the terminal meanwhile
  d.reset();
  d.feed("z", 1100);
  EXPECT_EQ(d.next(1100), chr('z'));
}

}  // namespace
}  // namespace platform
