/*
 * Runs the road section form: one rdmast row across the pages, its rdhist rows in a grid on the
 * second page, and the GPS actions on the third. The constructor hooks the record buttons, lays
 * out the pages and connects the menus. The actions on history rows, copies and GPS points follow
 * one path: store the controls if editing, change the cursor's row, then redraw through
 * refreshPages. A recnum above zero marks a section as numbered; history rows hang on that number,
 * and positioncursor obtains it when editing starts on a row without one.
 */
#include "roads/qfroad.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "formclasses/boundcontrols.h"
#include "formclasses/browsescreen.h"
#include "lookups/lookupkey.h"
#include "roads/getrdrec.h"
#include "roads/gpspage.h"
#include "roads/qfroaddef.h"
#include "runtime/notifier.h"
#include "runtime/variables.h"
#include "xbase/error.h"
#include "xbase/memfile.h"

namespace roads {

using formclasses::BoundTextBox;
using xbase::Decimal;
using xbase::Value;

namespace {

// Kind O is a column's position and W its width, so column 3 uses rdgridO3 and rdgridW3. The
// common prefix is what saveLayout selects by when it writes the file.
std::string varName(char kind, int column) { return std::string("rdgrid") + kind + std::to_string(column); }

// False at the end of the table and for a blank, non-numeric or zero recnum, so callers may read
// the row's number once this returns true.
bool numbered(const xbase::Cursor& c) {
  if (c.eof()) return false;
  const Value v = c.get("recnum");
  return v.isNumeric() && !v.isBlank() && v.asDecimal() > Decimal(0);
}

// Leaving "Pct Truck Traffic" with more than 100 in it: the value is not taken, the cursor stays.
class TruckPercentCheck : public QObject {
 public:
  TruckPercentCheck(BoundTextBox* box, runtime::Session& s) : QObject(box), box_(box), s_(s) {}
  // 100 passes and 100.5 is refused. Text that does not parse as a number, an empty box included,
  // is left to the box's own handling.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != box_ || e->type() != QEvent::FocusOut || box_->isReadOnly()) return false;
    const std::optional<Decimal> typed = Decimal::parse(box_->text().trimmed().toStdString());
    if (!typed || *typed <= Decimal(100)) return false;
    s_.notifier().wait(kTruckPercent, runtime::WaitKind::NoWait);
    // Puts the value last stored back into the box, replacing the refused text.
    box_->refresh();
    QTimer::singleShot(0, box_, [b = box_] { b->setFocus(); });
    // Returning true withholds the event from the box, so its own focus-out handling never runs
    // for the refused text.
    return true;
  }

 private:
  BoundTextBox* box_;
  runtime::Session& s_;
};

}  // namespace

