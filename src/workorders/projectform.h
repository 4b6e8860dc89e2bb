// The work order form, one class for its two uses (ProjectMode): the header of a work order
// with its estimate lines, overhead, pictures and notes on the five pages of a qfframe.
//
// `project` works on the tables of the road-section grid that opens it (modal, always on top)
// and acts once on the hand-over paction/precno when it is first activated; `project2` opens
// its own tables from the Data Entry menu. A new header is numbered and filled by
// positioncursor; the lookup keys run zuvlpop (F10) and zuvlpop2 (F11) while adding or
// editing; the work code shows its description and warns when it is unknown; a changed
// structure number opens its picker; a right click on the first page offers the header's
// duplicates, the global change and the two prints.
//
// The estimate page (projectestimate.cpp) shows the header's lines in the estimate grid with
// its popup (add, delete, duplicate, edit in the line editor wodeta), keeps the header totals and
// the overhead page (ohcalc) and re-prices the lines (updcosts). Saving (projectsave.cpp) takes
// the header and its lines as one unit: every pending row is locked and compared before any is
// written, and a refusal writes nothing and keeps everything pending. Showing a work order
// changes nothing: its totals are written into it only while it is edited or its lines changed.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "formclasses/qfframe.h"
#include "lookups/lookups.h"
#include "platform/report/layout.h"
#include "workorders/projectdef.h"
#include "workorders/projectprint.h"
#include "workorders/wototals.h"

class QLabel;
class QMenu;

namespace formclasses {
class BoundTextBox;
class Gridl1;
}

namespace workorders {

inline constexpr const char* kGlobalChangeMissing =
    "Global change of the estimate lines is not available in this version.";
inline constexpr const char* kPriorityTooLarge =
    "The road section's pavement condition does not fit the work order's priority; the priority is left at 0.";

class ProjectForm : public formclasses::QfFrame {
 public:
  // `project` takes env.caller as the grid's data session; `project2` works in the default one.
  ProjectForm(const runtime::FormEnv& env, ProjectMode mode, const lookups::Lookups& lookups,
              const report::LayoutRegistry& layouts, QWidget* parent = nullptr);

  // The focus leaving a field while the window goes runs none of the form's leave steps.
  ~ProjectForm() override { alive_ = false; }

  ProjectMode mode() const { return mode_; }

  // The header's record number, noted before the header is left for another operation.
  int64_t headrec = 0;
  // The current line before a line operation; the line count after one.
  int64_t newrec = 0;

  void positioncursor() override;
  void activate() override;
  // The header popup's bars 1 to 5.
  void gridpop1(int bar);
  // The work code's description after a move (blank when both parts are empty).
  void dspopdsc();
  void prtwork() { print("project"); }
  void prtwork2() { print("projectp"); }
  // UpdateRows: the header totals brought up to date, then every pending row of the session
  // saved at once (header and lines as one unit); refused while the header or a line has no
  // estimate number. Ends with project selected and on headrec.
  bool updateRows();
  // The Delete button: the header and all its lines marked deleted and saved together; when
  // the save fails nothing is marked any more.
  void deleteWorkOrder();
  // The Browse button: the work order browse and filter screen (brsproj), then by its outcome:
  // cancelled keeps the row, a row chosen is shown in viewing mode, a browse that found nothing
  // (however it was left) starts a new header without the filter.
  void browseWorkOrders();

  // The estimate grid's popup bars 1 to 4 (add, delete, duplicate, edit a line).
  void gridpop2(int bar);
  // The overhead page and the header totals from the lines (stored only while the header is
  // edited or it or its lines have pending changes).
  void ohcalc();
  // Re-prices the current header's lines from the master tables, after a question.
  void updcosts();
  // The estimate grid's column layout from and to ZUVLG2.MEM in the current folder.
  void grid2order();
  void grid2save();
  formclasses::Gridl1* estimateGrid() const;
  // Pages 1 to 4 from the data, painted once.
  void refreshPages();

  // The header popup (shown by a right click on the first page).
  QMenu* headerPopup() const { return popup_; }
  // Where the prints go; by default the engine's preview over this window.
  void setPrintOutput(PrintOutput out) { printOutput_ = std::move(out); }
  // The file chooser of the Select Picture buttons (by default the system's open dialog);
  // an empty answer clears the path.
  void setPictureChooser(std::function<QString(int picture)> choose) { choosePicture_ = std::move(choose); }

 protected:
  // The grid's form, a window of its own, saves what is pending when it is closed while editing
  // and stays open when that cannot be saved.
  void closeEvent(QCloseEvent* e) override;

 private:
  formclasses::BoundTextBox* box(const std::string& name) const;
  void arrangeFirstPage();
  void arrangePictures();
  void connectWorkCode();
  void connectStructures();
  void connectPictures();
  void checkWorkCode(bool warn);
  void runDispatcher(const std::string& dispatcher, const std::string& field);
  void print(const std::string& layout);
  void fillFromRoadSection(xbase::Cursor& project);
  void showPictures();
  void showLines();
  void selectPicture(int n);
  void afterHeaderOperation();
  void arrangeEstimate();
  void arrangeOverhead();
  void connectEstimate();
  void pageChanged(int index);
  bool mayWriteTotals();
  // The totals into the header when it may take them; false (with the message) when one does
  // not fit its field.
  bool syncTotals(bool report);
  void showFigures(const HeaderTotals& t);
  void editLine();
  void afterLineOperation();

  ProjectMode mode_;
  bool alive_ = true;
  bool linesLoaded_ = false;
  bool syncing_ = false;
  HeaderTotals shown_;  // the totals and overhead last computed for the current header
  int page_ = 0;  // the page shown, from 0
  std::optional<xbase::Decimal> linesOf_;  // the header whose lines the grid shows
  const lookups::Lookups& lookups_;
  const report::LayoutRegistry& layouts_;
  QMenu* popup_ = nullptr;
  PrintOutput printOutput_;
  std::function<QString(int)> choosePicture_;
};

// A sign identifier as stored: right-justified within `width` characters (trailing blanks
// moved to the front); a blank value stays blank.
std::string rightJustified(const std::string& value, size_t width);

}  // namespace workorders
