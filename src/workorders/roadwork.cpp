/*
 * Shows the road sections of rdmast in an editable grid and opens the work orders that belong to
 * them. Edits stay pending in the form's own data session until UpdateRows saves them. A popup
 * action finishes the open cell, does its work, saves, and lets closingSteps put the pointer back
 * and reload the grid. Column order and widths go from the grid's header through session variables
 * to the layout file when the form loses the focus, and back when it gains it, so actions that
 * open another window run inside overTheGrid.
 */
#include "workorders/roadwork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "formclasses/qfform.h"
#include "lookups/lookupkey.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "runtime/updaterows.h"
#include "workorders/projectopen.h"
#include "xbase/error.h"
#include "xbase/memfile.h"

namespace workorders {

namespace {

const char* kTwpStatus = "Press F10 for Popup of Valid Townships";
const char* kInspectorStatus = "Press F10 for Popup of Employees";

std::vector<formclasses::BoundGrid::Column> designColumns() {
  std::vector<formclasses::BoundGrid::Column> out;
  int n = 0;
  for (const RoadColumn& c : roadColumns()) {
    ++n;
    out.push_back({"Column" + std::to_string(n), c.field, QString::fromLatin1(c.heading), {}, false});
  }
  return out;
}

// varName('o', 3) gives lgrid1o3, the place of the third designed column, and varName('w', 3) its
// width. The shared prefix lgrid1 is what grid1save uses to pick these variables out for the file.
std::string varName(char kind, int column) { return std::string("lgrid1") + kind + std::to_string(column); }

}  // namespace

// The position in this list is the column's logical index, and the stored layout refers to columns
// by it. Inserting or reordering entries makes an existing layout file apply to different columns.
// The number in each entry is the text width in characters for the starting layout.
const std::vector<RoadColumn>& roadColumns() {
  static const std::vector<RoadColumn> columns = {
      {"Route", "route", 7},          {"Road Name", "roadname", 32},     {"Road Sec", "loccode", 15},
      {"From Loc", "fromloc", 30},    {"To Loc", "toloc", 30},           {"Length", "length", 10},
      {"Width", "width", 10},         {"Twp", "twp", 3},                 {"Beg Log", "beglog", 8},
      {"End Log", "endlog", 8},       {"Sec", "sec", 3},                 {"District", "distrct", 1},
      {"Type", "type", 15},           {"Class", "class", 20},            {"Cond", "cond", 1},
      {"Surf Mat", "surfmat", 1},     {"Replace Value", "replacev", 12}, {"Inspected", "indate", 10},
      {"Inspector", "inspector", 5},  {"Priority", "pavecond", 5},       {"Next Inspection", "inspdue", 10},
      {"ADT", "adt", 6},              {"Pct. Truck", "truckpct", 3},
  };
  return columns;
}

// ---- the grid --------------------------------------------------------------------------------

RoadGrid::RoadGrid(QWidget* parent) : BoundGrid("rdmast", designColumns(), parent) {
  setObjectName(QStringLiteral("Grid1"));
  QHeaderView* h = horizontalHeader();
  h->setSectionsMovable(true);
  // Each column as wide as its heading or its field (long texts a little less), until the
  // layout file says otherwise.
  const QFontMetrics text = fontMetrics(), heading = h->fontMetrics();
  for (size_t i = 0; i < roadColumns().size(); ++i) {
    const RoadColumn& c = roadColumns()[i];
    // At an average character width of 7, the 15 characters of loccode give 15 * 7 + 12 = 117
    // pixels, while the 32 of roadname are cut to 22 and give 166.
    const int forText = text.averageCharWidth() * std::min(c.chars, 22) + 12;
    const int forHeading = heading.horizontalAdvance(QString::fromLatin1(c.heading)) + 20;
    h->resizeSection(int(i), std::max(forText, forHeading));
  }
}

// Writes the text of an open cell editor into the model and closes the editor. Whatever saves,
// reverts, sorts or moves the pointer calls this first; otherwise the last typed value would be
// missing from the pending changes.
void RoadGrid::finishEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = QApplication::focusWidget();
  // The focus may already be on a button or a menu when this runs, so the editor is then looked up
  // among the children of the viewport.
  if (!editor || editor->parentWidget() != viewport()) editor = viewport()->findChild<QLineEdit*>();
  if (!editor) return;
  // Committing comes before closing, because closeEditor with NoHint does not write the text by
  // itself.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RoadGrid::contextMenuEvent(QContextMenuEvent* e) {
  finishEdit();
  // popup() returns at once; the chosen bar reaches gridpop2 later through its action.
  if (popup_) popup_->popup(e->globalPos());
  e->accept();
}

