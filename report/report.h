// The report program as a function of its arguments: what it would write
// to standard output and to standard error, and its exit status. With
// --output the text goes to that file instead, replaced whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace report {

namespace status {
inline constexpr int ok = 0;
inline constexpr int write_failed = 1;
inline constexpr int bad_input = 2;  // usage, unknown food or group, a bad --foods file
}  // namespace status

struct Result {
  int status = status::ok;
  std::string out;
  std::string err;
};

// args: the arguments after the program name.
Result run(const std::vector<std::string>& args);

}  // namespace report
