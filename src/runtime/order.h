// Setting a cursor's order by the name of a tag of its table's structural index.
#pragma once

#include <string>

#include "xbase/cursor.h"

namespace runtime {

// SET ORDER TO TAG tag; an empty name sets record order. Returns false, leaving record order,
// when the table has no such tag or its index cannot be read.
bool setOrder(xbase::Cursor& cursor, const std::string& tag);

}  // namespace runtime