void RoadGrid::keyPressEvent(QKeyEvent* e) {
  // The grid's own deletion (the delete-mark key) is cancelled.
  if (e->key() == Qt::Key_T && (e->modifiers() & Qt::ControlModifier)) {
    // Accepted, so the key does not travel on to the parent widgets either.
    e->accept();
    return;
  }
  BoundGrid::keyPressEvent(e);
}

void RoadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  BoundGrid::currentChanged(current, previous);
  // The model index carries the logical column, so the right field is found even after the user
  // has dragged columns to other places.
  const std::string field = current.isValid() ? roadColumns()[size_t(current.column())].field : std::string();
  setStatusTip(field == "twp" ? QString::fromLatin1(kTwpStatus)
               : field == "inspector" ? QString::fromLatin1(kInspectorStatus)
                                      : QString());
}

// ---- the form --------------------------------------------------------------------------------

RoadworkForm::RoadworkForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : RptForm(env, "roadwork", QString::fromLatin1(kRoadworkCaption), runtime::SessionMode::Own, parent),
      lookups_(lookups) {
  openTables({{"rdmast", "..\\..\\ZUVL\\DATA\\rdmast.dbf", "roadname"},
              {"moptab", "..\\..\\ZUVL\\DATA\\moptab.dbf", "workcode"},
              {"dwsfmast", "..\\..\\ZUVL\\DATA\\dwsfmast.dbf", "initial"},
              {"mtable", "..\\..\\ZUVL\\DATA\\mtable.dbf", "cdplus"},
              {"raw", "..\\..\\ZUVL\\DATA\\raw.dbf", "rtag"},
              {"vehicle", "..\\..\\ZUVL\\DATA\\vehicle.dbf", "inv_no"},
              {"town", "..\\..\\ZUVL\\DATA\\town.dbf", "tunit"},
              {"project", "..\\..\\ZUVL\\DATA\\project.dbf", "rr"},
              {"wodetail", "..\\..\\ZUVL\\DATA\\wodetail.dbf", "recnum"}});
  xbase::DataSession& data = tables();
  xbase::Cursor& project = data.get("project");
  xbase::Cursor& lines = data.get("wodetail");
  // Moving in project positions wodetail on the same estimate number, and that in turn positions
  // dwsfmast on the line's emp1. Both targets are opened above with the tag these keys are looked
  // up in, recnum and initial.
  project.setRelation(lines, [](const xbase::Cursor& p) { return p.get("recnum"); });
  lines.setRelation(data.get("dwsfmast"), [](const xbase::Cursor& l) { return l.get("emp1"); });
  runtime::initVars(data);
  data.select("rdmast");
  data.get("rdmast").goTop();

  Label1->setText(QStringLiteral("Road Sections"));
  auto* hint = new QLabel(QStringLiteral("Right Click to Add/Edit Work Order:"), this);
  hint->setObjectName(QStringLiteral("Label2"));
  Grid1 = bind(new RoadGrid(this));
  auto* sortLabel = new QLabel(QStringLiteral("Sort Roads by:"), this);
  sortLabel->setObjectName(QStringLiteral("Label3"));
  sortRoadName = new QPushButton(QStringLiteral("Road Name"), this);
  sortRoadName->setObjectName(QStringLiteral("cmdRoadName"));
  sortRoute = new QPushButton(QStringLiteral("Route"), this);
  sortRoute->setObjectName(QStringLiteral("cmdRoute"));
  sortSection = new QPushButton(QStringLiteral("Road Section"), this);
  sortSection->setObjectName(QStringLiteral("cmdRoadSec"));
  closeScreen = new QPushButton(QStringLiteral("Close Screen"), this);
  closeScreen->setObjectName(QStringLiteral("cmdClose"));

  auto* top = new QVBoxLayout(this);
  top->addWidget(Label1);
  top->addWidget(hint);
  top->addWidget(Grid1, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(sortLabel);
  row->addWidget(sortRoadName);
  row->addWidget(sortRoute);
  row->addWidget(sortSection);
  row->addStretch(1);
  row->addWidget(closeScreen);
  top->addLayout(row);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("gridPopup"));
  // The order is tied to the cases in gridpop2: "Add Work Order" is the fourth entry and arrives
  // there as bar 4.
  const char* bars[] = {"Add Road Section", "Duplicate Road Section", "Delete Road Section", "Add Work Order",
                        "Edit Work Orders"};
  for (int i = 0; i < 5; ++i)
    connect(popup_->addAction(QString::fromLatin1(bars[i])), &QAction::triggered, this, [this, i] { gridpop2(i + 1); });
  Grid1->setPopup(popup_);

  connect(sortRoadName, &QPushButton::clicked, this, [this] { sortBy("roadname"); });
  connect(sortRoute, &QPushButton::clicked, this, [this] { sortBy("route"); });
  connect(sortSection, &QPushButton::clicked, this, [this] { sortBy("loccode"); });
  connect(closeScreen, &QPushButton::clicked, this, [this] {
    grid1save();
    // In the main window the frame is closed and not the form inside it. The frame asks the form
    // to close in turn, so closeEvent can still refuse.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });

  // Wide enough for the first columns of the grid and every button.
  finishDesign(QSize(std::max(760, sizeHint().width()), 480));
}

RoadworkForm::~RoadworkForm() = default;

std::string RoadworkForm::layoutPath() const {
  // An existing layout file is used under the path findFile reports; without one this is the path
  // where grid1save will create it.
  const std::string found = runtime::Session::findFile(session().currentFolder(), kLayoutFile);
  return found.empty() ? session().inCurrentFolder(kLayoutFile) : found;
}

// ---- activation and the layout ---------------------------------------------------------------

void RoadworkForm::activate() {
  // Closing can still bring activation changes, and after closeEvent has accepted they must
  // neither load nor store the layout again.
  if (closed_) return;
  runtime::initVars(tables());
  grid1order();
  QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!window) window = this;
  if (formclasses::opensMaximised(session())) {
    if (!window->isMaximized()) window->showMaximized();
  } else if (window->isMaximized() || window->isMinimized()) {
    window->showNormal();
  }
}

// Stores the layout as the user leaves it. Activation reads the file again, so without this step
// the columns would jump back to their earlier places when the focus returns.
void RoadworkForm::deactivate() {
  if (closed_) return;
  grid1save();
  tables().settings().safety = true;  // the data session asks before overwriting a file from now on
}

// `run` must block until its window is closed, since the form is activated again as soon as it
// returns.
void RoadworkForm::overTheGrid(const std::function<void()>& run) {
  // A window of its own over an MDI child does not change the child's state: the form is
  // deactivated and activated again here, as it is by the window system when it stands alone.
  deactivate();
  run();
  activate();
}

bool RoadworkForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate) deactivate();
  // In the main window the form's own window is a child window of the MDI area, which tells
  // when it gains and loses the focus through its state.
  if (e->type() == QEvent::ParentChange) {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // ParentChange can arrive more than once for the same frame; watched_ keeps it from being
    // connected twice, which would run each step twice.
    if (sub && sub != watched_) {
      watched_ = sub;
      connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // The signal also reports maximising and minimising, so only a real change of the active
        // flag counts.
        const bool was = before.testFlag(Qt::WindowActive), is = now.testFlag(Qt::WindowActive);
        if (is && !was) activate();
        if (was && !is) deactivate();
      });
    }
  }
  return RptForm::event(e);
}

