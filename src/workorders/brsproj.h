// brsproj: the work order browse and filter screen of the Browse button of the work order forms.
//
// It has no tables of its own: it works on the caller's `project`, whose filter, order and
// record it leaves for the caller. Each From and To box is bound to a public range variable
// (declared with its default as the screen opens, released as it closes); "Browse/New Filter"
// turns those values into conditions compared by the engine (the typed text is never part of
// an expression's source), sets the order chosen and browses. Every close stores the filter
// and order in force on `project` in Dfilter.
//
// The bounds are inclusive. A text bound is compared with the field in capitals, padded with
// blanks to the longer of the two, so a To road name of MAIN leaves out MAIN STREET and a To
// bound cleared to blank keeps only blank fields; a To bound that is its run of Z letters
// (trailing blanks not counting) is no bound. A blank date counts as earlier than every date;
// 12/31/2099 as a To date is no bound, while a To date cleared to blank keeps only the work
// orders without that date. The "Proposed Start Date" pair restricts stdate as the other two
// date pairs restrict theirs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formclasses/browsewindow.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"
#include "runtime/dfilter.h"

class QComboBox;
class QPushButton;

namespace workorders {

struct BrowseRange {
  enum class Kind { Estimate, Amount, Text, Date };
  const char* caption;
  const char* from;   // the range variables
  const char* to;
  const char* field;  // of project
  Kind kind;
  int chars = 0;      // text: the characters the box takes
  int run = 0;        // text: the length of the default (blanks From, Z letters To)
};
// In the order their conditions are built.
const std::vector<BrowseRange>& browseRanges();

// The sort order list's entries and the tags they set; any other entry gives recnum.
const std::vector<std::pair<const char*, const char*>>& browseSorts();
std::string browseSortTag(const std::string& entry);

// The range variables and rpt_srt4l at their defaults, and their release.
void declareBrowseVariables(runtime::Session& session);
void releaseBrowseVariables(runtime::Session& session);

// The filter of "Browse/New Filter" from the range variables as they stand: the work code not
// below zero, then each range's From and To conditions that differ from their defaults.
std::vector<runtime::dfilter::Condition> browseConditions(const runtime::Session& session, const xbase::Table& project);

// The 28 columns of the browse, and the browse itself (true when it was left with Esc).
std::vector<formclasses::CursorTableModel::Column> projectBrowseColumns();

class BrsProjForm : public formclasses::RptForm {
 public:
  // env.caller: the data session of the work order form, with `project` open in it.
  BrsProjForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~BrsProjForm() override;

  void newFilter();
  void previousFilter();
  void clearFilter();

  // Whether the browse (when one ran) was closed with Esc.
  bool browseLeftWithEsc() const { return escaped_; }

  QPushButton* cmdcont = nullptr;
  QPushButton* cmdexit = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QComboBox* rpt_srt4 = nullptr;

  bool keyPress(QKeyEvent* e) override;
  void done(int r) override;

 private:
  xbase::Cursor& project();
  // Every box into its variable; false, with a message naming the range, when one holds text
  // that is not a value of its kind.
  bool storeRanges();
  void browse();

  const lookups::Lookups& lookups_;
  bool escaped_ = false;
  bool closed_ = false;
};

}  // namespace workorders
