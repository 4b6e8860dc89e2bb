// projtype: the work order type table form (Data Entry "Work Order Type Table File Form").
#pragma once

#include "workorders/lookupform.h"

namespace workorders {

formclasses::FormDef projtypeForm();

class ProjTypeForm : public LookupCodeForm {
 public:
  // Throws xbase::error when projtype is not in the data location.
  ProjTypeForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr)
      : LookupCodeForm(env, projtypeForm(), lookups, parent) {}
};

}  // namespace workorders
