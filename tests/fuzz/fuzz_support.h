// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer keeps the input as a crash; the replay test names it), a
// reader that takes choices and bytes off the front of the input, and a
// scratch folder for targets that read and write files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Prints the bytes of a text so that every byte shows.
inline std::string shown(std::string_view s) {
  std::ostringstream o;
  o << '"';
  for (unsigned char c : s) {
    if (c == '\\' || c == '"')
      o << '\\' << c;
    else if (c >= 0x20 && c < 0x7F)
      o << c;
    else
      o << "\\x"
        << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  }
  o << '"';
  return o.str();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(reinterpret_cast<const char*>(data)), n_(size) {}
  bool empty() const { return n_ == 0; }
  std::size_t left() const { return n_; }
  // One byte; 0 once the input is used up.
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return static_cast<std::uint8_t>(*p_++);
  }
  // A number from lo to hi, from as few bytes as the range needs.
  long long number(long long lo, long long hi) {
    unsigned long long range = static_cast<unsigned long long>(hi - lo), v = 0;
    for (unsigned long long r = range; r != 0 && n_ != 0; r >>= 8) v = (v << 8) | byte();
    return lo + static_cast<long long>(range == ~0ULL ? v : v % (range + 1));
  }
  bool flag() { return byte() & 1; }
  // Up to n bytes.
  std::string bytes(std::size_t n) {
    if (n > n_) n = n_;
    std::string s(p_, n);
    p_ += n;
    n_ -= n;
    return s;
  }
  std::string rest() { return bytes(n_); }

 private:
  const char* p_;
  std::size_t n_;
};

// The lines a text file holds by the program's line rule, worked out
// plainly: carriage returns are dropped wherever they are, a line feed ends
// a line, and what follows the last line feed is a line if anything is left.
inline std::vector<std::string> file_lines(std::string_view bytes) {
  std::string t;
  for (char c : bytes)
    if (c != '\r') t += c;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\n') continue;
    lines.push_back(t.substr(start, i - start));
    start = i + 1;
  }
  if (start < t.size()) lines.push_back(t.substr(start));
  return lines;
}

// A folder made for this process under $TMPDIR (else /tmp), removed at exit.
inline const std::filesystem::path& scratch_dir() {
  // Never destroyed, so that the removal at exit still finds it.
  static const std::filesystem::path* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/nutrimix_fuzz_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    auto* made = new std::filesystem::path(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return made;
  }();
  return *dir;
}

inline void put_file(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail(__FILE__, __LINE__, "cannot write " + p.string());
}

inline std::string get_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) fail(__FILE__, __LINE__, "cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond, what)                                                         \
  do {                                                                                 \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, std::string(#cond) + ": " + (what)); \
  } while (0)
