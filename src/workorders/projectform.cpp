/*
 * Runs the work order form: it builds the window, numbers and fills new headers, checks work codes
 * on leaving a field and carries out the header popup. The constructor wires hooks and signals to
 * the methods, and most of these end in refreshPages, which redraws controls, lines and pictures
 * from the tables and leaves `project` selected. Typed values therefore have to be stored before a
 * refresh. Saves pass through updateRows, which turns back unnumbered rows before anything is
 * written. headrec remembers the header to return to, while linesOf_ and linesLoaded_ decide
 * whether the lines are read again. In Project mode the caller states its wish in the session's
 * paction and precno before the form is activated.
 */
#include "workorders/projectform.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include "formclasses/boundcontrols.h"
#include "formclasses/boundgrid.h"
#include "lookups/lookupkey.h"
#include "platform/report/printing.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "runtime/utilities.h"
#include "workorders/numbering.h"
#include "workorders/projectdup.h"
#include "workorders/wodetc.h"
#include "workorders/wototals.h"
#include "xbase/error.h"
#include "xbase/pointer_guard.h"

namespace workorders {

using formclasses::BoundTextBox;
using xbase::Decimal;
using xbase::Value;

namespace {

// Ignores case, so that an order reported as WORKCODE is still recognised as workcode.
bool foldedEquals(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Only trailing blanks are trimmed before padding: "12 " at width 5 gives three spaces and 12. A
// blank value gives an empty string, not a row of spaces, and one that is too long keeps its first
// `width` characters.
std::string rightJustified(const std::string& value, size_t width) {
  const std::string trimmed = runtime::rtrim(value);
  if (trimmed.empty()) return std::string();
  if (trimmed.size() >= width) return trimmed.substr(0, width);
  return std::string(width - trimmed.size(), ' ') + trimmed;
}

ProjectForm::ProjectForm(const runtime::FormEnv& env, ProjectMode mode, const lookups::Lookups& lookups,
                         const report::LayoutRegistry& layouts, QWidget* parent)
    : QfFrame(env, projectFormDef(mode), runtime::SessionMode::Caller, parent),
      mode_(mode),
      lookups_(lookups),
      layouts_(layouts) {
  // In Project mode no relations are set here and the selected table is left alone; the other mode
  // links header to lines by recnum and line to rates by emp1.
  if (mode_ == ProjectMode::Project) {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
  } else {
    // The menu's form opens its tables in record order with the two relations of its design.
    xbase::DataSession& data = tables();
    xbase::Cursor* project = data.find("project");
    xbase::Cursor* lines = data.find("wodetail");
    xbase::Cursor* rates = data.find("dwsfmast");
    if (project && lines) project->setRelation(*lines, [](const xbase::Cursor& p) { return p.get("recnum"); });
    if (lines && rates) lines->setRelation(*rates, [](const xbase::Cursor& l) { return l.get("emp1"); });
    data.select("project");
  }
  setLookupRunner([this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, b.ignoreWhileBrowsing, b.textBoxOnly}, editing());
    refreshPages();
  });
  formclasses::RecordButtonSet::Hooks& hooks = buttons()->hooks();
  hooks.refreshDisplay = [this] {
    // At the end of the table headrec keeps its earlier value, so it still names the last header
    // that was shown.
    if (xbase::Cursor* p = tables().find("project"); p && !p->eof()) headrec = p->recno();
    dspopdsc();
    refreshPages();
  };
  // Saves made through the button set thus get the check for unnumbered rows as well.
  hooks.updateRows = [this] { return updateRows(); };
  if (mode_ == ProjectMode::Project) {
    // The browse screen comes over the form: the form leaves always-on-top while it is open.
    hooks.browse = [this] {
      // Qt hides a window whose flags are changed, so each change is followed by show(); without
      // it the form would vanish when browsing starts and again when it ends.
      setWindowFlag(Qt::WindowStaysOnTopHint, false);
      show();
      buttons()->browseAction();
      setWindowFlag(Qt::WindowStaysOnTopHint, true);
      show();
    };
  }
  // Page 1 and page 5 show the same fields: what was typed on one shows on the other.
  connect(qfframe1, &QTabWidget::currentChanged, this, [this] {
    if (!alive_) return;
    // Storing comes first: a refresh before it would put the old values back over what was typed.
    if (editing()) storeControls();
    refreshPages();
  });
  // The estimate grid shows the current header's lines.
  if (auto* grid = dynamic_cast<formclasses::BoundGrid*>(laidOut().widget("grdDetail"))) {
    // The header is looked up at each call, not captured, so the test follows the current header.
    // At the end of the header table no line passes.
    grid->setRowTest([this](const xbase::Cursor& line) {
      xbase::Cursor* project = tables().find("project");
      return project && !project->eof() && line.get("recnum").asDecimal() == project->get("recnum").asDecimal();
    });
  }
  arrangeFirstPage();
  arrangePictures();
  // The frames have just been moved, so remembered size hints are out of date; they are dropped
  // before the opening size is asked for. Resizable2 comes last, so that it starts from the final
  // arrangement and size.
  qfframe1->updateGeometry();
  if (layout()) layout()->invalidate();
  resize(formclasses::openingSize(this));
  Resizable2.remember();
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("headerPopup"));
  const QStringList entries = headerPopupEntries();
  // The actions count from zero and gridpop1 from one, so the first entry calls gridpop1(1). The
  // order of the entries must match the cases there.
  for (int i = 0; i < entries.size(); ++i)
    connect(popup_->addAction(entries[i]), &QAction::triggered, this, [this, i] { gridpop1(i + 1); });
  if (QWidget* first = page(1)) {
    first->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(first, &QWidget::customContextMenuRequested, this,
            [this, first](const QPoint& at) { popup_->popup(first->mapToGlobal(at)); });
  }
  connectWorkCode();
  connectStructures();
  connectPictures();
  dspopdsc();
  refreshPages();
}

