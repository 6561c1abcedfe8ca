// The printer and log echo: copies of all text written to the screen. The
// printer text is collected and handed to the print command
// ($NUTRIMIX_PRINT_COMMAND, else lp) when the echo is switched off; the log
// text is appended to its file ($NUTRIMIX_LOG_FILE, else nutrimix.log) as
// it comes, flushed at once, since it is read while the program runs and a
// full disk must be known now. The console owns one and reports failures.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class Echo {
 public:
  Echo() = default;
  ~Echo();  // a printer echo still on is handed over
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;

  // While set, nothing is copied (the switch window, full-screen redraws).
  bool paused = false;

  bool printer() const { return printer_; }
  bool log() const { return log_file_ != nullptr; }

  // The text to every echo that is on; false when the log could not take
  // it, which switches the log echo off.
  bool copy(std::string_view text);
  // False when the print command could not take the text when the echo
  // went off; it is off all the same.
  bool set_printer(bool on);
  // False when the log file could not be opened; the echo stays off.
  bool set_log(bool on);

 private:
  bool flush_printer();
  void close_log();

  bool printer_ = false;
  std::string printer_text_;
  std::FILE* log_file_ = nullptr;
};

}  // namespace platform
