#include "lookups/dispatcher.h"

#include "lookups/context.h"
#include "lookups/targets.h"
#include "runtime/session.h"
#include "runtime/text.h"

namespace lookups {

const Case* matchCase(const DispatcherDef& d, const std::string& name) {
  for (const Case& c : d.cases) {
    if (c.kind == Case::Kind::Exact) {
      for (const std::string& n : c.names)
        if (nameIs(name, n)) return &c;
    } else if (stemAt(name, c.position, c.stem, false, c.ignoreCase)) {
      return &c;
    }
  }
  return nullptr;
}

namespace {

Outcome of(const Step& s) {
  return Outcome{s.kind == Step::Kind::Picker ? Outcome::Kind::Picker : Outcome::Kind::Assigner, s.name};
}

}  // namespace

Outcome resolve(const DispatcherDef& d, const std::string& name, const runtime::Session& session) {
  const Case* c = matchCase(d, name);
  if (!c) return Outcome{Outcome::Kind::Notice, kNotAvailable};
  const Action& a = c->action;
  if (!a.needsTable.empty() && !runtime::Session::markerExists(session.dataFolder(), a.needsTable + ".DBF"))
    return Outcome{Outcome::Kind::Notice, a.notFound};
  if (!a.notice.empty()) return Outcome{Outcome::Kind::Notice, a.notice};
  if (!a.configVar.empty())
    return runtime::rtrim(session.text(a.configVar)) == a.configText ? of(a.step) : of(a.otherwise);
  return of(a.step);
}

Case exact(std::vector<std::string> names, Action a) {
  Case c;
  c.kind = Case::Kind::Exact;
  c.names = std::move(names);
  c.action = std::move(a);
  return c;
}

Case stem(int position, std::string s, Action a) {
  Case c;
  c.kind = Case::Kind::Stem;
  c.position = position;
  c.stem = std::move(s);
  c.action = std::move(a);
  return c;
}

Case stemAnyCase(int position, std::string s, Action a) {
  Case c = stem(position, std::move(s), std::move(a));
  c.ignoreCase = true;
  return c;
}

Action opens(std::string pickerName) {
  Action a;
  a.step = picker(std::move(pickerName));
  return a;
}

Action runs(std::string assignerName) {
  Action a;
  a.step = assigner(std::move(assignerName));
  return a;
}

Action needs(std::string table, std::string notFound, Action a) {
  a.needsTable = std::move(table);
  a.notFound = std::move(notFound);
  return a;
}

Action byConfig(std::string var, std::string text, Step then, Step otherwise) {
  Action a;
  a.step = std::move(then);
  a.configVar = std::move(var);
  a.configText = std::move(text);
  a.otherwise = std::move(otherwise);
  return a;
}

Action says(std::string notice) {
  Action a;
  a.notice = std::move(notice);
  return a;
}

}  // namespace lookups
