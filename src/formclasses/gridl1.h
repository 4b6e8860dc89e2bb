// gridl1: the estimate-line grid of the work order forms. It shows the wodetail lines of the
// current project header (wodetail.recnum equal to project.recnum), adds no rows by itself,
// shows no delete mark and highlights the current row, in thirteen columns each holding one
// text box (EMP12 ... unittype2). Its shortcut menu has four items; each calls the form's
// GridPop2 with its number: 1 adds a line, 2 deletes the current line, 3 duplicates it, 4 edits
// it in the line editor. The menu also opens when Down Arrow leaves the current row where it was
// (on the last line, or in an empty grid). A double click in a cell is the lookup key. Each
// refresh ends with the
// form's after-refresh hook, over the grid's data session (the work order forms keep the header
// totals up to date with it).
#pragma once

#include <functional>

#include "formclasses/boundgrid.h"

class QMenu;

namespace formclasses {

class Gridl1 : public BoundGrid {
 public:
  explicit Gridl1(QWidget* parent = nullptr);
  void setGridPop2(std::function<void(int)> f) { gridPop2_ = std::move(f); }
  void setAfterRefresh(std::function<void(xbase::DataSession&)> f) { afterRefresh_ = std::move(f); }
  QMenu* shortcutMenu() const { return menu_; }
  // Shows the shortcut menu at the current cell (at the grid's corner when there is none).
  void popupAtCurrent();
  // The grid's refresh, followed by the after-refresh hook.
  void refresh() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void(int)> gridPop2_;
  std::function<void(xbase::DataSession&)> afterRefresh_;
  QMenu* menu_;
};

}  // namespace formclasses
