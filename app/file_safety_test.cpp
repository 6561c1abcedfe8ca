// Every writer of a user's file, made to fail at each step of the
// file-writing seam: the old file stays byte for byte, the user is told,
// and nothing is left behind in the directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "app/home.h"
#include "pantry/find_patterns.h"
#include "pantry/store.h"
#include "pantry/test_rig.h"
#include "platform/choosers/file_selector.h"
#include "platform/editor/editor.h"
#include "platform/editor/recovery.h"
#include "platform/graphics/png.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using testing_support::TempDir;
using testing_support::WriteFailure;

// What the user was told: an error number, or a message; empty: nothing.
std::string told_by(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::RuntimeError& e) {
    // Only RuntimeError becomes text. Another exception passes through and fails the test instead
    // of counting as a message to the user.
    return "error " + std::to_string(e.number);
  }
  return {};
}

// The editor on a text with its first line marked as the block, writing
// the block to `name` with Ctrl-K W; the reported error number.
std::string write_block(const std::string& name) {
  testing_support::ScriptedTerminal term;
  platform::Console con{term};
  con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
  platform::EditorCall call;
  call.text = "new block\r\nrest\r\n";
  std::string told;
  // The handler writes to the local told by reference, which holds because run_editor returns
  // before told goes out of scope. It has to be set before call is moved away.
  call.report_error = [&](int n) { told = "error " + std::to_string(n); };
  // F4 at the start of the text and again after End mark "new block" as the block. The keys are
  // queued here and read once run_editor starts.
  term.key(platform::Key::ext(platform::key::f(4))).key(platform::Key::ext(platform::key::end));
  // \x0b is Ctrl-K. A hex escape takes in every hex digit that follows, and "w" is not one, so the
  // escape ends where it should.
  term.key(platform::Key::ext(platform::key::f(4))).type("\x0bw" + name + "\ry");  // y: replace it
  term.type("\x1b");
  platform::run_editor(con, std::move(call));
  return told;
}

// The recovery of an edit whose earlier recovery file holds `old`.
struct Recovering {
  platform::PieceText text{"kept earlier"};
  platform::RecoveryFile file;
  // Declared last and so destroyed first, while the file and the text it was given still exist. It
  // is optional because it can be made only after adopt and insert have run.
  std::optional<platform::RecoveryGuard> guard;
  explicit Recovering(const std::string& path) : file(path) {
    file.adopt(path);
    // Makes the text differ from the "kept earlier" on disk; otherwise a successful recovery could
    // not be told from one that wrote nothing.
    text.insert(0, "typed since, ");
    guard.emplace(file, text, false);
  }
};

using Steps = std::vector<WriteStep>;
const Steps all_steps = {WriteStep::open, WriteStep::write, WriteStep::fsync, WriteStep::rename,
                         WriteStep::dir_sync};

// One way of writing a file. run returns an empty string on success and otherwise what the user
// was told. It works with relative names, so it has to be called while the test's directory is the
// current one.
struct Writer {
  const char* what;
  std::string file;                // relative to the test's directory
  std::optional<std::string> old;  // nothing: the file does not exist yet
  std::function<std::string()> run;
  // A writer that works in place has no rename and no directory sync and lists its shorter set. A
  // step listed here but not reached fails the test on its hit count.
  Steps steps = all_steps;
  std::function<void()> setup = [] {};  // what else the writer needs there
};

