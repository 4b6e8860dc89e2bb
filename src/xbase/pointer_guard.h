// Keeps a cursor's record pointer where it stood: a walk over the rows (a grid reading ahead,
// a total over the lines, a save comparing its rows, a report run) puts it back when it is done.
#pragma once

#include <cstdint>

#include "xbase/cursor.h"

namespace xbase {

class PointerGuard {
 public:
  explicit PointerGuard(Cursor& c) : c_(c), recno_(c.recno()), eof_(c.eof()), bof_(c.bof()) {}
  ~PointerGuard() { restore(); }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

  // Back to the row it stood on, with its BOF mark; to the end when it stood there or when the
  // row is gone (a new row reverted meanwhile). A row appended under buffering and committed
  // meanwhile is found under its new number.
  void restore() {
    try {
      if (!eof_ && c_.go(recno_)) {
        if (bof_) c_.skip(-1);
        return;
      }
      if (!c_.eof()) {
        c_.goBottom();
        if (!c_.eof()) c_.skip(1);
      }
    } catch (...) {
      // Restoring a position never throws out of a destructor.
    }
  }

 private:
  Cursor& c_;
  int64_t recno_;
  bool eof_, bof_;
};

}  // namespace xbase
