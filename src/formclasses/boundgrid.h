// A grid over a cursor (a QTableView over CursorTableModel), as a bound control. Each column
// holds one text box bound to a field of the grid's record source ("wodetail.emp1"), with its
// own input mask; the user may move and resize the columns. The lookup takes the field of the
// column displayed at the grid's active position. Choosing a row moves the record source onto
// it, as a grid does.
#pragma once

#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "formclasses/binding.h"
#include "formclasses/cursormodel.h"
#include "formclasses/masks.h"

namespace formclasses {

class BoundGrid : public QTableView, public BoundControl {
 public:
  struct Column {
    std::string name;     // the column's text box ("EMP12")
    std::string field;    // field of the record source
    QString heading;
    EntryRules rules;     // input mask and format of the column's text box
    bool readOnly = false;
  };
  // A column's place and width, as the forms keep them between runs.
  struct ColumnLayout {
    std::string field;
    int position = 0;  // display position, from 0
    int width = 0;
  };

  BoundGrid(std::string recordSource, std::vector<Column> columns, QWidget* parent = nullptr);

  ControlKind kind() const override { return ControlKind::Grid; }
  QWidget* widget() override { return this; }
  // The source of the column at the active display position.
  ControlSource source() const override;
  void refresh() override;
  bool store() override { return true; }  // cells write when their editor closes
  void setEditable(bool on) override;

  const std::string& recordSource() const { return recordSource_; }
  const std::vector<Column>& gridColumns() const { return columns_; }
  CursorTableModel& model() { return model_; }
  // Shows only the rows the test accepts (a grid linked to its parent's current row).
  void setRowTest(CursorTableModel::RowTest t);
  void setRange(CursorTableModel::Range r) { model_.setRange(std::move(r)); }
  // The display position of the current cell's column (ActiveColumn), from 0; -1 when none.
  int activeColumn() const;
  // Re-reads the record source's rows (after rows were added, removed or re-ordered).
  void reload();

  std::vector<ColumnLayout> columnLayout() const;
  void applyColumnLayout(const std::vector<ColumnLayout>& layout);

  // Runs after the user moved onto another row (the record source is on it).
  void onRowChanged(std::function<void()> f) { rowChanged_ = std::move(f); }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void bindModel();
  void selectCursorRow();
  std::string recordSource_;
  std::vector<Column> columns_;
  CursorTableModel model_;
  CursorTableModel::RowTest test_;
  bool editable_ = true;
  bool syncing_ = false;
  std::function<void()> rowChanged_;
};

}  // namespace formclasses
