// Keeps a cursor's record pointer where it stood: a walk over the rows (a grid reading ahead,
// a total over the lines, a save comparing its rows) puts it back when it is done.
#pragma once

#include <cstdint>

#include "xbase/cursor.h"

namespace formclasses {

class PointerGuard {
 public:
  explicit PointerGuard(xbase::Cursor& c) : c_(c), recno_(c.recno()), eof_(c.eof()), bof_(c.bof()) {}
  ~PointerGuard() { restore(); }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

  // A row appended under buffering and committed meanwhile is found under its new number.
  void restore() {
    try {
      if (eof_) {
        if (!c_.eof()) {
          c_.goBottom();
          c_.skip(1);
        }
        return;
      }
      if (!c_.go(recno_)) return;
      if (bof_) c_.skip(-1);
    } catch (...) {
      // Restoring a position never throws out of a destructor.
    }
  }

 private:
  xbase::Cursor& c_;
  int64_t recno_;
  bool eof_, bof_;
};

}  // namespace formclasses
