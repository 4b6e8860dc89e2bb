// The lookups of a run: the dispatchers, the pickers and the number assigners by name, and
// the two ways in: dispatch (a dispatcher chooses by the name what runs) and openPicker.
// Pickers and assigners that later modules build are registered by name as they come; a case
// whose picker or assigner is not there yet says the field has no popup.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "lookups/context.h"
#include "lookups/dispatcher.h"
#include "lookups/picker.h"

namespace lookups {

class Lookups {
 public:
  // A number assigner, or a picker that is a program of its own: given the target name.
  using Program = std::function<void(const LookupContext& ctx, const std::string& popfield)>;

  void addDispatcher(const DispatcherDef& d) { dispatchers_[d.name] = &d; }
  void addPicker(PickerDef def);
  void addPickerProgram(const std::string& name, Program p) { pickerPrograms_[name] = std::move(p); }
  void addAssigner(const std::string& name, Program p) { assigners_[name] = std::move(p); }

  // A form a lookup opens over the caller's tables (the sign record form's adsign), modal over
  // the context's window; openForm is false when none is registered under the name.
  void addForm(const std::string& name, Program open) { forms_[name] = std::move(open); }
  bool hasForm(const std::string& name) const { return forms_.count(name) != 0; }
  bool openForm(const std::string& name, const LookupContext& ctx) const;

  const DispatcherDef* dispatcher(const std::string& name) const;
  const PickerDef* picker(const std::string& name) const;
  bool hasPicker(const std::string& name) const;
  bool hasAssigner(const std::string& name) const { return assigners_.count(name) != 0; }

  // The dispatcher `dispatcher` for the name `popfield`: saves the caller's selected table,
  // runs what the first matching case decides (or shows its notice in a wait window), and
  // selects the saved table again. A failure of the engine is shown in a message box.
  void dispatch(const std::string& dispatcher, const std::string& popfield, const LookupContext& ctx) const;
  // Opens the picker modally for the target, and in its place each sort sibling the user
  // switches to; only the one in which a row is chosen writes. A picker whose table is not in
  // the data location shows its not-found notice in a wait window instead, when it has one.
  void openPicker(const std::string& name, const std::string& popfield, const LookupContext& ctx) const;

  // The picker window's run (tests may stand in for the user); empty: the window's exec().
  std::function<int(class PickerDialog&)> runDialog;

 private:
  void runStep(const Outcome& o, const std::string& popfield, const LookupContext& ctx) const;
  std::map<std::string, const DispatcherDef*> dispatchers_;
  std::map<std::string, PickerDef> pickers_;
  std::map<std::string, Program> pickerPrograms_;
  std::map<std::string, Program> assigners_;
  std::map<std::string, Program> forms_;
};

}  // namespace lookups
