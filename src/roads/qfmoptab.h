// qfmoptab: the work code form (Data Entry "Work Code Table File Form") over moptab, opened in
// record order. Each time it becomes the active window it takes its normal size and puts back
// the order and filter saved for "Moptab" (a stored filter only in the narrow form the browse
// screens write). F10 runs poppaytp and F11 popmop2, from a text box while the form is adding
// or editing; a right click on Pay Type, Regular Account or O.T. Account types F10. Browse
// hands off to brsmoptb. Also the dispatcher popmop2.
#pragma once

#include "roads/masterform.h"

namespace roads {

formclasses::FormDef qfmoptabForm();

const lookups::DispatcherDef& workCodeSecondDispatcher();  // popmop2

class WorkCodeForm : public MasterForm {
 public:
  // Throws xbase::error when moptab is not in the data location.
  WorkCodeForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);

  void activate() override;
};

}  // namespace roads
