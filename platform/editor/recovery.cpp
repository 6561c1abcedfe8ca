// Recovery files. Three parties write them: the editor's idle time through
// one background thread (the text's pieces stay put in memory while the
// editor runs, so the thread needs only a copy of the piece list, never of
// the text), and the signal handler, which may run at any moment and can
// use only what was prepared for it (the globals below) and plain system
// calls. The handler first stops the thread, so that an older text never
// lands over the newer one it writes.
#include "platform/editor/recovery.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/editor/editor.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"
#include "platform/terminal/signals.h"

namespace platform {

namespace {

constexpr std::size_t room = seam::path_room;
constexpr std::size_t chunk = 1 << 20;  // the thread looks for a stop between chunks

// --- text for signal handlers ------------------------------------------------

struct Text {
  char* p;
  std::size_t room, at;
  void add(const char* s) {
    while (*s && at + 1 < room) p[at++] = *s++;
    p[at] = '\0';
  }
  void add_number(long v) {
    char digits[24];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) > 0 && n < 23);
    while (n > 0 && at + 1 < room) p[at++] = digits[--n];
    p[at] = '\0';
  }
};

// strerror is not safe in a handler; these are the failures a user meets.
const char* reason_of(int e) {
  switch (e) {
    case ENOSPC:
      return "no space left on the disk";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file size limit is reached";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case EIO:
      return "input/output error";
    case ENAMETOOLONG:
      return "the name is too long";
    case EEXIST:
      return "every recovery name is taken";
    default:
      return nullptr;
  }
}

// "<base>" for 1, "<base>.<n>" after.
bool numbered(const char* base, int n, char* out) {
  Text t{out, room, 0};
  t.add(base);
  if (n > 1) {
    t.add(".");
    t.add_number(n);
  }
  return t.at + 1 < room;
}

bool name_free(const char* path) {
  struct stat st;
  return ::lstat(path, &st) != 0 && errno == ENOENT;
}

// --- the background writer ---------------------------------------------------

struct Job {
  const RecoveryFile* owner;
  std::vector<Piece> pieces;
  std::string path;
  bool replace;
};

struct Outcome {
  const RecoveryFile* owner;
  int error;  // 0, ECANCELED when stopped, or the failure
  std::string path;
  bool replace;
};

enum State : int { idle, writing, syncing };

// One thread for the program's life, started on first use and never
// joined: its state is never freed, so the thread can outlive everything.
class Writer {
 public:
  // Started by the first write; a handler only finds it once it is.
  static Writer& get() {
    Writer* w = started_.load();
    if (w == nullptr) {
      w = new Writer;
      started_.store(w);
    }
    return *w;
  }
  static Writer* if_started() { return started_.load(); }

  void start(Job job) {
    {
      std::lock_guard lk(m_);
      job_ = std::move(job);
      outcome_.reset();
      cancel_ = false;
      state_ = writing;
    }
    cv_.notify_all();
  }
  bool busy() const { return state_.load() != idle; }
  // The last write's outcome, once it ended, when it was owner's.
  std::optional<Outcome> collect(const RecoveryFile* owner) {
    std::lock_guard lk(m_);
    if (state_.load() != idle || !outcome_ || outcome_->owner != owner) return std::nullopt;
    auto o = std::move(outcome_);
    outcome_.reset();
    return o;
  }
  // The text's memory may go once the thread no longer reads it.
  void release_text() {
    std::unique_lock lk(m_);
    cancel_ = true;
    cv_.wait(lk, [&] { return state_.load() != writing; });
  }
  void wait_idle() {
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return state_.load() == idle; });
  }

  // In a signal handler: asks the thread to stop and waits for it, two
  // seconds at most; a temporary it leaves is removed.
  void stop_from_signal() {
    cancel_ = true;
    for (int i = 0; i < 2000 && state_.load() != idle; ++i) {
      struct timespec ms = {0, 1000000};
      ::nanosleep(&ms, nullptr);
    }
    if (temp_live_.load()) ::unlink(temp_);
  }

 private:
  Writer() {
    // Signals are the main thread's: the handler must never run here, in
    // the middle of a write it then waits for.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread([this] { run(); }).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lk(m_);
        cv_.wait(lk, [&] { return job_.has_value(); });
        job = std::move(*job_);
        job_.reset();
      }
      int e = write(job);
      {
        std::lock_guard lk(m_);
        outcome_ = Outcome{job.owner, e, job.path, job.replace};
        job = Job{};
        state_ = idle;
      }
      cv_.notify_all();
    }
  }

  void set_state(State s) {
    {
      std::lock_guard lk(m_);
      state_ = s;
    }
    cv_.notify_all();
  }

  int write(const Job& job) {
    if (!seam::temp_name_beside(job.path.c_str(), "tmp", temp_, sizeof temp_)) return ENAMETOOLONG;
    int fd = -1;
    int e = seam::open_new(temp_, 0600, &fd);
    if (e != 0) return e;
    temp_live_ = true;
    for (const Piece& p : job.pieces) {
      for (std::size_t off = 0; e == 0 && off < p.len; off += chunk) {
        if (cancel_) e = ECANCELED;
        if (e == 0) e = seam::write_all(fd, p.data + off, std::min(chunk, p.len - off));
      }
      if (e != 0) break;
    }
    set_state(syncing);  // from here on the text's memory is not read
    if (e == 0) e = seam::sync(fd);
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && cancel_) e = ECANCELED;
    if (e == 0) {
      e = seam::install(temp_, job.path.c_str(), job.replace);
    } else {
      ::unlink(temp_);
    }
    temp_live_ = false;
    return e;
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Job> job_;
  std::optional<Outcome> outcome_;
  std::atomic<int> state_{idle};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> temp_live_{false};
  char temp_[room] = {};
  static std::atomic<Writer*> started_;
};
std::atomic<Writer*> Writer::started_{nullptr};

