// The three ways an operation leaves early. Each has one mechanism and one
// place that catches it:
//   RuntimeError  - a numbered run-time error, caught by the error guards;
//   ReturnToMenu  - abandon the section, caught only by the menu loop;
//   ProgramEnd    - stop the program, caught only in main.
// Giving up (Esc, Ctrl-Z, an unknown food) is not an exception: it is an
// ordinary result (std::optional, an outcome enum).
#pragma once

#include <exception>
#include <string>

namespace platform {

// Run-time error numbers raised by the platform. ERRMSG.ERR explains each.
namespace err {
// 7000 + DOS error code for failing file and system operations.
inline constexpr int dos_base = 7000;
inline constexpr int file_not_found = 7002;
inline constexpr int path_not_found = 7003;
inline constexpr int too_many_open_files = 7004;
inline constexpr int access_denied = 7005;
inline constexpr int invalid_handle = 7006;
inline constexpr int not_enough_memory = 7008;
inline constexpr int invalid_drive = 7015;
inline constexpr int not_same_device = 7017;
inline constexpr int no_more_files = 7018;
inline constexpr int write_protected = 7019;
inline constexpr int write_fault = 7029;
inline constexpr int read_fault = 7030;
inline constexpr int sharing_violation = 7032;
inline constexpr int disk_full = 7039;
inline constexpr int file_exists = 7080;
inline constexpr int invalid_parameter = 7087;
inline constexpr int invalid_name = 7123;
inline constexpr int name_too_long = 7206;
// No DOS code says it: a FIFO, device or socket named where a file is needed.
inline constexpr int not_a_file = 7250;

// Window facility.
inline constexpr int window_number = 1801;   // number outside 1 to 127
inline constexpr int window_fit = 1802;      // does not fit 80 x 25
inline constexpr int window_missing = 1803;  // no such window / none current
inline constexpr int cursor_outside = 1804;  // cursor placed outside the window

// Memory and arithmetic.
inline constexpr int out_of_memory = 203;
inline constexpr int text_too_large = 204;  // a file too large to hold as one text

// Printer and log echo of screen output.
inline constexpr int printer_echo = 160;
inline constexpr int log_echo = 161;

// Graphics: 1700 plus the magnitude of the graphics error code.
inline constexpr int graphics_base = 1700;
}  // namespace err

struct RuntimeError : std::exception {
  explicit RuntimeError(int n, std::string detail = {}) : number(n), detail(std::move(detail)) {}
  const char* what() const noexcept override { return "run-time error"; }
  int number;
  std::string detail;  // for developers only; users see ERRMSG.ERR's text
};

struct ReturnToMenu {};

struct ProgramEnd {
  explicit ProgramEnd(int status = 0, std::string notice = {}) : status(status), notice(std::move(notice)) {}
  int status;
  std::string notice;  // one line for the terminal after it is restored
};

}  // namespace platform
