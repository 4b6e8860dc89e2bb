// rm3crew: the crew form (Data Entry "Crew Table File Form") over rm3crew in record order, with
// the record button set's own Browse. F10 runs zuvmpop on any control, viewing or editing
// (a lookup while viewing first enters Edit, so that what the picker writes is an edit the user
// saves or reverts); F11 does nothing.
#pragma once

#include "roads/masterform.h"

namespace roads {

formclasses::FormDef rm3crewForm();

class CrewForm : public MasterForm {
 public:
  // Throws xbase::error when rm3crew is not in the data location.
  CrewForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
};

}  // namespace roads
