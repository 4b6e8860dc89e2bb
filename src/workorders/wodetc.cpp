/*
 * Replaces codes across the estimate lines of the current work order and offers the dialog that
 * asks for them. The boxes store into the range variables, fromVariables() gathers these into a
 * GlobalChange, and changeWorksheet() works the change out on copies of the lines before it writes
 * the differences under record locks. It then commits, releases its locks and re-sums the header.
 * The dialog shows the resulting notice and closes with keepedit telling whether the commit
 * succeeded. The variables are removed on closing, so they have to be read before that.
 */
#include "workorders/wodetc.h"

#include <QGridLayout>
#include <memory>

#include "formclasses/boundcontrols.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "workorders/lineprice.h"
#include "workorders/totals.h"
#include "xbase/error.h"
#include "xbase/pointer_guard.h"

namespace workorders {

using formclasses::FieldDef;
using formclasses::FrameDef;
using xbase::Decimal;
using xbase::Value;

namespace {

// Field text comes padded to the field's width, so "E12  " and "E12" must count as equal. Leading
// blanks and letter case still make a difference.
bool same(const std::string& a, const std::string& b) { return runtime::rtrim(a) == runtime::rtrim(b); }

// A blank number reads as the default Decimal, so blank work codes are compared like any other
// number in the steps below.
Decimal numberOf(const xbase::Cursor& c, const char* field) {
  Value v = c.get(field);
  return v.isNumeric() && !v.isBlank() ? v.asDecimal() : Decimal();
}

// One estimate line as the change sees it.
struct Line {
  int64_t recno = 0;
  std::string opno, emp1, mat1, mat1loc, eq1, unittype;
  Decimal workcode, emp1rate, eq1cost, mat1cost;

