// The record button set's own Browse: a modal list of the main table's rows in its order and
// under its filter. A double click or Enter chooses the highlighted row; Esc or the close box
// keeps the row that was current.
#pragma once

#include <QDialog>

#include "xbase/cursor.h"

class QTableView;

namespace formclasses {

class CursorTableModel;

class BrowseWindow : public QDialog {
 public:
  BrowseWindow(xbase::Cursor& cursor, const QString& title, QWidget* parent = nullptr);
  // The record number chosen; 0 when none was.
  int64_t chosen() const { return chosen_; }
  QTableView* list() const { return list_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void choose();
  CursorTableModel* model_;
  QTableView* list_;
  int64_t chosen_ = 0;
};

}  // namespace formclasses
