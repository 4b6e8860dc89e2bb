// The estimate and overhead pages of the work order form: the estimate grid with its popup and
// its column layout, the header totals and the overhead worksheet (ohcalc), and the re-pricing
// of the lines (updcosts).
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "formclasses/gridl1.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "workorders/estimate.h"
#include "workorders/projectform.h"
#include "workorders/projectopen.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/pointer_guard.h"

namespace workorders {

using xbase::Decimal;
using xbase::Value;

inline constexpr const char* kDeleteLineQuestion = "Are you sure you want to delete this record?";
inline constexpr const char* kDeleteLineTitle = "Delete Warning";
inline constexpr const char* kUpdateCostsQuestion = "Do you want to retrieve updated costs?";

namespace {

// The current line when it is one of the header's own (shown in the grid).
bool onHeaderLine(xbase::Cursor& project, xbase::Cursor& lines) {
  // The end-of-table and deleted tests come first, so the two numbers are compared only when both
  // cursors stand on a row that counts.
  if (project.eof() || lines.eof() || lines.deleted()) return false;
  return lines.get("recnum").asDecimal() == project.get("recnum").asDecimal();
}

// Puts the lines on the header's first line; false when it has none.
bool toFirstLine(xbase::Cursor& lines, const Decimal& recnum) {
  // With the recnum order set, one seek is enough. Under another order the table is walked from
  // the top, so "first" then means first in that order, and a walk without a match ends at the end
  // of the table.
  if (xbase::lowerAscii(lines.orderName()) == "recnum") return lines.seek(Value::number(recnum));
  for (lines.goTop(); !lines.eof(); lines.skip(1))
    if (lines.get("recnum").asDecimal() == recnum) return true;
  return false;
}

}  // namespace

// Null when the control is absent or is not a Gridl1; callers test for that before using it.
formclasses::Gridl1* ProjectForm::estimateGrid() const {
  return dynamic_cast<formclasses::Gridl1*>(laidOut().widget("grdDetail"));
}

// The grid over the page's width; under it the totals and, beside them, the header's number,
// date and inspector with the re-pricing button.
void ProjectForm::arrangeEstimate() {
  // page() counts from one, while the index given to pageChanged for this same page is 1, counted
  // from zero.
  QWidget* estimate = page(2);
  auto* grid = estimate ? qobject_cast<QGridLayout*>(estimate->layout()) : nullptr;
  QWidget* lines = laidOut().widget("grdDetail");
  QWidget* totals = laidOut().widget("fraEstTotals");
  QWidget* header = laidOut().widget("fraEstHeader");
  // Nothing is moved unless all four pieces are there, so a form lacking one keeps the arrangement
  // it was built with.
  if (!grid || !lines || !totals || !header) return;
  for (QWidget* w : {lines, totals, header}) grid->removeWidget(w);
  grid->addWidget(lines, 0, 0, 1, 2);
  grid->addWidget(totals, 1, 0, Qt::AlignTop);
  grid->addWidget(header, 1, 1, Qt::AlignTop);
  // Only the row of the grid takes spare height. The loop also zeroes rows left over from the
  // earlier arrangement, which would otherwise keep their share.
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowStretch(row, row == 0 ? 1 : 0);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 1);
}

