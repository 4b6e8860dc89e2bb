/*
 * Puts the current wodetail line into a modal dialog that works on the caller's open tables. A box
 * left for another control is stored by its OnLeave filter, which then runs the form's step for
 * that field; the code steps look up a rate or description, and each step ends in a redraw of
 * boxes and totals from the line. LineDialog carries what the dialogs share: layout, lookup key
 * and the way of closing. Both buttons go through finish(), which must record the answer in
 * keepedit before done() runs, because done() writes false when no answer was recorded.
 */
#include "workorders/wodeta.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include "formclasses/boundcontrols.h"
#include "lookups/context.h"
#include "lookups/lookupkey.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "runtime/utilities.h"
#include "workorders/lineprice.h"
#include "xbase/error.h"

namespace workorders {

using formclasses::BoundTextBox;
using formclasses::FieldDef;
using formclasses::FrameDef;
using xbase::Decimal;
using xbase::Value;

namespace {

// Runs `step` when the box loses the focus to another control of the dialog (not when a box or
// a picker comes over it), after what was typed is stored.
class OnLeave : public QObject {
 public:
  // The box is parent as well as watched object, so the filter is deleted with it and box_ cannot
  // outlive its target.
  OnLeave(BoundTextBox* box, std::function<void()> step) : QObject(box), box_(box), step_(std::move(step)) {
    box->installEventFilter(this);
  }
  // An event filter runs before the box handles the event itself, so the typed text has to be
  // stored here or the step would read the old field value. The reasons are tested first:
  // switching windows or opening a popup neither stores nor fetches. A store() that returns false
  // also holds the step back. The event is passed on in either case.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == box_ && e->type() == QEvent::FocusOut) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && box_->store()) step_();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  BoundTextBox* box_;
  std::function<void()> step_;
};

// The control name is the part of the source after the dot: "wodetail.emp1" gives "emp1", the name
// the constructor passes to box(). For a source without a dot, npos + 1 wraps to 0 and the whole
// text becomes the name.
FieldDef field(const char* source, const char* caption, const char* mask) {
  FieldDef f;
  f.source = source;
  f.caption = QString::fromUtf8(caption);
  f.rules = {QString::fromLatin1(mask), {}};
  f.name = std::string(source).substr(std::string(source).find('.') + 1);
  return f;
}

// An unbound, read-only box: no table field stands behind it, so its text changes only when the
// form sets it through shownBox().
FieldDef shownValue(const char* name, const char* caption, int chars) {
  FieldDef f;
  f.source = std::string("m.") + name;
  f.name = name;
  f.caption = QString::fromUtf8(caption);
  f.bound = false;
  f.readOnly = true;
  f.chars = chars;
  return f;
}

// A blank or non-numeric field reads as the default Decimal, so a half-filled line can still be
// multiplied and added.
Decimal numberOf(const xbase::Cursor& c, const char* field) {
  Value v = c.get(field);
  return v.isNumeric() && !v.isBlank() ? v.asDecimal() : Decimal();
}

}  // namespace

// ---- LineDialog ---------------------------------------------------------------------------

LineDialog::LineDialog(const runtime::FormEnv& env, formclasses::FormDef def, const lookups::Lookups& lookups,
                       QWidget* parent)
    : RptForm(env, def.name, def.caption, runtime::SessionMode::Caller, parent),
      def_(std::move(def)),
      lookups_(lookups) {
  // The base class has already read the name and caption from `def` before it was moved into def_;
  // from here on use def_ alone.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  formclasses::layOneColumn(this, Label1, laid_, def_);
}

// Null when the name is unknown or belongs to another kind of widget, so callers test the result.
BoundTextBox* LineDialog::box(const std::string& name) const {
  return dynamic_cast<BoundTextBox*>(laid_.widget(name));
}

// A field whose dispatcher is empty gets the "not available" notice, and nothing is redrawn.
// Otherwise the picker runs first and afterLookup() follows, so that what it wrote reaches the
// screen.
bool LineDialog::keyPress(QKeyEvent* e) {
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    if (b.dispatcher.empty()) {
      session().notifier().wait(lookups::kNotAvailable, runtime::WaitKind::UntilKey);
      return;
    }
    lookups::lookupKey(*this, lookups_, {b.dispatcher, false, true}, true);
    afterLookup();
  });
}

// finished_ must be set before done() is called; otherwise done() would overwrite keepedit with
// false and a save would come back as a cancel.
void LineDialog::finish(bool keep) {
  finished_ = true;
  session().setLogical("keepedit", keep);
  done(keep ? Accepted : Rejected);
}

// QDialog sends Escape and the window's close box through here as well, which makes this the one
// place for the default answer and for closing().
void LineDialog::done(int r) {
  if (!finished_) session().setLogical("keepedit", false);
  closing();
  RptForm::done(r);
}

