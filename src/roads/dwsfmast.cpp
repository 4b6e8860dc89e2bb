/*
 * Builds the employee rates form: a definition of three pages of fields over one table, and a form
 * class that adds checks run when the cursor leaves certain boxes. The constructor ties each check
 * to its field; a check that returns false holds the cursor, true lets it go on. The checks work
 * on the current row of main() and pass when there is none. A right click leads through the popup
 * menu to createDuplicate, which fills a new row from the current one and hands over to the form's
 * buttons for editing.
 */
#include "roads/dwsfmast.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTime>

#include "roads/fielddefs.h"
#include "runtime/text.h"
#include "runtime/utilities.h"
#include "xbase/error.h"

namespace roads {

using fields::text;
using formclasses::FieldDef;
using formclasses::FrameDef;

namespace {

// Two digits before the point and four after, so a costing rate goes up to 99.9999.
const QString kRate = QStringLiteral("99.9999");
const QString kPayRate = QStringLiteral("999.9999");
// Percentages are kept as fractions: 10 percent is .1000 and 100 percent is 1.0000.
const QString kFraction = QStringLiteral("9.9999");
// Five characters with the colon third, the shape from which timeAccepted cuts its hours and
// minutes.
const QString kTime = QStringLiteral("99:99");

// Both boxes share one mask, and `reg` comes before `ot` in the frame.
FrameDef pair(const char* name, const char* title, const char* reg, const char* ot, const char* regCaption,
              const char* otCaption, const QString& mask) {
  return FrameDef{name, QString::fromLatin1(title), {}, {text(reg, regCaption, mask), text(ot, otCaption, mask)}};
}

}  // namespace

formclasses::FormDef dwsfmastForm() {
  formclasses::FormDef d;
  d.name = "dwsfmast";
  d.caption = QStringLiteral("DWSFMAST");
  d.title = QStringLiteral("Employee Rates File");
  d.tables = {{"dwsfmast", "..\\..\\ZUVM\\DATA\\dwsfmast.dbf", ""}};
  // The same alias as in `tables` above and as the prefix of every field source below; a change to
  // one has to be made to all.
  d.mainAlias = "dwsfmast";
  const QString workCodeHint = QStringLiteral("Press F10 for popup of valid Work Codes");
  // The Inactive? list stores one blank for its empty choice, so its stored values must stay in
  // step with the choices shown. Two fields carry the caption "Work Code:", opno with three
  // characters and workcode in the form 9999.999.
  d.pages = {
      {QStringLiteral("Employee"),
       {text("dwsfmast.emp01", "Employee Number:", QStringLiteral("99999")), text("dwsfmast.name01", "Name:"),
        text("dwsfmast.class01", "Class:"), text("dwsfmast.initial01", "Employee Identifier:", QStringLiteral("!!!!!")),
        formclasses::NoteDef{"allmodules", QStringLiteral("All modules EXCEPT Payroll")},
        text("dwsfmast.rate01", "Regular Rate:", kRate), text("dwsfmast.otrate", "O.T. Rate", kRate),
        formclasses::NoteDef{"costing", QStringLiteral("These rates are used for costing in all modules and stored in the detail.")},
        text("dwsfmast.ratedate", "Rate Date:"), fields::combo("dwsfmast.inactive", "Inactive?",
                                                               {QStringLiteral("Y"), QStringLiteral("N"), QString()},
                                                               {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral(" ")})}},
      {QStringLiteral("Payroll"),
       {formclasses::NoteDef{"payrollinfo", QStringLiteral("Payroll Information:")},
        formclasses::NoteDef{"payrollmgmt", QStringLiteral("(Payroll Management)")},
        text("dwsfmast.paytype", "Pay Type:"), text("dwsfmast.regact", "Reg Account:"),
        text("dwsfmast.otact", "O.T. Account:"), text("dwsfmast.payreg", "Reg Rate:", kPayRate),
        text("dwsfmast.payot", "O.T. Rate:", kPayRate),
        formclasses::NoteDef{"percentages", QStringLiteral("Benefit Percentages")},
        formclasses::NoteDef{"fraction", QStringLiteral("10 percent entered as .10")},
        pair("femapct", "FEMA", "dwsfmast.benreg", "dwsfmast.benot", "Reg %:", "O.T. %:", kFraction),
        pair("inhousepct", "IN HOUSE", "dwsfmast.engben", "dwsfmast.engbenot", "Reg %:", "O.T. %:", kFraction),
        pair("dotpct", "(X)DOT", "dwsfmast.dotben", "dwsfmast.dotbenot", "Reg %:", "O.T. %:", kFraction)}},
      {QStringLiteral("Benefits and Defaults"),
       {formclasses::NoteDef{"rates", QStringLiteral("Benefit Rates")},
        pair("femarate", "FEMA", "dwsfmast.breg", "dwsfmast.bot", "Reg Rate:", "O.T. Rate:", kPayRate),
        pair("inhouserate", "IN HOUSE", "dwsfmast.engreg", "dwsfmast.engot", "Reg Rate:", "O.T. Rate:", kPayRate),
        pair("dotrate", "(X)DOT", "dwsfmast.dotreg", "dwsfmast.dotot", "Reg Rate:", "O.T. Rate:", kPayRate),
        FrameDef{"defaults",
                 QStringLiteral("Time Sheet and Schedule Entry Defaults:"),
                 {},
                 {text("dwsfmast.vehicle", "Vehicle Number:"), text("dwsfmast.spreader", "Spreader Number:"),
                  text("dwsfmast.snroute", "Snow Route:", {},
                       QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Existing Snow Routes")),
                  text("dwsfmast.material", "Material:", {}, QStringLiteral("Press F10 (or RIGHT MOUSE CLICK) or F11 to SELECT ")),
                  text("dwsfmast.location", "Location:", QStringLiteral("!!!!!!!!!!")),
                  text("dwsfmast.opno", "Work Code:", QStringLiteral("!!!"), workCodeHint),
                  text("dwsfmast.workcode", "Work Code:", QStringLiteral("9999.999"), workCodeHint),
                  text("dwsfmast.crew", "Crew:"), text("dwsfmast.timein", "Time In:", kTime),
                  text("dwsfmast.timeout", "Time Out:", kTime)}}}}};
  // poppaytp, not while viewing, and only from a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("poppaytp", true, true);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

// Compares texts, not numbers, which works because hours and minutes are two characters with
// leading zeros: " 8" sorts before "01" and is refused. With `after` "08:30", "16:45" passes but
// "08:30" itself fails. "00:15" is refused because hours start at "01", and so is "06:00" after
// "22:00", a span over midnight.
bool timeAccepted(const std::string& time, const std::string& after) {
  if (runtime::alltrim(time).empty()) return true;
  // Padding to five characters keeps substr(3, 2) inside the text; on a shorter one, such as "08",
  // it would throw.
  const std::string t = runtime::padTo(time, 5);
  const std::string hours = t.substr(0, 2), minutes = t.substr(3, 2);
  if (hours < "01" || hours > "24" || minutes < "00" || minutes > "59") return false;
  if (runtime::alltrim(after).empty()) return true;
  return t > runtime::padTo(after, 5);
}

// The menu is a child of the form and is deleted with it, so popup_ needs no delete.
EmployeeRatesForm::EmployeeRatesForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : MasterForm(env, dwsfmastForm(), lookups, parent) {
  setFirstField("initial01");
  onLeave("initial01", [this] { return checkIdentifier(); });
  onLeave("timein", [this] { return checkTime(false); });
  onLeave("timeout", [this] { return checkTime(true); });
  onLeave("vehicle", [this] { return rightJustify("vehicle"); });
  onLeave("spreader", [this] { return rightJustify("spreader"); });
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("duplicateMenu"));
  connect(popup_->addAction(QString::fromLatin1(kCreateDuplicate)), &QAction::triggered, this,
          [this] { createDuplicate(); });
  // Has to be the name under which the browse screen is registered.
  browseWith("brsdwsem");
}

// popup() takes screen coordinates, hence globalPos(), and returns at once; the choice arrives
// later through the action's triggered signal.
void EmployeeRatesForm::contextMenuEvent(QContextMenuEvent* e) { popup_->popup(e->globalPos()); }

bool EmployeeRatesForm::checkIdentifier() {
  xbase::Cursor& c = main();
  QLineEdit* id = box("initial01");
  if (c.eof() || !id) return true;
  // The text as typed, in capitals, against every live row on disk but this one: no filter or
  // order of the cursor counts.
  const std::string typed = runtime::rtrim(id->text().toUpper().toStdString());
  const xbase::Table& t = c.table();
  const int field = t.fieldIndex("initial01");
  const int64_t here = c.recno();
  bool duplicate = false;
  // Records count from 1. The row being edited is passed over, or an identifier already stored
  // there would clash with itself.
  for (uint32_t r = 1; r <= t.recordCount() && !duplicate; ++r) {
    if (int64_t(r) == here) continue;
    const xbase::Table::Record rec = t.read(r);
    // Deleted rows do not count, so their identifiers can be used again. Trailing blanks are
    // dropped on both sides, so a typed "AB" matches a stored "AB   ".
    duplicate = !rec.deleted() && runtime::rtrim(t.get(rec, field).str()) == typed;
  }
  if (!duplicate) return true;
  session().notifier().wait(kEmployeeIdExists, runtime::WaitKind::UntilKey);
  // The last four digits of the milliseconds since midnight: at 09:00:00.123 that is 32400123,
  // which gives 123 and the placeholder "_0123".
  const int n = QTime::currentTime().msecsSinceStartOfDay() % 10000;
  c.replace("initial01", xbase::Value::character("_" + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')).toStdString()));
  return false;  // the box still shows what was typed
}

bool EmployeeRatesForm::checkTime(bool timeOut) {
  xbase::Cursor& c = main();
  if (c.eof()) return true;
  const std::string in = c.get("timein").str();
  // Time In is tested for its range alone, Time Out also against the Time In of the same row.
  const std::string value = timeOut ? c.get("timeout").str() : in;
  if (!timeAccepted(value, timeOut ? in : std::string())) {
    runtime::warnTimeOutOfRange(session().notifier());
    return false;
  }
  if (timeOut && !runtime::alltrim(value).empty()) {
    // With no Time In the elapsed time is counted from midnight, so a Time Out of "07:30" alone
    // shows seven and a half hours.
    const std::string from = runtime::alltrim(in).empty() ? std::string("00:00") : in;
    // When timeBetween gives no result the message is left out, and the cursor still moves on.
    if (std::optional<std::string> worked = runtime::timeBetween(session().notifier(), from, value))
      session().notifier().wait(kTimeWorked + *worked, runtime::WaitKind::NoWait);
  }
  return true;
}

// Returns true on every path: it reshapes the value and never holds the cursor.
bool EmployeeRatesForm::rightJustify(const char* field) {
  xbase::Cursor& c = main();
  if (c.eof() || !runtime::Session::markerExists(session().siteMarkerFolder(), "rightk.fxp")) return true;
  const std::string v = runtime::rtrim(c.get(field).str());
  if (v.empty()) return true;
  // Fills up to ten characters: "1234" gets six blanks in front. The min() keeps the unsigned
  // subtraction from wrapping when the value is longer than ten, which then stays as it is.
  c.replace(field, xbase::Value::character(std::string(10 - std::min<size_t>(v.size(), 10), ' ') + v));
  refreshControls();
  return true;
}

void EmployeeRatesForm::createDuplicate() {
  xbase::Cursor& c = main();
  if (c.eof()) return;
  tables().select(c.alias());
  // The values have to be taken before appendBlank, which makes the new blank row the current one;
  // afterwards there would be only blanks to copy.
  const xbase::Cursor::Row row = c.scatter();
  try {
    c.appendBlank();
    // The copy includes the identifier, so checkIdentifier refuses it on leaving the box until
    // another one is typed.
    c.gather(row);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    return;
  }
  buttons()->UpdateRows();
  buttons()->followPointer();
  buttons()->editAction();
  refreshControls();
  tables().select(c.alias());
}

}  // namespace roads