QfRoad::QfRoad(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : QfFrame(env, qfroadFormDef(), runtime::SessionMode::Own, parent), lookups_(lookups) {
  formclasses::RecordButtonSet& set = *buttons();
  set.UseDataEnv = false;  // Revert discards every pending change of the form's own session
  formclasses::RecordButtonSet::Hooks& hooks = set.hooks();
  hooks.addRec = [this] { return addRow(); };
  hooks.edit = [this] { edit(); };
  // Work on the history grid leaves rdhist selected, so Delete, Print and Browse each select
  // rdmast first in order to act on the section and not on a history row.
  hooks.del = [this] {
    tables().select("rdmast");
    buttons()->deleteAction();
  };
  hooks.print = [this] {
    tables().select("rdmast");
    buttons()->printAction();
  };
  hooks.browse = [this] {
    tables().select("rdmast");
    xbase::Cursor& r = road();
    const int64_t before = r.recno();
    if (session().registry().form("brsroad")) {
      // The road master browse and filter screen over this form's tables, by its outcome.
      const formclasses::BrowseOutcome how =
          formclasses::openBrowseScreen(session(), "brsroad", this->env().caption, tables(), this);
      tables().select("rdmast");
      if (how == formclasses::BrowseOutcome::Cancelled) {
        // The bounds skip a noted position outside the table, such as 41 with 40 rows; the pointer
        // then stays where the browse screen left it.
        if (before >= 1 && before <= int64_t(r.recCount())) r.go(before);
        buttons()->followPointer();
        buttons()->NavRefresh();
        return;
      }
      if (how == formclasses::BrowseOutcome::PastEnd) {
        r.clearFilter();
        buttons()->clickAdd();
        return;
      }
    } else {
      buttons()->browseAction();
    }
    // From here on both ways of browsing meet: the installed screen closed on a row, and the
    // button set's own browse. Past the end a new section is started; on a row still without a
    // number, Edit and Save follow at once.
    if (!r.eof() && r.recno() == before) return;  // left with Esc, or on the same section
    if (r.eof()) {
      r.clearFilter();
      buttons()->clickAdd();
    } else if (!numbered(r)) {
      buttons()->clickEdit();  // numbered by positioncursor
      buttons()->clickAdd();   // and saved
    }
  };
  hooks.refreshDisplay = [this] { refreshPages(); };
  hooks.editingChanged = [this](bool on) {
    setControlsEditable(on);
    // These buttons are made in placeGpsButtons and not by the form definition, so they are
    // switched here by hand.
    for (QPushButton* b : gps_)
      if (b) b->setEnabled(on);
  };
  setLookupRunner([this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, b.ignoreWhileBrowsing, b.textBoxOnly}, editing());
    // A picker may have changed the section or the history row, so controls and grid are both read
    // again.
    refreshPages();
  });

  arrangeSectionPage();
  placeGrid();
  placeGpsButtons();
  for (const char* name : kRightClickLookups)
    if (BoundTextBox* b = box(name)) lookups::rightClickTypesLookupKey(b);
  if (BoundTextBox* pct = box("truckpct")) pct->installEventFilter(new TruckPercentCheck(pct, session()));
  connect(qfframe1, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("sectionPopup"));
  connect(popup_->addAction(QString::fromUtf8(kDuplicateEntry)), &QAction::triggered, this, [this] { gridpop1(1); });
  // The menu begins to hide before its chosen action is triggered, so the refresh is queued to
  // come after the action.
  connect(popup_, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (alive_) refreshPages();
    });
  });

  // The frames were moved after the pages were first laid out; dropping the cached sizes makes
  // openingSize measure the new arrangement.
  for (int i = 1; i <= pageCount(); ++i)
    if (QLayout* l = page(i)->layout()) l->invalidate();
  qfframe1->updateGeometry();
  if (layout()) layout()->invalidate();
  resize(formclasses::openingSize(this));
  Resizable2.remember();
  set.ButtonRefresh();
  refreshPages();
}

BoundTextBox* QfRoad::box(const std::string& name) const {
  return dynamic_cast<BoundTextBox*>(laidOut().widget(name));
}

