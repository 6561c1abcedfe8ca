/*
 * Runs a callable in a forked child, without root's rights, and brings its text back through a
 * pipe. The parent reads to the end of the pipe, collects the child's exit status and turns the
 * reply, or the lack of one, into an outcome. Checks built on GoogleTest take the same path: their
 * results are caught in the child, encoded as text, and raised again in the calling test.
 */
#include "tests/support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

namespace testing_support {

namespace {

void write_all(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // An interrupted write is tried again, and a partial one goes on from the first byte not yet
    // taken.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// In the child: drops root's rights for good. Empty on success, else why not.
std::string drop_to(uid_t uid, gid_t gid) {
  // The user id goes last, since changing the groups needs the rights that setuid gives up.
  if (::setgroups(0, nullptr) != 0) return std::string("setgroups: ") + std::strerror(errno);
  if (::setgid(gid) != 0) return std::string("setgid: ") + std::strerror(errno);
  if (::setuid(uid) != 0) return std::string("setuid: ") + std::strerror(errno);
  // A successful return to user 0 would mean that the drop can be undone, so that counts as
  // failure.
  if (::geteuid() == 0 || ::setuid(0) == 0) return "root's rights could not be dropped";
  return "";
}

}  // namespace

UnprivilegedRun run_unprivileged(const std::function<std::string()>& fn) {
  using Outcome = UnprivilegedRun::Outcome;
  const bool as_root = ::geteuid() == 0;
  uid_t uid = 0;
  gid_t gid = 0;
  if (as_root) {
    const passwd* pw = ::getpwnam("nobody");
    if (pw == nullptr) return {Outcome::no_user, "running as root, and there is no user 'nobody' to drop to"};
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {Outcome::failed, std::string("pipe: ") + std::strerror(errno)};
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]), ::close(fds[1]);
    return {Outcome::failed, std::string("fork: ") + std::strerror(errno)};
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The first byte tells the parent how it went: 'R' ran, 'F' failed.
    std::string reply;
    std::string why = as_root ? drop_to(uid, gid) : "";
    if (!why.empty()) {
      reply = "F" + why;
    } else {
      try {
        reply = "R" + fn();
      } catch (const std::exception& e) {
        reply = std::string("Fthrew: ") + e.what();
      } catch (...) {
        reply = "Fthrew something that is not a std::exception";
      }
    }
    write_all(fds[1], reply);
    ::_exit(0);  // no exit handlers, no destructors of the parent's objects
  }

  ::close(fds[1]);
  std::string reply;
  char buf[4096];
  // Reading comes before waitpid: a child with a reply larger than the pipe holds would block in
  // write while the parent waited for it to end. The loop ends only because the parent's own write
  // end is closed above.
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Even an fn that returns an empty text sends "R", so no bytes at all means that the child ended
  // before replying. A child that calls _exit(3) gives "the child ended with status 3 without a
  // reply".
  if (reply.empty()) {
    std::string how = WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                          : "ended with status " + std::to_string(WEXITSTATUS(status));
    return {Outcome::failed, "the child " + how + " without a reply"};
  }
  return {reply[0] == 'R' ? Outcome::ran : Outcome::failed, reply.substr(1)};
}

namespace {

// Failures as lines of "kind line file" then the message's length and
// bytes, so that any text comes back whole.
std::string encode(const ::testing::TestPartResultArray& results) {
  std::ostringstream out;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& r = results.GetTestPartResult(i);
    const std::string message = r.message();
    out << static_cast<int>(r.type()) << ' ' << r.line_number() << ' '
        << (r.file_name() ? r.file_name() : "?") << '\n'
        << message.size() << '\n'
        << message;
  }
  return out.str();
}

}  // namespace

void run_checks_unprivileged(const std::function<void()>& checks) {
  const UnprivilegedRun child = run_unprivileged([&] {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      // A fatal assertion returns from checks only, so what was caught up to there is still
      // encoded. The inner scope puts the usual reporter back before that.
      checks();
    }
    return encode(results);
  });
  switch (child.outcome) {
    case UnprivilegedRun::Outcome::no_user:
      // GTEST_SKIP returns from this function, so control does not fall into the next case.
      GTEST_SKIP() << child.text;
    case UnprivilegedRun::Outcome::failed:
      ADD_FAILURE() << "as an unprivileged user: " << child.text;
      return;
    case UnprivilegedRun::Outcome::ran:
      break;
  }
  std::istringstream in(child.text);
  int kind, line;
  std::string file;
  std::size_t size;
  // Each get() takes the one separator that >> leaves behind; otherwise the file name would start
  // with a space and the message with a newline.
  while (in >> kind >> line && in.get() == ' ' && std::getline(in, file) && in >> size && in.get() == '\n') {
    std::string message(size, '\0');
    in.read(message.data(), static_cast<std::streamsize>(size));
    if (kind == static_cast<int>(::testing::TestPartResult::kSkip))
      GTEST_SKIP() << "as an unprivileged user: " << message;
    if (kind == static_cast<int>(::testing::TestPartResult::kSuccess)) continue;
    // The child's fatal failures also come back as nonfatal ones, so the loop goes on to the
    // remaining records.
    ADD_FAILURE_AT(file.c_str(), line) << "as an unprivileged user:\n" << message;
  }
}

}  // namespace testing_support
