// A modal list of a table's rows in its order and under its filter.
//
// The record button set's own Browse shows every field, read-only: a double click or Enter
// chooses the highlighted row; Esc or the close box keeps the row that was current.
//
// A browse screen names its columns instead (headings, which may be changed in place, a column
// showing only the start of its field) and a layout name: the column order and widths and the
// window's size and place are kept for the user under that name and come back at the next
// browse of that name. Changes typed into a cell go into the cursor's buffer, as any edit of
// the form that owns it, and are saved by that form; a table without buffering is shown
// read-only, so nothing is written past the form's locked, compared save. However the window is
// closed, the cursor is left on the row highlighted last; leftWithEsc() tells whether Esc
// closed it. A memo cell opens a text editor of several lines, so no line of it is lost.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "formclasses/cursormodel.h"
#include "xbase/cursor.h"

class QTableView;

namespace formclasses {

struct BrowseSpec {
  std::vector<CursorTableModel::Column> columns;
  std::string layoutName;  // empty: no layout is kept
  // Told when a typed value is not one of its field (the heading and the text typed).
  std::function<void(const QString& heading, const QString& typed)> refused;
  // A column's value rule, tested before a typed value goes in: the message refusing it, which
  // goes to `told` (the cell keeps what it held), or empty when the value passes.
  std::function<std::string(const std::string& field, const QString& typed)> rule;
  std::function<void(const std::string& message)> told;
};

class BrowseWindow : public QDialog {
 public:
  BrowseWindow(xbase::Cursor& cursor, const QString& title, QWidget* parent = nullptr);
  BrowseWindow(xbase::Cursor& cursor, const QString& title, BrowseSpec spec, QWidget* parent = nullptr);
  ~BrowseWindow() override;
  // The record number chosen; 0 when none was.
  int64_t chosen() const { return chosen_; }
  bool leftWithEsc() const { return escaped_; }
  QTableView* list() const { return list_; }
  CursorTableModel* model() const { return model_; }

  // The place of the layouts kept under a name (the user's settings file by default).
  static void setLayoutFile(const QString& path);

  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void build(xbase::Cursor& cursor, std::vector<CursorTableModel::Column> cols);
  void choose();
  void restoreLayout();
  void saveLayout();
  xbase::Cursor& cursor_;
  BrowseSpec spec_;
  bool screen_ = false;  // a browse screen's list (columns named), not the set's own
  CursorTableModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  int64_t chosen_ = 0;
  bool escaped_ = false;
};

}  // namespace formclasses
