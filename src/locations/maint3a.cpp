/*
 * Edits the current sign maintenance record, together with the number and history flag of its
 * sign, in a modal form that ends by saving or deleting. A form definition describes the fields,
 * and the constructor lays them out and attaches focus watches to three of them. Leaving such a
 * field stores what was typed, applies that field's rule to the record and refreshes the controls,
 * so the rules work on stored values and not on the boxes. Both end buttons store everything
 * first, and set `ending_` before closing so that the last focus change triggers no rule.
 */
#include "locations/maint3a.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "formclasses/boundcontrols.h"
#include "locations/signmaint.h"
#include "lookups/callerform.h"
#include "lookups/lookupkey.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace locations {

namespace {

using formclasses::FieldDef;

// The source is the alias and field joined by a dot, the form in which a control is bound to its
// table.
FieldDef field(const char* alias, const char* name, const char* caption, const char* status = "") {
  return FieldDef{.source = std::string(alias) + "." + name, .caption = QString::fromLatin1(caption),
                  .status = QString::fromLatin1(status)};
}
FieldDef record(const char* name, const char* caption, const char* status = "") {
  return field(kMaintAlias, name, caption, status);
}

FieldDef masked(const char* name, const char* caption, const char* mask) {
  FieldDef f = record(name, caption);
  f.rules.inputMask = QString::fromLatin1(mask);
  return f;
}

FieldDef list(FieldDef f, QStringList choices) {
  f.kind = FieldDef::Kind::Combo;
  f.choices = std::move(choices);
  return f;
}

// The blank comes first so that a flag can also be left empty.
const QStringList kYesNo = {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N")};

// The rows of a code table's one column, in stored order; none when it is not open.
QStringList codes(xbase::DataSession* data, const char* alias, const char* column) {
  // Deleted rows are skipped and trailing blanks cut. The list is read once, when the definition
  // is built, so codes added later do not appear in a form already open.
  QStringList out;
  xbase::Cursor* c = data ? data->find(alias) : nullptr;
  if (!c || c->fieldIndex(column) < 0) return out;
  xbase::Table& t = c->table();
  const int f = t.fieldIndex(column);
  const uint32_t n = t.refreshCount();
  for (uint32_t r = 1; r <= n; ++r) {
    const xbase::Table::Record row = t.read(r);
    if (row.deleted()) continue;
    out.push_back(QString::fromStdString(runtime::rtrim(std::string(t.text(row.bytes.data(), f)))));
  }
  return out;
}

// Runs `in` when the control takes the focus and `out` when it loses it; the focus going to
// another window (a picker, a message) is no leaving, and `in` tells its coming back apart.
class FocusWatch : public QObject {
 public:
  // The watch is a child of the box and is destroyed with it, so whoever creates one need not keep
  // the pointer.
  FocusWatch(QWidget* box, std::function<void()> in, std::function<void()> out)
      : QObject(box), in_(std::move(in)), out_(std::move(out)) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The filter returns false on every path, so the box still handles its own focus events.
    if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    // A popup, such as a drop-down list or a context menu, takes the focus for a moment without
    // the user leaving the field.
    if (why == Qt::PopupFocusReason) return false;
    if (e->type() == QEvent::FocusIn && in_) in_();
    // Only the leaving side tests for a change of window; `in_` does run when the window becomes
    // active again, which is why entering keeps inSignNumber_.
    if (e->type() == QEvent::FocusOut && out_ && why != Qt::ActiveWindowFocusReason) out_();
    return false;
  }

 private:
  std::function<void()> in_, out_;
};

const char* kNotStored =
    "A change could not be stored: the value does not fit its field, or another user has the record in use. "
    "It is still on the form; correct it or try again.";

}  // namespace

