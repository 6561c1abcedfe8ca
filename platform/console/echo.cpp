#include "platform/console/echo.h"

#include <signal.h>

#include <cstdlib>

namespace platform {

namespace {

std::string print_command() {
  const char* c = std::getenv("NUTRIMIX_PRINT_COMMAND");
  return (c && *c) ? c : "lp";
}

std::string log_path() {
  const char* c = std::getenv("NUTRIMIX_LOG_FILE");
  return (c && *c) ? c : "nutrimix.log";
}

}  // namespace

Echo::~Echo() {
  if (printer_) flush_printer();
  close_log();
}

bool Echo::copy(std::string_view text) {
  if (paused || text.empty()) return true;
  if (printer_) printer_text_.append(text);
  if (log_file_ &&
      (std::fwrite(text.data(), 1, text.size(), log_file_) != text.size() || std::fflush(log_file_) != 0)) {
    close_log();
    return false;
  }
  return true;
}

bool Echo::set_printer(bool on) {
  if (on == printer_) return true;
  printer_ = on;
  return on || flush_printer();
}

bool Echo::set_log(bool on) {
  if (on == log()) return true;
  if (!on) {
    close_log();
    return true;
  }
  log_file_ = std::fopen(log_path().c_str(), "a");
  return log_file_ != nullptr;
}

bool Echo::flush_printer() {
  if (printer_text_.empty()) return true;
  std::string cmd = print_command() + " >/dev/null 2>&1";
  std::FILE* p = popen(cmd.c_str(), "w");
  if (!p) return false;
  // A command that ends without reading all (no printer, "not found")
  // must give a short write, not SIGPIPE, which would kill us with the
  // terminal still raw. Ignored only after popen: the command keeps its own.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  bool ok = std::fwrite(printer_text_.data(), 1, printer_text_.size(), p) == printer_text_.size();
  ok = std::fflush(p) == 0 && ok;
  sigaction(SIGPIPE, &old, nullptr);
  ok = (pclose(p) == 0) && ok;
  // Freed, not only emptied: a long print-out should not stay held.
  std::string().swap(printer_text_);
  return ok;
}

void Echo::close_log() {
  if (log_file_) std::fclose(log_file_);
  log_file_ = nullptr;
}

}  // namespace platform
