// The work order and response-log pickers: a work order, or a citizen call of the response log,
// chosen into the field or range variable the lookup names.
//
//   getwork   the work order number project.workord, from the view project2 (opening order
//             workord)
//   getwork2  the estimate number project.recnum, from the same view (opening order recnum)
//   getzlogm  a call's work order number zlog.wonumber, from the view zlogsel (order wonumber,
//             so the calls without a work order come first)
//   getzlgm2  a call's log number zlog.logno, from the same view (order logno)
//
// Each view is the table opened a second time, unbuffered and unfiltered, so the list shows what
// is saved and the caller's own work area of the table stays as it was. A target whose name holds
// one of the picker's stems at its place is a range variable and receives the value; any other
// target is a field and receives it in the caller's current row (under the caller's buffering).
// The crew worksheet header and detail (rm3head, rm3det) and the inventory issue (rsal) also
// receive the chosen row's location, work code, structure numbers and, from a call, the caller's
// name and address; the work code only when the row has one (opno not blank, workcode above 0).
// Every sort button re-sorts in place ("Issue Date" keeps the work order number order).
#pragma once

#include "lookups/picker.h"

namespace workorders {

lookups::PickerDef workOrderPicker();      // getwork
lookups::PickerDef estimatePicker();       // getwork2
lookups::PickerDef responseLogPicker();    // getzlogm
lookups::PickerDef responseLogNoPicker();  // getzlgm2

}  // namespace workorders
