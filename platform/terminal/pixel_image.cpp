/*
 * Finds out whether a terminal can show pixel pictures and turns RGB pictures into the bytes to
 * send it. The string from pixel_query goes out, the replies go through PixelAnswers::take, and
 * protocol gives the choice once the device attributes have arrived. A picture, resized by
 * scale_rgb if need be, then goes through sixel_image, or through png_bytes and kitty_image.
 * Pictures are 8-bit RGB, three bytes a pixel, with no padding between rows. Empty sizes and
 * encoder failures give an empty result, not an exception.
 */
#include "platform/terminal/pixel_image.h"

#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

// Does a device attributes parameter list ("62;4;22") name attribute 4?
bool has_attribute_4(std::string_view params) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = params.find(';', start);
    // Whole fields are compared, so "14" or "42" does not match. On the last field end is npos,
    // and substr clips the oversized length to what is left.
    if (params.substr(start, end - start) == "4") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Called by libsixel with each piece of output; priv is the string handed to sixel_output_new.
int write_to_string(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

}  // namespace

// A setting of "0" or "1" overrides the environment. Anything else, null and empty included,
// leaves the decision to the multiplexer variables and TERM.
bool pixel_query_wanted(const char* term, const char* tmux, const char* sty, const char* setting) {
  std::string_view s = setting ? setting : "";
  if (s == "0") return false;
  if (s == "1") return true;
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  std::string_view t = term ? term : "";
  return !set(tmux) && !set(sty) && t != "linux" && !t.starts_with("linux-");
}

bool inside_multiplexer(const char* term, const char* tmux, const char* sty) {
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  std::string_view t = term ? term : "";
  // TERM is looked at as well because it is passed on over ssh, where the other two variables
  // usually are not.
  return set(tmux) || set(sty) || t.starts_with("screen") || t.starts_with("tmux");
}

std::string pixel_query(bool multiplexer) {
  std::string q;
  if (!multiplexer) q += kitty_query;
  // This request must come last: PixelAnswers stops listening at its reply, so a kitty answer
  // arriving after it would be ignored.
  q += device_attributes_request;
  return q;
}

void PixelAnswers::take(const TerminalReply& reply) {
  if (complete_) return;
  // Both ends are compared, so an error such as "Gi=31;ENOENT:bad" does not count as support.
  if (reply.kind == TerminalReply::Kind::apc && reply.body.starts_with("Gi=31") &&
      reply.body.ends_with(";OK"))
    kitty_ok_ = true;
  if (reply.kind == TerminalReply::Kind::device_attributes) {
    complete_ = true;
    sixel_ = has_attribute_4(reply.body);
  }
}

PixelProtocol PixelAnswers::protocol() const {
  // Stays none even after kitty's OK until the device attributes are in. If both protocols are
  // offered, kitty wins.
  if (!complete_) return PixelProtocol::none;
  return kitty_ok_ ? PixelProtocol::kitty : sixel_ ? PixelProtocol::sixel : PixelProtocol::none;
}

std::string palette_query() {
  std::string q = "\x1b]4";
  for (int c = 0; c < 16; ++c) q += ";" + std::to_string(c) + ";?";
  q += "\x1b\\";
  // Terminals that ignore the colour question still answer this one, so its reply can mark the end
  // of the colours.
  q += device_attributes_request;
  return q;
}

// Takes the body of one colour answer: "4;1;rgb:cdcd/0000/0000" gives colour 1 and 0xCD0000.
// Anything left over after the third part makes the whole body invalid.
std::optional<std::pair<int, std::uint32_t>> palette_reply(std::string_view body) {
  if (!body.starts_with("4;")) return std::nullopt;
  body.remove_prefix(2);
  int colour = 0;
  std::size_t i = 0;
  // At most three digits are read, so the number cannot overflow, and 256 to 999 are refused
  // below. A fourth digit fails the check for ";rgb:".
  for (; i < body.size() && i < 3 && std::isdigit(static_cast<unsigned char>(body[i])); ++i)
    colour = colour * 10 + (body[i] - '0');
  if (i == 0 || colour > 255 || !body.substr(i).starts_with(";rgb:")) return std::nullopt;
  body.remove_prefix(i + 5);
  std::uint32_t rgb = 0;
  for (int part = 0; part < 3; ++part) {
    std::size_t n = 0;
    unsigned value = 0;
    // Reads up to five digits although four are the limit, so that a part that is too long is
    // noticed and refused.
    for (; n < body.size() && n < 5 && std::isxdigit(static_cast<unsigned char>(body[n])); ++n)
      value = value * 16 +
              static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(body[n]))
                                        ? body[n] - '0'
                                        : std::tolower(static_cast<unsigned char>(body[n])) - 'a' + 10);
    if (n == 0 || n > 4) return std::nullopt;
    // Scaled from n hex digits to 8 bits, as X11 colour names are.
    unsigned max = (1u << (4 * n)) - 1;
    // Rounds to the nearest value: for one digit max is 15, so 8 becomes (2040 + 7) / 15 = 136, or
    // 0x88, and f becomes 255.
    rgb = rgb << 8 | (value * 255 + max / 2) / max;
    body.remove_prefix(n);
    if (part < 2) {
      if (!body.starts_with('/')) return std::nullopt;
      body.remove_prefix(1);
    }
  }
  if (!body.empty()) return std::nullopt;
  return std::pair{colour, rgb};
}

