/*
 * Writes one drive-by inspection into every road section that falls within the ranges the user
 * enters. The form binds its boxes to session variables, which makeVariables fills with defaults
 * and the destructor removes. Continue stores the boxes, copies the variables into a DriveBy and
 * passes it to driveBy, which walks rdmast, locks each matching record and writes it. The counts
 * come back in a DriveByResult and are shown as a message. A variable's name therefore has to
 * agree in the field definitions, makeVariables, releaseVariables and proceed.
 */
#include "roads/roadinsp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "formclasses/boundcontrols.h"
#include "lookups/lookupkey.h"
#include "runtime/notifier.h"
#include "runtime/text.h"
#include "runtime/variables.h"
#include "xbase/error.h"

namespace roads {

using formclasses::FieldDef;
using xbase::Decimal;
using xbase::Value;

namespace {

// Changes only the ASCII letters a to z, whatever the locale; other bytes pass through as they
// are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Texts compared whole, trailing blanks ignored, inclusive at both ends.
bool within(const std::string& value, const std::string& from, const std::string& to) {
  // Only the table value is raised to capitals; the bounds are expected in capitals already, which
  // the "!" format of their boxes provides. With bounds "   " and "ZZZ", the value "ab " becomes
  // "AB" and passes. A blank value passes only when From is blank too.
  const std::string v = runtime::rtrim(upper(value));
  return v >= runtime::rtrim(from) && v <= runtime::rtrim(to);
}

// All five ranges must hold. The log point is compared as a number, the others as text.
bool matches(const xbase::Cursor& c, const DriveBy& w) {
  const Decimal log = c.get("beglog").asDecimal();
  return within(c.get("twp").str(), w.unitFrom, w.unitTo) && within(c.get("roadname").str(), w.roadFrom, w.roadTo) &&
         within(c.get("route").str(), w.routeFrom, w.routeTo) && log >= w.logFrom && log <= w.logTo &&
         within(c.get("loccode").str(), w.loccodeFrom, w.loccodeTo);
}

// One row of the form's variable boxes; a null status leaves the field without a status text of
// its own.
struct Var {
  const char* name;
  const char* caption;  // empty: the To bound of the row above
  QString mask;
  const char* format;
  const char* status;
};

QString xs(int n) { return QString(n, QLatin1Char('X')); }

// The "m." prefix makes the source a session variable rather than a table column.
FieldDef variable(const Var& v) {
  FieldDef f;
  f.source = std::string("m.") + v.name;
  f.caption = QString::fromUtf8(v.caption);
  f.rules = {v.mask, QString::fromUtf8(v.format)};
  if (v.status) f.status = QString::fromUtf8(v.status);
  return f;
}

// Rows go in pairs, From at an even index and To right after it. The constructor relies on this
// when it sets the boxes side by side, so add or move rows only in pairs.
const Var kRanges[] = {
    {"unitb2", "Township I.D.", xs(3), "!", "Press F10 for Popup of Townships"},
    {"unite2", "", xs(3), "!", "Press F10 for Popup of Townships"},
    {"roadnameb2", "Road Name", xs(32), "!", "Press F10 for Popup of Road Sections by Road Name"},
    {"roadnamee2", "", xs(32), "!", "Press F10 for Popup of Road Sections by Road Name"},
    {"routeb2", "Route", xs(7), "!", "Press F10 for Popup of Road Sections by Route"},
    {"routee2", "", xs(7), "!", "Press F10 for Popup of Road Sections by Route"},
    {"logb2", "Log Point", QStringLiteral("999.9999"), "", nullptr},
    {"loge2", "", QStringLiteral("999.9999"), "", nullptr},
    {"loccodeb2", "Road Section", xs(10), "!", "Press F10 for Popup of Road Sections by Road Section"},
    {"loccodee2", "", xs(10), "!", "Press F10 for Popup of Road Sections by Road Section"},
};

formclasses::FormDef inspectionForm() {
  formclasses::FormDef d;
  d.name = "roadinsp";
  d.caption = QString::fromUtf8(kInspectionCaption);
  d.title = QString::fromUtf8(kInspectionTitle);
  d.tables = {{"rdmast", "..\\..\\ZUVL\\DATA\\rdmast.dbf", ""}};
  formclasses::FrameDef ranges{"fraRanges", QStringLiteral("Selected Roads:"), QStringLiteral("From"), {}};
  for (const Var& v : kRanges) ranges.fields.push_back(variable(v));
  FieldDef notes = variable({"notesb2", "Notes:", {}, "", nullptr});
  notes.kind = FieldDef::Kind::Memo;
  d.items() = {ranges,
               variable({"dateb2", "Inspection Date", {}, "", nullptr}),
               variable({"ndateb2", "Next Inspection Due", {}, "", nullptr}),
               variable({"condb2", "Road Condition", xs(1), "", nullptr}),
               variable({"priorityb2", "Priority", QStringLiteral("999"), "", nullptr}),
               variable({"inspectorb2", "Inspector", xs(5), "", "Press F10 for Popup of Employees"}),
               notes};
  d.buttons = {{"continue", QStringLiteral("&Continue")}, {"exit", QStringLiteral("E&xit")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("poproadi");
  return d;
}

}  // namespace

// The counts go into the caller's object instead of a return value, so they survive an exception
// and proceed can still report how far the run came.
void driveBy(xbase::Cursor& rdmast, const DriveBy& w, DriveByResult& out) {
  const std::string date = runtime::dateText(w.date).toStdString();
  // The form opens rdmast without an order, so changing a row does not move it within the walk.
  for (rdmast.goTop(); !rdmast.eof(); rdmast.skip(1)) {
    if (!matches(rdmast, w)) continue;
    // Kept so that the very record that was locked is unlocked on both ways out.
    const int64_t recno = rdmast.recno();
    // A record that cannot be locked is counted and passed over, so one busy section does not stop
    // the run.
    if (!rdmast.lockCurrent()) {
      ++out.inUse;
      continue;
    }
    // A section that no longer matches counts neither as updated nor as in use. On an exception
    // the lock is released before the error goes on to the caller.
    try {
      // Read again under the lock: another user may have changed the section meanwhile.
      if (matches(rdmast, w)) {
        xbase::Cursor::Row row;
        row["cond"] = Value::character(w.cond);
        row["pavecond"] = Value::number(w.priority);
        row["indate"] = Value::date(w.date);
        row["inspdue"] = Value::date(w.due);
        row["inspector"] = Value::character(w.inspector);
        // The new note is added to the old ones, never put in their place: "Pothole  " and
        // "Patched" give "Pothole;", the date, "-Patched". Running the same inspection twice adds
        // the note twice.
        row["notes"] = Value::character(runtime::rtrim(rdmast.get("notes").str()) + ";" + date + "-" +
                                        runtime::rtrim(w.notes));
        rdmast.gather(row);
        ++out.updated;
      }
    } catch (...) {
      rdmast.table().unlockRecord(uint32_t(recno));
      throw;
    }
    rdmast.table().unlockRecord(uint32_t(recno));
  }
}

std::string driveByMessage(const DriveByResult& r) {
  return std::string(kInspectionDone) + "(" + std::to_string(r.updated) + " road sections updated, " +
         std::to_string(r.inUse) + " in use by another user and not updated)";
}

// The variables must exist before the layout builds the boxes bound to them, and the boxes must
// exist before they are rearranged and connected.
RoadInspForm::RoadInspForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : RptForm(env, "roadinsp", QString::fromUtf8(kInspectionCaption), runtime::SessionMode::Own, parent),
      lookups_(lookups),
      def_(inspectionForm()) {
  openTables(def_.tables);
  // No edit buffer is wanted: driveBy takes its own record locks and writes each row under its
  // lock.
  tables().get("rdmast").setBuffering(xbase::Buffering::None);
  makeVariables();
  formclasses::layOneColumn(this, Label1, laid_, def_);

  // Each To bound beside its From bound, under the headings "From" and "To".
  if (auto* frame = laid_.get<QGroupBox>("fraRanges")) {
    auto* grid = qobject_cast<QGridLayout*>(frame->layout());
    if (QLabel* hint = frame->findChild<QLabel*>(QStringLiteral("fraRangesHint")); grid && hint) {
      grid->removeWidget(hint);
      grid->addWidget(hint, 0, 1);
      auto* to = new QLabel(QStringLiteral("To"), frame);
      to->setObjectName(QStringLiteral("fraRangesTo"));
      grid->addWidget(to, 0, 2);
      // Visits the To rows at 1, 3, 5, 7 and 9; for i = 1, unite2 is placed in column 2 of the row
      // where unitb2 stands.
      for (size_t i = 1; i < std::size(kRanges); i += 2) {
        QWidget* toBox = laid_.widget(kRanges[i].name);
        QWidget* fromBox = laid_.widget(kRanges[i - 1].name);
        const int at = fromBox ? grid->indexOf(fromBox) : -1;
        if (!toBox || at < 0) continue;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        // Taken out of its old cell first, so the layout does not hold the box twice; it remains a
        // child of the frame.
        grid->removeWidget(toBox);
        grid->addWidget(toBox, row, 2, Qt::AlignLeft);
      }
    }
  }
  // The next date due follows the inspection date each time the cursor leaves it.
  if (auto* date = laid_.get<QLineEdit>("dateb2")) {
    connect(date, &QLineEdit::editingFinished, this, [this] {
      runtime::Session& s = session();
      const int32_t d = s.date("dateb2");
      // An empty date leaves the next date alone. The step is 365 days, not a calendar year: 10
      // January 2024 gives 9 January 2025, because of the leap day.
      if (d > 0) s.setDate("ndateb2", d + 365);
      refreshControls();
    });
  }
  connect(continueButton(), &QPushButton::clicked, this, [this] { proceed(); });
  connect(exitButton(), &QPushButton::clicked, this, [this] {
    prtwhere = "Exit";
    close();
  });
  finishDesign({});
}

// Runs before the base class is destroyed, so the session is still usable here.
RoadInspForm::~RoadInspForm() { releaseVariables(); }

// The defaults select widely: blank From texts, To texts full of Z, and log points from 0 to
// 999.9999. Without a system date both dates stay empty.
void RoadInspForm::makeVariables() {
  runtime::Session& s = session();
  auto text = [&s](const char* name, std::string v) { s.setText(name, std::move(v)); };
  text("unitb2", std::string(3, ' '));
  text("unite2", "ZZZ");
  text("roadnameb2", std::string(32, ' '));
  text("roadnamee2", std::string(32, 'Z'));
  text("routeb2", std::string(7, ' '));
  text("routee2", "ZZZZZZZ");
  s.setNumber("logb2", Decimal(0));
  s.setNumber("loge2", *Decimal::parse("999.9999"));
  text("loccodeb2", std::string(10, ' '));
  text("loccodee2", "ZZZZZZZZZZ");
  const int32_t today = s.date("cfsysdate");
  s.setDate("dateb2", today);
  s.setDate("ndateb2", today > 0 ? today + 365 : 0);
  text("condb2", " ");
  s.setNumber("priorityb2", Decimal(0));
  text("inspectorb2", std::string(5, ' '));
  text("notesb2", "");
}

// Must list each name that makeVariables creates.
void RoadInspForm::releaseVariables() {
  for (const char* name : {"unitb2", "unite2", "roadnameb2", "roadnamee2", "routeb2", "routee2", "logb2", "loge2",
                           "loccodeb2", "loccodee2", "dateb2", "ndateb2", "condb2", "priorityb2", "inspectorb2",
                           "notesb2"})
    session().vars().remove(name);
}

bool RoadInspForm::keyPress(QKeyEvent* e) {
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    // A picker may write into the variables, so the boxes are refreshed afterwards.
    lookups::lookupKey(*this, lookups_, {b.dispatcher, false, false}, true);
    refreshControls();
  });
}

void RoadInspForm::proceed() {
  prtwhere = "Continue";
  runtime::Session& s = session();
  runtime::Notifier& say = s.notifier();
  // The boxes are stored first, because everything below reads the variables; if storing fails,
  // nothing is written.
  if (!storeControls()) return;
  if (runtime::alltrim(s.text("inspectorb2")).empty()) {
    say.wait(kNoInspector, runtime::WaitKind::UntilKey);
    return;
  }
  DriveBy w;
  w.unitFrom = s.text("unitb2");
  w.unitTo = s.text("unite2");
  w.roadFrom = s.text("roadnameb2");
  w.roadTo = s.text("roadnamee2");
  w.routeFrom = s.text("routeb2");
  w.routeTo = s.text("routee2");
  w.loccodeFrom = s.text("loccodeb2");
  w.loccodeTo = s.text("loccodee2");
  w.logFrom = s.number("logb2");
  w.logTo = s.number("loge2");
  w.date = s.date("dateb2");
  w.due = s.date("ndateb2");
  w.cond = s.text("condb2");
  w.priority = s.number("priorityb2");
  w.inspector = s.text("inspectorb2");
  w.notes = s.text("notesb2");
  DriveByResult r;
  try {
    driveBy(tables().get("rdmast"), w, r);
  } catch (const xbase::error& e) {
    // Sections written before the error keep their changes, so the message includes the counts
    // reached.
    say.message(std::string("The inspection could not be written into every road section: ") + e.what() + "\n" +
                    driveByMessage(r),
                env().caption, runtime::Icon::Exclamation);
    return;
  }
  tables().get("rdmast").clearFilter();
  say.wait(driveByMessage(r), runtime::WaitKind::UntilKey);
  refreshControls();
}

}  // namespace roads
