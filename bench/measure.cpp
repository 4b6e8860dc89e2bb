// Timed runs in child processes of their own.
#include "measure.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// VmRSS and VmHWM of this process, in kB.
struct Resident {
  long now = 0, peak = 0;
};

// A figure whose line is absent stays 0.
Resident resident() {
  Resident r;
  std::ifstream f("/proc/self/status");
  std::string l;
  while (std::getline(f, l)) {
    // rfind with position 0 tests for a prefix only. atol skips the blanks after the colon and
    // stops at the unit.
    if (l.rfind("VmRSS:", 0) == 0) r.now = std::atol(l.c_str() + 6);
    else if (l.rfind("VmHWM:", 0) == 0) r.peak = std::atol(l.c_str() + 6);
  }
  return r;
}

// What a child sends back: its run, or a message when it failed.
struct Report {
  bool ok = false;
  Run run;
  // A fixed array, because the report crosses the pipe as raw bytes and a pointer into the child's
  // heap would mean nothing to the parent.
  char message[400] = {};
};

// A pipe may take fewer bytes than offered, so the loop goes on from where the last write stopped
// and retries when a signal interrupts it.
bool writeAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n) {
    ssize_t k = ::write(fd, c, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    c += k;
    n -= size_t(k);
  }
  return true;
}

// Returns fewer than n bytes when the other end closes early, which is how inChild() notices a
// child that died.
size_t readAll(int fd, void* p, size_t n) {
  char* c = static_cast<char*>(p);
  size_t got = 0;
  while (got < n) {
    ssize_t k = ::read(fd, c + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += size_t(k);
  }
  return got;
}

[[noreturn]] void child(int fd, const std::function<double(Checks&)>& body) {
  Report rep;
  try {
    const Resident start = resident();
    rep.run.secs = body(rep.run.checks);
    const Resident end = resident();
    // The baseline is the larger of the two starting figures, so a peak reached before the body
    // ran is not charged to it. Starting at 50000 kB with a peak of 51200 and ending with a peak
    // of 61440 gives 10240 kB, or 10 MB.
    rep.run.peakMb = double(std::max(0L, end.peak - std::max(start.now, start.peak))) / 1024.0;
    rep.ok = true;
  } catch (const std::exception& e) {
    std::snprintf(rep.message, sizeof rep.message, "%s", e.what());
  } catch (...) {
    std::snprintf(rep.message, sizeof rep.message, "unknown failure");
  }
  // _exit skips the flushing that a normal exit does, so whatever the body printed is written out
  // here.
  std::fflush(nullptr);
  _exit(writeAll(fd, &rep, sizeof rep) ? 0 : 3);
}

}  // namespace

Run inChild(const std::function<double(Checks&)>& body) {
  std::fflush(nullptr);  // nothing buffered is printed twice
  ::malloc_trim(0);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    ::close(fds[0]);
    child(fds[1], body);
  }
  ::close(fds[1]);
  Report rep;
  // The parent has closed its own write end by now; otherwise this read would wait forever for a
  // child that died without reporting. Reading comes before waitpid so that the child is not left
  // blocked on a full pipe.
  size_t got = readAll(fds[0], &rep, sizeof rep);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The byte count decides whether the report can be used; the exit status only serves to word the
  // message.
  if (got != sizeof rep) {
    if (WIFSIGNALED(status))
      throw std::runtime_error("the measured run died of signal " + std::to_string(WTERMSIG(status)));
    throw std::runtime_error("the measured run ended without reporting");
  }
  if (!rep.ok) throw std::runtime_error(rep.message);
  return rep.run;
}

void ratioLine(const char* name, const Best& ours, const Best& sqlite) {
  std::printf("vs-sqlite %s %.2f   (peak memory: ours %.1f MB, sqlite %.1f MB)\n", name,
              sqlite.secs / ours.secs, ours.peakMb, sqlite.peakMb);
}

void conditionLines() {
  std::printf("durability: the table engine never syncs to disk, so SQLite runs at the same"
              " durability, synchronous=OFF (its rollback journal is still written and removed"
              " at each commit)\n");
  std::printf("peak memory: how far a run's resident set grew at most, each run in a child"
              " process of its own; the largest over the runs\n");
}

}  // namespace bench
