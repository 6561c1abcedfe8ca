#include "platform/graphics/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error.h"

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
  std::string dir = ".", base = path;
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
  std::string tmp = dir + "/." + base + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) fail(path + ": " + std::strerror(errno));
  // mkstemp makes the file private; a picture is as readable as any file
  // the user creates.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  std::FILE* fp = fdopen(fd, "wb");
  if (!fp) {
    int e = errno;
    close(fd);
    unlink(tmp.c_str());
    fail(path + ": " + std::strerror(e));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_stdio(&image, fp, 0, rgb.data(), 0, nullptr) != 0;
  std::string why = ok ? "" : image.message;
  png_image_free(&image);
  if (ok && (std::fflush(fp) != 0 || fsync(fileno(fp)) != 0)) ok = false, why = std::strerror(errno);
  if (std::fclose(fp) != 0 && ok) ok = false, why = std::strerror(errno);
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, why = std::strerror(errno);
  if (!ok) {
    unlink(tmp.c_str());
    fail(path + ": " + why);
  }
}

}  // namespace platform::graphics
