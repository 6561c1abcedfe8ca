/*
 * Asks the user what to do with text kept from edits that did not end. Each recovery file gets a
 * cleared window and its own key loop, which passes over keys that mean nothing there. Restoring
 * ends the whole offer with the text and its path, while deleting or keeping moves on to the next
 * file. An empty result therefore means that nothing was restored.
 */
#include "platform/editor/recovery_offer.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <ctime>

#include "platform/base/error.h"
#include "platform/base/visible_text.h"
#include "platform/editor/recovery.h"
#include "platform/os/files.h"

namespace platform {

namespace {

std::string written_at(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "at a time unknown";
  std::tm tm{};
  ::localtime_r(&st.st_mtim.tv_sec, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void put(Console& con, int row, const std::string& visible) {
  WindowInfo w = con.info();
  if (row >= w.text_rows) return;
  // The bottom row stops one cell short, 79 of 80 columns, so its last cell is never written.
  int cells = row == w.text_rows - 1 ? w.text_cols - 1 : w.text_cols;
  std::string text = fit_cells(visible, static_cast<std::size_t>(cells));
  con.move_to(row, 0);
  con.write(text);
}

}  // namespace

RecoveryChoice offer_recovery(Console& con, const std::string& base, const std::string& file_name) {
  for (const std::string& kept : kept_recoveries(base)) {
    con.clear();
    put(con, 0,
        std::string(" ").append(visible_text(file_name)));  // (" " + s trips a false -Wrestrict of g++ 12)
    put(con, 2, " The text of an edit that did not end is kept in a recovery file:");
    put(con, 3, std::string("   ").append(visible_text(base_name(kept))) + ", written " + written_at(kept));
    put(con, 5, "   R    restore that text in the editor (F10 then saves it)");
    put(con, 6, "   D    delete the recovery file");
    put(con, 7, "   Esc  keep the recovery file and open the file as it is");
    const std::string ask = " Your choice (R, D or Esc): ";
    put(con, 9, ask);
    // The prompt is plain ASCII, so its byte count is also the column just after it.
    con.move_to(9, static_cast<int>(ask.size()));
    for (;;) {
      auto k = con.read_key();
      // No key at all counts as Esc: the recovery file stays on disk.
      if (!k || k->is(key::esc)) break;
      if (k->is('r') || k->is('R')) {
        File f(kept, File::Mode::read);
        RecoveryChoice c{f.read_all(), kept};
        f.close();
        return c;
      }
      if (k->is('d') || k->is('D')) {
        delete_file(kept);
        break;
      }
    }
  }
  return {};
}

}  // namespace platform
