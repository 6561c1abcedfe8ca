#include "platform/graphics/png.h"

#include <string_view>

#include "platform/base/error.h"
#include "platform/os/file_write.h"
#include "platform/terminal/pixel_image.h"

namespace platform::graphics {

namespace {

constexpr int io_error = 12;
constexpr std::size_t max_stem = 200;  // well below the system's 255 bytes

[[noreturn]] void fail(const std::string& what) {
  throw RuntimeError(err::graphics_base + io_error, what);
}

}  // namespace

std::string png_file_name(std::string_view stem) {
  std::string out;
  for (char ch : stem.substr(0, max_stem)) {
    bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                ch == '-' || ch == '_';
    out += keep ? ch : '_';
  }
  if (out.empty()) out = "graph";
  return out + ".png";
}

void write_png(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
  if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3)
    fail("write_png: pixel buffer does not match " + std::to_string(width) + " x " + std::to_string(height));
  // Encoded in memory (a page is small), then written through the same
  // safe path as every other file: a reader never sees half a picture.
  std::string why;
  const std::vector<std::uint8_t> bytes = png_bytes(rgb.data(), width, height, &why);
  if (bytes.empty()) fail(path + ": " + why);
  try {
    AtomicFile out(path, false);  // our own name: a link planted there is not followed
    out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    out.commit();
  } catch (const RuntimeError& e) {
    fail(path + ": " + e.detail);
  }
}

}  // namespace platform::graphics
