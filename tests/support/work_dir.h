// A fresh working directory for tests of code that reads files of the
// current directory: made under /tmp, entered, and on destruction left and
// removed. The data files of the repository can be copied in.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// The repository's data files: $NUTRIMIX_DATA, else data/ beside this folder.
inline std::filesystem::path data_dir() {
  const char* env = std::getenv("NUTRIMIX_DATA");
  return (env && *env) ? std::filesystem::path(env)
                       : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
}

class WorkDir {
 public:
  WorkDir() : previous_(std::filesystem::current_path()) {
    char tmpl[] = "/tmp/nutrimix_work_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.good()) throw std::runtime_error("cannot write " + name);
  }
  void remove(const std::string& name) const { std::filesystem::remove(dir_ / name); }

  // The files of data/.
  void copy_data() const {
    for (const auto& e : std::filesystem::directory_iterator(data_dir()))
      std::filesystem::copy_file(e.path(), dir_ / e.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace testing_support
