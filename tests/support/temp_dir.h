// A fresh directory under /tmp for a test, entered for the test's time by
// default (the program works in its current directory). Everything the
// test changes through it is undone on destruction, also when an assertion
// ends the test early: the previous directory entered again, environment
// variables put back, immutable flags cleared and directories opened so
// that the whole tree goes, then the tree removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Environment variables set or unset, each put back as it was on
// destruction.
class SavedEnvironment {
 public:
  SavedEnvironment() = default;
  ~SavedEnvironment();
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

  void set(const std::string& name, const std::string& value);
  void unset(const std::string& name);

 private:
  void save(const std::string& name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class TempDir {
 public:
  explicit TempDir(bool enter = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::string operator/(const std::string& name) const { return (dir_ / name).string(); }

  // Files by name inside the directory. put throws when it cannot write.
  void put(const std::string& name, const std::string& bytes) const;
  std::string get(const std::string& name) const;
  void remove(const std::string& name) const;
  bool has(const std::string& name) const;
  // The names in the directory, sorted, hidden ones (temporary files) included.
  std::vector<std::string> entries() const;

  // data/ of the repository ($NUTRIMIX_DATA when set), and its files
  // copied in.
  static std::filesystem::path data_dir();
  void copy_data() const;

  // An environment variable set, or unset, until destruction.
  void set_env(const std::string& name, const std::string& value) { env_.set(name, value); }
  void unset_env(const std::string& name) { env_.unset(name); }

  // Sets or clears a file's immutable flag (chattr +i / -i); false where
  // the file system or our rights do not allow it.
  static bool set_immutable(const std::string& path, bool on = true);

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
  bool entered_;
  SavedEnvironment env_;
};

}  // namespace testing_support
