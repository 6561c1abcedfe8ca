/*
 * Checks the pixel picture functions on fixed bytes, with no terminal. Reply strings go through a
 * real KeyDecoder, whose replies feed PixelAnswers, so the tests cover the two working together
 * and the keys left over. Encoded pictures are read back, sixel by libsixel and PNG by libpng, and
 * compared with the pixels that went in. Kitty output is cut into chunks by a small parser here,
 * and the joined payloads are compared with base64 of the same PNG.
 */
#include "platform/terminal/pixel_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <cstdlib>
#include <optional>

namespace {

using platform::PixelProtocol;

TEST(PixelReplies, TheDeviceAttributesDecideAndEndTheWait) {
  using platform::Key;
  struct Case {
    std::string bytes;
    PixelProtocol protocol;
    bool complete;
    // The keys that must remain once the replies are taken out; empty means that no byte of a
    // reply leaked through as typing.
    std::vector<Key> typed;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", PixelProtocol::kitty, true, {}},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", PixelProtocol::kitty, true, {}},
      {"\x1b[?62;4;22c", PixelProtocol::sixel, true, {}},
      {"\x1b[?4c", PixelProtocol::sixel, true, {}},
      {"\x1b[?64;42;14c", PixelProtocol::none, true, {}},  // 42 and 14 are not 4
      {"\x1b[?1;2c", PixelProtocol::none, true, {}},
      {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c", PixelProtocol::none, true, {}},
      // Kitty's answer only counts before the device attributes, and is
      // never typed.
      {"\x1b[?62c\x1b_Gi=31;OK\x1b\\", PixelProtocol::none, true, {}},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4", PixelProtocol::none, false, {}},
      {"", PixelProtocol::none, false, {}},
      // Keys typed around the replies are kept for the program.
      {"a\x1b[A\x1b[?62;4cb",
       PixelProtocol::sixel,
       true,
       {Key::chr('a'), Key::ext(platform::key::up), Key::chr('b')}},
  };
  for (const Case& k : cases) {
    // A new decoder for each case, so an unfinished reply such as "ESC [?62;4" cannot swallow the
    // start of the next one.
    platform::KeyDecoder d;
    d.feed(k.bytes, 0);
    // Replies are taken in arrival order, which PixelAnswers depends on: the same kitty OK counts
    // before the device attributes and not after them.
    platform::PixelAnswers answers;
    while (auto r = d.next_reply()) answers.take(*r);
    std::vector<Key> typed;
    while (auto key = d.next(1000)) typed.push_back(*key);
    // PrintToString escapes the control bytes, so a failure message does not send the sequence
    // itself to the developer's terminal.
    EXPECT_EQ(answers.protocol(), k.protocol) << testing::PrintToString(k.bytes);
    EXPECT_EQ(answers.complete(), k.complete) << testing::PrintToString(k.bytes);
    EXPECT_EQ(typed, k.typed) << testing::PrintToString(k.bytes);
  }
}

TEST(PixelReplies, PaletteAnswers) {
  using Colour = std::optional<std::pair<int, std::uint32_t>>;
  // Each component is scaled to eight bits whatever its digit count: the single digit c becomes
  // cc, and eeee becomes ee. Five digits, a missing component, trailing characters or a colour
  // number above 255 reject the whole reply.
  const std::pair<std::string, Colour> cases[] = {
      {"4;4;rgb:0000/0000/eeee", Colour{{4, 0x0000ee}}},
      {"4;15;rgb:ff/ff/ff", Colour{{15, 0xffffff}}},
      {"4;1;rgb:c/0/0", Colour{{1, 0xcc0000}}},
      {"4;3;rgb:CDCD/cdcd/0000", Colour{{3, 0xcdcd00}}},
      {"4;255;rgb:8080/8080/8080", Colour{{255, 0x808080}}},
      {"4;4;rgb:0000/0000", std::nullopt},
      {"4;4;rgb:00000/0/0", std::nullopt},
      {"4;4;rgba:0/0/0/0", std::nullopt},
      {"4;256;rgb:0/0/0", std::nullopt},
      {"4;;rgb:0/0/0", std::nullopt},
      {"11;rgb:0/0/0", std::nullopt},
      {"4;4;rgb:0/0/0x", std::nullopt},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(platform::palette_reply(body), want) << body;
  // Every colour asked for, and the attributes request at the end.
  std::string q = platform::palette_query();
  EXPECT_TRUE(q.starts_with("\x1b]4;0;?;1;?;")) << q;
  // The string terminator directly after colour 15 shows that the list stops there.
  EXPECT_NE(q.find(";15;?\x1b\\"), std::string::npos) << q;
  EXPECT_TRUE(q.ends_with(platform::device_attributes_request)) << q;
}

TEST(PixelReplies, NeverAskedInsideAMultiplexerUnlessTheSettingSays) {
  struct Case {
    const char *term, *tmux, *sty, *setting;
    bool wanted;
  };
  const char* in_tmux = "/tmp/tmux-0/default,1,0";
  // An empty TMUX or STY counts as unset. A setting other than "0" or "1", such as "yes", decides
  // nothing, so the environment still does.
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, nullptr, true},
      {"xterm-256color", in_tmux, nullptr, nullptr, false},
      {"screen", nullptr, "1234.pts-0", nullptr, false},
      {"tmux-256color", in_tmux, nullptr, "1", true},
      {"xterm-kitty", nullptr, nullptr, "0", false},
      {"xterm", "", "", nullptr, true},
      {"xterm", in_tmux, nullptr, "yes", false},
      {"linux", nullptr, nullptr, nullptr, false},
      {"linux-16color", nullptr, nullptr, nullptr, false},
      {"linux", nullptr, nullptr, "1", true},
      {nullptr, nullptr, nullptr, nullptr, true},
  };
  for (const Case& k : cases)
    EXPECT_EQ(platform::pixel_query_wanted(k.term, k.tmux, k.sty, k.setting), k.wanted)
        << (k.term ? k.term : "-") << " " << (k.tmux ? k.tmux : "-") << " " << (k.sty ? k.sty : "-") << " "
        << (k.setting ? k.setting : "-");
}

