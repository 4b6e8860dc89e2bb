// The session every form and program of a run works in: the memory variables, the default data
// session with the start-up's SET options, the current folder, the folders the configuration
// names, the marker-file tests, the notifier and the registry of what the subsystems define. One
// is made by main() and passed by reference.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/notifier.h"
#include "runtime/registry.h"
#include "runtime/variables.h"
#include "xbase/memfile.h"
#include "xbase/session.h"
#include "xbase/settings.h"

namespace runtime {

// The SET options of the start-up: several record locks at once, one lock try, four-digit
// years, shared opens, no confirm, no safety question, deleted rows hidden, exact comparison,
// fixed two decimals, Esc ignored, no code-page question, strict date level 0, report
// behaviour 80, no carry.
xbase::Settings startupSettings();

// Today's date as a Julian day number.
int32_t todayJulian();

class Session {
 public:
  // `currentFolder` empty: the process's current folder.
  explicit Session(Notifier& notifier, std::string currentFolder = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Notifier& notifier() const { return *notifier_; }
  // The forms, programs, dispatchers and tables the subsystems registered.
  Registry& registry() { return registry_; }
  const Registry& registry() const { return registry_; }
  void setNotifier(Notifier& n) { notifier_ = &n; }

  Variables& vars() { return vars_; }
  const Variables& vars() const { return vars_; }
  // Typed reads: the value when the variable holds that type, else blank, zero or empty.
  std::string text(std::string_view name) const;
  xbase::Decimal number(std::string_view name) const;
  int32_t date(std::string_view name) const;
  bool logical(std::string_view name) const;
  void setText(std::string_view name, std::string value) {
    vars_.set(name, xbase::Value::character(std::move(value)));
  }
  void setNumber(std::string_view name, xbase::Decimal d) { vars_.set(name, xbase::Value::number(d)); }
  void setDate(std::string_view name, int32_t julian) { vars_.set(name, xbase::Value::date(julian)); }
  void setLogical(std::string_view name, bool b) { vars_.set(name, xbase::Value::logical(b)); }

  // The settings a new data session starts with, and the default data session itself.
  const xbase::Settings& settings() const { return settings_; }
  // Applies the settings to the default data session and keeps them for new sessions.
  void applySettings(const xbase::Settings& s);
  xbase::DataSession& defaultData() { return *defaultData_; }
  std::unique_ptr<xbase::DataSession> newDataSession() const {
    return std::make_unique<xbase::DataSession>(settings_);
  }

  // The folder the program was started in, absolute, ending in '/'.
  const std::string& currentFolder() const { return currentFolder_; }
  std::string inCurrentFolder(std::string_view name) const { return currentFolder_ + std::string(name); }

  // A folder as the configuration names it ('\' or '/', relative to the current folder or
  // absolute) made absolute and lexically normal, ending in '/'. An existing folder spelt in
  // another case is found. Empty text is the current folder.
  std::string resolveFolder(std::string_view configured) const;
  // cfsysdrv: the program folder (program-wide marker files).
  std::string programFolder() const { return resolveFolder(text("cfsysdrv")); }
  // cfsysdrv + cfi: the data location, where every table lives.
  std::string dataFolder() const { return resolveFolder(text("cfsysdrv") + text("cfi")); }
  // cfsysdrv + cfsysdir + cfi: where the site markers of the lookups are looked for.
  std::string siteMarkerFolder() const {
    return resolveFolder(text("cfsysdrv") + text("cfsysdir") + text("cfi"));
  }

  // The existing file `name` in `folder` (matched without regard to case); empty when absent.
  static std::string findFile(const std::string& folder, std::string_view name);
  static bool markerExists(const std::string& folder, std::string_view name) {
    return !findFile(folder, name).empty();
  }

  // control.mem as the start-up read it: saving it again keeps what this module leaves alone.
  const xbase::MemFile& controlFile() const { return controlFile_; }
  void setControlFile(xbase::MemFile f) { controlFile_ = std::move(f); }

 private:
  Notifier* notifier_;
  Registry registry_;
  Variables vars_;
  xbase::Settings settings_;
  std::unique_ptr<xbase::DataSession> defaultData_;
  std::string currentFolder_;
  xbase::MemFile controlFile_;
};

}  // namespace runtime