// The Road Section page's frames in three columns, the notes under them all, so that the
// window fits a screen.
void QfRoad::arrangeSectionPage() {
  QWidget* first = page(1);
  auto* grid = first ? qobject_cast<QGridLayout*>(first->layout()) : nullptr;
  if (!grid) return;
  // Each pair is a grid row and a starting column. A frame spans three columns, so starts of 0, 3
  // and 6 give three columns of frames over nine grid columns; the notes below use column 0 for
  // the caption and the other eight for the box.
  const std::pair<const char*, std::pair<int, int>> frames[] = {
      {"fraLocation", {0, 0}}, {"fraFromTo", {1, 0}}, {"fraMeasures", {0, 3}}, {"fraInspection", {1, 3}},
      {"fraCondition", {0, 6}}};
  for (const auto& [name, at] : frames) {
    QWidget* frame = laidOut().widget(name);
    if (!frame) continue;
    grid->removeWidget(frame);
    grid->addWidget(frame, at.first, at.second, 1, 3, Qt::AlignTop);
  }
  QWidget* notes = laidOut().widget("notes");
  QLabel* caption = laidOut().caption("notes");
  if (notes && caption) {
    grid->removeWidget(notes);
    grid->removeWidget(caption);
    grid->addWidget(caption, 2, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(notes, 2, 1, 1, 8);
  }
  // Only the notes row stretches, so extra window height goes to the notes and the frames keep
  // theirs.
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowStretch(row, row == 2 ? 1 : 0);
}

// The history grid goes under the section's fields on the History page and takes the room.
void QfRoad::placeGrid() {
  QWidget* p = page(2);
  auto* grid = p ? qobject_cast<QGridLayout*>(p->layout()) : nullptr;
  if (!grid) return;
  grid_ = bind(new formclasses::RoadDet(p));
  grid_->setGridPop([this](int item) { gridpop(item); });
  // The row count taken before adding is the first free row: with rows 0 to 3 in use it is 4. That
  // row alone gets the stretch, so the grid takes the spare height.
  const int row = grid->rowCount();
  grid->addWidget(grid_, row, 0, 1, std::max(1, grid->columnCount()));
  for (int r = 0; r < grid->rowCount(); ++r) grid->setRowStretch(r, r == row ? 1 : 0);
  grid_->setMinimumHeight(grid_->fontMetrics().height() * 10);
}

void QfRoad::placeGpsButtons() {
  QWidget* p = page(3);
  auto* grid = p ? qobject_cast<QGridLayout*>(p->layout()) : nullptr;
  if (!grid) return;
  // The From and To columns side by side.
  QWidget* from = laidOut().widget("fraGpsFrom");
  QWidget* to = laidOut().widget("fraGpsTo");
  if (from && to) {
    grid->removeWidget(from);
    grid->removeWidget(to);
    auto* columns = new QHBoxLayout;
    columns->addWidget(from);
    columns->addWidget(to);
    columns->addStretch(1);
    grid->addLayout(columns, 0, 0, 1, std::max(1, grid->columnCount()));
  }
  const char* captions[] = {"Retrieve GPS FROM Location", "Retrieve GPS TO Location", "Retrieve FROM Location",
                            "Retrieve TO Location"};
  const char* names[] = {"cmdGpsFrom", "cmdGpsTo", "cmdAddrFrom", "cmdAddrTo"};
  // The record number and the buttons on one line under the coordinates.
  auto* row = new QHBoxLayout;
  int at = grid->rowCount();
  if (QWidget* number = laidOut().widget("recnum3"); number && grid->indexOf(number) >= 0) {
    int col = 0, rs = 0, cs = 0;
    // This overwrites at with the record number's own row, so the button line takes its place;
    // without that field the line goes into the first unused row.
    grid->getItemPosition(grid->indexOf(number), &at, &col, &rs, &cs);
    grid->removeWidget(number);
    row->addWidget(number);
  }
  // The order of the captions and names is fixed by gps(), which works out the action and the
  // point from the index i.
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(captions[i]), p);
    b->setObjectName(QString::fromUtf8(names[i]));
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, i] { gps(i); });
    gps_[size_t(i)] = b;
    row->addWidget(b);
  }
  row->addStretch(1);
  grid->addLayout(row, at, 0, 1, std::max(1, grid->columnCount()));
}

// Reads everything again from the cursors, so text still only in a control is lost unless
// storeControls has run before. The grid is missing when the History page has no grid layout.
void QfRoad::refreshPages() {
  if (!alive_) return;
  refreshControls();
  if (grid_) grid_->reload();
}

// ---- the pages and the history grid's layout ---------------------------------------------

void QfRoad::pageChanged(int index) {
  if (!alive_) return;
  // Typed text is stored before refreshPages below overwrites the controls from the row.
  if (editing()) storeControls();
  // Tab indexes count from 0 while page() counts from 1, so index 1 is the History page, page(2).
  // Its layout is saved on leaving, before page_ takes the new index.
  if (page_ == 1 && index != 1) saveLayout();
  page_ = index;
  if (index == 1) {
    buttons()->GridAlias = "rdhist";
    restoreLayout();
  }
  refreshPages();
}

// An existing layout file is used where findFile finds it; otherwise the path is in the current
// folder, where the first save creates the file.
std::string QfRoad::layoutPath() const {
  const std::string found = runtime::Session::findFile(session().currentFolder(), kLayoutFile);
  return found.empty() ? session().inCurrentFolder(kLayoutFile) : found;
}