// The worksheet: each step a row of captions, figures and the fraction it applies.
void ProjectForm::arrangeOverhead() {
  auto* frame = qobject_cast<QGroupBox*>(laidOut().widget("fraOverhead"));
  auto* inner = frame ? qobject_cast<QGridLayout*>(frame->layout()) : nullptr;
  if (!inner) return;
  struct Cell {
    int column;
    const char* text;    // a caption, or
    const char* widget;  // a figure or a fraction
  };
  // The position in the outer list is the layout row, and each cell names its own column. Figures
  // such as bwages2, laboh2 and matoh2 repeat an earlier result, because one widget can stand in
  // one cell only; showFigures gives both copies the same value.
  const std::vector<std::vector<Cell>> rows = {
      {{1, "Base Wages", nullptr}, {2, nullptr, "basewage"}, {3, "x", nullptr}, {4, nullptr, "pctfb"},
       {6, "Benefits", nullptr}, {7, nullptr, "benefits"}},
      {{0, "+", nullptr}, {1, "Benefitted Wages", nullptr}, {2, nullptr, "bwages"}, {3, "x", nullptr},
       {4, nullptr, "pctloh"}, {6, "Overhead", nullptr}, {7, nullptr, "laboh"}},
      {{1, "Benefitted Wages", nullptr}, {2, nullptr, "bwages2"}, {3, "+", nullptr}, {4, "Overhead", nullptr},
       {5, nullptr, "laboh2"}, {6, "Labor Total", nullptr}, {7, nullptr, "labtot"}},
      {{1, "Base Materials", nullptr}, {2, nullptr, "basemat"}, {3, "x", nullptr}, {4, nullptr, "pctmoh"},
       {6, "Overhead", nullptr}, {7, nullptr, "matoh"}},
      {{1, "Base Materials", nullptr}, {2, nullptr, "basemat2"}, {3, "+", nullptr}, {4, "Overhead", nullptr},
       {5, nullptr, "matoh2"}, {6, "Materials Total", nullptr}, {7, nullptr, "mattot"}},
      {{6, "Equipment", nullptr}, {7, nullptr, "eqtot"}},
      {{6, "Total Estimate", nullptr}, {7, nullptr, "replacev3"}},
  };
  // A first pass takes the figures out of their present cells, and no caption is created until it
  // has run to its end. The second pass then places by row and column alone.
  for (const auto& row : rows)
    for (const Cell& c : row)
      if (c.widget) {
        QWidget* w = laidOut().widget(c.widget);
        if (!w) return;
        inner->removeWidget(w);
      }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const Cell& c : rows[r]) {
      if (c.widget) {
        inner->addWidget(laidOut().widget(c.widget), int(r), c.column, Qt::AlignLeft);
        continue;
      }
      auto* label = new QLabel(QString::fromUtf8(c.text), frame);
      // The name is built from row and column, both counted from zero: "Labor Total", in the third
      // row at column 6, becomes lblOh2_6. Captions in columns 1 and 6 lean right, towards the
      // figure they describe; operators and the captions between figures are centred.
      label->setObjectName(QStringLiteral("lblOh%1_%2").arg(r).arg(c.column));
      label->setAlignment((c.column == 1 || c.column == 6 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
      inner->addWidget(label, int(r), c.column);
    }
  }
  for (int col = 0; col < inner->columnCount(); ++col) inner->setColumnStretch(col, 0);
  // columnCount() is one past the last used column. Stretching that empty column sends the spare
  // width to the right of the worksheet and keeps the figures together.
  inner->setColumnStretch(inner->columnCount(), 1);
}

void ProjectForm::connectEstimate() {
  if (formclasses::Gridl1* grid = estimateGrid()) {
    grid->setGridPop2([this](int bar) { gridpop2(bar); });
    // A refresh of the grid, or a cell typed, brings the totals up to date.
    grid->setAfterRefresh([this](xbase::DataSession&) {
      // Events that arrive while syncing_ is set, or once alive_ is false, are dropped. Errors are
      // not reported from here, because a refresh can happen without the user having asked for
      // anything.
      if (syncing_ || !alive_) return;
      syncTotals(false);
      showFigures(shown_);
    });
    connect(&grid->model(), &QAbstractItemModel::dataChanged, this, [this] {
      if (syncing_ || !alive_) return;
      syncTotals(false);
      showFigures(shown_);
    });
  }
  for (const char* name : {"total", "total2", "basewage", "benefits", "bwages", "laboh", "bwages2", "laboh2", "labtot",
                           "basemat", "matoh", "basemat2", "matoh2", "mattot", "eqtot"})
    if (auto* e = laidOut().get<QLineEdit>(name)) e->setAlignment(Qt::AlignRight);
  // Leaving a fraction shows its effect at once.
  for (const char* name : {"pctfb", "pctloh", "pctmoh", "replacev3", "replacev"})
    if (auto* e = laidOut().get<QLineEdit>(name)) connect(e, &QLineEdit::editingFinished, this, [this] { refreshPages(); });
  if (QPushButton* b = laidOut().button("cmdUpdCosts")) {
    connect(b, &QPushButton::clicked, this, [this] { updcosts(); });
    // Leaving the button shows the overhead page as the re-pricing left it.
    auto previous = buttons()->hooks().editingChanged;
    // The hook holds a single function, so the one already installed is kept in `previous` and
    // called first; assigning without it would silently drop that behaviour.
    buttons()->hooks().editingChanged = [this, previous, b](bool on) {
      if (previous) previous(on);
      b->setEnabled(on);
      // Outside editing the button also leaves the tab order.
      b->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    };
    // The starting state is set directly, without waiting for the hook to run.
    b->setEnabled(editing());
  }
}

