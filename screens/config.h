// The two configuration files read at start-up: colorcfg.dat (three
// attributes) and headcfg.dat (twelve Pantry heading lines), and the
// screens shown when one is missing or damaged.
#pragma once

#include <optional>
#include <string>

#include "platform/console/console.h"
#include "screens/display.h"

namespace screens {

inline constexpr const char* colour_file = "colorcfg.dat";
inline constexpr const char* heading_file = "headcfg.dat";

// Main, border and heading attributes (reverse left false). Nothing when a
// line is not a whole number or the file ends before its third line.
std::optional<DisplaySettings> read_colour_config(const std::string& path = colour_file);

// The first twelve lines; nothing when the file has fewer.
std::optional<HeadingTexts> read_heading_config(const std::string& path = heading_file);

enum class ConfigFile { colour, heading };

// Completes when the file is in the current directory; otherwise writes its
// error screen at the cursor, waits for one key and ends the program.
void check_config_present(platform::Console& con, ConfigFile which);

// The missing-file screen alone, at the cursor of the current window.
void write_missing_file_screen(platform::Console& con, ConfigFile which);

// The corrupted-data message at the cursor, then program end at once.
[[noreturn]] void end_with_corrupted_data(platform::Console& con);

}  // namespace screens
