// The browse and filter screen of a master form's Browse button, made from a definition.
//
// It has no tables of its own: it works on the caller's master table (def.alias, open in the
// caller's data session), whose filter, order and record it leaves for the caller. Each From and
// To box is bound to a public range variable and each list to a variable of its own (declared
// with their defaults as the screen opens, released as it closes, so every visit starts from the
// defaults). The four buttons:
//   "Browse/New Filter"       the filter in force is removed, the order of the sort choice set,
//                             the conditions built from the values (seed, ranges, further
//                             conditions; compared by the engine, the typed text is never part
//                             of an expression's source) applied, the first row made current,
//                             the browse window opened; then the screen closes;
//   "Browse/Previous Filter"  the browse window at once on the table as it stands;
//   "Browse/Clear Filter"     the filter removed (the order stays), the first row, the browse;
//   "Exit"                    the screen closes and the table stays as it was.
// Every close, whichever way, stores the filter and order left on the master table in its
// Dfilter row (the alias in proper case).
//
// Range bounds are inclusive. A text bound is compared with the field in capitals, blank-padded
// to the longer of the two, so a To road name of MAIN leaves out MAIN STREET and a To bound
// cleared to blank keeps only blank fields; a To bound that is its run of Z letters (trailing
// blanks not counting) sets no bound, and a blank From sets none. A number bound at its default
// (0 From, the top To) sets none. A blank date counts as earlier than every date; 12/31/2099 as
// a To date sets no bound, while a To date cleared to blank keeps only the rows without a date.
//
// The outcome, read by the caller once the screen has closed (outcome()):
//   Cancelled  no browse ran (Exit, Esc, the close box), or the browse window was left with Esc
//              on a row: the caller goes back to the row it noted;
//   OnRow      the browse window was left on a row (Enter, a double click, its close box):
//              the caller takes the row the master table stands on;
//   PastEnd    a browse ran and the master table stands past its end (the filter found
//              nothing): the caller clears the filter and adds.
// openBrowseScreen() opens a registered screen by name over the caller's data session and gives
// its outcome.
#pragma once

#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include "formclasses/browsewindow.h"
#include "formclasses/rptform.h"
#include "runtime/dfilter.h"

class QComboBox;
class QPushButton;

namespace formclasses {

struct BrowseRange {
  enum class Kind { Number, Text, Date };
  const char* caption;
  const char* from;   // the range variables
  const char* to;
  const char* field;  // of the master table
  Kind kind;
  int chars = 0;       // text: the characters the box takes; number: the digits before the point
  int run = 0;         // text: the length of the default (blanks From, Z letters To)
  int decimals = 0;    // number
  bool asText = false;  // number: compared as STR(field, 10, decimals), else as a number
  const char* fromStatus = nullptr;  // the status line while the box has focus
  const char* toStatus = nullptr;
  bool lookup = false;  // a right click types the lookup key
  const char* format = nullptr;  // the box's format ("K"); dates always select on entry
};

struct BrowseChoice {
  const char* caption;
  const char* variable;
  std::vector<const char*> entries;
  const char* initial;
};

class BrowseScreen;

struct BrowseScreenDef {
  std::string name;     // the screen's name ("brsroad")
  QString title;        // the window title
  std::string alias;    // the master table
  QString missing;      // said when the master table is not open
  QString browseTitle;  // the browse window's title
  QString sortCaption = QStringLiteral("Sort Order");
  std::string sortVariable;
  std::vector<std::pair<const char*, const char*>> sorts;  // entry and tag, in list order
  const char* initialSort = nullptr;
  std::string otherTag;  // the tag of an entry not in the list (empty: record order)
  std::vector<BrowseRange> ranges;
  QString fromHeading = QStringLiteral("FROM");
  QString toHeading = QStringLiteral("TO");
  bool includeHeading = true;
  std::vector<BrowseChoice> choices;  // further lists, after the sort list
  // The edit choice (its variable; "Yes" or "No", "No" at first); empty: no such list.
  std::string editVariable;
  bool alwaysEditable = false;  // without an edit choice: the browse is editable
  std::string layoutReadOnly, layoutEditable;
  // The conditions before the ranges and after them, from the variables as they stand.
  std::function<std::vector<runtime::dfilter::Condition>(const runtime::Session&, const xbase::Table&)> seed, after;
  // The columns of the browse window; `editable` from the edit choice.
  std::function<std::vector<CursorTableModel::Column>(const xbase::Table&, bool editable)> columns;
  // A column's value rule: the message refusing `typed` for `field`, empty when it passes.
  std::function<std::string(const std::string& field, const QString& typed)> rule;
  // The form's key handler (the lookup keys); true when the key was taken.
  std::function<bool(BrowseScreen&, QKeyEvent*)> keyPress;
  // Made for each range box that asks for it (the lookup key on a right click).
  std::function<void(QWidget* box)> lookupBox;
  bool maximise = true;  // set maximised on activation while maxk.fxp exists
};

enum class BrowseOutcome { Cancelled, OnRow, PastEnd };

class BrowseScreen : public RptForm {
 public:
  // env.caller: the caller's data session, with def.alias open in it.
  BrowseScreen(const runtime::FormEnv& env, BrowseScreenDef def, QWidget* parent = nullptr);
  ~BrowseScreen() override;

  const BrowseScreenDef& definition() const { return def_; }

  void newFilter();
  void previousFilter();
  void clearFilter();

  BrowseOutcome outcome() const;
  // Whether the screen or its browse was left with Esc.
  bool leftWithEsc() const { return escaped_; }

  QPushButton* cmdcont = nullptr;
  QPushButton* cmdexit = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QComboBox* sortList = nullptr;

  bool keyPress(QKeyEvent* e) override;
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  xbase::Cursor& master();
  bool storeRanges();
  void browse();

  BrowseScreenDef def_;
  bool escaped_ = false;
  bool browsed_ = false;
  bool pastEnd_ = false;
  bool closed_ = false;
};

// The range variables and the lists' variables at their defaults, and their release.
void declareBrowseVariables(runtime::Session& session, const BrowseScreenDef& def);
void releaseBrowseVariables(runtime::Session& session, const BrowseScreenDef& def);
// The tag of a sort entry.
std::string browseSortTag(const BrowseScreenDef& def, const std::string& entry);
// The filter of "Browse/New Filter" from the variables as they stand.
std::vector<runtime::dfilter::Condition> browseConditions(const BrowseScreenDef& def, const runtime::Session& session,
                                                          const xbase::Table& table);
// Each field of the table in its order, headed by its name.
std::vector<CursorTableModel::Column> everyFieldColumn(const xbase::Table& table, bool editable);

// Opens the screen registered as `name` modally over `data`, with the caption for its messages;
// Cancelled when it is not registered or could not open (said).
BrowseOutcome openBrowseScreen(runtime::Session& session, const std::string& name, const std::string& caption,
                               xbase::DataSession& data, QWidget* parent = nullptr);

}  // namespace formclasses