// --- what the signal handler finds ---------------------------------------------

struct Prepared {
  char base[room];
  char path[2][room];  // the current name in one slot, the next written in the other
  char temp[room];
  char message[room + 128];
  const PieceText* text;
};
Prepared g_prepared;
volatile std::sig_atomic_t g_armed = 0;
volatile std::sig_atomic_t g_slot = 0;
volatile std::sig_atomic_t g_ours = 0;
volatile std::sig_atomic_t g_failed = 0;

bool copy_into(char* out, const std::string& s) {
  if (s.size() + 1 > room || s.find('\0') != std::string::npos) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// The current name, for the handler: written into the spare slot, then
// made current with one store.
void publish_name(const RecoveryFile& file) {
  int spare = 1 - g_slot;
  if (!copy_into(g_prepared.path[spare], file.path())) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_slot = spare;
  g_ours = file.ours() ? 1 : 0;
}

int write_pieces(const char* path, const std::vector<Piece>& pieces, bool replace) {
  if (!seam::temp_name_beside(path, "tmp", g_prepared.temp, sizeof g_prepared.temp)) return ENAMETOOLONG;
  int fd = -1;
  int e = seam::open_new(g_prepared.temp, 0600, &fd);
  if (e != 0) return e;
  for (std::size_t i = 0; e == 0 && i < pieces.size(); ++i)
    e = seam::write_all(fd, pieces[i].data, pieces[i].len);
  if (e == 0) e = seam::sync(fd);
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e != 0) {
    ::unlink(g_prepared.temp);
    return e;
  }
  return seam::install(g_prepared.temp, path, replace);
}

void note_failure(const char* path, int e) {
  Text t{g_prepared.message, sizeof g_prepared.message, 0};
  t.add("nutrimix: the unsaved text could not be kept in ");
  t.add(path);
  t.add(": ");
  if (const char* why = reason_of(e)) {
    t.add(why);
  } else {
    t.add("system error ");
    t.add_number(e);
  }
  g_failed = 1;
}

void on_signal() {
  editor_emergency_save();
}

bool same_pieces(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const Piece& x, const Piece& y) { return x.data == y.data && x.len == y.len; });
}

}  // namespace

// --- names ---------------------------------------------------------------------

std::vector<std::string> kept_recoveries(const std::string& base) {
  std::string dir =
      base.substr(0, base.find_last_of('/') == std::string::npos ? 0 : base.find_last_of('/') + 1);
  std::string name = base.substr(dir.size());
  std::vector<std::pair<long, std::string>> found;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n.substr(0, name.size()) != name) continue;
    long number = 1;
    if (n.size() > name.size()) {
      std::string_view tail = n.substr(name.size());
      if (tail.size() < 2 || tail.size() > 7 || tail[0] != '.' || tail[1] == '0' ||
          tail.substr(1).find_first_not_of("0123456789") != std::string_view::npos)
        continue;
      number = std::stol(std::string(tail.substr(1)));
    }
    struct stat st;
    std::string path = dir + std::string(n);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.emplace_back(number, path);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

