// The lookup dispatchers of the road inventory forms, as case tables:
//   poproad   the road master form's lookup key (F10): the section's codes, the inspector, and
//             in the history grid the inspector and the work order number;
//   poproad2  its second lookup key (F11): the project code of "Class:";
//   poproadi  the drive-by inspection form: its range and inspector variables, by the
//             beginning of their names;
//   popmop2   the work code form's second lookup key: a category or classification alone into
//             the work code's custom code.
// Any other name gives "Popup selection is not available for this field".
#pragma once

#include "lookups/dispatcher.h"

namespace roads {

const lookups::DispatcherDef& roadMasterDispatcher();        // poproad
const lookups::DispatcherDef& roadMasterSecondDispatcher();  // poproad2
const lookups::DispatcherDef& inspectionDispatcher();        // poproadi
const lookups::DispatcherDef& workCodeSecondDispatcher();    // popmop2

}  // namespace roads
