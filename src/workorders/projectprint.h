// The printed work order: the layouts `project` (the header, its location, totals and
// comments) and `projectp` (the same with the four pictures and their captions), and the print
// of one work order over the header table as the form has it open.
#pragma once

#include <functional>
#include <string>

#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "runtime/session.h"
#include "xbase/session.h"

namespace workorders {

report::Layout workOrderLayout();
report::Layout workOrderPicturesLayout();
void addWorkOrderLayouts(report::LayoutRegistry& layouts);

// Where a print goes: the preview (the default) or, for a caller that asks, another output of the
// engine (a PDF file).
using PrintOutput = std::function<report::Outcome(const report::Layout&, xbase::DataSession&, xbase::Cursor& rows,
                                                  const report::RunOptions&)>;

// Sends the layout over `project` for the rows with estimate number `recnum`; the header's
// pointer and selection are kept. A missing layout or a failed output is the outcome's message.
report::Outcome printWorkOrder(runtime::Session& s, const report::LayoutRegistry& layouts, xbase::DataSession& data,
                               const std::string& layoutName, const xbase::Decimal& recnum, const PrintOutput& to);

}  // namespace workorders