// The order of steps matters. Typed values are stored before the pages are redrawn, and page_
// still names the page being left until it is assigned near the end, which is how leaving the
// estimate page is recognised and its column layout saved.
void ProjectForm::pageChanged(int index) {
  if (!alive_) return;
  if (editing()) storeControls();
  if (page_ == 1 && index != 1) grid2save();
  if (index == 1) {
    buttons()->GridAlias = "wodetail";
    grid2order();
  }
  page_ = index;
  refreshPages();
}

// --- The column layout ------------------------------------------------------------------

void ProjectForm::grid2order() {
  formclasses::Gridl1* grid = estimateGrid();
  if (!grid) return;
  // An empty result means no layout file was found, and the name in the current folder is used
  // instead. grid2save resolves the name in the same two steps, so it writes where this method
  // will look.
  std::string file = runtime::Session::findFile(session().currentFolder(), kEstimateLayoutFile);
  if (file.empty()) file = session().inCurrentFolder(kEstimateLayoutFile);
  const std::vector<ColumnPlace> places = restoreEstimateLayout(session().vars(), file);
  const auto& columns = grid->gridColumns();
  // Columns and places are paired by index, and the shorter list ends the loop. Places count from
  // one and the grid from zero, so a stored position of 3 is applied as 2; grid2save adds the one
  // back.
  std::vector<formclasses::BoundGrid::ColumnLayout> layout;
  for (size_t i = 0; i < columns.size() && i < places.size(); ++i)
    layout.push_back({columns[i].field, places[i].position - 1, places[i].width});
  grid->applyColumnLayout(layout);
}

void ProjectForm::grid2save() {
  formclasses::Gridl1* grid = estimateGrid();
  if (!grid) return;
  std::vector<ColumnPlace> places;
  for (const formclasses::BoundGrid::ColumnLayout& c : grid->columnLayout()) places.push_back({c.position + 1, c.width});
  std::string file = runtime::Session::findFile(session().currentFolder(), kEstimateLayoutFile);
  if (file.empty()) file = session().inCurrentFolder(kEstimateLayoutFile);
  // A failed save is only reported: the page change that led here still goes on.
  try {
    saveEstimateLayout(session().vars(), file, places);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
  }
  // Reached after success and after failure alike, as the catch falls through to it.
  tables().settings().safety = true;
}

// --- Totals and the overhead page -------------------------------------------------------

bool ProjectForm::mayWriteTotals() {
  xbase::Cursor* project = tables().find("project");
  xbase::Cursor* lines = tables().find("wodetail");
  if (!project || project->eof()) return false;
  // Looking at a header must not change it. Its totals may be written while editing, when its own
  // row has unsaved changes, or when one of its lines does; otherwise the computed figures are
  // displayed and the stored ones stay as they are.
  if (editing() || rowPending(*project)) return true;
  return lines && linesChanged(*lines, project->get("recnum").asDecimal());
}

