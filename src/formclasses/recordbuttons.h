// The record button set of the data-entry forms: Add/Save, Edit/Revert, Delete, Browse,
// Print and the moves to the first, previous, next and last row of the form's main table,
// with the save routine UpdateRows.
//
// States: browsing, and editing (adding is editing with AddMode true). Browse is enabled
// exactly while browsing, which is what the forms' lookup keys test. While editing, Delete,
// Print and the moves are disabled too, and the form's controls take typing; while browsing
// they do not.
//
// A form adapts the set through hooks: positioncursor (after Add, and after every press of
// Edit, reverting included), and the replacement of any of the set's actions, which may call
// the set's own ones (the *Action() methods). Saving follows updaterows.h: a save that cannot
// lock or write leaves every change pending and the form editing, so the user can save again
// or revert; only a No to the overwrite question discards (that table's changes).
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "xbase/session.h"

class QPushButton;

namespace runtime {
class Session;
}

namespace formclasses {

class RecordButtonSet : public QWidget {
 public:
  struct Hooks {
    std::function<void()> positioncursor;
    // The form redraws its controls from the data (NavRefresh's display part).
    std::function<void()> refreshDisplay;
    // The form writes what was typed into the buffers; false keeps the set where it is.
    std::function<bool()> storeControls;
    // The form lets its controls take typing, or not.
    std::function<void(bool editing)> editingChanged;
    // Replacements of the set's actions (empty: the set's own).
    std::function<void()> add, edit, del, browse, print;
    std::function<bool(const std::string&)> navigate;
    std::function<bool()> updateRows, addRec;
    std::function<void()> navRefresh;
  };

  RecordButtonSet(runtime::Session& session, xbase::DataSession& data, std::string mainAlias,
                  std::string title, QWidget* parent = nullptr);

  Hooks& hooks() { return hooks_; }

  // State, as the forms read and set it.
  bool EditMode = false;
  bool AddMode = false;
  bool TopFile = false;
  bool EndFile = false;
  std::string OldAlias;
  int64_t OldRec = 0;
  std::string GridAlias;
  bool UseDataEnv = true;
  int nWorkArea = 0;

  const std::string& mainAlias() const { return mainAlias_; }
  bool browseEnabled() const;

  // Button presses (a form's replacement when it has one, else the set's own action).
  void clickAdd();
  void clickEdit();
  void clickDelete();
  void clickBrowse();
  void clickPrint();

  // The set's own actions.
  void addAction();     // Add while browsing, Save while editing
  void editAction();    // Edit while browsing, Revert while editing
  void deleteAction();
  void browseAction();  // a list of the main table's rows; Esc keeps the current one
  void printAction();   // the current row to a printer

  // Operations.
  void InitVars();
  bool AddRec();
  void ButtonRefresh();
  void NavRefresh();
  bool Navigate(const std::string& direction);
  // TopFile and EndFile from where the main table's pointer stands now: on (or before) its
  // first row, on its last row or past it. For every move not made by Navigate: the Go pad,
  // Locate, Browse, a save that sorted the row elsewhere, a delete.
  void followPointer();
  bool UpdateRows();

  // The Revert steps: discard what is pending (per UseDataEnv), back to OldAlias at OldRec.
  void revertPending();

  QPushButton* addButton() const { return add_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* browseButton() const { return browse_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* topButton() const { return top_; }
  QPushButton* prevButton() const { return prev_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* endButton() const { return end_; }

 private:
  xbase::Cursor* mainCursor() const;
  void startEditing(bool adding);
  void endEditing();
  bool navigateTo(const std::string& direction);

  runtime::Session& session_;
  xbase::DataSession& data_;
  std::string mainAlias_;
  std::string title_;
  Hooks hooks_;
  QPushButton *add_, *edit_, *delete_, *browse_, *print_, *top_, *prev_, *next_, *end_;
};

}  // namespace formclasses