// Goes into subdirectories, so a temporary file left in "pantry" is seen as well. Directory order
// is unspecified, hence the sort before two lists are compared. Names only: contents are checked
// apart.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each writer first runs unhindered, then once for each step it lists, every time in a fresh
// directory so that one failure cannot affect the next.
TEST(FileSafety, EveryWriterFailingAtEveryStepKeepsTheOldFileAndSaysSo) {
  std::vector<Writer> writers = {
      {"F10 save", "info", "20   \r\nold text\r\n",
       [] {
         std::string text = "20   \r\nnew text\r\n";
         long position = 9;
         return told_by([&] { pantry::store_text("info", text, position); });
       }},
      {"position store in place",
       "info",
       "20      \r\nold text\r\n",
       [] { return told_by([] { pantry::store_position("info", 123, *platform::identity_of("info")); }); },
       {WriteStep::open, WriteStep::write, WriteStep::fsync}},
      {"position store that grows the line", "info", "20   \nold text\n",
       [] { return told_by([] { pantry::store_position("info", 123, *platform::identity_of("info")); }); }},
      {"colour file", "colorcfg.dat", "23\r\n31\r\n30\r\n",
       [] { return told_by([] { platform::save_file_atomically("colorcfg.dat", "1\r\n2\r\n3\r\n"); }); }},
      {"block written with Ctrl-K W", "block", "old block\r\n", [] { return write_block("block"); }},
      {"pattern", "pattern", "20   \r\nearlier runs\r\n",
       [] {
         pantry_test::Rig rig;
         rig.text = "an egg and another egg";
         rig.term.type("egg\r3\r0\r ");
         return told_by([&] { pantry::find_patterns(rig.con, rig.request(1)); });
       }},
      {"copy", "info", "20   \r\nold copy\r\n",
       [] { return told_by([] { platform::copy_file("from/info", "info"); }); }, all_steps,
       [] {
         fs::create_directory("from");
         pantry_test::write_file("from/info", "20   \r\nthe source\r\n");
       }},
      {"defaults of a new Pantry directory", "pantry/ERRMSG.ERR", std::nullopt,
       [] {
         // The returned bool can be ignored: prepare_pantry_dir writes to error only when it
         // fails, so an empty error means success.
         std::string error;
         app::prepare_pantry_dir("pantry", {"defaults"}, error);
         return error;
       },
       all_steps,
       [] {
         // Made beforehand because prepare_pantry_dir would otherwise create it, and a failed run
         // would then differ from the listing taken before it.
         fs::create_directory("pantry");
         fs::create_directory("defaults");
         for (const char* name : app::default_files)
           pantry_test::write_file(fs::path("defaults") / name, name);
       }},
      {"new file of the file list", "diet", std::nullopt,
       [] {
         testing_support::ScriptedTerminal term;
         platform::Console con{term};
         con.make_window({14, 0x1E, 0x1F, " DIRECTORY ", 4, 9, 17, 62});
         term.type("diet\r");
         platform::FileSelection list;
         list.window = 14;
         list.pattern = "*.";
         list.allow_new = true;
         list.new_file_content = "20   \r\n";
         return told_by([&] { platform::select_file(con, list); });
       }},
      {"recovery on a signal", ".info.recover", "kept earlier",
       [] {
         Recovering r(".info.recover");
         // The failure text is copied into a std::string before r, and with it the guard, is
         // destroyed.
         if (platform::editor_emergency_save()) return std::string();
         return std::string(platform::editor_recovery_failure());
       }},
      {"recovery in the background", ".info.recover", "kept earlier",
       [] {
         Recovering r(".info.recover");
         // The write goes on in the background, so the loop below waits for it to end. Returning
         // earlier would let the caller lift the injected failure before the write had met it.
         r.guard->keep_now();
         while (r.guard->busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         return r.guard->collect();
       }},
      {"graph page", "graph.png", "an older picture",
       [] {
         return told_by(
             [] { platform::graphics::write_png("graph.png", std::vector<std::uint8_t>(12, 200), 2, 2); });
       }},
  };
  struct Failure {
    WriteStep step;
    int error;
    const char* name;
  };
  // Each step gets an error number that the real call can give: a full disk for open and write, an
  // input/output error for the others.
  const Failure failures[] = {{WriteStep::open, ENOSPC, "open"},
                              {WriteStep::write, ENOSPC, "write"},
                              {WriteStep::fsync, EIO, "fsync"},
                              {WriteStep::rename, EIO, "rename"},
                              {WriteStep::dir_sync, EIO, "directory sync"}};
  for (const Writer& w : writers) {
    // Unhindered, the writer does write: the failures below are its own.
    {
      // This directory lives in its own block and is gone before the failing runs begin.
      TempDir dir;
      w.setup();
      if (w.old) dir.put(w.file, *w.old);
      EXPECT_EQ(w.run(), "") << w.what;
      ASSERT_TRUE(dir.has(w.file)) << w.what;
      // Compared as optionals: where no old file existed, w.old is empty and differs from any
      // content, even from an empty file.
      EXPECT_NE(std::optional<std::string>(dir.get(w.file)), w.old) << w.what;
    }
    for (const Failure& f : failures) {
      if (std::find(w.steps.begin(), w.steps.end(), f.step) == w.steps.end()) continue;
      const std::string at =
          std::string(w.what) + ", failing at step " + std::to_string(static_cast<int>(f.step));
      TempDir dir;
      w.setup();
      if (w.old) dir.put(w.file, *w.old);
      // Taken after setup and the old file, so that whatever the run itself adds or removes shows
      // up as a difference.
      const auto before = entries(dir.path());
      std::string told;
      int hits = 0;
      {
        // The failure is in force only inside this block. hits is read while the object still
        // exists, and the checks below work on files without interference.
        WriteFailure fail(f.step, f.error);
        told = w.run();
        hits = fail.hits();
      }
      // Shows that the message came from the injected failure and not from some other trouble on
      // the way.
      EXPECT_GT(hits, 0) << at << ": the step was never reached";
      EXPECT_NE(told, "") << at << ": the user was not told";
      if (w.old) {
        // This holds for the directory sync as well: a new file already in place by then has to
        // give way to the old bytes again.
        EXPECT_EQ(dir.get(w.file), *w.old) << at;
      } else {
        EXPECT_FALSE(dir.has(w.file)) << at;
      }
      EXPECT_EQ(entries(dir.path()), before) << at << ": something was left behind";
    }
  }
}

}  // namespace
