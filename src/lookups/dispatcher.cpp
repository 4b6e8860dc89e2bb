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
    } else if (stemAt(name, c.position, c.stem, c.endsAfter, c.ignoreCase)) {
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

namespace {

bool present(const runtime::Session& session, const std::string& table) {
  return runtime::Session::markerExists(session.dataFolder(), table + ".DBF");
}

Outcome act(const Action& a, const runtime::Session& session) {
  if (!a.needsTable.empty() && !present(session, a.needsTable)) return Outcome{Outcome::Kind::Notice, a.notFound};
  if (!a.unlessVar.empty() && !runtime::rtrim(session.text(a.unlessVar)).empty())
    return Outcome{Outcome::Kind::Notice, a.refusal};
  if (!a.notice.empty()) return Outcome{Outcome::Kind::Notice, a.notice};
  if (!a.ifTable.empty()) return present(session, a.ifTable) ? of(a.step) : of(a.otherwise);
  if (!a.configVar.empty())
    return runtime::rtrim(session.text(a.configVar)) == a.configText ? of(a.step) : of(a.otherwise);
  if (!a.choiceVar.empty()) {
    const std::string value = runtime::rtrim(session.text(a.choiceVar));
    for (size_t i = 0; i < a.choiceValues.size(); ++i)
      if (value == a.choiceValues[i]) return act(a.choiceActions[i], session);
    return Outcome{Outcome::Kind::Nothing, {}};
  }
  return of(a.step);
}

}  // namespace

Outcome resolve(const DispatcherDef& d, const std::string& name, const runtime::Session& session) {
  const Case* c = matchCase(d, name);
  if (!c) return Outcome{Outcome::Kind::Notice, kNotAvailable};
  return act(c->action, session);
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

Case stemEnding(int position, std::string s, Action a) {
  Case c = stem(position, std::move(s), std::move(a));
  c.endsAfter = true;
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

namespace lookups {

Action unlessBlank(std::string var, std::string refusal, Action a) {
  a.unlessVar = std::move(var);
  a.refusal = std::move(refusal);
  return a;
}

Action byTable(std::string table, Step then, Step otherwise) {
  Action a;
  a.step = std::move(then);
  a.ifTable = std::move(table);
  a.otherwise = std::move(otherwise);
  return a;
}

Action byVariable(std::string var, std::vector<std::pair<std::string, Action>> choices) {
  Action a;
  a.choiceVar = std::move(var);
  for (auto& [value, action] : choices) {
    a.choiceValues.push_back(std::move(value));
    a.choiceActions.push_back(std::move(action));
  }
  return a;
}

}  // namespace lookups