void QfRoad::restoreLayout() {
  if (!grid_ || runtime::Session::findFile(session().currentFolder(), kLayoutFile).empty()) return;
  try {
    session().vars().restore(xbase::MemFile::load(layoutPath()), true);
  } catch (const xbase::error& e) {
    // The designed layout stays; leaving the page writes a good file over the damaged one.
    if (!layoutWarned_)
      session().notifier().wait(std::string(kLayoutFile) + " cannot be read; the designed column layout is used. " +
                                    e.what(),
                                runtime::WaitKind::NoWait);
    layoutWarned_ = true;
    return;
  }
  std::vector<formclasses::BoundGrid::ColumnLayout> columns;
  const auto& designed = grid_->gridColumns();
  // Gives -1 for a variable that is missing, not numeric, blank or outside the range, so one bad
  // entry does not spoil the other columns.
  auto stored = [this](char kind, int n, int low, int high) -> int {
    const Value* v = session().vars().get(varName(kind, n));
    if (!v || !v->isNumeric() || v->isBlank()) return -1;
    const Decimal d = v->asDecimal();
    if (d < Decimal(low) || d > Decimal(high)) return -1;
    return int(d.toInt64());
  };
  for (int n = 1; n <= int(designed.size()); ++n) {
    // Positions are stored from 1 and used from 0: a stored 3 becomes 2, and -1 for no usable
    // position is kept as it is.
    const int at = stored('O', n, 1, int(designed.size()));
    columns.push_back({designed[size_t(n - 1)].field, at < 0 ? -1 : at - 1, stored('W', n, 1, 100000)});
  }
  grid_->applyColumnLayout(columns);
}

void QfRoad::saveLayout() {
  if (!grid_) return;
  runtime::Variables& vars = session().vars();
  const std::vector<formclasses::BoundGrid::ColumnLayout> columns = grid_->columnLayout();
  for (size_t i = 0; i < columns.size(); ++i) {
    const int n = int(i) + 1;
    // The opposite shift to restoreLayout: a column at position 2 is stored as 3. Both sides must
    // change together, or saved layouts would move by one column.
    vars.set(varName('O', n), Value::number(Decimal(int64_t(columns[i].position + 1))));
    vars.set(varName('W', n), Value::number(Decimal(int64_t(columns[i].width))));
  }
  try {
    vars.saveLike("rdgrid").save(layoutPath());
  } catch (const xbase::error& e) {
    session().notifier().wait(std::string("The column layout could not be stored: ") + e.what(),
                              runtime::WaitKind::NoWait);
  }
}

// ---- the record buttons -----------------------------------------------------------------------

bool QfRoad::addRow() {
  xbase::DataSession& data = tables();
  formclasses::RecordButtonSet& set = *buttons();
  data.select("rdmast");
  xbase::Cursor& r = road();
  r.clearFilter();
  try {
    set.OldAlias = "rdmast";
    // The row is noted before appendBlank, which moves the pointer to the new row.
    set.OldRec = r.recno();
    r.appendBlank();
  } catch (const xbase::error&) {
    session().notifier().wait(kAddRefused, runtime::WaitKind::NoWait);
    // False tells the button set that no row was added; the user has been told already.
    return false;
  }
  return true;
}

void QfRoad::edit() {
  // While editing, the same button means Revert, which covers the whole form, so the table
  // selection is left alone.
  if (!editing()) tables().select("rdmast");
  buttons()->editAction();  // Edit, or Revert of every pending change of the form
}

// Runs when editing starts or ends. A section without a number gets one from getrdrec and is shown
// from the first page; a numbered one stays on the page the user is on, and the cursor goes to the
// route only if that is the first page.
void QfRoad::positioncursor() {
  if (!editing()) return;  // after a Revert nothing is numbered
  xbase::Cursor& r = road();
  if (!r.eof() && !numbered(r)) {
    getrdrec(session(), tables(), env().caption);
    qfframe1->setCurrentIndex(0);
    if (BoundTextBox* route = box("route")) route->setFocus();
  } else if (qfframe1->currentIndex() == 0) {
    if (BoundTextBox* route = box("route")) route->setFocus();
  }
  tables().select("rdmast");
  refreshPages();
}

// ---- history rows -----------------------------------------------------------------------------

bool QfRoad::onSectionHistory() {
  // True when the history row belongs to the section shown: section 512 matches a history row with
  // recnum 512, not one with 498. The earlier tests come first so that neither table is read at
  // its end.
  xbase::Cursor& r = road();
  xbase::Cursor& h = history();
  return numbered(r) && !h.eof() && !h.deleted() && h.get("recnum").asDecimal() == r.get("recnum").asDecimal();
}

// Writes history changes at once instead of leaving them for Save; pending edits of the section
// are written along with them. It leaves rdhist selected, which is why the section's own actions
// select rdmast again.
void QfRoad::commitAll() {
  buttons()->UpdateRows();
  tables().select("rdhist");
  refreshPages();
}