// False is returned only when an error occurred and `report` is set; without `report` the error is
// swallowed. No header, or no lines table, counts as success.
bool ProjectForm::syncTotals(bool report) {
  xbase::Cursor* project = tables().find("project");
  xbase::Cursor* lines = tables().find("wodetail");
  // Cleared first, so that an early return or a failed calculation leaves empty totals to show and
  // not those of the previous header.
  shown_ = HeaderTotals{};
  if (!project || !lines || project->eof()) return true;
  try {
    shown_ = estimateOf(*project, *lines);
    if (mayWriteTotals()) storeTotals(*project, shown_);
  } catch (const xbase::error& e) {
    if (report) {
      session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
      return false;
    }
  }
  return true;
}

void ProjectForm::showFigures(const HeaderTotals& t) {
  auto put = [this](const char* name, const Decimal& v) {
    if (auto* e = laidOut().get<QLineEdit>(name)) {
      // setText does not raise editingFinished, so filling replacev or replacev3 here cannot start
      // another refresh through the handlers of connectEstimate. Two decimals are always shown:
      // 1234.5 appears as 1234.50.
      e->setText(QString::fromStdString(v.toFixed(2)));
      // With the cursor at the start, a figure wider than its box shows its leading digits.
      e->setCursorPosition(0);
    }
  };
  const Overhead& o = t.overhead;
  const Decimal sum = t.lines.sum();
  for (const char* n : {"allemptot", "allemptot2", "basewage"}) put(n, t.lines.labour);
  for (const char* n : {"alleqptot", "alleqptot2", "eqtot"}) put(n, t.lines.equipment);
  for (const char* n : {"allmattot", "allmattot2", "basemat", "basemat2"}) put(n, t.lines.material);
  for (const char* n : {"total", "total2"}) put(n, sum);
  put("benefits", o.benefits);
  for (const char* n : {"bwages", "bwages2"}) put(n, o.benefittedWages);
  for (const char* n : {"laboh", "laboh2"}) put(n, o.labourOverhead);
  put("labtot", o.labourTotal);
  for (const char* n : {"matoh", "matoh2"}) put(n, o.materialOverhead);
  put("mattot", o.materialTotal);
  // The total estimate: the worksheet's while the lines are priced, else the one stored (typed).
  if (t.replacev)
    for (const char* n : {"replacev", "replacev3"}) put(n, *t.replacev);
}

void ProjectForm::ohcalc() {
  syncTotals(false);
  showFigures(shown_);
}

// --- The grid popup ---------------------------------------------------------------------

void ProjectForm::gridpop2(int bar) {
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  xbase::Cursor* lines = data.find("wodetail");
  if (!project || !lines || project->eof()) return;
  // What was typed is stored before the line pointer moves; if that is refused, the operation does
  // not start.
  if (editing() && !storeControls()) return;
  headrec = project->recno();
  newrec = lines->eof() ? 0 : lines->recno();
  // Judged now, before a question is asked or a row appended, so it speaks of the line that was
  // current when the popup entry was chosen.
  const bool onLine = onHeaderLine(*project, *lines);
  const Decimal recnum = project->get("recnum").asDecimal();
  try {
    switch (bar) {
      case 1:  // add a line of the header's work code
        data.select("wodetail");
        lines->appendBlank();
        // The header's number is what makes the row one of its lines: the grid's row test would
        // hide a line without it.
        lines->replace("recnum", project->get("recnum"));
        lines->replace("opno", project->get("opno"));
        lines->replace("workcode", project->get("workcode"));
        updateRows();
        break;
      case 2: {  // delete the line; what else is pending is saved all the same
        const runtime::Answer a = session().notifier().message(kDeleteLineQuestion, kDeleteLineTitle,
                                                               runtime::Icon::Question, runtime::Buttons::YesNo);
        if (a == runtime::Answer::Yes && onLine) {
          data.select("wodetail");
          lines->deleteRow();
        }
        updateRows();
        break;
      }
      case 3: {  // duplicate the line, all but its comments
        if (!onLine) break;
        // The copied values include recnum, so the new line falls under the same header without
        // being told.
        Row copy = lines->scatter(false);
        copy.erase("comments");
        data.select("wodetail");
        lines->appendBlank();
        lines->gather(copy);
        updateRows();
        break;
      }
      case 4: editLine(); break;
      default: return;
    }
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
  }
  // For the first three entries newrec turns from a record number into the count of the header's
  // lines: a fifth line added to four gives 5. This also runs after an error or when nothing was
  // duplicated.
  if (bar != 4) newrec = int64_t(linesOf(*lines, recnum).size());
  afterLineOperation();
}

