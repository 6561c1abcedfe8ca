/*
 * Turns a run-time error number into a message looked up in a text file, shows it in a window and
 * waits for a key. guarded_run catches an error and passes its number to error_report, while
 * facility_error_report shows a smaller window and then reselects the one that was current. Both
 * run the registered cleanups after making their window and before the lookup. A run-time error
 * inside a report ends the program through ProgramEnd. The cleanups sit in one map shared by the
 * whole program, which ReportCleanup objects join when built and leave when destroyed.
 */
#include "errors/report.h"

#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/os/files.h"
#include "screens/windows.h"

namespace errors {

namespace {

constexpr const char* message_file = "ERRMSG.ERR";
namespace win = screens::win;

// The line of the entry for `digits`: it begins with them and the next
// character is not a digit, so that 70 does not take the line of 7002.
bool is_entry_for(std::string_view line, std::string_view digits) {
  // On a line shorter than the digits, substr yields just what is there, so the comparison fails
  // without a range error.
  if (line.substr(0, digits.size()) != digits) return false;
  // The size test comes first: a line holding only the number is an entry, and the next character
  // is read only if there is one.
  return line.size() == digits.size() || line[digits.size()] < '0' || line[digits.size()] > '9';
}

// The first matching entry wins, and its text is the whole line, digits included.
Message lookup(const std::string& file_name, int number) {
  const std::string digits = std::to_string(number);
  std::optional<platform::File> f;
  try {
    f.emplace(file_name, platform::File::Mode::read);
    std::optional<std::string> line;
    while ((line = f->read_line())) {
      if (!is_entry_for(*line, digits)) continue;
      Message m{std::move(*line), {}};
      // The help runs on to the next '#', across lines.
      while ((line = f->read_line())) {
        // Without a '#', hash is npos and the append takes the whole line. Lines "ab" and "c#d"
        // give the help "ab", a line end, "c"; if the file ends first, the help gathered so far
        // stands.
        std::size_t hash = line->find('#');
        m.help.append(*line, 0, hash);
        if (hash != std::string::npos) break;
        m.help += '\n';
      }
      return m;
    }
  } catch (const platform::RuntimeError& e) {
    if (e.number == platform::err::out_of_memory || e.number == platform::err::not_enough_memory)
      return {digits + " + Memory overflow", {}};
    // Not there or not readable: the case the report's own lines explain.
    return {digits + " (" + file_name + " can not be opened)", {}};
  }
  return {digits + " No error messages", {}};
}

// Built on first use, so even a static ReportCleanup finds the map ready. Its order by id is the
// order of registration.
std::map<int, std::function<void()>>& cleanups() {
  static std::map<int, std::function<void()>> list;
  return list;
}

void run_cleanups() {
  // A copy: a cleanup may remove itself.
  std::vector<std::function<void()>> now;
  for (const auto& [id, fn] : cleanups()) now.push_back(fn);
  for (const auto& fn : now) fn();
}

[[noreturn]] void end_for_error_in_report(int number) {
  // The first value keeps the low eight bits, so 300 becomes 44; the text carries the full number.
  throw platform::ProgramEnd{
      number & 0xFF, "nutrimix: run-time error " + std::to_string(number) + " while reporting an error"};
}

// Runs a report; a run-time error inside it is not reported again but ends
// the program.
template <typename Fn>
void as_report(Fn&& fn) {
  try {
    fn();
  } catch (const platform::RuntimeError& e) {
    end_for_error_in_report(e.number);
  } catch (const std::bad_alloc&) {
    end_for_error_in_report(platform::err::out_of_memory);
  }
}

// Here number is the window's id, as later given to remove, not an error number.
void make_error_window(platform::Console& con, int number, int row, int col, int height, int width) {
  con.make_window({number, 7, 7, "ERROR", row, col, height, width});
}

// Lines both forms share, the full form's lines 9 to 11 and 13 to 17.
constexpr std::string_view help_lines[] = {
    "If you just get an error number here and no message,",
    "you get more information when you have the file 'Errmsg.err' in",
    "the same directory you run the program in, with the current",
};
constexpr std::string_view closing_lines[] = {
    "or on the disk which is used by the program.",
    "",
    "Make corrections and continue or rerun program",
    "",
    "Press the Space Bar to Continue",
};

// The lines, each but the last followed by a line end.
void write_form(platform::Console& con, std::initializer_list<std::string_view> head,
                std::string_view directory_line) {
  for (std::string_view l : head) {
    con.write(l);
    con.newline();
  }
  for (std::string_view l : help_lines) {
    con.write(l);
    con.newline();
  }
  con.write(directory_line);
  for (std::string_view l : closing_lines) {
    // The line end goes before each line because directory_line was left without one. The full
    // form comes to 8 + 3 + 1 + 5 = 17 lines in a window of height 19.
    con.newline();
    con.write(l);
  }
}

void full_form(platform::Console& con, const std::string& message) {
  write_form(con,
             {"", "Sorry; the error ", message, "       has occured in your program", "",
              "Make sure you are in the right directory",
              "Make sure you have graphics drivers and files in correct directory", ""},
             "directory set to it -- or put Errmsg.err (or driver) in the directory");
}

void short_form(platform::Console& con, int number) {
  const std::string n = std::to_string(number) + " : ";
  write_form(con,
             {"", "Sorry; the error", n, "     has occured in your program.",
              "Make sure you are in the right directory",
              "Make sure you have graphics drivers and files in correct directory", ""},
             "directory set to it -- or put errmsg.err (or the driver) in the directory");
}

}  // namespace

Message lookup_message(const std::string& file_name, int number) {
  try {
    return lookup(file_name, number);
  } catch (const std::bad_alloc&) {
    return {std::to_string(number) + " + Memory overflow", {}};
  }
}

void error_report(platform::Console& con, int number) {
  // Number 0 is no error: it ends the program with status 0 and no text, before a window is made.
  if (number == 0) throw platform::ProgramEnd{0, {}};
  as_report([&] {
    con.clear();
    make_error_window(con, win::error, 4, 2, 19, 75);
    run_cleanups();
    full_form(con, lookup_message(message_file, number).text);
    if (!con.read_key()) {
      // Ctrl-Z: the short form, which needs no file.
      con.remove(win::error, true);
      make_error_window(con, win::error, 4, 2, 19, 75);
      short_form(con, number);
      con.read_key();
    }
    con.remove(win::error, true);
    con.remove(win::utility, true);
  });
}

void facility_error_report(platform::Console& con, int number) {
  as_report([&] {
    const int previous = con.current();
    // If the error window is already up, a second id is used, so removing this one leaves the
    // first in place.
    const int window = con.exists(win::error) ? win::nested_error : win::error;
    make_error_window(con, window, 10, 10, 8, 60);
    run_cleanups();
    const std::string message = lookup_message(message_file, number).text;
    con.newline();
    con.write(" " + message);
    con.newline();
    con.newline();
    con.write("  Press the Space Bar or Esc to Continue");
    con.read_key();
    con.remove(window, true);
    con.remove(win::utility, true);
    // The facility carries on where it was writing.
    if (previous != 0 && con.exists(previous)) con.select(previous);
  });
}

bool guarded_run(platform::Console& con, const std::function<void()>& fn) {
  int number = 0;
  try {
    fn();
    return true;
  } catch (const platform::RuntimeError& e) {
    number = e.number;
  } catch (const std::bad_alloc&) {
    number = platform::err::out_of_memory;
  }
  // Reporting happens after fn has unwound, so a ReportCleanup local to fn is already gone and its
  // function does not run here.
  error_report(con, number);
  return false;
}

ReportCleanup::ReportCleanup(std::function<void()> fn) {
  static int next_id = 0;
  id_ = ++next_id;
  cleanups().emplace(id_, std::move(fn));
}

ReportCleanup::~ReportCleanup() {
  cleanups().erase(id_);
}

}  // namespace errors