// `data` is needed only for the three code lists; when it is null or a code table is not open,
// that list is empty. The two pages become the form's two columns.
formclasses::FormDef maint3aForm(xbase::DataSession* data) {
  formclasses::FormDef d;
  d.name = "maint3a";
  d.caption = QStringLiteral("MAINT3A");
  d.title = QStringLiteral("Add Sign Maintenance Record");
  FieldDef id = record("maint_id", "Maint.  ID:");
  id.readOnly = true;
  FieldDef sign = record("sign_id", "Sign  ID:");
  sign.readOnly = true;
  // One width for the work order or project code, whichever the record was made from.
  FieldDef project =
      record("project", "Project/Work Order:", "Press F10 for popup of valid Work Orders/F11 for Response Log entries");
  project.chars = 20;
  FieldDef notes = record("notes", "Notes:");
  notes.kind = FieldDef::Kind::Memo;
  d.pages = {
      {QString(),
       {id, sign,
        field(kMaintSignAlias, "sign_no", "Sign Number:", "Press F10 to assign next sign number (System Variables form)"),
        list(field(kMaintSignAlias, "activity", "History?:"), kYesNo), record("rectype", "Type:"), project,
        record("employee", "Employee:"), record("date", "Maintenance Date:"), masked("time", "Time:", "99:99"),
        masked("hours", "Hours:", "99.99"), masked("labor", "Total Labor Amount:", "99999.99")}},
      {QString(),
       {list(record("complete", "Complete?:"), kYesNo),
        list(record("priority", "Priority:"), {QStringLiteral(" "), QStringLiteral("High"), QStringLiteral("Medium"),
                                               QStringLiteral("Low"), QStringLiteral("None"), QStringLiteral("Next Year")}),
        list(record("rep_cause1", "Repair Reason:"), codes(data, "tabcause", "rep_cause")),
        list(record("rep_work1", "Sign Work:"), codes(data, "tabswork", "signwork")),
        list(record("rep_work2", "Post Work:"), codes(data, "tabpwork", "postwork")), notes}},
  };
  d.buttons = {{"cmdSave", QStringLiteral("End Edit/SAVE")}, {"cmdDelete", QStringLiteral("End Edit/DELETE")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvmpop");
  d.secondLookup = formclasses::LookupBehaviour::dispatch("zuvmpop2");
  return d;
}

// The definition is built from tables(), so the base class must be set up first. The form cannot
// open without a current maintenance record, and throws before any control is made.
Maint3aForm::Maint3aForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : CallerForm(env, "maint3a", QStringLiteral("MAINT3A"), runtime::SessionMode::Caller, parent),
      lookups_(lookups),
      def_(maint3aForm(&tables())) {
  xbase::Cursor* m = tables().find(kMaintAlias);
  if (!m || m->eof())
    throw xbase::error(xbase::errc::invalid, "There is no maintenance record to edit: maint2 has no current row.");
  // The close button is taken away because the form ends through its own buttons only.
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowCloseButtonHint);

  auto* column = new QVBoxLayout(this);
  Label1->setText(def_.title);
  column->addWidget(Label1);
  auto* columns = new QHBoxLayout;
  for (size_t i = 0; i < def_.pages.size(); ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Column%1").arg(i + 1));
    laid_.layPage(page, def_.pages[i].items);
    // Both columns get an equal share of the width. All but the last keep to the top; the last,
    // which holds the notes, fills the height.
    columns->addWidget(page, 1, i + 1 < def_.pages.size() ? Qt::AlignTop : Qt::Alignment());
  }
  column->addLayout(columns, 1);
  column->addLayout(laid_.buttonRow(this, def_.buttons));
  saveButton = laid_.button("cmdSave");
  deleteButton = laid_.button("cmdDelete");
  connect(saveButton, &QPushButton::clicked, this, [this] { endSave(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { endDelete(); });

  // These two need no entering step, as their rules look only at the stored record. sign_no also
  // needs the number it had before the edit.
  for (const char* f : {"employee", "hours"})
    if (QWidget* box = laid_.widget(f)) new FocusWatch(box, {}, [this, f] { leaving(f); });
  if (QWidget* box = laid_.widget("sign_no"))
    new FocusWatch(box, [this] { entering("sign_no"); }, [this] { leaving("sign_no"); });
  // The time is four digits around a colon that stands where it is.
  if (auto* time = laid_.get<QLineEdit>("time"))
    connect(time, &QLineEdit::textEdited, time, [time, before = std::make_shared<int>(0)](const QString& t) {
      // The previous length tells typing from erasing. Typing "1" then "2" grows the text to two
      // characters and gives "12:"; erasing that colon shrinks it from 3 to 2, so it is not put
      // straight back. setText does not emit textEdited, hence the length is set to 3 by hand.
      const bool grew = t.size() > *before;
      *before = int(t.size());
      if (grew && t.size() == 2 && t.indexOf(QLatin1Char(':')) < 0) {
        time->setText(t + QLatin1Char(':'));
        *before = 3;
      }
    });
  finishDesign({});
  // Without the record's sign in the sign table its number and history flag have no row.
  xbase::Cursor* s = tables().find(kMaintSignAlias);
  const bool signThere = s && !s->eof();
  for (const char* f : {"sign_no", "activity"})
    if (QWidget* w = laid_.widget(f)) w->setEnabled(signThere);
}

Maint3aForm::~Maint3aForm() = default;

void Maint3aForm::tell(const std::string& text) {
  session().notifier().message(text, env().caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

// On failure the form stays open with the typed values, and both end buttons stop there.
bool Maint3aForm::storeAll() {
  if (storeControls()) return true;
  tell(kNotStored);
  return false;
}

bool Maint3aForm::endSave() {
  if (!storeAll()) return false;
  // Set only once everything has been stored, so a failed save does not leave keepedit on.
  session().vars().set("keepedit", xbase::Value::logical(true));
  ending_ = true;
  accept();
  return true;
}

// The controls are stored before the question, so a value that cannot be stored also stops the
// deletion, and answering No leaves the form open with the changes already in the tables.
bool Maint3aForm::endDelete() {
  if (!storeAll()) return false;
  const runtime::Answer a =
      session().notifier().message(kDeleteQuestion, env().caption, runtime::Icon::Question, runtime::Buttons::YesNo);
  if (a != runtime::Answer::Yes) return false;
  xbase::Cursor& m = tables().get(kMaintAlias);
  // With no current row there is nothing to delete, and the form still ends. A deletion that fails
  // keeps it open.
  if (!m.eof()) {
    try {
      m.deleteRow();
    } catch (const xbase::error& e) {
      tell(std::string("The maintenance record could not be deleted: ") + e.what());
      return false;
    }
  }
  ending_ = true;
  accept();
  return true;
}

bool Maint3aForm::keyPress(QKeyEvent* e) {
  // Kept for employeeLeft, which must know whether Esc was the last key pressed in the form.
  lastKey_ = e->key();
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, false, false}, true);
  });
}

// Notes the sign number as it stood before the edit, for signNumberLeft to compare with. Reading
// it again on return from a picker could replace the old number with the new one and hide the
// change.
void Maint3aForm::entering(const std::string& f) {
  // Coming back from another window while in the field is no new entering.
  if (ending_ || f != "sign_no" || inSignNumber_) return;
  inSignNumber_ = true;
  xbase::Cursor* s = tables().find(kMaintSignAlias);
  if (s && !s->eof()) signNumber_ = s->get("sign_no").str();
}

void Maint3aForm::leaving(const std::string& f) {
  if (ending_) return;  // the focus leaving a closing form changes nothing
  // Cleared before the store is tried, so even after a failed store the next visit counts as a new
  // entering.
  if (f == "sign_no") inSignNumber_ = false;
  // What was typed is stored first; a value that could not be stored stays typed, unruled.
  if (auto* box = dynamic_cast<formclasses::BoundControl*>(laid_.widget(f)); box && !box->store()) return;
  try {
    if (f == "employee") employeeLeft();
    if (f == "hours") hoursLeft();
    if (f == "sign_no") signNumberLeft();
  } catch (const xbase::error& e) {
    tell(e.what());
  }
  // Also reached after a rule has failed, so the boxes show what the records really hold.
  refreshControls();
}

void Maint3aForm::employeeLeft() {
  xbase::Cursor& m = tables().get(kMaintAlias);
  if (m.eof()) return;
  xbase::Decimal rate;
  // After Esc, or for an employee without a costing rate, the default Decimal is written, so the
  // rate of an earlier employee does not stay in the record.
  if (lastKey_ != Qt::Key_Escape) rate = costingRate(tables(), session(), m.get("employee").str()).value_or(xbase::Decimal());
  m.replace("rate", xbase::Value::number(rate));
}

void Maint3aForm::hoursLeft() {
  xbase::Cursor& m = tables().get(kMaintAlias);
  // Labor is worked out only while it is zero, so an amount typed by hand is kept. It also means
  // that a later change of hours leaves an amount already there as it is.
  if (m.eof() || !m.get("labor").asDecimal().isZero()) return;
  // A rate of 18.35 and 2.25 hours give 41.2875, stored as 41.29.
  m.replace("labor", xbase::Value::number((m.get("rate").asDecimal() * m.get("hours").asDecimal()).round(2)));
}

void Maint3aForm::signNumberLeft() {
  xbase::Cursor* s = tables().find(kMaintSignAlias);
  if (!s || s->eof()) return;
  std::string number = s->get("sign_no").str();
  if (runtime::isBlank(number)) return;
  // The marker file in the site's folder switches right-justified sign numbers on. The justified
  // text is written back first, so the record and the history copy carry the same number.
  if (runtime::Session::markerExists(session().siteMarkerFolder(), "rightb.fxp")) {
    const std::string justified = rightJustified(number);
    if (justified != number) {
      s->replace("sign_no", xbase::Value::character(justified));
      number = justified;
    }
  }
  // Trailing blanks make no difference to the comparison. A sign that had no number before has
  // nothing to keep as history, so no question is asked.
  if (runtime::rtrim(number) == runtime::rtrim(signNumber_) || runtime::isBlank(signNumber_)) return;
  const runtime::Answer a =
      session().notifier().message(kHistoryQuestion, "", runtime::Icon::Question, runtime::Buttons::YesNo);
  if (a != runtime::Answer::Yes) {
    session().notifier().wait(kNoHistory, runtime::WaitKind::UntilKey);
    return;
  }
  keepAsHistory(signNumber_, number);
}

// signNumber_ moves on to the new number only after the copy has been added; on an error the user
// is told and it keeps the old one.
void Maint3aForm::keepAsHistory(const std::string& oldNumber, const std::string& newNumber) {
  xbase::Cursor& s = tables().get(kMaintSignAlias);
  try {
    addHistoryCopy(s, session(), oldNumber, newNumber);
  } catch (const xbase::error& e) {
    tell(std::string("The sign could not be kept as history: ") + e.what());
    return;
  }
  signNumber_ = newNumber;
}

// maint2 must already stand on the record to edit, since the form's constructor throws when there
// is none.
void openMaint3a(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run) {
  lookups::openCallerForm<Maint3aForm>(ctx, run, lookups);
}

}  // namespace locations