// ---- wodeta -------------------------------------------------------------------------------

formclasses::FormDef wodetaDef() {
  // The constructor, showTotals() and workCodeLeft() find their controls by the names given here.
  // A renamed item raises no error: the lookup yields null and its leave step or display is
  // silently skipped.
  formclasses::FormDef d;
  d.name = "wodeta";
  d.caption = QStringLiteral("WODETAIL");
  d.title = QStringLiteral("Edit Estimate Detail");
  FieldDef opdesc = shownValue("opdesc", "", 30);
  FieldDef comments = field("wodetail.comments", "Comments:", "");
  comments.kind = FieldDef::Kind::Memo;
  FieldDef recnum = field("wodetail.recnum", "Worksheet:", "9999999999");
  // The number ties the line to its header, so it is shown but cannot be edited.
  recnum.readOnly = true;
  d.items() = {
      FrameDef{"fraEmployee", {}, {},
               {field("wodetail.emp1", "Employee:", "XXXXX"), field("wodetail.emp1reg", "Reg Hrs:", "999999.99"),
                field("wodetail.emp1rate", "Rate:", "999.9999")}},
      FrameDef{"fraEquipment", {}, {},
               {field("wodetail.eq1", "Equipment:", "XXXXXXXXXXXX"), field("wodetail.eq1hrs", "Hours:", "999999.99"),
                field("wodetail.eq1cost", "Rate:", "99,999.9999")}},
      FrameDef{"fraMaterial", {}, {},
               {field("wodetail.mat1", "Material:", "XXXXXXXXXXXXXXXXXX"),
                field("wodetail.mat1loc", "Location:", "!!!!!!!!!!"), field("wodetail.mat1qty", "Qty:", "99,999.999"),
                field("wodetail.mat1cost", "Cost:", "99,999.9999")}},
      FrameDef{"fraWorkCode", {}, {},
               {field("wodetail.opno", "Work Code:", "XXX"), field("wodetail.workcode", "", "9999.999"), opdesc}},
      comments,
      recnum,
      FrameDef{"fraTotals", {}, {},
               {shownValue("labor", "Labor:", 14), shownValue("eqtotal", "Equipment:", 14),
                shownValue("mattotal", "Materials:", 14), shownValue("totcost", "Total Cost:", 14)}},
  };
  d.buttons = {{"save", QStringLiteral("End Edit/SAVE")}, {"revert", QStringLiteral("End Edit/REVERT")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", false, true);
  return d;
}

WodetaForm::WodetaForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : LineDialog(env, wodetaDef(), lookups, parent) {
  tables().select("wodetail");
  // Attaches a member function to a box by name; a name with no text box behind it is passed over.
  auto leave = [this](const char* name, void (WodetaForm::*step)()) {
    // Nothing more once a button has ended the dialog (a box left as the window goes).
    if (BoundTextBox* b = box(name)) new OnLeave(b, [this, step] {
        if (!finished()) (this->*step)();
      });
  };
  leave("emp1", &WodetaForm::employeeLeft);
  leave("eq1", &WodetaForm::equipmentLeft);
  leave("mat1", &WodetaForm::materialLeft);
  // Number and code are looked up as a pair, so both boxes share one step. Leaving the first tests
  // it together with the second as that still stands.
  leave("opno", &WodetaForm::workCodeLeft);
  leave("workcode", &WodetaForm::workCodeLeft);
  // These boxes recompute the totals and fetch nothing, so a rate typed by hand holds until its
  // code box is left again.
  for (const char* name : {"emp1reg", "emp1rate", "eq1hrs", "eq1cost", "mat1qty", "mat1cost"})
    leave(name, &WodetaForm::redraw);
  // The boxes are stored before finish(), since the leave steps do nothing once the dialog is
  // finished.
  connect(button("save"), &QPushButton::clicked, this, [this] {
    storeControls();
    finish(true);
  });
  // With no current line there is nothing to revert, and the dialog still closes with keepedit
  // false.
  connect(button("revert"), &QPushButton::clicked, this, [this] {
    if (xbase::Cursor* l = line(); l && !l->eof()) l->tableRevert(false);
    finish(false);
  });
  // Before the first work code test the description shows the caller's current work code.
  if (xbase::Cursor* codes = tables().find("moptab"); codes && !codes->eof())
    if (QLineEdit* d = shownBox("opdesc")) d->setText(QString::fromStdString(runtime::rtrim(codes->get("opdesc").str())));
  finishDesign({});
  showTotals();
}

// Looked up afresh on each call; callers test for null and for eof before they read.
xbase::Cursor* WodetaForm::line() { return tables().find("wodetail"); }

void WodetaForm::showEvent(QShowEvent* e) {
  LineDialog::showEvent(e);
  showTotals();
}

// A picked code shows at once, but this form fetches its rate only when the code's box is left.
void WodetaForm::afterLookup() { redraw(); }

// The boxes are refreshed from the line before the totals are computed. The closing select makes
// wodetail the current work area again, whatever a lookup selected in between.
void WodetaForm::redraw() {
  refreshControls();
  showTotals();
  tables().select("wodetail");
}

// Rounding happens only in toFixed(2), and the total adds the unrounded products, so it can differ
// from the sum of the figures shown. Three products of 0.004 each show 0.00, while their total of
// 0.012 shows 0.01. Nothing is written to the line.
void WodetaForm::showTotals() {
  xbase::Cursor* l = line();
  if (!l || l->eof()) return;
  const Decimal labour = numberOf(*l, "emp1reg") * numberOf(*l, "emp1rate");
  const Decimal equipment = numberOf(*l, "eq1hrs") * numberOf(*l, "eq1cost");
  const Decimal material = numberOf(*l, "mat1qty") * numberOf(*l, "mat1cost");
  const std::pair<const char*, Decimal> shown[] = {
      {"labor", labour}, {"eqtotal", equipment}, {"mattotal", material}, {"totcost", labour + equipment + material}};
  for (const auto& [name, value] : shown)
    if (QLineEdit* b = shownBox(name)) b->setText(QString::fromStdString(value.toFixed(2)));
}

namespace {

// A fetched rate into the line; one that does not fit the field is told and not written.
bool put(runtime::Session& s, const std::string& caption, xbase::Cursor& l, const char* field, const Value& v) {
  try {
    l.replace(field, v);
    return true;
  } catch (const xbase::error& e) {
    s.notifier().message("The value " + v.toText() + " cannot be stored in " + field + ": " + e.what(), caption,
                         runtime::Icon::Exclamation);
    return false;
  }
}

}  // namespace

// Reads the code from the line, which OnLeave has just stored. A blank code gives no fetch and no
// warning, and the old rate stays.
void WodetaForm::employeeLeft() {
  xbase::Cursor* l = line();
  if (!l || l->eof()) return;
  const std::string code = l->get("emp1").str();
  if (!runtime::alltrim(code).empty()) {
    if (std::optional<Decimal> rate = employeeRate(tables(), code))
      put(session(), env().caption, *l, "emp1rate", Value::number(*rate));
    else
      runtime::warnEmployeeNotFound(session().notifier());
  }
  redraw();
}

// Follows the path of employeeLeft(), with eq1 as the code and eq1cost as the rate.
void WodetaForm::equipmentLeft() {
  xbase::Cursor* l = line();
  if (!l || l->eof()) return;
  const std::string code = l->get("eq1").str();
  if (!runtime::alltrim(code).empty()) {
    if (std::optional<Decimal> rate = equipmentRate(tables(), code))
      put(session(), env().caption, *l, "eq1cost", Value::number(*rate));
    else
      runtime::warnEquipmentNotFound(session().notifier());
  }
  redraw();
}

// The price depends on material and location together, but mat1loc has no leave step: a location
// typed later counts the next time the material box is left.
void WodetaForm::materialLeft() {
  xbase::Cursor* l = line();
  if (!l || l->eof()) return;
  const std::string code = l->get("mat1").str();
  if (!runtime::alltrim(code).empty()) {
    if (std::optional<MaterialPrice> p = materialPrice(tables(), code, l->get("mat1loc").str(), true)) {
      // Each put stands alone: if the cost is refused, the user is told and the unit type and
      // location are still written.
      put(session(), env().caption, *l, "mat1cost", Value::number(p->cost));
      put(session(), env().caption, *l, "unittype", Value::character(p->unittype));
      if (p->location) put(session(), env().caption, *l, "mat1loc", Value::character(*p->location));
    } else {
      runtime::warnMaterialNotFound(session().notifier());
    }
  }
  redraw();
}

// The pair is tested when either half is filled; with both empty the old description stays. A pair
// not found clears the description and warns, but remains in the line. The description is display
// only.
void WodetaForm::workCodeLeft() {
  xbase::Cursor* l = line();
  if (!l || l->eof()) return;
  const std::string opno = l->get("opno").str();
  const Decimal code = numberOf(*l, "workcode");
  if (!runtime::alltrim(opno).empty() || !code.isZero()) {
    std::optional<std::string> desc = workCodeDescription(tables(), opno, code);
    if (QLineEdit* d = shownBox("opdesc")) d->setText(QString::fromStdString(desc.value_or(std::string())));
    if (!desc) runtime::warnWorkCodeNotFound(session().notifier());
  }
  redraw();
}

}  // namespace workorders
