// What the master-file reports share: From/To ranges compared as values, the Active? choice,
// and the query result set mycursor, a work table that lives for one output only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/reportdef.h"
#include "xbase/cursor.h"
#include "xbase/selection.h"

namespace reports {

// A character range box: its From and To variables, caption, width and default bounds ("" and
// width letters "Z" unless given), letters typed upper-cased.
std::vector<Criterion> rangeBoxes(const std::string& from, const std::string& to, const QString& caption, int width,
                                  const QString& statusText = {}, bool rightClick = false, int toLetters = -1);
// A drop-down list of fixed entries; the first is the default unless `initial` is given.
Criterion choiceList(const std::string& variable, const QString& caption, std::vector<std::string> entries,
                     std::string initial = {});

// `value` lies between `from` and `to`, both included, the shorter of each pair padded with
// blanks (so "B" is "B  " against a three-character field, and "B1" lies after it). With
// `upperCase` the value's letters are compared as capitals (the bounds are given in capitals).
bool inRange(std::string_view value, std::string_view from, std::string_view to, bool upperCase = false);
std::string upper(std::string s);

// The Active? choice: "Active" keeps the rows whose `inactive` is not "Y", "Inactive" those
// whose it is, anything else every row.
bool passesActive(const std::string& choice, const std::string& inactive);

// The result set of one output, mycursor of the run's tables: the rows of `from` passing
// `where`, every field, stably ordered by `order` (field names). It is a selection over another
// handle of the table (no rows are copied), or, when this program holds the table exclusively,
// a work table of the rows. With `progress` "Selecting records..." and then the rows selected
// show in a wait window, which finishQuery() takes away. finishQuery() closes the result set
// (a work table's files are deleted).
void queryIntoCursor(ReportRun& run, xbase::Cursor& from, const xbase::RowTest& where,
                     const std::vector<std::string>& order, bool progress = false);
void finishQuery(ReportRun& run);

inline constexpr const char* kResultAlias = "mycursor";

}  // namespace reports
