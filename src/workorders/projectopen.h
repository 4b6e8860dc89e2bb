// How the work order form is reached: `project2` from the Data Entry menu (registered by
// install()), and `project` from the road-section grid, which hands over what to do and waits
// for the form to close.
#pragma once

#include <string>

#include "runtime/registry.h"
#include "xbase/session.h"

class QWidget;

namespace workorders {

// Registers the form under both names and its two print layouts.
void addProjectForms(runtime::Registry& registry);

// The road-section grid's "Add Work Order" (action "Add") and "Edit Work Orders" (action "Edit",
// `precno` the header to open on): sets the public paction and precno, opens `project` modal
// over the grid's data session and returns when it closes. A form that cannot open says why.
void openProjectFromGrid(runtime::Session& s, xbase::DataSession& grid, const std::string& action, int64_t precno,
                         QWidget* parent = nullptr);

// Opens the form registered as `name` over `data` (its caller's data session), modal over
// `parent`, and returns when it closes; false when no such form is registered. A form that
// cannot open says why (and false is returned).
bool openModalForm(runtime::Session& s, const std::string& name, const std::string& caption,
                   xbase::DataSession& data, QWidget* parent);

}  // namespace workorders
