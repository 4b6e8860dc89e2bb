// Inside CdxIndex: the state of one tag and the scope of one access to the index file.
#pragma once

#include <exception>

#include "cdx_format.h"
#include "cdx_index.h"
#include "cdx_journal.h"
#include "cdx_tree.h"

namespace xbase {

struct CdxIndex::Tag {
  TagInfo info;
  uint32_t header = 0;  // offset of the tag header
  cdx::TagHeader hdr;
  cdx::KeyFormat fmt;
  std::unique_ptr<KeySource> key, cond;  // null when the expression does not compile
  std::unique_ptr<cdx::Tree> tree;       // null when the header makes no sense
  bool usesRecno = false;                // RECNO() takes part: appends evaluate after numbering
  int field = -1;                        // a bare field: its key is read off the row directly
  bool clearStatistics = false;          // changed since VFP counted its keys
  uint64_t generation = 0;               // renewed whenever the tree may have changed
  // True when the key (and the FOR condition, if any) can be worked out for a row.
  bool evaluable() const { return key && tree && (hdr.forExpr.empty() || cond); }
  // The change one row write makes to the tag.
  bool change = false, oldIn = false, newIn = false;
  std::string oldKey, newKey;
};

// One access to the index: takes the index lock in shared use (once, however deeply nested),
// brings the cache up to date, and on the way out writes the changes and bumps the change
// counter, or after a failure forgets them.

}  // namespace xbase