// Loads the layout file into the session variables and applies them to the header. Variables that
// are absent or unusable leave their column as it is, so a missing file simply keeps the present
// layout.
void RoadworkForm::grid1order() {
  const std::string path = layoutPath();
  // layoutPath() returns a path even when there is no file, so existence is tested separately.
  if (!runtime::Session::findFile(session().currentFolder(), kLayoutFile).empty()) {
    try {
      session().vars().restore(xbase::MemFile::load(path), true);
    } catch (const xbase::error& e) {
      // The designed layout stays; the next store writes a good file over the damaged one.
      if (!layoutWarned_)
        session().notifier().wait(std::string(kLayoutFile) + " cannot be read; the designed column layout is used. " +
                                      e.what(),
                                  runtime::WaitKind::NoWait);
      // This runs at each activation, so the flag limits the notice to one for the life of the
      // form.
      layoutWarned_ = true;
    }
  }
  QHeaderView* h = Grid1->horizontalHeader();
  const int count = int(roadColumns().size());
  auto stored = [this](char kind, int n) -> std::optional<int> {
    const xbase::Value* v = session().vars().get(varName(kind, n));
    if (!v || !v->isNumeric()) return std::nullopt;
    const xbase::Decimal d = v->asDecimal();
    // The range is tested while the value is still a Decimal, so the conversion to int cannot
    // overflow. The lower limit also drops a width of 0, which would make the column vanish.
    if (d < xbase::Decimal(1) || d > xbase::Decimal(100000)) return std::nullopt;
    return int(d.toInt64());
  };
  // Moved one after another, as each column's place is set in turn.
  for (int n = 1; n <= kStoredColumns; ++n)
    if (std::optional<int> at = stored('o', n); at && *at <= count) h->moveSection(h->visualIndex(n - 1), *at - 1);
  // Sections are resized by logical index, so the moves just made do not affect which column gets
  // which width.
  for (int n = 1; n <= kStoredColumns; ++n)
    if (std::optional<int> w = stored('w', n)) h->resizeSection(n - 1, *w);
  refreshForm();
}

