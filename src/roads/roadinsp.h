// roadinsp: the drive-by inspection. One inspection (date, next date due, condition,
// priority, inspector, a note) is written into every road section of rdmast whose township,
// road name, route, beginning log point and road section lie within the form's From/To
// bounds, all inclusive, the texts compared in capitals.
//
// Each section is locked with one attempt, read again from disk, checked against the bounds
// once more and written at once (rdmast is not buffered); a section another user holds is
// left as it is and counted. The closing message says how many sections were updated and how
// many were in use, zero included.
//
// The form's fields are memory variables made with their defaults when it opens and released
// when it closes; the lookup key runs poproadi on the active field's variable.
#pragma once

#include <QString>
#include <string>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"
#include "xbase/cursor.h"
#include "xbase/decimal.h"

class QPushButton;

namespace roads {

inline constexpr const char* kInspectionCaption = "Drive By Inspection Entry";
inline constexpr const char* kInspectionTitle = "Drive By Inspection Entry Form";
inline constexpr const char* kNoInspector = "Inspector must be entered-Road Master File was not updated";
inline constexpr const char* kInspectionDone = "Road Master File has been updated with Inspection Information ";

// What one drive-by writes, and the sections it is written into.
struct DriveBy {
  std::string unitFrom, unitTo, roadFrom, roadTo, routeFrom, routeTo, loccodeFrom, loccodeTo;
  xbase::Decimal logFrom, logTo;
  int32_t date = 0, due = 0;  // Julian days
  std::string cond, inspector, notes;
  xbase::Decimal priority;
};

struct DriveByResult {
  int updated = 0;
  int inUse = 0;
};

// Writes the inspection into the matching rows of `rdmast` (an unbuffered cursor), in the
// table's order, counting into `out`. A row that cannot be written for another reason stops
// the run with xbase::error; the rows written before it stay written, and counted.
void driveBy(xbase::Cursor& rdmast, const DriveBy& what, DriveByResult& out);

// The closing message for a run.
std::string driveByMessage(const DriveByResult& r);

class RoadInspForm : public formclasses::RptForm {
 public:
  // Throws xbase::error when rdmast is not in the data location.
  RoadInspForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~RoadInspForm() override;

  // "Continue": checks the inspector and writes the inspection.
  void proceed();

  QPushButton* continueButton() const { return laid_.button("continue"); }
  QPushButton* exitButton() const { return laid_.button("exit"); }
  const formclasses::FormLayout& laidOut() const { return laid_; }

  bool keyPress(QKeyEvent* e) override;

 private:
  void makeVariables();
  void releaseVariables();

  const lookups::Lookups& lookups_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
};

}  // namespace roads
