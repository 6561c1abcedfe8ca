/*
 * Checks the pixel-picture helpers: parsing terminal replies, deciding whether to ask, the query
 * itself over a pseudo-terminal, and the encoders and scaler. Pictures from test_picture are
 * encoded, decoded again by libsixel or libpng and compared with the source pixels; kitty output
 * is split by kitty_chunks instead. In the query tests, FakeTerminal's thread plays the terminal
 * on the master side while the test calls the query on the slave side.
 */
#include "platform/pixel_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sixel.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using platform::PixelProtocol;

TEST(PixelReplies, TheDeviceAttributesDecideAndEndTheWait) {
  struct Case {
    std::string bytes;
    PixelProtocol protocol;
    bool complete;
    std::string other;
  };
  // A kitty OK wins over attribute 4, so the first row is kitty though it has both. Without the
  // final 'c' the attributes are unfinished: the row ending in "?62;4" yields no protocol even
  // after kitty's OK, and its partial bytes stay in other.
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", PixelProtocol::kitty, true, ""},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", PixelProtocol::kitty, true, ""},
      {"\x1b[?62;4;22c", PixelProtocol::sixel, true, ""},
      {"\x1b[?4c", PixelProtocol::sixel, true, ""},
      {"\x1b[?64;42;14c", PixelProtocol::none, true, ""},  // 42 and 14 are not 4
      {"\x1b[?1;2c", PixelProtocol::none, true, ""},
      {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c", PixelProtocol::none, true, ""},
      // Kitty's answer only counts before the device attributes.
      {"\x1b[?62c\x1b_Gi=31;OK\x1b\\", PixelProtocol::none, true, "\x1b_Gi=31;OK\x1b\\"},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4", PixelProtocol::none, false, "\x1b[?62;4"},
      {"", PixelProtocol::none, false, ""},
      // Keys typed around the replies are kept for the program.
      {"a\x1b[A\x1b[?62;4cb", PixelProtocol::sixel, true, "a\x1b[Ab"},
  };
  for (const Case& k : cases) {
    platform::PixelReplies r = platform::parse_pixel_replies(k.bytes);
    EXPECT_EQ(r.protocol, k.protocol) << testing::PrintToString(k.bytes);
    EXPECT_EQ(r.complete, k.complete) << testing::PrintToString(k.bytes);
    EXPECT_EQ(r.other, k.other) << testing::PrintToString(k.bytes);
  }
}

TEST(PixelReplies, NeverAskedInsideAMultiplexerUnlessTheSettingSays) {
  struct Case {
    const char *term, *tmux, *sty, *setting;
    bool wanted;
  };
  const char* in_tmux = "/tmp/tmux-0/default,1,0";
  // Setting "1" asks even under tmux or on the Linux console, and "0" refuses even for kitty.
  // Other text such as "yes" counts as unset, and so do empty TMUX and STY.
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
  // A null char pointer must not be streamed, so unset variables print as "-".
  for (const Case& k : cases)
    EXPECT_EQ(platform::pixel_query_wanted(k.term, k.tmux, k.sty, k.setting), k.wanted)
        << (k.term ? k.term : "-") << " " << (k.tmux ? k.tmux : "-") << " " << (k.sty ? k.sty : "-") << " "
        << (k.setting ? k.setting : "-");
}

// A pseudo-terminal whose far end answers the query as a terminal would.
struct FakeTerminal {
  // Both stay -1 when openpty fails, which the tests' ASSERT_GE on slave catches.
  int master = -1, slave = -1;
  // Filled by the answerer thread; join it before reading this.
  std::string asked;
  std::thread answerer;

  explicit FakeTerminal(std::string reply) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    // The thread uses this object until it is joined, so the object must stay in place. reply is
    // copied because the parameter ends with the constructor.
    answerer = std::thread([this, reply] {
      char buf[256];
      // One read may return only part of the query; the answer waits for its full length.
      while (asked.size() < platform::pixel_query.size()) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return;
        asked.append(buf, static_cast<std::size_t>(n));
      }
      // An empty reply plays a silent terminal.
      if (!reply.empty()) (void)!::write(master, reply.data(), reply.size());
    });
  }
  ~FakeTerminal() {
    // Joined before the descriptors close, since the thread may still be using master. A test may
    // have joined it already.
    if (answerer.joinable()) answerer.join();
    ::close(master);
    ::close(slave);
  }
};

TEST(PixelQuery, AnswersFromAPseudoTerminal) {
  struct Case {
    std::string reply;
    PixelProtocol protocol;
    std::string typed;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", PixelProtocol::kitty, ""},
      {"x\x1b[?62;4;22c", PixelProtocol::sixel, "x"},
      {"\x1b[?62;22c", PixelProtocol::none, ""},
  };
  for (const Case& k : cases) {
    FakeTerminal t(k.reply);
    ASSERT_GE(t.slave, 0);
    termios before;
    ASSERT_EQ(tcgetattr(t.slave, &before), 0);
    std::string typed;
    EXPECT_EQ(platform::query_pixel_protocol(t.slave, t.slave, 2000, typed), k.protocol)
        << testing::PrintToString(k.reply);
    EXPECT_EQ(typed, k.typed);
    termios after;
    ASSERT_EQ(tcgetattr(t.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);  // modes put back
    // The join makes asked complete before it is compared.
    t.answerer.join();
    EXPECT_EQ(t.asked, platform::pixel_query);
  }
}

// The wait ends at the timeout given, not before (a late answer would be
// taken for keys) and not much after; the upper bound is generous, as a busy
// machine may run us late.
TEST(PixelQuery, ATerminalThatDoesNotAnswerCostsOnlyTheTimeout) {
  using std::chrono::milliseconds;
  // Two values show that the argument is obeyed: a fixed wait of 100 ms would miss the lower bound
  // of 390 at the second.
  for (int timeout : {100, 400}) {
    FakeTerminal t("");
    ASSERT_GE(t.slave, 0);
    std::string typed;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::query_pixel_protocol(t.slave, t.slave, timeout, typed), PixelProtocol::none);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(timeout - 10)) << timeout;
    EXPECT_LT(took, milliseconds(timeout + 3000)) << timeout;
  }
}