// The first page holds some forty fields: its frames go into two columns, with the comments
// under both, so that the window fits a screen.
void ProjectForm::arrangeFirstPage() {
  QWidget* first = page(1);
  auto* grid = first ? qobject_cast<QGridLayout*>(first->layout()) : nullptr;
  if (!grid) return;
  const char* left[] = {"fraWork", "fraDates", "fraTotals"};
  const char* right[] = {"fraLocation", "fraRoad", "fraStructures"};
  // The grid is used as two halves of three columns each: left frames start at column 0, right
  // ones at column 3. A frame that does not exist leaves its cell empty without shifting the
  // others.
  for (int row = 0; row < 3; ++row) {
    for (auto [name, column] : {std::pair{left[row], 0}, std::pair{right[row], 3}}) {
      QWidget* frame = laidOut().widget(name);
      if (!frame) continue;
      grid->removeWidget(frame);
      grid->addWidget(frame, row, column, 1, 3, Qt::AlignTop);
    }
  }
  QWidget* notes = laidOut().widget("notes1");
  QLabel* caption = laidOut().caption("notes1");
  if (notes && caption) {
    grid->removeWidget(notes);
    grid->removeWidget(caption);
    // The caption stands in column 0 and the comments span columns 1 to 5, below both halves.
    grid->addWidget(caption, 3, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(notes, 3, 1, 1, 5);
  }
  // Only the comments' row takes spare height; the rows of frames keep their natural size.
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowStretch(row, row == 3 ? 1 : 0);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
}

void ProjectForm::closeEvent(QCloseEvent* e) {
  // Only Project mode can refuse to close; the ignored event leaves the window open.
  if (mode_ == ProjectMode::Project && !mayClose()) {
    e->ignore();
    return;
  }
  QfFrame::closeEvent(e);
}

BoundTextBox* ProjectForm::box(const std::string& name) const {
  return dynamic_cast<BoundTextBox*>(laidOut().widget(name));
}

void ProjectForm::refreshPages() {
  if (!alive_) return;
  // Painting is held back until every part has been redrawn, so no half-updated page shows. There
  // must be no return between this and the call that turns it on again.
  setUpdatesEnabled(false);
  refreshControls();
  if (auto* total = laidOut().get<QLineEdit>("total")) {
    xbase::Cursor* p = tables().find("project");
    Decimal sum;
    if (p && !p->eof())
      sum = p->get("allmattot").asDecimal() + p->get("allemptot").asDecimal() + p->get("alleqptot").asDecimal();
    total->setText(QString::fromStdString(sum.round(2).toFixed(2)));
  }
  showLines();
  showPictures();
  setUpdatesEnabled(true);
  // Redrawing may have selected another table; callers count on `project` being current
  // afterwards.
  tables().select("project");
}

void ProjectForm::showLines() {
  auto* grid = dynamic_cast<formclasses::BoundGrid*>(laidOut().widget("grdDetail"));
  xbase::Cursor* project = tables().find("project");
  if (!grid || !project) return;
  // The lines are read again only when another header is shown.
  const std::optional<Decimal> recnum =
      project->eof() ? std::nullopt : std::optional<Decimal>(project->get("recnum").asDecimal());
  // At the end of the table both sides are empty and compare equal, so the empty list too is
  // loaded only once. Clearing linesLoaded_ forces a reload for the same header.
  if (linesLoaded_ && recnum == linesOf_) return;
  // Both members are set before the reload, so a call that arises during it returns at once.
  linesLoaded_ = true;
  linesOf_ = recnum;
  grid->reload();
}

bool ProjectForm::updateRows() {
  // The header is checked before its lines, and the first problem stops the whole save, so neither
  // table is written. A table that is not open is skipped.
  const std::pair<const char*, const char*> checks[] = {{"project", kUnnumberedHeader}, {"wodetail", kUnnumberedLine}};
  for (const auto& [alias, message] : checks) {
    xbase::Cursor* c = tables().find(alias);
    if (!c) continue;
    const std::string problem = unnumberedRowProblem(*c, message);
    if (!problem.empty()) {
      session().notifier().message(problem, env().caption, runtime::Icon::Exclamation);
      return false;
    }
  }
  return buttons()->UpdateRows();
}

// --- A new header -----------------------------------------------------------------------

void ProjectForm::positioncursor() {
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  // A zero estimate number marks a header just appended. One that already has a number keeps its
  // values and only gets the focus.
  if (project && !project->eof() && project->get("recnum").asDecimal().isZero()) {
    data.select("project");
    getprec(session(), data, env().caption);
    // An error in one field leaves those already set, skips the rest, and still goes on to the
    // refresh and the focus.
    try {
      project->replace("wodate", Value::date(session().date("cfsysdate")));
      for (const char* f : {"replacev", "allemptot", "alleqptot", "allmattot"}) project->replace(f, Value::number({}));
      const Fractions f = storedFractions(project->table(), {session().number("cfpctfb"), session().number("cfpctloh"),
                                                             session().number("cfpctmoh")});
      project->replace("pctfb", Value::number(f.benefits));
      project->replace("pctloh", Value::number(f.labourOverhead));
      project->replace("pctmoh", Value::number(f.materialOverhead));
      if (mode_ == ProjectMode::Project) fillFromRoadSection(*project);
    } catch (const xbase::error& e) {
      session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
    }
    if (auto* desc = laidOut().get<QLineEdit>("opdesc")) desc->clear();
    refreshPages();
  }
  qfframe1->setCurrentIndex(0);
  if (BoundTextBox* wodate = box("wodate")) wodate->setFocus();
}

void ProjectForm::fillFromRoadSection(xbase::Cursor& project) {
  xbase::Cursor* road = tables().find("rdmast");
  if (!road || road->eof()) return;
  for (const char* f : {"roadname", "route", "length", "width", "loccode", "fromloc", "toloc", "twp", "beglog", "endlog",
                        "sec", "distrct", "indate", "type", "class", "cond", "surfmat", "adt", "truckpct", "inspector"}) {
    // A field is copied only when both tables have it, so the list may name columns that one of
    // them lacks.
    if (road->fieldIndex(f) >= 0 && project.fieldIndex(f) >= 0) project.replace(f, road->get(f));
  }
  const int prio = project.fieldIndex("priority");
  if (prio < 0 || road->fieldIndex("pavecond") < 0) return;
  // fitField gives nothing when the value does not fit the priority field; the priority then keeps
  // what it had and the user is told.
  const std::optional<Decimal> p = fitField(project.table().field(prio), road->get("pavecond").asDecimal());
  if (p)
    project.replace(prio, Value::number(*p));
  else
    session().notifier().message(kPriorityTooLarge, env().caption, runtime::Icon::Exclamation);
}

// --- Activation and the hand-over ------------------------------------------------------

void ProjectForm::activate() {
  if (mode_ != ProjectMode::Project) return;
  runtime::Session& s = session();
  const std::string action = runtime::alltrim(s.text("paction"));
  if (!action.empty()) {
    s.setText("paction", " ");  // acted on once: later activations (a picker closing) do nothing
    tables().select("project");
    if (action == "Add") {
      // clickAdd saves when the form is already editing, so it is pressed only when it is not.
      if (!editing()) buttons()->clickAdd();
    } else if (action == "Edit") {
      xbase::Cursor* project = tables().find("project");
      const int64_t precno = s.number("precno").toInt64();
      // precno is a record number, not an estimate number. With 120 records, 0 and 121 are both
      // passed over and the current header is edited instead.
      if (project && precno >= 1 && precno <= int64_t(project->recCount())) project->go(precno);
      buttons()->NavRefresh();
      if (!editing()) buttons()->clickEdit();
    }
  }
  refreshPages();
}

// --- Lookups on leaving fields ----------------------------------------------------------

void ProjectForm::runDispatcher(const std::string& dispatcher, const std::string& field) {
  if (!alive_) return;
  // The field's name goes into the session before the dispatch, so that a lookup can read it
  // there.
  session().setText("popfield1", field);
  lookups_.dispatch(dispatcher, field, lookups::contextOf(*this));
  refreshPages();
}

void ProjectForm::connectWorkCode() {
  for (const char* name : {"opno", "workcode"}) {
    BoundTextBox* b = box(name);
    if (!b) continue;
    connect(b, &QLineEdit::editingFinished, this, [this, b] {
      // editingFinished also comes when nothing was typed, and can come twice, on Enter and again
      // on losing the focus to a message. Testing and clearing the modified flag before the check
      // keeps the warning to once per change.
      if (!b->isModified()) return;
      b->setModified(false);
      checkWorkCode(true);
    });
  }
}

void ProjectForm::checkWorkCode(bool warn) {
  if (!alive_) return;
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  auto* desc = laidOut().get<QLineEdit>("opdesc");
  if (!project || !desc) return;
  const std::string opno = project->get("opno").str();
  const Decimal code = project->get("workcode").asDecimal();
  // With neither part of the code filled in there is nothing to look up: the description is
  // emptied and no warning is given.
  if (runtime::alltrim(opno).empty() && code.isZero()) {
    desc->clear();
    return;
  }
  QString text;
  xbase::Cursor* codes = data.find("moptab");
  bool found = false;
  if (codes && !project->eof()) {
    // The guard puts the code table's pointer back at the end of this block, after the order has
    // been restored.
    xbase::PointerGuard keep(*codes);
    const std::string before = codes->orderName();
    const bool ordered = foldedEquals(before, "workcode") || runtime::setOrder(*codes, "workcode");
    // The key is built to the index's layout: three characters of opno, then the code with three
    // decimals, right-justified in eight. For opno 101 and code 12.5 this is 101, two spaces and
    // 12.500; other spacing would find nothing.
    std::string key = runtime::padTo(opno, 3) + rightJustified(code.round(3).toFixed(3), 8);
    found = ordered && codes->seek(Value::character(key));
    if (found) text = QString::fromStdString(runtime::rtrim(codes->get("opdesc").str()));
    if (!foldedEquals(before, "workcode")) runtime::setOrder(*codes, before);
  }
  // The text is still empty when the code was not found, so the description of an earlier code
  // does not linger.
  desc->setText(text);
  if (!found && warn) runtime::warnWorkCodeNotFound(session().notifier());  // warnopcd
  data.select("project");
}

// The silent variant, for moving between headers: an unknown code just shows no description.
void ProjectForm::dspopdsc() { checkWorkCode(false); }

void ProjectForm::connectStructures() {
  for (const char* name : {"culv_no", "bridge", "guard_no"}) {
    if (BoundTextBox* b = box(name)) {
      const std::string field = std::string("project.") + name;
      lookups::lookupOnLeave(b, [this, field] { runDispatcher("zuvlpop", field); }, [this] { refreshPages(); });
    }
  }
  BoundTextBox* sign = box("sign_no");
  if (!sign) return;
  connect(sign, &QLineEdit::editingFinished, this, [this, sign] {
    if (!alive_) return;
    const bool changed = sign->isModified();
    sign->setModified(false);
    xbase::Cursor* project = tables().find("project");
    if (!changed || !project || project->eof()) return;
    // The value is read from the table, not from the box, so the box must have stored it by now.
    const std::string typed = project->get("sign_no").str();
    if (runtime::alltrim(typed).empty()) return refreshPages();
    // Sign numbers are kept right-justified in 20 characters: A-12 gets sixteen leading spaces.
    // This is written before the dispatch, so the lookup works with the padded form.
    project->replace("sign_no", Value::character(rightJustified(typed, 20)));
    runDispatcher("zuvlpop", "project.sign_no");
  });
}

// --- The header popup -------------------------------------------------------------------

void ProjectForm::afterHeaderOperation() {
  refreshPages();
  tables().select("project");
}

void ProjectForm::gridpop1(int bar) {
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  if (!project) return;
  data.select("project");
  headrec = project->recno();
  switch (bar) {
    case 1:
    case 2:
      // Entry 2 takes the lines along, entry 1 only the header. On false there is nothing to save,
      // and headrec stays at the header that was current.
      if (duplicateHeader(session(), data, env().caption, bar == 2)) {
        updateRows();
        headrec = project->recno();  // the new header's number once it is written
      }
      break;
    case 3: {
      runtime::Session& s = session();
      // Lower and upper bounds are both set to this header's code, so the range starts as that
      // single code. The remaining pairs are filled with blanks to fixed widths.
      s.setText("bopno", project->get("opno").str());
      s.setText("eopno", project->get("opno").str());
      s.setNumber("bworkcode", project->get("workcode").asDecimal());
      s.setNumber("eworkcode", project->get("workcode").asDecimal());
      s.setText("bemp1", std::string(5, ' '));
      s.setText("eemp1", std::string(5, ' '));
      s.setText("beq1", std::string(12, ' '));
      s.setText("eeq1", std::string(12, ' '));
      s.setText("bmat1", std::string(18, ' '));
      s.setText("emat1", std::string(18, ' '));
      s.setText("bmat1loc", std::string(10, ' '));
      s.setText("emat1loc", std::string(10, ' '));
      s.setLogical("keepedit", false);
      if (!openLineDialog(s, "wodetc", env().caption, data, this)) s.notifier().message(kGlobalChangeMissing, env().caption, runtime::Icon::Information);
      break;
    }
    case 4: prtwork(); break;
    case 5: prtwork2(); break;
    default: break;
  }
  // Runs for each entry, even when the operation did nothing, so buttons and pages match the
  // header that is now current.
  buttons()->NavRefresh();
  afterHeaderOperation();
}

void ProjectForm::print(const std::string& layout) {
  // Pending edits are saved before printing; if the form is still editing afterwards, the save was
  // refused and nothing is printed.
  if (editing()) {
    buttons()->clickAdd();  // Save
    if (editing()) return;  // the save said why it could not
  }
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  if (!project || project->eof()) return;
  // Position and number are taken before the report runs, since it may move the header pointer;
  // the position is restored at the end, whatever the outcome.
  headrec = project->recno();
  const Decimal recnum = project->get("recnum").asDecimal();
  PrintOutput to = printOutput_;
  // An output set in printOutput_ takes precedence; otherwise the report opens in a preview over
  // this form.
  if (!to) {
    to = [this](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& rows, const report::RunOptions& o) {
      return report::previewReport(l, d, rows, o, this);
    };
  }
  const report::Outcome out = printWorkOrder(session(), layouts_, data, layout, recnum, to);
  // A cancelled report is not an error and gives no message.
  if (!out && !out.cancelled) session().notifier().message(out.message, env().caption, runtime::Icon::Exclamation);
  data.select("project");
  if (headrec >= 1 && headrec <= int64_t(project->recCount())) project->go(headrec);
}

}  // namespace workorders
