// qftown: the township form (Data Entry "Township Master File Form") over town in record
// order, with the record button set's own Browse. F10 runs poptown from a text box while the
// form is adding or editing; only City has a picker (getcity), which a right click on City
// opens too. Also the township dispatchers poptown and poptownr.
#pragma once

#include "roads/masterform.h"

namespace roads {

formclasses::FormDef qftownForm();

const lookups::DispatcherDef& townDispatcher();         // poptown
const lookups::DispatcherDef& townCustomerDispatcher();  // poptownr

class TownForm : public MasterForm {
 public:
  // Throws xbase::error when town is not in the data location.
  TownForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
};

}  // namespace roads