// A picture with a few colours in stripes and a square.
std::vector<std::uint8_t> test_picture(int w, int h) {
  const std::uint32_t colours[] = {0x0000aa, 0x00aa00, 0x00aaaa, 0xffffff, 0x555555};
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Stripes are 7 rows high and repeat every 21: row 15 gives 15 / 7 = 2, so colours[2]. The
      // square's bounds are strict; at 96 x 61 it covers x 25 to 47 and y 16 to 29.
      std::uint32_t c =
          (x > w / 4 && x < w / 2 && y > h / 4 && y < h / 2) ? colours[3] : colours[(y / 7) % 3];
      // Comes last so that the diagonal crosses stripes and square alike.
      if (x == y) c = colours[4];
      rgb.push_back(static_cast<std::uint8_t>(c >> 16));
      rgb.push_back(static_cast<std::uint8_t>(c >> 8));
      rgb.push_back(static_cast<std::uint8_t>(c));
    }
  return rgb;
}

TEST(SixelImage, IsOneDeviceControlStringThatDecodesToThePicture) {
  // Sixel data runs in bands of six rows, so 61 rows leave a last band of one row.
  const int w = 96, h = 61;
  std::vector<std::uint8_t> rgb = test_picture(w, h);
  std::string six = platform::sixel_image(rgb.data(), w, h);
  // Fatal, because the offsets from the end below would wrap on a shorter string.
  ASSERT_GT(six.size(), 4u);
  EXPECT_EQ(six.substr(0, 2), "\x1bP");
  EXPECT_EQ(six.substr(six.size() - 2), "\x1b\\");
  EXPECT_EQ(six.find('\x1b', 2), six.size() - 2) << "no other control inside";

  unsigned char *pixels = nullptr, *palette = nullptr;
  int dw = 0, dh = 0, colours = 0;
  std::string copy = six;
  // The decoder gives one palette index per pixel and RGB triples in palette; it allocates both
  // buffers, and we free them.
  ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                               static_cast<int>(copy.size()), &pixels, &dw, &dh, &palette,
                                               &colours, nullptr)));
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  int wrong = 0;
  // A size mismatch above does not stop the test, so the smaller area keeps the loop inside both
  // pictures.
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
  // Must precede PNG_IMAGE_SIZE, which works from the format: 40 x 30 x 3 = 3600 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(image.width, static_cast<png_uint_32>(w));
  // PNG is lossless, so no tolerance is needed here.
  EXPECT_EQ(back, rgb);
}

TEST(Base64, KnownEncodings) {
  // Lengths leave remainders of 0, 1 and 2 bytes, for each amount of padding.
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

// Walks the string chunk by chunk. A chunk lacking its ';' or terminator is recorded as a failure
// and ends the walk, so the result may be short.
std::vector<Chunk> kitty_chunks(const std::string& s) {
  std::vector<Chunk> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    EXPECT_EQ(s.compare(pos, 3, "\x1b_G"), 0) << pos;
    std::size_t end = s.find("\x1b\\", pos);
    std::size_t semi = s.find(';', pos);
    // npos is the largest value, so a missing ';' also counts as lying past the end.
    if (end == std::string::npos || semi > end) {
      ADD_FAILURE() << "bad chunk at " << pos;
      break;
    }
    // With keys "a=T" at pos 0, semi is 6: the keys are 3 characters from 3, and the payload
    // starts at 7.
    out.push_back({s.substr(pos + 3, semi - pos - 3), s.substr(semi + 1, end - semi - 1)});
    pos = end + 2;
  }
  return out;
}

TEST(KittyImage, ChunksOfAtMost4096WithMOnAllButTheLast) {
  // Noise does not compress: a PNG of several chunks.
  std::vector<std::uint8_t> noise(3 * 64 * 64);
  std::uint32_t seed = 12345;
  // The fixed seed repeats the same noise on every run.
  for (auto& b : noise) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<std::uint8_t> png = platform::png_bytes(noise.data(), 64, 64);
  std::vector<Chunk> chunks = kitty_chunks(platform::kitty_image(png, 80, 25));
  // 12288 bytes of noise become at least 16384 base64 characters, well over two full chunks.
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].keys, "f=100,a=T,q=2,C=1,c=80,r=25,m=1");
  std::string data;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0");
    }
    EXPECT_LE(chunks[i].payload.size(), platform::kitty_chunk_size);
    // Base64 works in groups of four characters, so a cut elsewhere would split a group between
    // chunks.
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    data += chunks[i].payload;
  }
  EXPECT_EQ(data, platform::base64(png));

  // Nothing decodes these bytes, so they need not be a PNG. A sole chunk is first and last at
  // once: full keys, but m=0.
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
  // Three rows from two: y * 2 / 3 rounds down to 0, 0, 1, so the first source row appears twice.
  EXPECT_EQ(firsts, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
  std::vector<std::uint8_t> down = platform::scale_rgb(two_by_two.data(), 2, 2, 1, 1);
  EXPECT_EQ(down, (std::vector<std::uint8_t>{1, 1, 1}));
}

}  // namespace
