// roaddet: the road history grid. It shows the rdhist rows of the current rdmast road section
// (rdhist.recnum equal to rdmast.recnum; none while that is 0) in six columns over date, adt,
// accident, inspector, project and comments, whose order and widths the road master form keeps
// between runs. Its shortcut menu has three items; each calls the form's GridPop with its
// number: 1 adds a history row, 2 removes the current row, 3 duplicates it.
#pragma once

#include <functional>

#include "formclasses/boundgrid.h"

class QMenu;

namespace formclasses {

class RoadDet : public BoundGrid {
 public:
  explicit RoadDet(QWidget* parent = nullptr);
  // The form's GridPop.
  void setGridPop(std::function<void(int)> f) { gridPop_ = std::move(f); }
  // The shortcut menu as the grid shows it (for the form and its tests).
  QMenu* shortcutMenu() const { return menu_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  std::function<void(int)> gridPop_;
  QMenu* menu_;
};

}  // namespace formclasses
