// The saved browse filters (Dfilter) as the forms reach them: the data upkeep fills these in
// when it is installed, into the registry's part of this type, so a form finds them without
// depending on the folder that keeps them. An empty function does nothing.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/session.h"
#include "xbase/session.h"

namespace formclasses {

struct SavedFilters {
  // Puts the saved order and filter of `mainAlias` back on it when it is the selected table.
  std::function<void(runtime::Session&, xbase::DataSession&, std::string_view mainAlias)> reapply;
  // Stores the filter and order in force on the selected table.
  std::function<void(runtime::Session&, xbase::DataSession&)> save;
  // savefilt: forgets the saved filter of the selected table.
  std::function<void(runtime::Session&, xbase::DataSession&)> forget;
};

}  // namespace formclasses