void RoadworkForm::grid1save() {
  QHeaderView* h = Grid1->horizontalHeader();
  runtime::Variables& vars = session().vars();
  for (int n = 1; n <= kStoredColumns; ++n) {
    // Places are stored from 1: when the third designed column has been dragged to the front its
    // visual index is 0, and lgrid1o3 becomes 1.
    vars.set(varName('o', n), xbase::Value::number(xbase::Decimal(int64_t(h->visualIndex(n - 1) + 1))));
    vars.set(varName('w', n), xbase::Value::number(xbase::Decimal(int64_t(h->sectionSize(n - 1)))));
  }
  try {
    vars.saveLike("lgrid1").save(layoutPath());
  } catch (const xbase::error& e) {
    // A failed store is only a passing notice and does not keep the form from closing or losing
    // the focus.
    session().notifier().wait(std::string("The column layout could not be stored: ") + e.what(),
                              runtime::WaitKind::NoWait);
  }
}

// ---- sorting, saving, closing ----------------------------------------------------------------

void RoadworkForm::sortBy(const std::string& tag) {
  // The typed text has to reach its own row before the order and the pointer change.
  Grid1->finishEdit();
  xbase::Cursor& road = tables().get("rdmast");
  tables().select("rdmast");
  try {
    // Two kinds of failure end here: setOrder returning false for a tag it cannot use, and an
    // exception from the table. Either way the grid is reloaded from where the cursor then stands.
    if (!runtime::setOrder(road, tag))
      session().notifier().message("The index tag " + tag + " of rdmast cannot be used.", env().caption,
                                   runtime::Icon::Exclamation);
    road.goTop();
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
  }
  Grid1->reload();
  Grid1->scrollToTop();
}

// Saves what is pending in the form's session and returns whether that succeeded. The grid is
// reloaded after a failure too, so it shows the rows as the cursor now has them.
bool RoadworkForm::UpdateRows() {
  Grid1->finishEdit();
  bool ok = runtime::updateRows(tables(), session().notifier(), env().caption);
  Grid1->reload();
  return ok;
}

