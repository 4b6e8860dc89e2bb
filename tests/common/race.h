// Two processes at once over one site folder: `work` runs in this process on its own session and
// in a forked child on a session of the child's own, both let go together. Tells which side's
// work succeeded (an exception in the child counts as a failure).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "runtime/notifier.h"
#include "runtime/session.h"

namespace racetest {

struct Outcome {
  bool ours = false;
  bool child = false;
};

inline Outcome raceWithChild(const std::string& siteDir, runtime::Session& ours,
                             const std::function<bool(runtime::Session&)>& work) {
  Outcome out;
  int go[2];
  if (::pipe(go) != 0) return out;
  const pid_t child = ::fork();
  if (child == 0) {
    char c = 0;
    (void)!::read(go[0], &c, 1);
    runtime::RecordingNotifier n;
    runtime::Session s(n, siteDir);
    s.setText("cfsysdrv", "");
    s.setText("cfi", "DATA\\");
    bool ok = false;
    try {
      ok = work(s);
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  (void)!::write(go[1], "x", 1);
  out.ours = work(ours);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(go[0]);
  ::close(go[1]);
  out.child = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace racetest
