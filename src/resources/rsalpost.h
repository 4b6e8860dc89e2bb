// addrsal and delrsal: the posting of a crew worksheet line's material to the inventory.
//
// A posting is one issue row in rsal ("DWS-" and the line's work order in its project) and the
// quantity taken off the item's row in raw (found by rtag, item number then location). Stock is
// posted once per line:
//   - addrsal first reverses what the line posted before, with the values it was posted with:
//     the line as stored (its values as read, before any buffered edit), then posts the line as
//     it stands now. So a re-post after an edit replaces the line's issue row instead of adding
//     a second one.
//   - delrsal reverses what the line as stored posted.
// A reversal deletes the first (oldest) live issue row whose item, location, date and quantity
// are those posted and whose project is exactly "DWS-" and the posted work order, and puts the
// quantity back on the inventory row.
//
// Every inventory row and issue row the run changes is locked with one attempt before anything
// is written; a row another user holds stops the run with "in use" and nothing is written. The
// quantities are changed from the row as stored on disk (a locked read), so two users posting
// against one item both count. An item that has no row at the location is reported; its issue
// row is still written (the stock then has nothing to change), and with the site's marker
// addmatm.fxp the row is added instead, with the negative quantity on hand.
//
// The programs use the caller's open rm3det (current line), rm3head (its header), rsal and raw
// for the rows and the files; they write through cursors of their own, unbuffered, so the
// caller's orders, filters and buffers are left as they were, and rm3det is selected after.
#pragma once

#include <optional>
#include <string>

#include "runtime/session.h"
#include "xbase/decimal.h"
#include "xbase/session.h"

namespace resources {

inline constexpr const char* kPostingTitle = "Worksheet Material Posting";

// What a worksheet line posts.
struct MaterialLine {
  std::string item;     // rm3det.mat1
  std::string loc;      // rm3det.mat1loc
  int32_t date = 0;     // rm3det.date (Julian day)
  xbase::Decimal qty;   // rm3det.mat1qty
  std::string project;  // rm3det.project
  bool posts() const;   // an item and a quantity other than 0
};

// The current line of rm3det as it stands (buffered edits included), or as stored (as read).
MaterialLine lineNow(const xbase::Cursor& rm3det);
MaterialLine lineStored(const xbase::Cursor& rm3det);

// The issue row's project of a worksheet posting: "DWS-" and the work order number.
std::string postingProject(const std::string& workOrder);

// The texts reported (with the item and location filled in).
std::string inUseText(const std::string& item, const std::string& loc);
std::string notStockedText(const std::string& item, const std::string& loc);

// Reverses `reverse` (when given and it posts) and posts `post` (when given and it posts), as
// one run: true when it was written, false when nothing was (a row in use, a damaged table;
// reported through the session's notifier). A not-stocked item is reported and still posted.
bool postMaterial(runtime::Session& session, xbase::DataSession& data, const std::optional<MaterialLine>& reverse,
                  const std::optional<MaterialLine>& post);

// The programs over the caller's current worksheet line.
bool addrsal(runtime::Session& session, xbase::DataSession& data);
bool delrsal(runtime::Session& session, xbase::DataSession& data);

}  // namespace resources