TEST(PixelReplies, MultiplexersAreNotSentTheKittyQuery) {
  // tmux and screen take an APC string for the window title.
  struct Case {
    const char *term, *tmux, *sty;
    bool inside;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, false},
      {"xterm-kitty", "", "", false},
      {"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, true},
      {"xterm", nullptr, "99.pts-1", true},
      {"tmux-256color", nullptr, nullptr, true},  // over ssh from inside tmux
      {"screen.xterm-256color", nullptr, nullptr, true},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& k : cases) {
    bool inside = platform::inside_multiplexer(k.term, k.tmux, k.sty);
    EXPECT_EQ(inside, k.inside) << (k.term ? k.term : "-");
    std::string q = platform::pixel_query(inside);
    // Outside a multiplexer the kitty query must stand at position 0, because the reply to the
    // device attributes ends the wait. Inside one, no APC may appear at all.
    EXPECT_EQ(q.find("\x1b_"), k.inside ? std::string::npos : 0u) << (k.term ? k.term : "-");
    EXPECT_TRUE(q.ends_with(platform::device_attributes_request));
  }
}

// A picture with a few colours in stripes and a square.
std::vector<std::uint8_t> test_picture(int w, int h) {
  // Five colours stay well under the sixel limit of 256, so no colour reduction blurs the
  // comparison.
  const std::uint32_t colours[] = {0x0000aa, 0x00aa00, 0x00aaaa, 0xffffff, 0x555555};
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Stripes are seven rows high and repeat after 21. At 96 x 61 the white square covers
      // columns 25 to 47 and rows 16 to 29.
      std::uint32_t c =
          (x > w / 4 && x < w / 2 && y > h / 4 && y < h / 2) ? colours[3] : colours[(y / 7) % 3];
      // The diagonal is drawn last and wins over square and stripes; it makes a swap of rows or
      // columns, or a shift by one pixel, show up.
      if (x == y) c = colours[4];
      rgb.push_back(static_cast<std::uint8_t>(c >> 16));
      rgb.push_back(static_cast<std::uint8_t>(c >> 8));
      rgb.push_back(static_cast<std::uint8_t>(c));
    }
  return rgb;
}

TEST(SixelImage, IsOneDeviceControlStringThatDecodesToThePicture) {
  // Sixel data comes in bands of six rows, and 61 is ten bands and one row, so the decoded height
  // also checks a partly filled last band.
  const int w = 96, h = 61;
  std::vector<std::uint8_t> rgb = test_picture(w, h);
  std::string six = platform::sixel_image(rgb.data(), w, h);
  ASSERT_GT(six.size(), 4u);
  EXPECT_EQ(six.substr(0, 2), "\x1bP");
  EXPECT_EQ(six.substr(six.size() - 2), "\x1b\\");
  // The search starts after the opening ESC, so the first one found has to be that of the closing
  // terminator.
  EXPECT_EQ(six.find('\x1b', 2), six.size() - 2) << "no other control inside";

  unsigned char *pixels = nullptr, *palette = nullptr;
  int dw = 0, dh = 0, colours = 0;
  std::string copy = six;
  ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                               static_cast<int>(copy.size()), &pixels, &dw, &dh, &palette,
                                               &colours, nullptr)));
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  int wrong = 0;
  // A size mismatch above does not stop the test, so the smaller pixel count keeps the index
  // inside both buffers.
  for (int i = 0; i < std::min(w * h, dw * dh); ++i)
    for (int c = 0; c < 3; ++c)
      // Sixel colours are percentages: a step of 2.55 at most.
      if (std::abs(palette[pixels[i] * 3 + c] - rgb[static_cast<std::size_t>(i) * 3 + c]) > 3) ++wrong;
  EXPECT_EQ(wrong, 0);
  free(pixels);
  free(palette);
}