RecoveryFile::RecoveryFile(std::string base) : base_(std::move(base)) {
  path_ = base_;
  advance();
}

void RecoveryFile::advance() {
  char name[room];
  int n = 1;
  // From the current name on: a name found taken stays taken.
  if (path_ != base_ && path_.size() > base_.size() + 1) n = std::atoi(path_.c_str() + base_.size() + 1);
  for (int k = n; k < 100000; ++k) {
    if (!numbered(base_.c_str(), k, name)) break;
    if (name_free(name)) {
      path_ = name;
      ours_ = false;
      return;
    }
  }
  path_ = base_;  // nothing free: a write will say so
  ours_ = false;
}

void RecoveryFile::adopt(const std::string& path) {
  path_ = path;
  ours_ = true;
}

void RecoveryFile::written(const std::string& path) {
  path_ = path;
  ours_ = true;
}

void RecoveryFile::remove() {
  if (Writer* w = Writer::if_started()) {
    // A write that ended after the editor did still counts.
    w->wait_idle();
    if (auto o = w->collect(this); o && o->error == 0) written(o->path);
  }
  if (ours_) ::unlink(path_.c_str());
  ours_ = false;
}

// --- the guard -------------------------------------------------------------------

RecoveryGuard::RecoveryGuard(RecoveryFile& file, const PieceText& text, bool holds_text)
    : file_(file), text_(text) {
  if (holds_text || !text.changed()) kept_ = text.published();
  if (!copy_into(g_prepared.base, file.base())) return;
  g_armed = 0;
  g_failed = 0;
  publish_name(file);
  g_prepared.text = &text;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
  armed_ = true;
  // The real terminal calls it on the ending signals before it restores
  // itself, and the report after.
  set_emergency_hook(&on_signal, &editor_recovery_report);
}

RecoveryGuard::~RecoveryGuard() {
  release_text();
  if (!armed_) return;
  set_emergency_hook(nullptr, nullptr);
  g_armed = 0;
}

bool RecoveryGuard::due() const {
  return armed_ && text_.changed() && !same_pieces(text_.published(), kept_);
}

bool RecoveryGuard::busy() const {
  Writer* w = Writer::if_started();
  return armed_ && w && w->busy();
}

void RecoveryGuard::keep_now() {
  if (!armed_ || busy()) return;
  kept_ = text_.published();
  Writer::get().start(Job{&file_, kept_, file_.path(), file_.ours()});
}

std::string RecoveryGuard::collect() {
  Writer* w = Writer::if_started();
  if (!armed_ || !w) return {};
  auto o = w->collect(&file_);
  if (!o || o->error == ECANCELED) return {};
  if (o->error == 0) {
    file_.written(o->path);
    publish_name(file_);
    return {};
  }
  if (o->error == EEXIST && !o->replace) {
    // Another recovery took the name meanwhile: the next one, at once.
    file_.advance();
    publish_name(file_);
    kept_.clear();
    return {};
  }
  return "The unsaved text could not be kept in " + base_name(o->path) + ": " + std::strerror(o->error);
}

void RecoveryGuard::release_text() {
  if (Writer* w = Writer::if_started()) w->release_text();
}

// --- the signal side ----------------------------------------------------------------

bool editor_emergency_save() noexcept {
  if (!g_armed) return true;
  const PieceText* text = g_prepared.text;
  if (!text->changed()) return true;
  int saved_errno = errno;
  if (Writer* w = Writer::if_started()) w->stop_from_signal();
  const char* path = g_prepared.path[g_slot];
  const auto& pieces = text->published();
  bool replace = g_ours != 0;
  int e = write_pieces(path, pieces, replace);
  // Taken since: the next free number of the series, never over it.
  char other[room];
  for (int n = 2; e == EEXIST && !replace && n < 1000; ++n) {
    if (!numbered(g_prepared.base, n, other)) break;
    if (!name_free(other)) continue;
    path = other;
    e = write_pieces(path, pieces, false);
  }
  if (e != 0) note_failure(path, e);
  errno = saved_errno;
  return e == 0;
}

const char* editor_recovery_failure() noexcept {
  return g_failed ? g_prepared.message : nullptr;
}

void editor_recovery_report() noexcept {
  if (!g_failed) return;
  std::size_t n = 0;
  while (g_prepared.message[n]) ++n;
  g_prepared.message[n] = '\n';
  (void)!::write(STDERR_FILENO, g_prepared.message, n + 1);
  g_prepared.message[n] = '\0';
}

}  // namespace platform
