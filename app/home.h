// The Pantry directory: where the program works and the user's files live.
// A directory set up for the program is used as it is; started anywhere
// else, the program makes its own directory from the installed defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The settings the choice reads, taken from the environment by the caller
// (empty for unset).
struct HomeEnvironment {
  std::string nutrimix_home;  // NUTRIMIX_HOME
  std::string xdg_data_home;  // XDG_DATA_HOME
  std::string home;           // HOME
};

// The files a new Pantry directory starts with. The two configuration files
// come last: a directory holding either counts as set up, so a copy cut
// short leaves one that is filled again at the next start.
inline constexpr const char* default_files[] = {"ERRMSG.ERR", "food.hlp", "info", "headcfg.dat",
                                                "colorcfg.dat"};

// Holds colorcfg.dat or headcfg.dat. There the missing-file screens tell
// the user what is wrong, so nothing is added.
bool is_set_up(const std::filesystem::path& dir);

// The Pantry directory for a start in `cwd` (absolute): `cwd` when set up,
// else NUTRIMIX_HOME, else $XDG_DATA_HOME/nutrimix, else
// $HOME/.local/share/nutrimix. Nothing when there is no home to put it in.
std::optional<std::filesystem::path> pantry_dir(const std::filesystem::path& cwd, const HomeEnvironment& env);

// Where the installed defaults may be, in the order they are tried:
// beside the executable (a moved install), then the prefix built in.
std::vector<std::filesystem::path> default_dirs(const std::filesystem::path& executable);

// Makes `dir` (mode 0700, missing parents too) and, unless it is set up,
// copies in the defaults from the first of `sources` that holds them all;
// a file already there is kept. On failure: false, and one line naming the
// paths in `error`.
bool prepare_pantry_dir(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& sources,
                        std::string& error);

// The whole rule for this process: choose, prepare and enter the Pantry
// directory. A relative NUTRIMIX_LOG_FILE or NUTRIMIX_GRAPH_DIR keeps
// meaning the directory the user started in.
bool enter_pantry_dir(std::string& error);

}  // namespace app
