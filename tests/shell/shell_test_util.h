// A site folder for the shell's tests: control.mem with the fifteen folder variables, a data
// folder with lnumber, and a started application driven offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "data/catalog.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "shell/application.h"
#include "shell/instancelock.h"
#include "shell/startup.h"
#include "xbase/memfile.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

namespace shelltest {

using xbase::Value;

inline Value text(const std::string& s) { return Value::character(s); }

// The folder variables of a plain site: the data in DATA\ under the site folder.
inline std::map<std::string, Value> siteVariables() {
  std::map<std::string, Value> v;
  for (const char* n : {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu", "cff", "cft", "cfm", "cfv", "cfz"})
    v[n] = text("DATA\\");
  v["cfsysdir"] = text("");
  v["cfsysdrv"] = text("");
  v["cfbakdrv"] = text("BACKUP\\");
  v["cfprndev"] = text("LPT1");
  return v;
}

inline void makeLnumber(const std::string& folder, const std::string& last) {
  const data::TableDef* def = data::findTable("lnumber");
  auto t = xbase::Table::create(folder + "/lnumber.dbf", def->fields);
  auto r = t->blankRecord();
  t->set(r, t->fieldIndex("lstwonum"), text(last));
  t->append(r);
  t->close();
}

class Site {
 public:
  explicit Site(std::map<std::string, Value> vars = siteVariables(), bool withLnumber = true) {
    std::filesystem::create_directories(data());
    xbase::MemFile m;
    for (const auto& [k, v] : vars) m.set(k, v);
    m.save(path("control.mem"));
    if (withLnumber) makeLnumber(data(), "WO-00041");
  }
  std::string path(const std::string& name) const { return dir_ / name; }
  std::string folder() const { return dir_.path(); }
  std::string data() const { return dir_.path() + "/DATA"; }
  std::string control() const { return testutil::readFile(path("control.mem")); }

 private:
  testutil::TempDir dir_;
};

// A started program on a site: the session, a recording notifier, the application object.
struct Running {
  runtime::RecordingNotifier notifier;
  runtime::Session session;
  runtime::Registry& registry;
  std::unique_ptr<shell::Startup> startup;
  shell::StartOutcome outcome{};
  int endCalls = 0;

  explicit Running(const Site& site) : session(notifier, site.folder()), registry(session.registry()) {}
  ~Running() {
    startup.reset();
    shell::releaseInstanceLocks();
  }
  shell::StartOutcome start(int splashMs = 0) {
    shell::StartupOptions o;
    o.splashMs = splashMs;
    o.runEventLoop = false;
    o.endProgram = [this] { ++endCalls; };
    startup = std::make_unique<shell::Startup>(session, o);
    outcome = startup->run();
    return outcome;
  }
  shell::Application& app() { return *startup->application(); }
};

// Calls `step` from the event loop every few milliseconds until it returns true (a modal
// dialog is being driven) or the timer is stopped.
class Driver : public QObject {
 public:
  explicit Driver(std::function<bool()> step) : step_(std::move(step)) { timer_ = startTimer(10); }
  ~Driver() override { killTimer(timer_); }

 protected:
  void timerEvent(QTimerEvent*) override {
    if (busy_) return;
    busy_ = true;
    step_();
    busy_ = false;
  }

 private:
  std::function<bool()> step_;
  int timer_;
  bool busy_ = false;
};

inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace shelltest
