/*
 * Chooses the directory the program works in, fills it when it is new, and makes it the current
 * one. enter_pantry_dir runs the whole sequence: a start directory that is set up ends it at once;
 * otherwise pantry_dir picks the place, default_dirs lists the sources, and prepare_pantry_dir
 * makes and fills the directory. The change of directory comes last, so a failure leaves the
 * process where it was started. Errors travel up as false with one line of text in error.
 */
#include "app/home.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/build_info.h"
#include "platform/base/error.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Unset and empty both come back as an empty string, so the later empty() tests treat them alike.
std::string env_text(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string reason(int err) {
  return std::strerror(err);
}

// One missing file rules the source out, so a new directory is not filled from two different
// installations.
bool holds_defaults(const fs::path& dir) {
  for (const char* name : default_files)
    if (!platform::file_exists((dir / name).string())) return false;
  return true;
}

// mkdir -p with mode 0700 for every directory it makes.
bool make_dirs(const fs::path& dir, std::string& error) {
  fs::path made;
  for (const fs::path& part : dir) {
    // Grows by one component a round: /h/.local is tried as /, /h and /h/.local.
    made /= part;
    // EEXIST also comes for a plain file. In the middle of the path the next mkdir then fails; at
    // the end the stat below finds it.
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    error = "nutrimix: cannot make the Pantry directory " + dir.string() + ": " + made.string() + ": " +
            reason(errno);
    return false;
  }
  struct stat st;
  // stat follows links, so a link to a directory is accepted.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "nutrimix: the Pantry directory " + dir.string() + " is not a directory";
    return false;
  }
  return true;
}

// Copies `from` to `to` unless `to` exists, through the file-writing seam:
// written under a temporary name and put in place only where nothing has
// the name, so that a copy cut short never stands as the file and a
// program started at the same moment cannot have its file replaced.
bool copy_new(const fs::path& from, const fs::path& to, std::string& error) {
  struct stat st;
  // lstat also finds a link to nowhere, which counts as the user's file and is kept.
  if (::lstat(to.c_str(), &st) == 0) return true;
  try {
    platform::File in(from.string(), platform::File::Mode::read);
    platform::AtomicFile out(to.string());
    out.copy_from(in.descriptor(), from.string());
    // Set before the commit, so the file gets its name with the mode already in place.
    out.set_mode(0600);
    out.commit(false);
    return true;
  } catch (const platform::RuntimeError& e) {
    error = "nutrimix: cannot copy " + from.string() + " to " + to.string() + ": " + e.detail;
    return false;
  }
}

}  // namespace

bool is_set_up(const fs::path& dir) {
  struct stat st;
  // lstat: a link to nowhere still says the user set this directory up.
  return ::lstat((dir / "colorcfg.dat").c_str(), &st) == 0 ||
         ::lstat((dir / "headcfg.dat").c_str(), &st) == 0;
}

std::optional<fs::path> pantry_dir(const fs::path& cwd, const HomeEnvironment& env) {
  if (is_set_up(cwd)) return cwd;
  // Joining an absolute path replaces cwd: "/n" stays /n, while "rel/p" becomes cwd/rel/p.
  if (!env.nutrimix_home.empty()) return (cwd / env.nutrimix_home).lexically_normal();
  // A relative XDG_DATA_HOME is not valid and counts as unset.
  fs::path xdg = env.xdg_data_home;
  if (xdg.is_absolute()) return (xdg / "nutrimix").lexically_normal();
  // Tested only now, because the two settings above do not need a home.
  if (env.home.empty()) return std::nullopt;
  return (cwd / env.home / ".local/share/nutrimix").lexically_normal();
}

std::vector<fs::path> default_dirs(const fs::path& executable) {
  std::vector<fs::path> dirs;
  // An executable /opt/n/bin/nutrimix gives /opt/n/share/nutrimix. An empty path means the
  // executable is unknown, and only the built-in prefix is left.
  if (!executable.empty())
    dirs.push_back((executable.parent_path() / build_info::data_dir_from_bin).lexically_normal());
  fs::path built_in = fs::path(build_info::data_dir).lexically_normal();
  // Both paths are normalised, so a plain comparison is enough to drop the duplicate.
  if (dirs.empty() || dirs.front() != built_in) dirs.push_back(built_in);
  return dirs;
}

bool prepare_pantry_dir(const fs::path& dir, const std::vector<fs::path>& sources, std::string& error) {
  if (is_set_up(dir)) return true;
  const fs::path* from = nullptr;
  for (const fs::path& s : sources)
    if (holds_defaults(s)) {
      from = &s;
      break;
    }
  if (from == nullptr) {
    error = "nutrimix: cannot set up the Pantry directory " + dir.string() + ": no installed defaults in";
    for (std::size_t i = 0; i < sources.size(); ++i) error += (i ? " or " : " ") + sources[i].string();
    return false;
  }
  // Comes after the search for a source, so missing defaults leave no empty directory behind.
  if (!make_dirs(dir, error)) return false;
  for (const char* name : default_files)
    if (!copy_new(*from / name, dir / name, error)) return false;
  return true;
}

bool enter_pantry_dir(std::string& error) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) {
    error = "nutrimix: cannot read the current directory: " + ec.message();
    return false;
  }
  if (is_set_up(cwd)) return true;
  HomeEnvironment env{env_text("NUTRIMIX_HOME"), env_text("XDG_DATA_HOME"), env_text("HOME")};
  // The password entry stands in for an unset HOME; both the entry and its directory field may be
  // null.
  if (env.home.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) env.home = pw->pw_dir;
  std::optional<fs::path> dir = pantry_dir(cwd, env);
  if (!dir) {
    error = "nutrimix: no place for the Pantry directory: HOME is not set (set NUTRIMIX_HOME to one)";
    return false;
  }
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, ec is set and an empty path goes in, which leaves the built-in
  // prefix alone.
  if (!prepare_pantry_dir(*dir, default_dirs(ec ? fs::path() : exe), error)) return false;
  // Has to come before chdir: started in /w, "session.log" becomes /w/session.log. The early
  // return for a set-up directory needs no such change, since the current directory stays the
  // same.
  for (const char* name : {"NUTRIMIX_LOG_FILE", "NUTRIMIX_GRAPH_DIR"}) {
    fs::path p = env_text(name);
    if (!p.empty() && p.is_relative()) ::setenv(name, (cwd / p).c_str(), 1);
  }
  if (::chdir(dir->c_str()) != 0) {
    error = "nutrimix: cannot enter the Pantry directory " + dir->string() + ": " + reason(errno);
    return false;
  }
  return true;
}

}  // namespace app
