/*
 * Keeps the issue rows and stock quantities in step with a worksheet line. addrsal and delrsal
 * turn the current line into MaterialLine values, the stored one to undo and the present one to
 * post, and postMaterial carries out both in one run. It works in two phases on private cursors:
 * find and lock the rows, then write, with the undo ahead of the post. Record number 0 stands for
 * "no such row" throughout, and the later steps branch on it.
 */
#include "resources/rsalpost.h"

#include <memory>
#include <vector>

#include "runtime/order.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace resources {

namespace {

using xbase::Cursor;
using xbase::Decimal;
using xbase::Value;

constexpr const char* kIssues = "rsalpost";  // the programs' own cursors
constexpr const char* kStock = "rawpost";

// oldVal gives the value before a buffered edit, get the value as edited. A missing field reads as
// empty.
std::string field(const Cursor& c, const char* name, bool stored) {
  const int i = c.fieldIndex(name);
  if (i < 0) return {};
  return (stored ? c.oldVal(i) : c.get(i)).str();
}

// At end of file, or for the stored values of an appended row still in the buffer (negative record
// number), the result stays blank with quantity 0. posts() is then false and that side of the run
// is skipped.
MaterialLine lineOf(const Cursor& c, bool stored) {
  MaterialLine l;
  if (c.eof() || (stored && c.recno() < 0)) return l;  // a new line has posted nothing
  l.item = field(c, "mat1", stored);
  l.loc = field(c, "mat1loc", stored);
  l.project = field(c, "project", stored);
  const int d = c.fieldIndex("date"), q = c.fieldIndex("mat1qty");
  if (d >= 0) l.date = (stored ? c.oldVal(d) : c.get(d)).julian();
  if (q >= 0) l.qty = (stored ? c.oldVal(q) : c.get(q)).asDecimal();
  return l;
}

// The programs' own cursors on the caller's files, closed on every way out.
class Own {
 public:
  Own(xbase::DataSession& data, const char* alias, const char* from) : data_(data), alias_(alias) {
    // Opens the same table a second time under its own alias, so `from` must already be open in
    // the session.
    c_ = &data.open(data.get(from).table().path(), alias);
  }
  // Also runs on the early returns of postMaterial, which is how locks taken before a refused one
  // are released. Errors are swallowed because an exception leaving a destructor would end the
  // program.
  ~Own() {
    try {
      c_->unlockAll();
      data_.close(alias_);
    } catch (...) {
    }
  }
  Cursor& operator*() { return *c_; }
  Cursor* operator->() { return c_; }

 private:
  xbase::DataSession& data_;
  std::string alias_;
  Cursor* c_ = nullptr;
};

bool sameText(const std::string& a, const std::string& b) { return runtime::rtrim(a) == runtime::rtrim(b); }

// The stock row of the item at the location, 0 when there is none.
int64_t stockRow(Cursor& raw, const MaterialLine& l) {
  // The key is the item padded to 18 characters and the location to 10, so item "A1" is followed
  // by 16 blanks. Without the padding the location would not line up with its part of the key. A
  // hit leaves raw on the row, ready for lockCurrent.
  if (!raw.seek(Value::character(runtime::padTo(l.item, 18) + runtime::padTo(l.loc, 10)))) return 0;
  return raw.recno();
}

// The oldest live issue row the line posted, 0 when there is none.
int64_t issueRow(Cursor& rsal, const MaterialLine& l) {
  // The project is built by the same function that wrote it, so the texts agree. locate leaves
  // rsal on the match, which the lock in postMaterial relies on.
  const std::string project = postingProject(l.project);
  auto matches = [&](const Cursor& c) {
    return !c.deleted() && sameText(c.get("tagnum").str(), l.item) && sameText(c.get("loc").str(), l.loc) &&
           c.get("rcvdate").julian() == l.date && c.get("rcvqty").asDecimal() == l.qty &&
           sameText(c.get("project").str(), project);
  };
  // Record order is the order of posting, so the first match is the oldest.
  return rsal.locate(matches) ? rsal.recno() : 0;
}

// Adds to the value read now, so the row has to be current and locked. There is no floor at zero:
// 2 on hand less 5 gives -3.
void addTo(Cursor& c, const char* name, const Decimal& by) {
  c.replace(name, Value::number(c.get(name).asDecimal() + by));
}

}  // namespace

// A negative quantity posts too: -2 raises qtyhand by 2.
bool MaterialLine::posts() const { return !runtime::isBlank(item) && !qty.isZero(); }

MaterialLine lineNow(const Cursor& rm3det) { return lineOf(rm3det, false); }
MaterialLine lineStored(const Cursor& rm3det) { return lineOf(rm3det, true); }

// Padding is cut, so "1234  " gives "DWS-1234". issueRow searches by this text, so a new format
// would no longer find rows posted under the old one.
std::string postingProject(const std::string& workOrder) { return "DWS-" + runtime::rtrim(workOrder); }

std::string inUseText(const std::string& item, const std::string& loc) {
  return "Inventory item " + runtime::alltrim(item) + " at location " + runtime::alltrim(loc) +
         " is in use by another user. The material was not posted.";
}

std::string notStockedText(const std::string& item, const std::string& loc) {
  return "Inventory item " + runtime::alltrim(item) + " is not stocked at location " + runtime::alltrim(loc) +
         ". The issue was recorded; the inventory was not changed.";
}

