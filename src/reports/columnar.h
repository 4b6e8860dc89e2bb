// Columnar listings: a page header with the title, the working date, "Page n of m" and the
// column headings, one detail line per row, and the count of rows in the summary.
//
// The columns are fitted to the page when the layout is made. Each column is as wide as its
// field's text (the field's width in the table catalogue, or the characters given) and never
// narrower than its heading, so a heading is printed whole. A layout too wide for the page it
// asks for turns landscape, then takes a smaller type (down to 7 points), and at last narrows
// its text columns, whose values then wrap within the column instead of being cut at its edge.
// Numbers never wrap. Needs a QGuiApplication (the text is measured).
#pragma once

#include <string>
#include <vector>

#include "platform/report/layout.h"

namespace reports {

struct Column {
  std::string heading;
  std::string expression;  // "rm3crew.workloc"
  int chars = 0;           // the value's width in characters; 0: the catalogue's width of the field named
  std::string picture;
  bool right = false;  // numbers: right-aligned, never wrapped
};

report::Layout columnarLayout(const std::string& name, const std::string& title, const std::vector<Column>& columns,
                              report::Orientation orientation = report::Orientation::Portrait);

}  // namespace reports