// Popup "Edit": the line editor over this form's tables, modal; it says in keepedit whether its
// changes stand.
void ProjectForm::editLine() {
  // gridpop2 must come first: it has checked that both tables are there and has set headrec, to
  // which this method returns.
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  xbase::Cursor* lines = data.find("wodetail");
  if (!onHeaderLine(*project, *lines)) return;
  runtime::Session& s = session();
  if (!s.registry().form("wodeta")) return;
  const int64_t line = lines->recno();
  // Cleared beforehand, so a dialog closed without setting it counts as abandoned.
  s.setLogical("keepedit", false);
  data.select("wodetail");
  openModalForm(s, "wodeta", env().caption, data, this);
  // Events run while the dialog is open, and the form may be finished by the time it closes.
  if (!alive_) return;
  if (s.logical("keepedit")) {
    updateRows();
  } else if (buttons()->UseDataEnv) {
    lines->tableRevert(true);
  } else {
    // Without UseDataEnv the undo covers each buffered table of the session, not just the lines;
    // unbuffered tables have nothing to revert.
    for (const std::string& a : data.aliases()) {
      xbase::Cursor& c = data.get(a);
      if (c.buffering() != xbase::Buffering::None) c.tableRevert(true);
    }
  }
  project->go(headrec);
  // The line may have vanished in the revert or may now belong elsewhere; the header's first line
  // is then taken instead.
  if (!lines->go(line) || !onHeaderLine(*project, *lines)) toFirstLine(*lines, project->get("recnum").asDecimal());
  data.select("project");
}

void ProjectForm::afterLineOperation() {
  // The flag must be cleared before the refresh, since showLines skips the reload while the same
  // header is current.
  linesLoaded_ = false;  // the lines are read again: added rows, new numbers after a save
  refreshPages();
}

// --- Re-pricing -------------------------------------------------------------------------

void ProjectForm::updcosts() {
  if (!editing()) return;
  runtime::Notifier& n = session().notifier();
  if (n.message(kUpdateCostsQuestion, env().caption, runtime::Icon::Question, runtime::Buttons::YesNo) !=
      runtime::Answer::Yes)
    return;
  // If the typed values cannot be stored, no line is re-priced.
  if (!storeControls()) return;
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  xbase::Cursor* lines = data.find("wodetail");
  if (!project || !lines || project->eof()) return;
  headrec = project->recno();
  const Decimal recnum = project->get("recnum").asDecimal();
  const Repricing r = repriceLines(data, recnum);
  // Problems are gathered into one message, one to a row of text, and do not stop the work: the
  // lines are still saved below.
  if (!r.problems.empty()) {
    std::string text;
    for (const std::string& p : r.problems) text += (text.empty() ? "" : "\n") + p;
    n.message(text, env().caption, runtime::Icon::Exclamation);
  }
  // Record numbers start at one, so 0 stands for no changed line, and the header's first line
  // becomes current.
  if (r.firstChanged == 0 || !lines->go(r.firstChanged)) toFirstLine(*lines, recnum);
  afterLineOperation();
  // When the rows cannot be written the button is not pressed, so the form stays in editing.
  if (updateRows()) buttons()->clickAdd();  // Save: ends editing
  if (project->go(headrec)) buttons()->NavRefresh();
}

}  // namespace workorders