bool RoadworkForm::saveForm() { return UpdateRows(); }

void RoadworkForm::revertForm() {
  // The open cell first becomes an ordinary pending change, which the revert then discards with
  // the rest; an editor left open could write its text back afterwards.
  Grid1->finishEdit();
  RptForm::revertForm();
  Grid1->reload();  // rows added since the last save are gone
}

bool RoadworkForm::mayClose() {
  // Without this a value still being typed would not count as pending, and the form would close
  // without asking.
  Grid1->finishEdit();
  if (!runtime::anyPending(tables())) return true;
  const runtime::Answer a = session().notifier().message(formclasses::kSaveChangesQuestion, env().caption,
                                                         runtime::Icon::Question, runtime::Buttons::YesNoCancel);
  // Yes closes only if the save succeeds, No discards the changes and closes, and Cancel falls
  // through to false and keeps the form open.
  if (a == runtime::Answer::Yes) return UpdateRows();
  if (a == runtime::Answer::No) {
    revertForm();
    return true;
  }
  return false;
}

void RoadworkForm::closeEvent(QCloseEvent* e) {
  if (!mayClose()) {
    e->ignore();
    return;
  }
  grid1save();
  // Set before the base class runs, so a deactivation caused by the closing finds it and returns
  // early.
  closed_ = true;
  RptForm::closeEvent(e);
}

bool RoadworkForm::keyPress(QKeyEvent* e) {
  if (e->key() != Qt::Key_F5 || e->modifiers() != Qt::NoModifier) return false;
  Grid1->finishEdit();
  // The lookup opens over the grid, hence the detour that stores the layout first and restores it
  // afterwards.
  overTheGrid([this] { lookups::lookupKey(*this, lookups_, {"zuvlpop", false, false}, true); });
  Grid1->refresh();
  return true;
}

// ---- the popup -------------------------------------------------------------------------------

void RoadworkForm::closingSteps(int64_t remembered) {
  xbase::Cursor& road = tables().get("rdmast");
  tables().select("rdmast");
  try {
    // A remembered number of 0 means there is no row to return to, and the pointer stays where it
    // is.
    if (remembered != 0 && road.recno() != remembered) road.go(remembered);
    // A row the grid no longer lists (deleted) leaves the pointer on the next one it does.
    if (!road.eof() && !road.rowVisible()) {
      // When the hidden row was the last one, skipping runs off the end and the pointer goes to
      // the new last row instead.
      road.skip(1);
      if (road.eof()) road.goBottom();
    }
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
  }
  Grid1->reload();
}

void RoadworkForm::gridpop2(int bar) {
  Grid1->finishEdit();
  switch (bar) {
    case 1: gridaddroad(); break;
    case 2: gridduproad(); break;
    case 3: griddelroad(); break;
    case 4: addWorkOrder(); break;
    case 5: editWorkOrders(); break;
    // An unknown bar changes nothing, so the refresh is skipped.
    default: return;
  }
  Grid1->refresh();
}

void RoadworkForm::gridaddroad() {
  tables().select("rdmast");
  xbase::Cursor& road = tables().get("rdmast");
  try {
    road.appendBlank();
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    return;
  }
  // Noted before the save, which may give the row another number. Afterwards the cursor's number
  // is used if it is positive, and this one otherwise, for instance when the save was refused and
  // the row is still pending.
  const int64_t remembered = road.recno();
  UpdateRows();
  closingSteps(road.recno() > 0 ? road.recno() : remembered);
}

void RoadworkForm::gridduproad() {
  tables().select("rdmast");
  xbase::Cursor& road = tables().get("rdmast");
  if (road.eof()) return;
  try {
    // The copy must be taken before appendBlank, which moves the pointer to the new, empty row.
    const xbase::Cursor::Row copy = road.scatter(true);
    road.appendBlank();
    road.gather(copy);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    return;
  }
  const int64_t remembered = road.recno();
  UpdateRows();
  closingSteps(road.recno() > 0 ? road.recno() : remembered);
}

