/*
 * Implements the inventory item editor, a dialog that edits the caller's current row in place
 * under table buffering. The constructor notes the cursor's buffering mode and switches it, focus
 * hooks and lookup keys act on the buffered row while the user works, and the save or revert
 * button ends the edit. Both endings commit or discard the changes first, then restore the
 * buffering mode, record the outcome in the session variable keepedit and close. The ending_ flag
 * keeps focus hooks quiet while the window goes away.
 */
#include "resources/raweditor.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "formclasses/boundcontrols.h"
#include "lookups/callerform.h"
#include "lookups/lookupkey.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "xbase/error.h"

namespace resources {

namespace {

using formclasses::FieldDef;
using xbase::Value;

constexpr const char* kQty = "9,999,999.999";
constexpr const char* kVendors = "Press F10 for Popup of Vendors";
constexpr const char* kOwnItems = "rawuniq";  // the uniqueness test's own cursor

// Builds field definitions bound to one alias, so the same form serves rawpop and raw2. Each
// helper extends a simpler one: shown is masked made read-only, and masked is text with an input
// mask.
struct Fields {
  std::string alias;
  FieldDef text(const char* field, const char* caption, const char* status = "") const {
    return FieldDef{.source = alias + "." + field, .caption = QString::fromLatin1(caption),
                    .status = QString::fromLatin1(status)};
  }
  FieldDef masked(const char* field, const char* caption, const char* mask) const {
    FieldDef f = text(field, caption);
    f.rules.inputMask = QString::fromLatin1(mask);
    return f;
  }
  FieldDef shown(const char* field, const char* caption, const char* mask = "") const {
    FieldDef f = masked(field, caption, mask);
    f.readOnly = true;
    return f;
  }
  FieldDef yesNo(const char* field, const char* caption) const {
    FieldDef f = text(field, caption);
    f.kind = FieldDef::Kind::Combo;
    // The blank choice lets a row whose flag was never set show and keep that state.
    f.choices = {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral(" ")};
    return f;
  }
};

// Runs a callback when a control gains or loses focus. It is a child of the control and is deleted
// with it. The type passed must be FocusIn or FocusOut, because the event is cast to a focus event
// without a further check.
class FocusHook : public QObject {
 public:
  FocusHook(QWidget* box, QEvent::Type type, std::function<void()> run)
      : QObject(box), type_(type), run_(std::move(run)) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) {
      // Focus moving to or from another window (a picker, a message) is no entering or leaving.
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) run_();
    }
    // The event is only observed. Returning false lets the control handle its own focus change as
    // usual.
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> run_;
};

// Ties the editor's fields to their pickers by exact alias and field name. The vcode field is
// absent because entering() opens its lookup by itself.
lookups::DispatcherDef editorDispatcher(const std::string& name, const std::string& alias) {
  using namespace lookups;
  auto f = [&](const char* field) { return std::vector<std::string>{alias + "." + field}; };
  return DispatcherDef{
      name,
      {exact(f("supnum"), opens("getvend")), exact(f("supname"), opens("getname")),
       exact(f("loc"), opens("getinvl")),
       exact(f("code"), needs("buexp", "Expenditure Master File not found", opens("getbuexp"))),
       exact(f("altsup"), opens("getvend")),
       exact(f("catagory"), needs("rawcat", "Inventory Category File not found", opens("getrawc"))),
       exact(f("type"), needs("rawtype", "Inventory Type File not found", opens("getrawt"))),
       exact(f("invsrce"), needs("rawsrce", "Inventory Source File not found", opens("getraws")))}};
}

// Every name other than raw2 edits rawpop, so raw3 works on rawpop and raw2 on raw2.
std::string aliasOf(const std::string& name) { return name == "raw2" ? "raw2" : "rawpop"; }

// Pads on the left to 18 characters: "A100" gets 14 blanks in front. Taking the smaller of 18 and
// the length keeps the unsigned subtraction from wrapping, so longer text gets no padding and is
// not cut.
std::string rightJustified(const std::string& s) {
  const std::string t = runtime::rtrim(s);
  return std::string(18 - std::min<size_t>(18, t.size()), ' ') + t;
}

}  // namespace

