// rdclass: the road class table form (Data Entry "Road Class Table File Form"). Its rows show
// by class code; no field has a lookup, so F10 and F11 do nothing.
#pragma once

#include "formclasses/codeform.h"

namespace roads {

formclasses::FormDef rdclassForm();

// A road code-table form: its definition swallows the lookup keys.
using RoadCodeForm = formclasses::CodeForm;

class RdClassForm : public RoadCodeForm {
 public:
  // Throws xbase::error when rdclass is not in the data location.
  explicit RdClassForm(const runtime::FormEnv& env, QWidget* parent = nullptr)
      : RoadCodeForm(env, rdclassForm(), parent) {}
};

}  // namespace roads
