// Lookup dispatchers as data: an ordered table of cases, each a test of the name (the whole
// name, or a stem at a fixed position) and the action the first matching case takes: open a
// picker, run a number assigner, or show a notice. Before that an action may test, in this
// order, that a sibling module's table is in the data location, that a variable is blank (a
// preset value refuses the lookup), whether a table is there to choose between two steps, a
// configuration value to choose between two steps, or a caller's variable to choose among
// actions (any other value does nothing at all). A name no case knows gives "Popup selection
// is not available for this field".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace runtime {
class Session;
}

namespace lookups {

// A picker or a number assigner, by name.
struct Step {
  enum class Kind { Picker, Assigner };
  Kind kind = Kind::Picker;
  std::string name;
};
inline Step picker(std::string name) { return Step{Step::Kind::Picker, std::move(name)}; }
inline Step assigner(std::string name) { return Step{Step::Kind::Assigner, std::move(name)}; }

struct Action {
  Step step;
  // A notice shown instead of a step (a case that only informs); empty for none.
  std::string notice;
  // A choice by configuration: when the variable's text (trailing blanks ignored) equals
  // `configText`, `step` runs, else `otherwise`. Empty variable: no choice.
  std::string configVar, configText;
  Step otherwise;
  // The table that must be in the data location (looked for as name + ".DBF"), with the
  // notice shown when it is not.
  std::string needsTable, notFound;
  // A refusal: when the variable is not blank, `refusal` is shown and nothing runs.
  std::string unlessVar, refusal;
  // A choice by presence: when `ifTable` is in the data location `step` runs, else `otherwise`.
  std::string ifTable;
  // A choice by the caller's variable (trailing blanks ignored): the action listed for its
  // value; any other value does nothing and says nothing.
  std::string choiceVar;
  std::vector<std::string> choiceValues;
  std::vector<Action> choiceActions;
};

struct Case {
  enum class Kind { Exact, Stem };
  Kind kind = Kind::Exact;
  std::vector<std::string> names;  // Exact: any of these whole names
  int position = 1;                // Stem
  std::string stem;
  bool ignoreCase = false;         // Stem compared in capitals
  bool endsAfter = false;          // Stem: the name (trailing blanks ignored) ends after it
  Action action;
};

struct DispatcherDef {
  std::string name;
  std::vector<Case> cases;
};

// What a dispatch comes to: the picker or assigner that runs, or the notice shown.
struct Outcome {
  enum class Kind { Picker, Assigner, Notice, Nothing };
  Kind kind = Kind::Notice;
  std::string text;  // the picker's or assigner's name, or the notice; empty for nothing
  friend bool operator==(const Outcome& a, const Outcome& b) { return a.kind == b.kind && a.text == b.text; }
};

// The first matching case decides; configuration and file tests read the session.
Outcome resolve(const DispatcherDef& d, const std::string& name, const runtime::Session& session);
// The case that matches the name; nullptr for none.
const Case* matchCase(const DispatcherDef& d, const std::string& name);

// Case builders, so that the tables read like the system's own lists.
Case exact(std::vector<std::string> names, Action a);
Case stem(int position, std::string stem, Action a);
Case stemAnyCase(int position, std::string stem, Action a);
Case stemEnding(int position, std::string stem, Action a);
Action opens(std::string pickerName);
Action runs(std::string assignerName);
Action needs(std::string table, std::string notFound, Action a);
Action byConfig(std::string var, std::string text, Step then, Step otherwise);
Action says(std::string notice);
Action unlessBlank(std::string var, std::string refusal, Action a);
Action byTable(std::string table, Step then, Step otherwise);
Action byVariable(std::string var, std::vector<std::pair<std::string, Action>> choices);

}  // namespace lookups