TEST(PngBytes, DecodeToThePicture) {
  const int w = 40, h = 30;
  std::vector<std::uint8_t> rgb = test_picture(w, h);
  std::vector<std::uint8_t> png = platform::png_bytes(rgb.data(), w, h);
  ASSERT_FALSE(png.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // The format is set between the two read calls: the first fills in the image's own, and
  // PNG_IMAGE_SIZE below depends on this one.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(image.width, static_cast<png_uint_32>(w));
  EXPECT_EQ(back, rgb);
}

TEST(Base64, KnownEncodings) {
  // Lengths of one, two and three bytes give two, one and no padding signs. The bytes ff fe reach
  // the end of the alphabet and would show a sign extension mistake.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
  };
  for (const auto& [in, want] : cases) {
    std::vector<std::uint8_t> bytes(in.begin(), in.end());
    EXPECT_EQ(platform::base64(bytes), want) << in;
  }
}

struct Chunk {
  std::string keys, payload;
};

// Splits kitty output into chunks, each of which must start exactly where the last one ended, so
// stray bytes between them fail the test.
std::vector<Chunk> kitty_chunks(const std::string& s) {
  std::vector<Chunk> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    EXPECT_EQ(s.compare(pos, 3, "\x1b_G"), 0) << pos;
    std::size_t end = s.find("\x1b\\", pos);
    std::size_t semi = s.find(';', pos);
    // A missing semicolon is caught too, since npos is larger than any end.
    if (end == std::string::npos || semi > end) {
      ADD_FAILURE() << "bad chunk at " << pos;
      break;
    }
    // For "ESC _Gm=0;AQID ESC \" the semicolon is at 6 and the end at 11, giving keys "m=0" and
    // payload "AQID".
    out.push_back({s.substr(pos + 3, semi - pos - 3), s.substr(semi + 1, end - semi - 1)});
    pos = end + 2;
  }
  return out;
}

TEST(KittyImage, ChunksOfAtMost4096WithMOnAllButTheLast) {
  // Noise does not compress: a PNG of several chunks.
  std::vector<std::uint8_t> noise(3 * 64 * 64);
  // A fixed seed gives the same noise on each run. The 12288 bytes become about 16384 in base64,
  // four full chunks or more, so the test below for three has room.
  std::uint32_t seed = 12345;
  for (auto& b : noise) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<std::uint8_t> png = platform::png_bytes(noise.data(), 64, 64);
  std::vector<Chunk> chunks = kitty_chunks(platform::kitty_image(png, 80, 25));
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].keys, "f=100,a=T,q=2,C=1,c=80,r=25,m=1");
  std::string data;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0");
    }
    EXPECT_LE(chunks[i].payload.size(), platform::kitty_chunk_size);
    // A payload that is not the last must hold whole groups of four base64 characters, so that
    // each chunk can be decoded by itself.
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    data += chunks[i].payload;
  }
  EXPECT_EQ(data, platform::base64(png));

  // A single chunk is first and last at once: it carries the full keys and m=0.
  std::vector<Chunk> one = kitty_chunks(platform::kitty_image(std::vector<std::uint8_t>{1, 2, 3}, 80, 25));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].keys, "f=100,a=T,q=2,C=1,c=80,r=25,m=0");
  EXPECT_EQ(one[0].payload, "AQID");
}

TEST(ScaleRgb, TakesTheNearestPixel) {
  const std::vector<std::uint8_t> two_by_two = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  std::vector<std::uint8_t> up = platform::scale_rgb(two_by_two.data(), 2, 2, 4, 3);
  std::vector<int> firsts;
  for (std::size_t i = 0; i < up.size(); i += 3) firsts.push_back(up[i]);
  // Source positions round down: target rows 0, 1 and 2 of three come from y * 2 / 3, which is 0,
  // 0 and 1.
  EXPECT_EQ(firsts, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
  std::vector<std::uint8_t> down = platform::scale_rgb(two_by_two.data(), 2, 2, 1, 1);
  EXPECT_EQ(down, (std::vector<std::uint8_t>{1, 1, 1}));
}

}  // namespace