std::vector<std::uint8_t> scale_rgb(const std::uint8_t* rgb, int width, int height, int new_width,
                                    int new_height) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0) return out;
  out.resize(static_cast<std::size_t>(new_width) * new_height * 3);
  std::uint8_t* o = out.data();
  // Takes the nearest source pixel without blending, so no new colours arise. Going from width 2
  // to 4, the columns read are 0, 0, 1, 1. The products are computed as long long because they
  // could exceed an int.
  for (int y = 0; y < new_height; ++y) {
    const std::uint8_t* row =
        rgb + static_cast<std::size_t>(y * static_cast<long long>(height) / new_height) * width * 3;
    for (int x = 0; x < new_width; ++x, o += 3)
      std::memcpy(o, row + static_cast<std::size_t>(x * static_cast<long long>(width) / new_width) * 3, 3);
  }
  return out;
}

std::string sixel_image(const std::uint8_t* rgb, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // Our pictures have few colours: index them exactly rather than let the
  // encoder guess a palette.
  std::vector<unsigned char> palette, pixels(count);
  std::unordered_map<std::uint32_t, unsigned char> index;
  bool indexed = true;
  for (std::size_t i = 0; i < count && indexed; ++i) {
    const std::uint8_t* p = rgb + i * 3;
    std::uint32_t c = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    // The size is read before the insertion, so a new colour gets the next free index, which is
    // also its place in the palette.
    auto [it, added] = index.try_emplace(c, static_cast<unsigned char>(index.size()));
    if (added) {
      // The 257th colour no longer fits in a byte and its index wraps to 0, but the loop ends here
      // and the indexes are thrown away below.
      if (index.size() > 256) indexed = false;
      palette.insert(palette.end(), p, p + 3);
    }
    pixels[i] = it->second;
  }

  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  SIXELSTATUS status = sixel_output_new(&output, write_to_string, &out, nullptr);
  if (SIXEL_SUCCEEDED(status)) {
    if (indexed) {
      // A picture of one colour gets a second palette entry, which the resize fills with black and
      // no pixel uses.
      int colours = std::max(2, static_cast<int>(index.size()));
      palette.resize(static_cast<std::size_t>(colours) * 3);
      status = sixel_dither_new(&dither, colours, nullptr);
      if (SIXEL_SUCCEEDED(status)) {
        sixel_dither_set_palette(dither, palette.data());
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
      }
    } else {
      // From here pixels holds three bytes per pixel instead of one index; the dither's pixel
      // format has to agree with that.
      pixels.assign(rgb, rgb + count * 3);
      status = sixel_dither_new(&dither, 256, nullptr);
      if (SIXEL_SUCCEEDED(status))
        status = sixel_dither_initialize(dither, pixels.data(), width, height, SIXEL_PIXELFORMAT_RGB888,
                                         SIXEL_LARGE_AUTO, SIXEL_REP_AUTO, SIXEL_QUALITY_AUTO);
    }
  }
  if (SIXEL_SUCCEEDED(status)) status = sixel_encode(pixels.data(), width, height, 8, dither, output);
  // Released on failure too; either pointer is still null if its creation was never reached.
  if (dither) sixel_dither_unref(dither);
  if (output) sixel_output_unref(output);
  if (SIXEL_FAILED(status)) return {};
  return out;
}

std::vector<std::uint8_t> png_bytes(const std::uint8_t* rgb, int width, int height, std::string* failure) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0) {
    if (failure) *failure = "no pixels";
    return out;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // First asks only for the size needed, then writes into a buffer of that size. The second call
  // sets size to the bytes really written, hence the final resize. The row stride of 0 means rows
  // without padding.
  bool ok = png_image_write_get_memory_size(image, size, 0, rgb, 0, nullptr) != 0;
  if (ok) {
    out.resize(size);
    ok = png_image_write_to_memory(&image, out.data(), &size, 0, rgb, 0, nullptr) != 0;
  }
  if (!ok && failure) *failure = image.message;
  png_image_free(&image);
  if (!ok) return {};
  out.resize(size);
  return out;
}

std::string base64(std::span<const std::uint8_t> data) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    std::uint32_t v = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
  }
  // One byte left gives two digits and "==", two give three digits and "=". The single byte 4D
  // becomes "TQ==".
  if (std::size_t left = data.size() - i) {
    std::uint32_t v = std::uint32_t{data[i]} << 16 | (left == 2 ? std::uint32_t{data[i + 1]} << 8 : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += left == 2 ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kitty_image(std::span<const std::uint8_t> png, int columns, int rows) {
  const std::string data = base64(png);
  std::string out;
  std::size_t pos = 0;
  // The body runs at least once, so empty data still gives one complete command with m=0.
  do {
    std::size_t n = std::min(kitty_chunk_size, data.size() - pos);
    bool last = pos + n == data.size();
    out += "\x1b_G";
    // Only the first piece carries the picture's settings; later ones have just the m flag, 1
    // while more follows. q=2 keeps the terminal from answering, and C=1 leaves the cursor where
    // it is.
    if (pos == 0)
      out += "f=100,a=T,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
    out += last ? "m=0;" : "m=1;";
    out.append(data, pos, n);
    out += "\x1b\\";
    pos += n;
  } while (pos < data.size());
  return out;
}

}  // namespace platform