const lookups::DispatcherDef& raw3pop() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const lookups::DispatcherDef d = editorDispatcher("raw3pop", "rawpop");
  return d;
}

const lookups::DispatcherDef& raw2pop() {
  static const lookups::DispatcherDef d = editorDispatcher("raw2pop", "raw2");
  return d;
}

// Describes the form as data: two pages of fields, two buttons and the lookup behaviour. The
// constructor finds buttons and boxes again by the names given here, so a rename must be made in
// both places.
formclasses::FormDef rawEditorForm(const std::string& name, const std::string& alias, const std::string& dispatcher) {
  const Fields f{alias};
  formclasses::FormDef d;
  d.name = name;
  d.caption = QString::fromStdString(name).toUpper();
  d.title = QStringLiteral("Edit Inventory Master File");
  FieldDef item = f.text("tagnum", "Inventory Item:");
  item.rules.format = QStringLiteral("!");
  FieldDef vcode = f.text("vcode", "Maint. Code:", "Press F10 for Popup of Valid Maintenance Codes");
  vcode.after = QStringLiteral("FLEET");
  FieldDef comments = f.text("comments", "Comments:");
  comments.kind = FieldDef::Kind::Memo;
  d.pages = {
      {QString(),
       {f.yesNo("acode", "Active?"), item, f.text("loc", "Location:"), f.text("loc2", "Shelf/Bin Location:"),
        f.text("desc", "Item Description:"), f.text("catagory", "Item Category:"), f.text("type", "Type Item:"),
        f.text("invsrce", "Inventory Source:"), f.text("units", "Units:"),
        f.masked("acost", "Actual Cost:", "999,999.999"), f.masked("rtcost", "Retail Cost:", "999,999.99"),
        f.text("supnum", "Vendor #:", kVendors), f.text("supname", "Vendor Name:", kVendors),
        f.masked("phone", "Vendor Phone #:", "999-999-9999"), f.text("altsup", "Alternate Supplier #:"),
        f.text("stag", "Vendor Item #:"), f.text("code", "Budget Account"), f.text("jobnum", "Job # Ordered For:"),
        vcode, f.yesNo("anotheri", "Culvert/Bridge/Sign/Guardrail Inventory?")}},
      {QString(),
       {f.shown("qtyhand", "Quantity On Hand:", kQty), f.masked("qtyord", "Quantity On Order:", kQty),
        f.masked("reoqty", "Reorder Quantity:", kQty), f.masked("rqtyord", "Maximum Qty To Order:", kQty),
        f.masked("rcvqty", "Last Quantity Received:", kQty), f.text("rcvdate", "Date Last Received:"),
        f.masked("sellqty", "Total Quantity Used:", kQty), f.text("selldate", "Date Last Used:"),
        f.masked("lastqty", "Last Quantity Used:", kQty), f.masked("adjqty", "Last Adjustment Qty:", kQty),
        f.text("adjdate", "Date Last Adjustment:"), f.text("orddate", "Date Last Ordered:"),
        f.text("pidate", "Date-Physical Inventory:"), f.masked("piqty", "Qty On Hand-Physical Inventory:", kQty),
        f.shown("calcdate", "Calculated:"), f.shown("origqty", "", kQty), comments}},
  };
  d.buttons = {{"cmdSave", QStringLiteral("End Edit/SAVE")}, {"cmdRevert", QStringLiteral("End Edit/REVERT")}};
  d.lookup = formclasses::LookupBehaviour::dispatch(dispatcher);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

// The form definition is built from alias_, so that member has to be declared before def_ in the
// class. The dispatcher name is the form name plus "pop", as in raw3 and raw3pop.
RawEditor::RawEditor(const runtime::FormEnv& env, const lookups::Lookups& lookups, const std::string& name,
                     QWidget* parent)
    : CallerForm(env, name, QString::fromStdString(name).toUpper(), runtime::SessionMode::Caller, parent),
      lookups_(lookups),
      alias_(aliasOf(name)),
      def_(rawEditorForm(name, alias_, name + "pop")) {
  xbase::Cursor* c = tables().find(alias_);
  // This test precedes any change to the cursor. A throwing constructor does not run this class's
  // destructor, so nothing may need restoring at this point.
  if (!c || c->eof())
    throw xbase::error(xbase::errc::invalid, "There is no inventory item to edit: " + alias_ + " has no current row.");
  // Must be read before activate() changes the mode, since finish() restores this value.
  before_ = c->buffering();
  // Without a close button the window frame offers no way out that bypasses saving or reverting.
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowCloseButtonHint);
  activate();

  formclasses::layColumns(this, Label1, laid_, def_);
  saveButton = laid_.button("cmdSave");
  revertButton = laid_.button("cmdRevert");
  connect(saveButton, &QPushButton::clicked, this, [this] { endSave(); });
  connect(revertButton, &QPushButton::clicked, this, [this] { endRevert(); });
  // These boxes are checked on leaving: tagnum and loc together form the unique key, and supnum
  // brings in the vendor. A box the layout lacks is skipped.
  for (const char* f : {"tagnum", "loc", "supnum"})
    if (QWidget* box = laid_.widget(f)) new FocusHook(box, QEvent::FocusOut, [this, f] { leaving(f); });
  if (QWidget* box = laid_.widget("vcode")) new FocusHook(box, QEvent::FocusIn, [this] { entering("vcode"); });
  finishDesign({});
}

