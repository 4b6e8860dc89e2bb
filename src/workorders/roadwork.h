// roadwork: the road-section grid, the Data Entry menu's way from a road section to its work
// orders. An MDI child with a data session of its own holding the nine tables the work order
// form prices and stores with (rdmast, moptab, dwsfmast, mtable, raw, vehicle, town, project,
// wodetail), every one buffered by table on each activation, with project -> wodetail by the
// estimate number and wodetail -> dwsfmast by the employee code.
//
// The grid shows every road section not marked deleted, reading its rows lazily, so it opens at
// once however many sections there are. What is typed stays in the buffer of rdmast until a
// save: the form's own after each popup action, or the work order form's, which works in this
// data session. A save commits every buffered table that holds a pending row, whichever row is
// current; closing the form with rows still pending asks whether to save them.
//
// Each activation restores the column layout from ZUVLG1.MEM in the current folder (columns 1
// to 18 moved to their stored places one after another, then their widths); each deactivation
// and the close store it. Columns 19 to 23 have no variables in that file, so their places and
// widths last only while the form is open.
#pragma once

#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "formclasses/boundgrid.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"

namespace workorders {

inline constexpr const char* kRoadworkCaption = "ROADWORK";
inline constexpr const char* kLayoutFile = "ZUVLG1.MEM";
inline constexpr int kStoredColumns = 18;  // LGRID1O1..18 and LGRID1W1..18
inline constexpr const char* kDeleteQuestion = "Are you sure you want to delete this record?";
inline constexpr const char* kDeleteTitle = "Delete Warning";
inline constexpr const char* kNoWorkOrders = "There are no Work Orders for this location";

// The grid of road sections: a right click anywhere on it opens the form's popup; the row
// deletion keys do nothing (sections are deleted only through the popup).
class RoadGrid : public formclasses::BoundGrid {
 public:
  explicit RoadGrid(QWidget* parent = nullptr);
  void setPopup(QMenu* menu) { popup_ = menu; }
  // Writes what an open cell editor holds into the buffer and closes the editor.
  void finishEdit();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  QMenu* popup_ = nullptr;
};

class RoadworkForm : public formclasses::RptForm {
 public:
  RoadworkForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~RoadworkForm() override;

  RoadGrid* Grid1 = nullptr;
  QPushButton* sortRoadName = nullptr;
  QPushButton* sortRoute = nullptr;
  QPushButton* sortSection = nullptr;
  QPushButton* closeScreen = nullptr;
  QMenu* popup() const { return popup_; }

  // The popup's bars 1 to 5.
  void gridpop2(int bar);
  void gridaddroad();
  void gridduproad();
  void griddelroad();
  // The grid's save: every buffered table with a pending row.
  bool UpdateRows();
  // Restore and store the column layout.
  void grid1order();
  void grid1save();
  // The three sort buttons: order of rdmast by that tag, first row, grid re-read.
  void sortBy(const std::string& tag);

  void activate() override;
  bool keyPress(QKeyEvent* e) override;
  bool mayClose() override;
  bool saveForm() override;
  void revertForm() override;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void addWorkOrder();
  void editWorkOrders();
  // The closing steps of every bar: rdmast selected, the remembered row current again.
  void closingSteps(int64_t remembered);
  void toNormalSize();
  // Stores the layout and turns the overwrite question on.
  void deactivate();
  // Runs a form or picker over the grid: the grid loses the focus to it and gets it back.
  void overTheGrid(const std::function<void()>& run);
  std::string layoutPath() const;

  const lookups::Lookups& lookups_;
  QMenu* popup_ = nullptr;
  bool layoutWarned_ = false;
  bool closed_ = false;
  QMdiSubWindow* watched_ = nullptr;
};

// The grid's 23 columns in their designed order: header, field of rdmast and its width.
struct RoadColumn {
  const char* heading;
  const char* field;
  int chars;
};
const std::vector<RoadColumn>& roadColumns();

// Registers `roadwork` (reached by the Data Entry bar "Road Inspection/Work Order Form").
void addRoadworkForm(runtime::Registry& registry);

}  // namespace workorders
