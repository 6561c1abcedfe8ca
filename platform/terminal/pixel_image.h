// Pictures for terminals that can show pixels: the two ways we know of
// (sixel, and kitty's graphics protocol), how to tell whether a terminal
// has one, and the bytes that show a picture. Everything here is a pure
// function of its input, so tests need no terminal.
//
// The query goes out when the first picture is about to be shown, never at
// start-up: kitty's graphics query followed by the primary device
// attributes request. Every terminal answers the latter, so its reply ends
// the wait; a kitty answer that came first means kitty graphics, attribute
// 4 in the reply means sixel. The replies come back through the key
// decoder, which keeps them from ever being taken for keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace platform {

enum class PixelProtocol { none, sixel, kitty };

inline constexpr std::string_view kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view device_attributes_request = "\x1b[c";

// Whether to ask at all, from TERM, TMUX, STY and NUTRIMIX_PIXELS (null
// when unset): "0" never, "1" always; otherwise not inside tmux or screen,
// which answer for themselves and do not pass pictures through, nor on the
// Linux console, which has no pictures and would print the query.
bool pixel_query_wanted(const char* term, const char* tmux, const char* sty, const char* setting);

// Inside tmux or screen (by TMUX, STY or TERM), which take an APC string
// for the window title: the query is then the device attributes alone.
bool inside_multiplexer(const char* term, const char* tmux, const char* sty);
std::string pixel_query(bool multiplexer);

// Gathers the replies to pixel_query.
class PixelAnswers {
 public:
  void take(const TerminalReply& reply);
  bool complete() const { return complete_; }  // the device attributes have come
  PixelProtocol protocol() const;

 private:
  bool kitty_ok_ = false, sixel_ = false, complete_ = false;
};

// Asks for the terminal's 16 palette colours, then its device attributes
// as the end of the answers.
std::string palette_query();
// A palette reply "4;N;rgb:R/G/B" (1 to 4 hex digits each) as colour N and
// 0xRRGGBB; nothing for anything else.
std::optional<std::pair<int, std::uint32_t>> palette_reply(std::string_view body);

// RGB pixels (three bytes each, row by row) resized by taking the nearest.
std::vector<std::uint8_t> scale_rgb(const std::uint8_t* rgb, int width, int height, int new_width,
                                    int new_height);

// The picture as one sixel image, DCS to ST, 7-bit controls. Pictures of
// up to 256 colours keep them exactly; more are reduced to 256. Empty when
// the encoder fails.
std::string sixel_image(const std::uint8_t* rgb, int width, int height);

// The picture as a PNG file's bytes, for the terminal and for files alike;
// empty on failure, and then *failure (when given) says why.
std::vector<std::uint8_t> png_bytes(const std::uint8_t* rgb, int width, int height,
                                    std::string* failure = nullptr);

std::string base64(std::span<const std::uint8_t> data);

// A PNG shown at the cursor over columns x rows cells, the cursor left
// where it is, no reply asked for: base64 in chunks of at most 4096 bytes,
// m=1 on every chunk but the last.
std::string kitty_image(std::span<const std::uint8_t> png, int columns, int rows);
inline constexpr std::size_t kitty_chunk_size = 4096;
// Removes every picture we placed, and frees its data.
inline constexpr std::string_view kitty_delete_all = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace platform