// Covers a dialog destroyed without either button. After a normal end the mode is already restored
// and the call does nothing.
RawEditor::~RawEditor() { finish(); }

xbase::Cursor& RawEditor::items() { return tables().get(alias_); }

// Switches the cursor to table buffering, unless it is already so or holds pending changes. It is
// called again after lookups, in case one left the cursor in another mode.
void RawEditor::activate() {
  xbase::Cursor* c = tables().find(alias_);
  if (c && c->buffering() != xbase::Buffering::OptimisticTable && !c->hasPending())
    c->setBuffering(xbase::Buffering::OptimisticTable);
}

// Restores the caller's buffering mode only when nothing is pending, so it has to follow the
// commit or the revert.
void RawEditor::finish() {
  xbase::Cursor* c = tables().find(alias_);
  if (c && !c->hasPending() && c->buffering() != before_) c->setBuffering(before_);
}

// Tells whether no other undeleted row has this item number and location. It works on a second
// cursor over the same table, so the edited row is not moved, and leaves the selected work area as
// it found it.
bool RawEditor::unique(const std::string& item, const std::string& loc) {
  xbase::Cursor& c = items();
  const int64_t self = c.recno();
  xbase::DataSession& data = tables();
  const int selected = data.selectedArea();
  bool alone = true;
  try {
    // A cursor of its own, unfiltered: every row of raw counts, whatever the picker shows.
    xbase::Cursor& all = data.open(c.table().path(), kOwnItems);
    if (!runtime::setOrder(all, "rtag"))
      throw xbase::error(xbase::errc::not_found, "The Inventory Master File has no rtag index.");
    // The key is 28 characters, the item padded to 18 and the location to 10. The loop compares it
    // with the two stored fields joined untrimmed, so these widths must match the field widths.
    const std::string key = runtime::padTo(item, 18) + runtime::padTo(loc, 10);
    if (all.seek(Value::character(key)))
      for (; !all.eof() && all.get("tagnum").str() + all.get("loc").str() == key; all.skip())
        if (!all.deleted() && all.recno() != self) alone = false;
    data.close(kOwnItems);
  } catch (...) {
    // The helper cursor must not stay open after an error, or its fixed alias would be taken at
    // the next check.
    if (data.used(kOwnItems)) data.close(kOwnItems);
    data.select(selected);
    throw;
  }
  data.select(selected);
  return alone;
}

// Tests the values in the cursor, not those on screen, so the controls have to be stored
// beforehand.
bool RawEditor::checkUnique() {
  xbase::Cursor& c = items();
  if (unique(c.get("tagnum").str(), c.get("loc").str())) return true;
  session().notifier().wait(kItemExists, runtime::WaitKind::UntilKey);
  return false;
}

