// Pickers as data. A picker lists the rows of one table, through a view of its own (the table
// opened a second time under the picker's alias, in one order, optionally filtered, unbuffered
// and never moving the caller's records), and on a double click writes the chosen row's key
// into the target and copies related fields (companions) into the caller's record.
//
// Choosing a row:
//   target step    the target rules in order, the first that matches decides: an exact name
//                  writes the key into that field; a stem stores it into the variable the
//                  target names (and may store more of the row into fixed variables). When no
//                  rule matches, the default applies: the standard picker writes the field
//                  the target names, the inverted one stores into the variable, and a few
//                  write nothing (their companions do the writing).
//   companion step the first entry keyed to the target (its exact name, rarely a stem) runs
//                  its assignments in order, each under its guard.
// A picker whose row is chosen is the only one that writes: one that switches to a sort
// sibling hands the same target on.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "lookups/context.h"
#include "xbase/cursor.h"

namespace lookups {

struct PickerColumn {
  std::string field;
  QString heading;
};

struct TargetRule {
  enum class Kind { Field, Stem };
  Kind kind = Kind::Field;
  std::string name;  // Field: alias.field
  int position = 1;  // Stem
  std::string stem;
  bool endsAfter = false;  // the name ends right after the stem
  bool ignoreCase = false;  // the stem matches in capitals and small letters alike
  // A stem whose target is written as the field it names rather than stored as a variable.
  bool intoField = false;
  // The row's field this rule hands on; empty: the picker's key field.
  std::string valueField;
  // Further fields of the row stored into fixed variables (variable, field).
  std::vector<std::pair<std::string, std::string>> alsoStore;
  // Only the fixed variables are stored, not the one the target names ("cnum" fills cnum and
  // ccode whatever follows the stem).
  bool fixedOnly = false;
};

enum class DefaultWrite { Field, Variable, Nothing };

enum class Guard {
  None,
  SourceNotBlank,  // the row's text holds more than blanks
  SourcePositive,  // the row's number is greater than zero
  TargetBlank,     // the caller's field (or variable) is blank
  TargetNotBlank,  // the caller's field (or variable) holds more than blanks
  OwnerIs,         // cfcompany (its first ownerChars characters, 0 = all) equals ownerText
  OwnerIsNot,
};

struct Assignment {
  std::string target;  // the caller's alias.field, or a variable
  std::string source;  // field of the chosen row
  Guard guard = Guard::None;
  std::string ownerText;
  int ownerChars = 0;
};

struct CompanionEntry {
  std::string name;  // the exact target name; empty with a stem
  int position = 0;  // > 0: keyed by a stem instead
  std::string stem;
  std::vector<Assignment> assignments;
};

// A further button of a picker window, run over the view on its highlighted row with the
// caller's context and the target. True: the picker closes (nothing further is written).
struct PickerButton {
  std::string name;  // object name
  QString caption;
  std::function<bool(xbase::Cursor& view, const LookupContext& ctx, const std::string& target)> run;
};

// A sort button: re-sorts in place by `order`, or switches to the sibling picker `sibling`.
struct SortButton {
  QString caption;
  std::string order;
  std::string sibling;
};

struct PickerDef {
  std::string name;     // "getwotype"
  QString caption;      // window title
  QString titleLabel;   // the label in the window
  std::string table;    // the designed source (file name, or a path of which the name counts)
  std::string alias;    // the view's alias ("projtype2")
  // Shown in a wait window, instead of the list, when the table is not in the data location
  // ("Mail Routes File not found"); empty: the engine's message in a message box.
  std::string notFound;
  std::string order;    // opening tag; empty: record order
  std::function<bool(const xbase::Cursor& row, const LookupContext& ctx)> filter;
  std::vector<PickerColumn> columns;
  std::string keyField;
  std::vector<TargetRule> targets;
  DefaultWrite fallback = DefaultWrite::Field;
  std::vector<CompanionEntry> companions;
  QString sortLabel;  // "Sort by:"; empty without sort buttons
  std::vector<SortButton> sortButtons;
  // Further buttons under the list, and a line of guidance under them.
  std::vector<PickerButton> buttons;
  QString hint;
  // The line of guidance made from the run's settings when the window opens (instead of hint).
  std::function<QString(const LookupContext& ctx)> hintOf;
  // A right click on the list, run over the view on the highlighted row; the picker stays open
  // and draws its list again.
  std::function<void(xbase::Cursor& view, const LookupContext& ctx, const std::string& target)> rightClick;
  // The window opens maximised (a list of many columns).
  bool maximised = false;
  // Special behaviour after the companion step.
  std::function<void(const xbase::Cursor& row, const LookupContext& ctx, const std::string& target)> afterChoice;
};

// Rule builders.
TargetRule writesField(std::string aliasField);
TargetRule storesStem(int position, std::string stem, bool endsAfter = false);
// A stem whose target receives the row's `valueField` as a field (intoField) or a variable.
TargetRule stemTakes(int position, std::string stem, std::string valueField, bool intoField);
CompanionEntry companionOf(std::string target, std::vector<Assignment> assignments);

// The target step and the companion step for the row the view stands on.
void applyChoice(const PickerDef& def, const xbase::Cursor& row, const std::string& target, const LookupContext& ctx);

}  // namespace lookups
