#include "pantry/pantry.h"

#include <algorithm>

#include "errors/report.h"
#include "pantry/store.h"
#include "platform/base/error.h"
#include "platform/base/utf8.h"
#include "platform/choosers/file_selector.h"
#include "platform/editor/editor.h"
#include "platform/editor/recovery_offer.h"
#include "platform/os/files.h"
#include "screens/windows.h"

namespace pantry {

namespace {

namespace win = screens::win;

// The full name as the file list's caller sees it: with its directory, as
// names were on the old system, so that a keyword in the directory counts.
std::string full_name_of(const std::string& chosen) {
  if (!chosen.empty() && chosen[0] == '/') return chosen;
  return platform::join_path(platform::current_directory(), chosen);
}

}  // namespace

int heading_window(std::string_view full_name) {
  // Characters, not bytes, and capitals of the ASCII letters only.
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < full_name.size();) {
    std::size_t j = i;
    platform::decode_utf8(full_name, j);
    std::string c(full_name.substr(i, j - i));
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
    chars.push_back(c);
    i = j;
  }
  const std::size_t n = chars.size();
  auto tail_has = [&](std::size_t tail, std::string_view keyword) {
    std::string t;
    for (std::size_t k = n - tail; k < n; ++k) t += chars[k];
    return t.find(keyword) != std::string::npos;
  };
  // In this order; the first rule that holds decides.
  if (n > 8 && tail_has(9, "RECIPE")) return win::heading_recipe;
  if (n < 4) return 0;
  if (n > 8 && tail_has(9, "RECORD")) return win::heading_record;
  if (n > 7 && tail_has(8, "COMBO")) return win::heading_combo;
  if (n > 7 && tail_has(8, "EXTRA")) return win::heading_extra;
  return 0;
}

std::string recovery_path(const std::string& full_name) {
  std::string base = platform::base_name(full_name);
  std::string dir = full_name.substr(0, full_name.size() - base.size());
  return dir + "." + base + ".recover";
}

void leave_out_position_line(const std::string& name, std::string& text) {
  if (platform::base_name(name).find('.') != std::string::npos) return;  // not a Pantry file
  std::size_t nl = text.find('\n');
  std::string_view first = std::string_view(text).substr(0, nl);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (!is_position_line(first)) return;
  text.erase(0, nl == std::string::npos ? text.size() : nl + 1);
}

void pantry_pass(platform::Console& con, const MenuActions& actions, std::string& last) {
  con.bring_to_front(win::pantry);
  con.clear();
  con.newline();
  con.bring_to_front(win::directory);
  con.clear();
  platform::FileSelection list;
  list.window = win::directory;
  list.directory = "";
  list.pattern = std::string(file_pattern);
  list.allow_new = true;
  list.new_file_content = std::string(new_file_text);
  list.initial = last;
  auto chosen = platform::select_file(con, list);
  if (!chosen) throw platform::ReturnToMenu{};
  last = platform::base_name(*chosen);
  const std::string full = full_name_of(*chosen);

  std::string text;
  long start = 0;
  platform::FileIdentity read_as;
  {
    platform::File file(full, platform::File::Mode::modify);
    // Taken before reading: a change that comes while we read counts too.
    read_as = file.identity();
    auto first = file.read_line();
    if (!first) {
      file.close();
      throw platform::ReturnToMenu{};  // an empty file: nothing is written
    }
    start = start_position(*first);
    file.rewind();
    text = file.read_all();
    con.bring_to_front(win::pantry);
    if (int h = heading_window(full)) {
      con.bring_to_front(h);
      con.bring_to_front(win::pantry_text);
    }
    file.close();
  }

  // Text kept when an earlier edit did not end is offered before the file's.
  const std::string recovery_base = recovery_path(full);
  platform::RecoveryChoice kept = platform::offer_recovery(con, recovery_base, full);
  platform::RecoveryFile recovery(recovery_base);
  if (kept.text) {
    text = std::move(*kept.text);
    start = start_position(std::string_view(text).substr(0, text.find_first_of("\r\n")));
    recovery.adopt(kept.path);
  }

  const int editing_window = con.current();
  auto edit = [&](std::string t, long at, bool changed, bool kept_already) {
    platform::EditorCall call;
    call.text = std::move(t);
    call.header1 = "";
    call.header2 = full;
    call.file_path = full;
    call.start_position = at;
    call.help_file = std::string(editor_help_file);
    call.status_line = std::string(editor_status_line);
    call.user_menu = [&](const platform::UserMenuRequest& r) { return answer_user_menu(con, actions, r); };
    call.report_error = [&](int number) { errors::facility_error_report(con, number); };
    call.recovery = &recovery;
    call.text_changed = changed;
    call.recovery_holds_text = kept_already;
    // Someone else's words written since the file was read are not lost
    // without the user's say.
    call.save_question = [&]() -> std::string {
      auto now = platform::identity_of(full);
      if (now && *now == read_as) return {};
      return std::string(changed_on_disk_question);
    };
    // Ctrl-K S: the same save as F10's, and the edit goes on with the file
    // as it is now.
    call.save = [&](std::string saving, long position) {
      PositionChange c = position_change(saving, position);
      store_text(full, saving, position);
      if (auto now = platform::identity_of(full)) read_as = *now;
      recovery.remove();
      return platform::EditorCall::Saved{c.replace, std::move(c.text)};
    };
    call.reading_in = leave_out_position_line;
    call.options_file = std::string(editor_options_file);
    return platform::run_editor(con, std::move(call));
  };
  platform::EditorResult result = edit(std::move(text), start, kept.text.has_value(), kept.text.has_value());
  for (;;) {
    if (result.status != 0) {
      // Ended without saving, the user's own choice: the kept text goes too.
      recovery.remove();
      store_position(full, result.position, read_as);
      return;
    }
    try {
      store_text(full, result.text, result.position);
      recovery.remove();
      return;
    } catch (const platform::RuntimeError& e) {
      // The save failed and the file is as it was: the text exists only
      // here, so the user gets it back in the editor after the report.
      errors::facility_error_report(con, e.number);
      if (con.exists(editing_window)) con.select(editing_window);
      result = edit(std::move(result.text), result.position, true, false);
    }
  }
}

void run_pantry(platform::Console& con, const MenuActions& actions) {
  std::string last;
  for (;;) pantry_pass(con, actions, last);
}

}  // namespace pantry