void RoadworkForm::griddelroad() {
  tables().select("rdmast");
  xbase::Cursor& road = tables().get("rdmast");
  // Deleting leaves this number valid for closingSteps: it returns to the row, finds it no longer
  // listed and moves on to the next one. After No the row is still listed and stays current.
  const int64_t remembered = road.recno();
  const runtime::Answer a =
      session().notifier().message(kDeleteQuestion, kDeleteTitle, runtime::Icon::Question, runtime::Buttons::YesNo);
  if (a == runtime::Answer::Yes && !road.eof()) {
    try {
      road.deleteRow();
    } catch (const xbase::error& e) {
      session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    }
  }
  // Unforced: a row another user changed meanwhile raises the overwrite question.
  UpdateRows();
  closingSteps(remembered);
}

void RoadworkForm::toNormalSize() {
  QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!window) window = this;
  // Goes back to normal size before a work order is opened over the grid; activate() may maximise
  // the window again once that form has closed.
  if (window->isMaximized() || window->isMinimized()) window->showNormal();
  refreshForm();
}

void RoadworkForm::addWorkOrder() {
  toNormalSize();
  xbase::Cursor& road = tables().get("rdmast");
  const int64_t remembered = road.recno();
  tables().select("project");
  // One past the present record count: with 120 work orders on file the new one is handed over as
  // 121.
  const int64_t precno = int64_t(tables().get("project").recCount()) + 1;
  overTheGrid([&] { openProjectFromGrid(session(), tables(), "Add", precno, this); });
  // The work order form shares this data session, so the save covers whatever it or the grid has
  // left pending.
  UpdateRows();
  closingSteps(remembered);
}

void RoadworkForm::editWorkOrders() {
  toNormalSize();
  xbase::DataSession& data = tables();
  xbase::Cursor& road = data.get("rdmast");
  const int64_t remembered = road.recno();
  data.select("project");
  xbase::Cursor& project = data.get("project");
  bool open = false;
  try {
    // The seek below depends on this order, because its key is put together from road name, route
    // and township to suit the tag rr.
    if (!runtime::setOrder(project, "rr"))
      throw xbase::error(xbase::errc::invalid, "project: the index tag rr cannot be used");
    if (!road.eof()) {
      const std::string roadname = road.get("roadname").str();
      // The three values are joined as the fields return them, without trimming, so that each part
      // keeps its position in the key.
      const std::string key = roadname + road.get("route").str() + road.get("twp").str();
      // The next key is taken for this search only.
      struct Near {
        xbase::Settings& s;
        // Runs on an exception as well, so a failed seek cannot leave near searching switched on.
        // It sets fixed values and does not bring back earlier ones.
        ~Near() {
          s.nearSeek = false;
          s.exact = true;
        }
      } near{data.settings()};
      data.settings().nearSeek = true;
      project.seek(xbase::Value::character(key));
      // A near seek without an exact match stops on the next key in order. If that header has the
      // same road name, the form opens on it even though its route or township differs; another
      // road, or the end of the table, counts as no work orders.
      open = !project.eof() && project.get("roadname").str() == roadname;
    }
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
  }
  if (open)
    overTheGrid([&] { openProjectFromGrid(session(), data, "Edit", project.recno(), this); });
  else
    session().notifier().wait(kNoWorkOrders, runtime::WaitKind::UntilKey);
  // Runs whether or not the form was opened, so edits pending in the grid are saved in both cases.
  UpdateRows();
  closingSteps(remembered);
}

// ---- registration ----------------------------------------------------------------------------

void addRoadworkForm(runtime::Registry& registry) {
  // The maker holds this set by reference and passes it to each form, so it must outlive the
  // registered entry.
  const lookups::Lookups& lookupSet = registry.part<lookups::Lookups>();
  registry.addForm("roadwork", runtime::FormShow::Child,
                   [&lookupSet](const runtime::FormEnv& env) { return new RoadworkForm(env, lookupSet); });
}

}  // namespace workorders
