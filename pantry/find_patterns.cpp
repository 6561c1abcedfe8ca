#include "pantry/find_patterns.h"

#include <optional>
#include <string>

#include "errors/report.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"
#include "screens/windows.h"

namespace pantry {

namespace {

namespace win = screens::win;

// A line that is a whole number of 0 or more; nothing otherwise (Esc, not
// a number, or a negative count, for which the rule has no sound meaning).
std::optional<long> ask_count(platform::Console& con) {
  std::optional<std::string> line = con.read_line();
  if (!line) return std::nullopt;
  std::optional<int> n = platform::parse_whole_number(*line);
  if (!n || *n < 0) return std::nullopt;
  return *n;
}

}  // namespace

void find_patterns(platform::Console& con, const platform::UserMenuRequest& req) {
  con.make_window({win::utility, 7, 7, "", 10, 10, 8, 60});
  auto give_up = [&] { con.remove(win::utility); };
  con.write("Enter the key phrase to find patterns for: ");
  con.newline();
  std::optional<std::string> phrase = con.read_line();
  if (!phrase || phrase->empty()) return give_up();
  con.write("Enter the number of characters AFTER keyword to include:");
  con.newline();
  std::optional<long> after = ask_count(con);
  if (!after) return give_up();
  con.write("Enter the number of characters BEFORE keyword to include:");
  con.newline();
  std::optional<long> before = ask_count(con);
  if (!before) return give_up();

  // The run goes at the end of what the file holds, in a new file that
  // replaces it once whole: a full disk leaves the old one as it was.
  // Written as it is found: the extracts of a common phrase with large
  // counts can be many times the size of the text.
  {
    std::optional<platform::File> old;
    if (platform::identity_of("pattern")) {
      // Kept as it is, as every file the program writes: the rename of the
      // new file would pass over its rights.
      platform::refuse_read_only("pattern", "append to");
      old.emplace("pattern", platform::File::Mode::read);
    }
    platform::AtomicFile out("pattern");
    errors::ReportCleanup cleanup([&out] { out.discard(); });
    if (old) {
      out.copy_from(old->descriptor(), "pattern");
      old->close();
    }
    std::string head(7, ' ');
    head += "\r\n";
    head.append(74, ' ');
    head += "\r\n";
    out.write(head);
    // The pieces come in blocks of about a MiB already.
    extract_patterns(req.text, *phrase, *after, *before,
                     [&out](std::string_view piece) { out.write(piece); });
    out.commit();
  }

  con.clear();
  con.newline();
  con.write("Your patterns are in the Pantry file 'pattern' ");
  con.newline();
  con.newline();
  con.write("Press the Space Bar to Continue");
  con.read_key();
  con.remove(win::utility);
}

}  // namespace pantry
