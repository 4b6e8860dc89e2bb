// The road master form qfroad: one road section of rdmast on the three pages of a qfframe
// (Road Section, History, GPS), with the section's dated history rows of rdhist in the grid
// Roaddet1.
//
// The form keeps its own data session: its buffered edits are its own, and Revert discards
// exactly them (the section and its history rows), never another form's. A new section takes
// its road record number from getrdrec when Add starts it; a section without one takes it at
// its next Edit. History rows are always filed under the section's number, never under 0: a
// section without a number keeps no history until it has one.
//
// "Create Duplicate Record" copies the section into a new row that takes a new number at
// once, so the copy starts without history and the section's history stays with it.
//
// The lookup keys run poproad (F10) and poproad2 (F11) while adding or editing, in a text box
// or in the history grid; the GPS page's four buttons act only while adding or editing.
#pragma once

#include <array>
#include <string>

#include "formclasses/qfframe.h"
#include "formclasses/roaddet.h"
#include "lookups/lookups.h"

class QMenu;
class QPushButton;

namespace formclasses {
class BoundTextBox;
}

namespace roads {

inline constexpr const char* kLayoutFile = "ROADGRID.MEM";
inline constexpr const char* kDuplicateEntry = "Create Duplicate Record";
inline constexpr const char* kTruckPercent = "PERCENTAGE SHOULD BE 100 OR LESS";
inline constexpr const char* kAddRefused = "returning";
inline constexpr const char* kDeleteQuestion = "Are you sure you want to delete this record?";
inline constexpr const char* kDeleteTitle = "Delete Warning";
inline constexpr const char* kNoNumberForHistory =
    "This road section has no road record number yet, so no history can be filed under it. "
    "Press Edit to give it a number.";

class QfRoad : public formclasses::QfFrame {
 public:
  QfRoad(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~QfRoad() override { alive_ = false; }

  void positioncursor() override;
  // The history grid's shortcut menu: 1 adds a row, 2 removes the current one, 3 duplicates it.
  void gridpop(int item);
  // The form's shortcut menu: 1 creates a duplicate of the section.
  void gridpop1(int item);
  void gridPop(const std::string& grid, int item) override {
    (void)grid;
    gridpop(item);
  }

  formclasses::RoadDet* historyGrid() const { return grid_; }
  QMenu* sectionPopup() const { return popup_; }
  // The GPS page's buttons: Retrieve GPS FROM, Retrieve GPS TO, Retrieve FROM, Retrieve TO.
  QPushButton* gpsButton(int n) const { return gps_.at(size_t(n)); }
  // Every page from the data.
  void refreshPages();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  xbase::Cursor& road() { return tables().get("rdmast"); }
  xbase::Cursor& history() { return tables().get("rdhist"); }
  formclasses::BoundTextBox* box(const std::string& name) const;
  void arrangeSectionPage();
  void placeGrid();
  void placeGpsButtons();
  void pageChanged(int index);
  void restoreLayout();
  void saveLayout();
  std::string layoutPath() const;
  bool addRow();
  void edit();
  void checkTruckPercent();
  void gps(int n);
  // The current history row, when it is one of the current section's (numbered) rows.
  bool onSectionHistory();
  void commitAll();

  const lookups::Lookups& lookups_;
  formclasses::RoadDet* grid_ = nullptr;
  QMenu* popup_ = nullptr;
  std::array<QPushButton*, 4> gps_{};
  int page_ = 0;
  bool alive_ = true;
  bool layoutWarned_ = false;
};

}  // namespace roads
