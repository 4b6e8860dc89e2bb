// projprio: the work order priority table form (Data Entry "Work Order Priority Table File
// Form").
#pragma once

#include "workorders/lookupform.h"

namespace workorders {

formclasses::FormDef projprioForm();

class ProjPrioForm : public LookupCodeForm {
 public:
  // Throws xbase::error when projprio is not in the data location.
  ProjPrioForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr)
      : LookupCodeForm(env, projprioForm(), lookups, parent) {}
};

}  // namespace workorders
