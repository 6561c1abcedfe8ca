// Graph pages as PNG files (libpng), for users who keep or print them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

// A file name for a page: the stem with every character other than a
// letter, digit, '-' or '_' turned into '_', then ".png". An empty stem
// gives "graph.png"; a long one is cut so the name stays a valid name.
std::string png_file_name(std::string_view stem);

// Writes 8-bit RGB pixels (three bytes each, row by row) to path through a
// temporary file beside it, renamed over path once complete, so that a
// reader never sees half a picture; a link at path is replaced, never
// followed (the name is the program's own). Failure raises
// RuntimeError(err::graphics_base + 12), the graphics I/O error.
void write_png(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);

}  // namespace platform::graphics