bool postMaterial(runtime::Session& session, xbase::DataSession& data, const std::optional<MaterialLine>& reverse,
                  const std::optional<MaterialLine>& post) {
  const bool undo = reverse && reverse->posts(), add = post && post->posts();
  // Nothing to do counts as success, and no cursor is opened.
  if (!undo && !add) return true;
  runtime::Notifier& say = session.notifier();
  const int selected = data.selectedArea();
  bool ok = false;
  try {
    Own rsal(data, kIssues, "rsal");
    Own raw(data, kStock, "raw");
    // stockRow seeks by item and location, so rtag must be the active order before any search.
    if (!runtime::setOrder(*raw, "rtag"))
      throw xbase::error(xbase::errc::not_found, "The Inventory Master File has no rtag index.");
    // Find and lock every row first: nothing is written unless all of them are held.
    int64_t issue = 0, undoStock = 0, addStock = 0;
    if (undo) {
      issue = issueRow(*rsal, *reverse);
      if (issue && !rsal->lockCurrent()) {
        say.message(inUseText(reverse->item, reverse->loc), kPostingTitle, runtime::Icon::Exclamation);
        return false;
      }
      // Another user may have reversed it between the search and the lock (a locked read).
      if (issue && rsal->deleted()) {
        rsal->unlockAll();
        issue = 0;
      }
      // Stock is given back only when the issue row was found; otherwise a quantity that was never
      // taken, or was already returned, would be added.
      if (issue) undoStock = stockRow(*raw, *reverse);
      if (undoStock && !raw->lockCurrent()) {
        say.message(inUseText(reverse->item, reverse->loc), kPostingTitle, runtime::Icon::Exclamation);
        return false;
      }
    }
    if (add) {
      addStock = stockRow(*raw, *post);
      // When both sides use the same stock row, its lock is already held. Undoing 5 and posting 3
      // on it then takes qtyhand from 20 to 25 and on to 22.
      if (addStock && addStock != undoStock && !raw->lockCurrent()) {
        say.message(inUseText(post->item, post->loc), kPostingTitle, runtime::Icon::Exclamation);
        return false;
      }
    }
    // Then write, each stock row from its value as stored (the locked read).
    if (issue) {
      rsal->go(issue);
      rsal->deleteRow();
      if (undoStock) {
        // The search for addStock may have moved raw to another row, so it has to go back first.
        raw->go(undoStock);
        addTo(*raw, "qtyhand", reverse->qty);
        addTo(*raw, "sellqty", -reverse->qty);
      }
    }
    if (add) {
      // Details that MaterialLine does not carry are read from rm3det here, so `post` must
      // describe its current line.
      const Cursor& line = data.get("rm3det");
      const Cursor* head = data.find("rm3head");
      // The header is optional: without rm3head, or at its end, the comments and account are
      // stored blank.
      auto headText = [&](const char* f) { return head && !head->eof() ? head->get(f).str() : std::string(); };
      auto lineText = [&](const char* f) { return line.eof() ? std::string() : line.get(f).str(); };
      rsal->appendBlank();
      rsal->gather({{"tagnum", Value::character(post->item)},
                    {"loc", Value::character(post->loc)},
                    {"rcvdate", Value::date(post->date)},
                    {"cost", line.get("mat1cost")},
                    {"comments", Value::character(headText("comments"))},
                    {"project", Value::character(postingProject(post->project))},
                    {"rcvqty", Value::number(post->qty)},
                    {"route_no", Value::character(lineText("route"))},
                    {"roadname", Value::character(lineText("rdname"))},
                    {"vnum", Value::character(lineText("eq1"))},
                    {"code", Value::character(headText("account"))},
                    {"bridgenum", Value::character(lineText("bridge"))},
                    {"signnum", Value::character(lineText("sign_no"))},
                    {"culvertnum", Value::character(lineText("culv_no"))},
                    {"guardnum", Value::character(lineText("guard_no"))},
                    {"empid", Value::character(lineText("emp1"))}});
      if (addStock) {
        raw->go(addStock);
        addTo(*raw, "qtyhand", -post->qty);
        addTo(*raw, "sellqty", post->qty);
        // These two are overwritten, not summed, and the undo above leaves them alone.
        raw->gather({{"selldate", Value::date(post->date)}, {"lastqty", Value::number(post->qty)}});
      } else if (runtime::Session::markerExists(session.siteMarkerFolder(), "addmatm.fxp")) {
        raw->appendBlank();
        raw->gather({{"tagnum", Value::character(post->item)},
                     {"loc", Value::character(post->loc)},
                     {"qtyhand", Value::number(-post->qty)},
                     {"selldate", Value::date(post->date)},
                     {"sellqty", Value::number(post->qty)},
                     {"lastqty", Value::number(post->qty)},
                     {"acode", Value::character("Y")}});
      } else {
        say.message(notStockedText(post->item, post->loc), kPostingTitle, runtime::Icon::Exclamation);
      }
    }
    ok = true;
  } catch (const xbase::error& e) {
    say.message(e.what(), kPostingTitle, runtime::Icon::Stop);
  }
  if (data.used("rm3det"))
    data.select("rm3det");
  else
    data.select(selected);
  return ok;
}

bool addrsal(runtime::Session& session, xbase::DataSession& data) {
  const Cursor* line = data.find("rm3det");
  if (!line) return postMaterial(session, data, std::nullopt, std::nullopt);
  // Call this while the edit is still buffered: once it is committed, stored and present values
  // are equal and the earlier posting can no longer be found. A line whose item was cleared is
  // just reversed; a new line is just posted.
  return postMaterial(session, data, lineStored(*line), lineNow(*line));
}

// The line must still be current, since its stored values identify the issue row to remove.
// Without an open rm3det there is nothing to reverse, and the result is true.
bool delrsal(runtime::Session& session, xbase::DataSession& data) {
  const Cursor* line = data.find("rm3det");
  if (!line) return true;
  return postMaterial(session, data, lineStored(*line), std::nullopt);
}

}  // namespace resources