// Stores the box that lost focus, then either fills in the vendor or tests the item and location
// for uniqueness. Library errors are shown as a message and do not escape into the event handler.
void RawEditor::leaving(const std::string& field) {
  if (ending_) return;
  auto* box = dynamic_cast<formclasses::BoundControl*>(laid_.widget(field));
  // A value the control refuses to store ends the handling here, as the cursor would still hold
  // the old one.
  if (box && !box->store()) return;
  xbase::Cursor& c = items();
  if (c.eof()) return;
  try {
    if (field == "tagnum") {
      const int f = c.fieldIndex("tagnum");
      const std::string now = c.get(f).str();
      // Only a new or changed number is justified: a stored one stays as the other programs key it.
      const bool changed = c.recno() < 0 || now != c.oldVal(f).str();
      // Justifying also depends on the site: it happens only where the marker file rightj.fxp
      // exists. It comes before the uniqueness test, so the test sees the number in its final
      // form.
      if (changed && !runtime::isBlank(now) &&
          runtime::Session::markerExists(session().siteMarkerFolder(), "rightj.fxp"))
        c.replace(f, Value::character(rightJustified(now)));
    }
    if (field == "supnum") {
      vendorFill();
    } else if (!checkUnique()) {
      refreshControls();
      // The focus change is still under way inside this event, so the return to the box is queued
      // until it has finished. Passing the widget as context drops the call if the widget is
      // destroyed first.
      if (QWidget* w = laid_.widget(field)) QMetaObject::invokeMethod(w, [w] { w->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
      return;
    }
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
  }
  refreshControls();
}

// Fills vendor name, phone and budget account from the vendor number, but only while the name is
// blank and the number is not zero.
void RawEditor::vendorFill() {
  xbase::Cursor& c = items();
  if (!runtime::isBlank(c.get("supname").str()) || c.get("supnum").asDecimal().isZero()) return;
  xbase::DataSession& data = tables();
  const int selected = data.selectedArea();
  // The name cursor is tried first, and name2 only if the vendor name is still blank. A cursor
  // that is not open is passed over.
  for (const char* alias : {"name", "name2"}) {
    if (!runtime::isBlank(c.get("supname").str())) break;
    xbase::Cursor* v = data.find(alias);
    if (!v) continue;
    // These cursors may be in use elsewhere, so their order and row are noted here and put back
    // after the search.
    const std::string before = v->orderName();
    const int64_t at = v->recno();
    if (runtime::setOrder(*v, "supnum")) {
      const std::string number = c.get("supnum").asDecimal().toString();
      // The key is the number right-aligned in 7 characters, so 1234 is sought as three blanks and
      // 1234.
      if (v->seek(Value::character(std::string(7 - std::min<size_t>(7, number.size()), ' ') + number)))
        c.gather({{"supname", v->get("supnam")}, {"phone", v->get("hphone")}, {"code", v->get("account")}});
    }
    runtime::setOrder(*v, before);
    v->go(at);
  }
  data.select(selected);
}

void RawEditor::entering(const std::string& field) {
  if (ending_) return;
  xbase::Cursor& c = items();
  // The lookup opens by itself only when the code is exactly six blanks; a code already entered is
  // left for the user to change.
  if (c.eof() || c.get(field).str() != std::string(6, ' ')) return;
  lookups::LookupContext ctx = lookups::contextOf(*this);
  const std::string target = alias_ + "." + field;
  const int selected = tables().selectedArea();
  // A dispatcher registered as vcodepop takes precedence over a picker of that name, and with
  // neither nothing opens.
  if (lookups_.dispatcher("vcodepop"))
    lookups_.dispatch("vcodepop", target, ctx);
  else if (lookups_.hasPicker("vcodepop"))
    lookups_.openPicker("vcodepop", target, ctx);
  tables().select(selected);
  activate();
  refreshControls();
}

// Returns false whenever the editor stays open: a refused control, a blank or repeated item
// number, or a failed commit. It returns true once the dialog closes, which includes the case
// where the user declines to overwrite and the edit is dropped.
bool RawEditor::endSave() {
  if (!storeControls()) return false;
  runtime::Notifier& say = session().notifier();
  xbase::Cursor& c = items();
  try {
    if (runtime::isBlank(c.get("tagnum").str())) {
      say.wait(kItemBlank, runtime::WaitKind::UntilKey);
      return false;
    }
    if (!checkUnique()) return false;
    // Another user's change matters only in a field this editor changed; every other field
    // keeps what is on disk, the commit writes the changed fields alone.
    bool conflict = false;
    for (int64_t r : c.pendingRows()) {
      // Negative numbers are rows appended in the buffer, which have no copy on disk that another
      // user could have changed.
      if (r < 0) continue;
      const int64_t at = c.recno();
      c.go(r);
      // A field conflicts when it was edited here and its value on disk no longer equals the one
      // first read. If 5 was read, 6 entered and the disk now holds 7, the user is asked; had the
      // field not been edited, the 7 would raise no question.
      for (int i = 0; i < c.table().fieldCount() && !conflict; ++i)
        if (c.fieldState(i) == xbase::FieldState::Changed && !(c.oldVal(i) == c.curVal(i))) conflict = true;
      c.go(at);
    }
    if (conflict && say.message(runtime::kOverwriteQuestion, env().caption, runtime::Icon::Exclamation,
                                runtime::Buttons::YesNo) != runtime::Answer::Yes) {
      // Declining to overwrite ends like a revert: the changes are discarded, keepedit is false
      // and the window closes.
      c.tableRevert(true);
      session().vars().set("keepedit", Value::logical(false));
      finish();
      ending_ = true;
      accept();
      return true;
    }
    xbase::CommitResult r = c.tableUpdate(true, true);
    if (!r.ok) {
      // Every failure is reported, and the editor stays open so the user can correct the row or
      // revert.
      for (const xbase::CommitFailure& f : r.failures)
        say.message(runtime::kFailedToUpdate + runtime::commitFailureMessage(f), env().caption,
                    runtime::Icon::Exclamation, runtime::Buttons::Ok);
      refreshControls();
      return false;
    }
  } catch (const xbase::error& e) {
    say.message(runtime::kFailedToUpdate + std::string(e.what()), env().caption, runtime::Icon::Exclamation,
                runtime::Buttons::Ok);
    return false;
  }
  session().vars().set("keepedit", Value::logical(true));
  finish();
  // Set before accept(), because closing moves the focus and would otherwise run the leaving
  // checks on a finished edit.
  ending_ = true;
  accept();
  return true;
}

// Discards the pending changes without storing the controls or checking them, so an invalid entry
// cannot prevent leaving.
void RawEditor::endRevert() {
  session().vars().set("keepedit", Value::logical(false));
  xbase::Cursor& c = items();
  c.tableRevert(true);
  finish();
  // The add button's row, still without an item number, goes with the revert.
  try {
    // Only a row already in the table, with a positive number, is deleted here. This follows
    // finish(), so the deletion runs under the restored buffering mode when the revert left
    // nothing pending.
    if (!c.eof() && c.recno() > 0 && runtime::isBlank(c.get("tagnum").str())) c.deleteRow();
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
  }
  ending_ = true;
  accept();
}

// Hands the key to the form definition, which supplies the lookup behaviour to run. Table
// buffering is then applied again before editing continues.
bool RawEditor::keyPress(QKeyEvent* e) {
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, false, false}, true);
    activate();
  });
}

// Registers both dispatchers and an opener for each form name. The openers keep a reference to the
// set, which must therefore stay in place as long as they can be called, while run and the name
// are copied.
void addRawEditors(lookups::Lookups& set, std::function<void(RawEditor&)> run) {
  set.addDispatcher(raw3pop());
  set.addDispatcher(raw2pop());
  for (const char* name : {"raw3", "raw2"}) {
    set.addForm(name, [&set, run, name = std::string(name)](const lookups::LookupContext& ctx,
                                                                      const std::string&) {
      lookups::openCallerForm<RawEditor>(ctx, run, set, name);
    });
  }
}

}  // namespace resources
