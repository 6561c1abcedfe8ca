/*
 * Makes scratch directories, removes them however a test has locked them, and keeps changes to the
 * environment reversible. The constructor notes the current directory before it enters the new
 * one; the destructor leaves first, then unlocks the tree, then removes it. Environment variables
 * go back after that, when the member holding them is destroyed.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

bool change_flags(const std::string& path, int set, int clear) {
  // O_NOFOLLOW makes a link fail to open instead of changing its target, and O_NONBLOCK keeps the
  // open from hanging on a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    int wanted = (flags | set) & ~clear;
    // With nothing to change the write is skipped, so clearing a flag that is not set succeeds
    // even without the right to set flags.
    ok = wanted == flags || ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0;
  }
  ::close(fd);
  return ok;
}

// Makes the tree removable: no immutable or append-only file or directory,
// every directory open to its owner. Links are not followed.
void unlock_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
  // This has to come before the chmod below, which fails on a directory that is still immutable.
  change_flags(path, 0, FS_IMMUTABLE_FL | FS_APPEND_FL);
  if (!S_ISDIR(st.st_mode)) return;
  // Only missing owner bits are added: 0555 becomes 0755, and 0 becomes 0700.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return;
  // Names are gathered first so that the directory is closed before the descent, and a deep tree
  // does not hold one descriptor per level.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(path + "/" + name);
  }
  ::closedir(d);
  for (const std::string& name : names) unlock_tree(name);
}

}  // namespace

TempDir::TempDir(bool enter) : previous_(fs::current_path()), entered_(enter) {
  char tmpl[] = "/tmp/nutrimix_test_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  if (enter) fs::current_path(dir_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code forms are used because an exception must not leave a destructor.
  if (entered_) fs::current_path(previous_, ec);
  unlock_tree(dir_.string());
  fs::remove_all(dir_, ec);
}

void TempDir::put(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.good()) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::get(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDir::remove(const std::string& name) const {
  fs::remove(dir_ / name);
}

bool TempDir::has(const std::string& name) const {
  return fs::exists(dir_ / name);
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path TempDir::data_dir() {
  const char* env = std::getenv("NUTRIMIX_DATA");
  // An empty variable counts as unset. Three parents lead from /r/tests/support/temp_dir.cpp to
  // /r, giving /r/data.
  return (env && *env) ? fs::path(env)
                       : fs::path(__FILE__).parent_path().parent_path().parent_path() / "data";
}

void TempDir::copy_data() const {
  for (const auto& e : fs::directory_iterator(data_dir()))
    fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
}

SavedEnvironment::~SavedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

void SavedEnvironment::save(const std::string& name) {
  // Only the first save of a name counts; a second would record the test's own value as the old
  // one.
  for (const auto& saved : saved_)
    if (saved.first == name) return;
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

void SavedEnvironment::set(const std::string& name, const std::string& value) {
  save(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void SavedEnvironment::unset(const std::string& name) {
  save(name);
  ::unsetenv(name.c_str());
}

bool TempDir::set_immutable(const std::string& path, bool on) {
  return on ? change_flags(path, FS_IMMUTABLE_FL, 0) : change_flags(path, 0, FS_IMMUTABLE_FL);
}

}  // namespace testing_support
