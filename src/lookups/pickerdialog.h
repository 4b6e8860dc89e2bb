// The one picker window every picker definition is shown in: the caption, the title label, a
// list of the view's rows in its order (moving the highlight moves the view's record), and the
// sort buttons after their label. A double click (or Enter) chooses the highlighted row; Esc,
// which the window sees before its controls, or the close box leaves without a choice; a sort
// button of the picker's own kind re-sorts in place, one naming a sibling leaves so that the
// sibling opens in its place. A picker's further buttons and its right click on the list run
// over the view with the caller's context and the target the dialog was given.
#pragma once

#include <QDialog>
#include <string>

#include "lookups/picker.h"

class QLabel;
class QPushButton;
class QTableView;

namespace formclasses {
class CursorTableModel;
}

namespace lookups {

class PickerDialog : public QDialog {
 public:
  enum class Result { Cancelled, Chosen, Switched, Closed };  // Closed: by a further button

  PickerDialog(const PickerDef& def, xbase::Cursor& view, QWidget* parent = nullptr,
               const LookupContext* ctx = nullptr, std::string target = {});

  Result result() const { return result_; }
  const std::string& sibling() const { return sibling_; }
  QTableView* list() const { return list_; }
  QLabel* titleLabel() const { return title_; }
  QPushButton* sortButton(int i) const { return buttons_.at(size_t(i)); }
  QPushButton* button(int i) const { return further_.at(size_t(i)); }
  QLabel* hintLabel() const { return hint_; }
  formclasses::CursorTableModel& model() const { return *model_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void choose(int row);
  void sortBy(const SortButton& b);
  void runButton(const PickerButton& b);
  void rightClicked();
  // The list drawn again from the view, the highlight kept on the view's row.
  void redraw();
  const PickerDef& def_;
  xbase::Cursor& view_;
  formclasses::CursorTableModel* model_;
  QTableView* list_;
  QLabel* title_;
  QLabel* hint_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<QPushButton*> further_;
  const LookupContext* ctx_;
  std::string target_;
  Result result_ = Result::Cancelled;
  std::string sibling_;
};

}  // namespace lookups
