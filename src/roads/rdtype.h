// rdtype: the road surface type table form (Data Entry "Road Surface Type Table File Form").
// Its rows show in the order they were added; F10 and F11 do nothing.
#pragma once

#include "roads/rdclass.h"

namespace roads {

formclasses::FormDef rdtypeForm();

class RdTypeForm : public RoadCodeForm {
 public:
  // Throws xbase::error when rdtype is not in the data location.
  explicit RdTypeForm(const runtime::FormEnv& env, QWidget* parent = nullptr)
      : RoadCodeForm(env, rdtypeForm(), parent) {}
};

}  // namespace roads
