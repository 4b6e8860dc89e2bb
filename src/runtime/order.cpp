#include "runtime/order.h"

#include "xbase/error.h"
#include "xbase/tag_order.h"

namespace runtime {

bool setOrder(xbase::Cursor& cursor, const std::string& tag) {
  try {
    xbase::setOrder(cursor, tag);
    return true;
  } catch (const xbase::error&) {
    // No such tag, or an index that cannot be read: the rows walk in record order.
    cursor.clearOrder();
    return false;
  }
}

}  // namespace runtime