  // The values are matched to the members by position alone. The text members come first, then the
  // numbers; two swapped strings would compile and exchange their fields silently.
  static Line of(const xbase::Cursor& c) {
    return {c.recno(), c.get("opno").str(), c.get("emp1").str(), c.get("mat1").str(), c.get("mat1loc").str(),
            c.get("eq1").str(), c.get("unittype").str(), numberOf(c, "workcode"), numberOf(c, "emp1rate"),
            numberOf(c, "eq1cost"), numberOf(c, "mat1cost")};
  }
  // The fields that differ from `was`, with their new values.
  std::vector<std::pair<const char*, Value>> changesFrom(const Line& was) const {
    // An empty result tells changeWorksheet() that the line needs neither a lock nor a write. A
    // text that differs only in trailing blanks is no change.
    std::vector<std::pair<const char*, Value>> out;
    auto text = [&](const char* f, const std::string& now, const std::string& before) {
      if (!same(now, before)) out.emplace_back(f, Value::character(now));
    };
    auto number = [&](const char* f, const Decimal& now, const Decimal& before) {
      if (now != before) out.emplace_back(f, Value::number(now));
    };
    text("opno", opno, was.opno);
    number("workcode", workcode, was.workcode);
    text("emp1", emp1, was.emp1);
    text("mat1", mat1, was.mat1);
    text("mat1loc", mat1loc, was.mat1loc);
    text("eq1", eq1, was.eq1);
    number("emp1rate", emp1rate, was.emp1rate);
    number("eq1cost", eq1cost, was.eq1cost);
    number("mat1cost", mat1cost, was.mat1cost);
    text("unittype", unittype, was.unittype);
    return out;
  }
};

// The lines of the header `recnum` that the cursor shows, deleted ones left out; the pointer
// is kept.
std::vector<Line> estimateLines(xbase::Cursor& lines, const Decimal& recnum) {
  std::vector<Line> out;
  xbase::PointerGuard keep(lines);
  // In recnum order the lines of one header are adjacent, so the loop can start at the first and
  // stop at the first other number. A seek without a match ends it at once, at eof or on a
  // different number. In any other order the lines may lie anywhere, so the scan starts at the top
  // and skips what does not belong.
  const bool seekable = xbase::lowerAscii(lines.orderName()) == "recnum";
  if (seekable)
    lines.seek(Value::number(recnum));
  else
    lines.goTop();
  for (; !lines.eof(); lines.skip(1)) {
    if (numberOf(lines, "recnum") != recnum) {
      if (seekable) break;
      continue;
    }
    // A deleted line is passed over but does not end the run, as live lines of the same header may
    // follow.
    if (!lines.deleted()) out.push_back(Line::of(lines));
  }
  return out;
}

// Works on the copies alone; no field is written here. It must keep the number and order of the
// lines, because the caller compares them with the originals by index.
void applySteps(xbase::DataSession& data, std::vector<Line>& lines, const GlobalChange& c) {
  for (Line& l : lines)
    if (same(l.opno, c.bopno)) l.opno = c.eopno;
  for (Line& l : lines)
    if (l.workcode == c.bworkcode) l.workcode = c.eworkcode;
  for (Line& l : lines)
    if (same(l.emp1, c.bemp1)) l.emp1 = c.eemp1;
  for (Line& l : lines)
    if (same(l.mat1, c.bmat1)) l.mat1 = c.emat1;
  // Must follow the material step, as it tests for the To material. Changing GR1 at YARD to GR2 at
  // PIT turns GR1/YARD into GR2/PIT, and a line that already was GR2/YARD as well; SAND/YARD keeps
  // its location.
  for (Line& l : lines)
    if (same(l.mat1loc, c.bmat1loc) && same(l.mat1, c.emat1)) l.mat1loc = c.emat1loc;
  for (Line& l : lines)
    if (same(l.eq1, c.beq1)) l.eq1 = c.eeq1;
  // The rates of the To codes that changed, into every line carrying them; a code found nowhere
  // leaves the rates alone.
  if (!same(c.eemp1, c.bemp1))
    if (std::optional<Decimal> rate = employeeRate(data, c.eemp1))
      for (Line& l : lines)
        if (same(l.emp1, c.eemp1)) l.emp1rate = *rate;
  if (!same(c.eeq1, c.beq1))
    if (std::optional<Decimal> rate = equipmentRate(data, c.eeq1))
      for (Line& l : lines)
        if (same(l.eq1, c.eeq1)) l.eq1cost = *rate;
  // The price is fetched once, at the To location, for all lines with the To material. A change of
  // location alone fetches no price.
  if (!same(c.emat1, c.bmat1))
    if (std::optional<MaterialPrice> p = materialPrice(data, c.emat1, c.emat1loc, true))
      for (Line& l : lines)
        if (same(l.mat1, c.emat1)) {
          l.mat1cost = p->cost;
          l.unittype = p->unittype;
        }
}

}  // namespace

// Filled by position, in the order the members are declared: equipment comes before material here.
GlobalChange GlobalChange::fromVariables(const runtime::Session& s) {
  return {s.text("bopno"), s.text("eopno"), s.number("bworkcode"), s.number("eworkcode"),
          s.text("bemp1"), s.text("eemp1"), s.text("beq1"),        s.text("eeq1"),
          s.text("bmat1"), s.text("emat1"), s.text("bmat1loc"),    s.text("emat1loc")};
}

GlobalChangeResult changeWorksheet(xbase::DataSession& data, const GlobalChange& c) {
  GlobalChangeResult r;
  xbase::Cursor* header = data.find("project");
  xbase::Cursor* lines = data.find("wodetail");
  if (!header || !lines || header->eof()) {
    r.failure = "There is no work order whose estimate lines could be changed.";
    return r;
  }
  const Decimal recnum = numberOf(*header, "recnum");
  const std::vector<Line> before = estimateLines(*lines, recnum);
  // Both lists keep the same order, so after[i] and before[i] are the same record.
  std::vector<Line> after = before;
  applySteps(data, after, c);

  // Holds just the locks taken below. A record that was already locked on entry is not listed and
  // keeps its lock afterwards.
  std::vector<uint32_t> locked;
  {
    xbase::PointerGuard keep(*lines);
    for (size_t i = 0; i < after.size(); ++i) {
      const auto changes = after[i].changesFrom(before[i]);
      if (changes.empty()) continue;
      const int64_t recno = after[i].recno;
      // A line whose record number is not above zero is not locked: a row appended in the buffer
      // has no table record yet.
      if (recno > 0 && !lines->table().recordLocked(uint32_t(recno))) {
        if (!lines->table().lockRecord(uint32_t(recno))) {
          // A line that cannot be locked is skipped with all its changes, so it is never half
          // changed by this run.
          r.inUse.push_back(recno);
          continue;
        }
        locked.push_back(uint32_t(recno));
      }
      if (!lines->go(recno)) continue;
      // A refused value ends the work on this line, whose earlier fields stay changed in the
      // buffer, while the remaining lines are still tried. The first message is kept, and it holds
      // back the commit below.
      try {
        for (const auto& [field, value] : changes) lines->replace(field, value);
        ++r.changed;
      } catch (const xbase::error& e) {
        if (r.failure.empty()) r.failure = e.what();
      }
    }
  }
  if (r.failure.empty()) {
    xbase::CommitResult done = lines->tableUpdate(true, false);
    r.committed = done.ok;
    for (const xbase::CommitFailure& f : done.failures) r.failure += (r.failure.empty() ? "" : "; ") + f.message;
  }
  // Released after the commit, so nobody else can change a record between its replacement and its
  // saving. A lock that is already gone is skipped.
  for (uint32_t recno : locked)
    if (lines->table().recordLocked(recno)) lines->table().unlockRecord(recno);
  // Runs after a failed commit too, since the changed lines are still pending and the header
  // should agree with them. An error here adds to the failure text but leaves `committed` as it
  // was.
  try {
    updateHeaderTotals(*header, *lines);
  } catch (const xbase::error& e) {
    r.failure += (r.failure.empty() ? "" : "; ") + std::string(e.what());
  }
  data.select("project");
  return r;
}

// Three changed lines with records 17 and 42 in use give "3 estimate lines changed, 2 in use by
// another user. Left as they were: line records 17, 42." A committed result can still carry a
// failure, for instance from re-summing the header, and that is appended.
std::string globalChangeNotice(const GlobalChangeResult& r) {
  if (!r.committed)
    return "The global change could not be saved: " + r.failure +
           ". The estimate lines stay as changed but unsaved; Save or Revert the work order.";
  auto lines = [](size_t n) { return std::to_string(n) + (n == 1 ? " estimate line" : " estimate lines"); };
  std::string text = "Global change made: " + lines(size_t(r.changed)) + " changed, " +
                     std::to_string(r.inUse.size()) + " in use by another user.";
  if (!r.inUse.empty()) {
    text += " Left as they were: line record";
    text += r.inUse.size() == 1 ? " " : "s ";
    for (size_t i = 0; i < r.inUse.size(); ++i) text += (i ? ", " : "") + std::to_string(r.inUse[i]);
    text += ".";
  }
  if (!r.failure.empty()) text += " " + r.failure + ".";
  return text;
}

// ---- The dialog ---------------------------------------------------------------------------

namespace {

FieldDef bound(const std::string& variable, const char* caption, const char* mask, bool picker = true) {
  FieldDef f;
  f.source = variable;
  f.name = variable;
  f.caption = QString::fromUtf8(caption);
  f.rules = {QString::fromLatin1(mask), {}};
  // A field without a picker of its own says so rather than open one that does not fit it.
  if (!picker) f.lookups = {formclasses::LookupBehaviour::dispatch({})};
  return f;
}

// The prefix makes the variable names: 'b' with "opno" gives "bopno". They must agree with
// kRangeVariables and fromVariables(). The work code pair has a picker in the TO column only.
FrameDef column(const char* name, const char* title, char prefix) {
  auto v = [prefix](const char* stem) { return std::string(1, prefix) + stem; };
  const bool to = prefix == 'e';
  return FrameDef{name, QString::fromLatin1(title), {},
                  {bound(v("opno"), "Work Code:", "XXX", to), bound(v("workcode"), "", "9999.999", to),
                   bound(v("emp1"), "Employee:", "XXXXX"), bound(v("eq1"), "Equipment:", "XXXXXXXXXXXX"),
                   bound(v("mat1"), "Material:", "XXXXXXXXXXXXXXXXXX"), bound(v("mat1loc"), "", "!!!!!!!!!!")}};
}

}  // namespace

// arrangeColumns() finds the two frames by the names fraFrom and fraTo, and the constructor finds
// the buttons by theirs.
formclasses::FormDef wodetcDef() {
  formclasses::FormDef d;
  d.name = "wodetc";
  d.caption = QStringLiteral("WODETC");
  d.title = QStringLiteral("Change Estimate Detail");
  FieldDef wo;
  wo.source = "project.recnum";
  wo.name = "recnum";
  wo.caption = QStringLiteral("WO#:");
  wo.rules = {QStringLiteral("9999999999"), {}};
  wo.readOnly = true;
  d.items() = {wo, column("fraFrom", "FROM", 'b'), column("fraTo", "TO", 'e')};
  d.buttons = {{"change", QStringLiteral("Change Worksheet")}, {"exit", QStringLiteral("Exit Without Change")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", false, true);
  return d;
}

// The base constructor has laid out the frames by now, so arrangeColumns() can move them.
WodetcForm::WodetcForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : LineDialog(env, wodetcDef(), lookups, parent) {
  arrangeColumns();
  connect(button("change"), &QPushButton::clicked, this, [this] { changeWorksheet(); });
  connect(button("exit"), &QPushButton::clicked, this, [this] { finish(false); });
  finishDesign({});
}

// FROM and TO side by side, under the work order number.
void WodetcForm::arrangeColumns() {
  QWidget* from = laid_.widget("fraFrom");
  QWidget* to = laid_.widget("fraTo");
  // If the frames are missing or do not sit in a grid, they stay one above the other.
  auto* grid = from && from->parentWidget() ? qobject_cast<QGridLayout*>(from->parentWidget()->layout()) : nullptr;
  if (!grid || !to) return;
  int row = 0, col = 0, rs = 0, cs = 0;
  // FROM's row is read before the widget is removed, since its place in the grid is lost with the
  // removal. Both frames then share that row, three grid columns each.
  grid->getItemPosition(grid->indexOf(from), &row, &col, &rs, &cs);
  grid->removeWidget(from);
  grid->removeWidget(to);
  grid->addWidget(from, row, 0, 1, 3, Qt::AlignTop);
  grid->addWidget(to, row, 3, 1, 3, Qt::AlignTop);
}

// If a box cannot be stored, the dialog stays open and nothing is changed.
void WodetcForm::changeWorksheet() {
  if (!storeControls()) return;
  session().setLogical("keepedit", true);
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  GlobalChangeResult r = workorders::changeWorksheet(tables(), GlobalChange::fromVariables(session()));
  session().notifier().message(globalChangeNotice(r), env().caption,
                               r.committed && r.inUse.empty() ? runtime::Icon::Information
                                                              : runtime::Icon::Exclamation);
  finish(r.committed);
}

// Called from done(), so the variables go whichever way the dialog is closed.
void WodetcForm::closing() {
  for (const char* name : kRangeVariables) session().vars().remove(name);
}

}  // namespace workorders