// Item 1 adds a history row, 2 deletes the current one and 3 copies it. Items 2 and 3 change
// nothing unless the current row belongs to the section shown.
void QfRoad::gridpop(int item) {
  if (item < 1 || item > 3) return;
  runtime::Notifier& n = session().notifier();
  xbase::Cursor& r = road();
  xbase::Cursor& h = history();
  if (editing()) storeControls();
  try {
    switch (item) {
      case 1: {
        if (!numbered(r)) {
          n.message(kNoNumberForHistory, env().caption, runtime::Icon::Exclamation);
          // Leaves without commitAll, so the section's pending edits stay pending. History rows
          // are tied to the section by recnum, and a row added now would have nothing to point to.
          return;
        }
        const Value number = r.get("recnum");
        h.appendBlank();
        h.replace("recnum", number);
        h.replace("date", Value::date(session().date("cfsysdate")));
        break;
      }
      case 2:
        // The ownership test comes first, so the question is not asked about another section's row
        // or at the end of the history.
        if (onSectionHistory() &&
            n.message(kDeleteQuestion, kDeleteTitle, runtime::Icon::Question, runtime::Buttons::YesNo) ==
                runtime::Answer::Yes)
          h.deleteRow();
        break;
      case 3: {
        if (!onSectionHistory()) break;
        // The values are collected before appendBlank moves the pointer off the original. Fields
        // the table lacks are skipped, and fields outside the list are not copied.
        xbase::Cursor::Row copy;
        for (const char* f : {"recnum", "date", "adt", "accident", "inspector", "project", "comments"})
          if (h.fieldIndex(f) >= 0) copy[f] = h.get(f);
        h.appendBlank();
        h.gather(copy);
        break;
      }
    }
  } catch (const xbase::error& e) {
    n.message(e.what(), env().caption, runtime::Icon::Exclamation);
  }
  commitAll();
}

// Duplicates the current section: store the edits, copy the row, number the copy, save, then open
// the copy for editing. At the end of the table there is nothing to copy and it returns.
void QfRoad::gridpop1(int item) {
  if (item != 1) return;
  xbase::DataSession& data = tables();
  xbase::Cursor& r = road();
  data.select("rdmast");
  if (r.eof()) return;
  if (editing()) storeControls();
  try {
    // Taken after storeControls, so the copy includes what is typed but not yet saved, and before
    // appendBlank moves to the new row.
    const xbase::Cursor::Row copy = r.scatter(true);
    r.appendBlank();
    r.gather(copy);
    // The copy's own number at once, never the original's; without one (the counter in use)
    // it waits at 0, as a new section does, for its next Edit.
    r.replace("recnum", Value::number(Decimal(0)));
    getrdrec(session(), data, env().caption);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
  }
  const bool saved = buttons()->UpdateRows();
  data.select("rdmast");
  // Both conditions are needed: a save that reports false with nothing left pending has no edits
  // to keep, and goes on to the Edit step.
  if (!saved && runtime::anyPending(data)) {
    // Nothing was written: the copy and the edits stay pending, for another Save or Revert.
    refreshPages();
    return;
  }
  buttons()->clickEdit();  // Edit of the copy, or the Revert branch back to the row edited before
  refreshPages();
}

void QfRoad::contextMenuEvent(QContextMenuEvent* e) {
  // Outside the page frame, on its tabs, or on the Road Section or History page outside their
  // controls; the GPS page has no such menu.
  QWidget* at = childAt(e->pos());
  QWidget* gpsPage = page(3);
  if (gpsPage && at && (at == gpsPage || gpsPage->isAncestorOf(at))) return QfFrame::contextMenuEvent(e);
  tables().select("rdmast");
  popup_->popup(e->globalPos());
  e->accept();
}

// ---- the GPS page ---------------------------------------------------------------------------

void QfRoad::gps(int n) {
  if (!editing() || road().eof()) return;
  // Coordinates just typed must reach the row first: the address lookup reads them there, and the
  // refresh at the end would overwrite them in the controls.
  storeControls();
  tables().select("rdmast");
  const GpsPoint point = n % 2 == 0 ? GpsPoint::From : GpsPoint::To;
  try {
    if (n < 2)
      retrieveGps(session(), road(), point);
    else
      reverseGeocode(session(), road(), point);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
  }
  // Selected again in case the action left another table selected, and also reached after an
  // error, since the catch above does not return.
  tables().select("rdmast");
  refreshPages();
}

}  // namespace roads
