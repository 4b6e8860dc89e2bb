// mtable: the cost table form (Data Entry "Cost Table File Form") over mtable in matdesc order,
// on two pages. Leaving the product code of an equipment row ("E") cuts a code longer than ten
// characters (leading and trailing blanks not counted) to its first ten, after the message;
// material codes keep their eighteen. F10 runs zuvmpop on any control while the form is adding
// or editing. Browse hands off to brsmtab.
#pragma once

#include "roads/masterform.h"

namespace roads {

inline constexpr const char* kEquipmentTooLong = "Equipment number must be less than or equal to ten characters";

formclasses::FormDef mtableForm();

class CostTableForm : public MasterForm {
 public:
  // Throws xbase::error when mtable is not in the data location.
  CostTableForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);

 private:
  bool checkEquipmentCode();
};

}  // namespace roads
