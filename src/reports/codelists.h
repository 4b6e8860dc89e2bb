// The six code-table listings of the Reports menu (work order types, priorities, work codes,
// crews, road classes, road surface types): each lists every row of one table in one index
// order through the report selection frame, with no selections and no lookups.
#pragma once

#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "reports/selframe.h"

namespace reports {

struct ListingDef {
  std::string launcher;  // the menu's name, "selwotyp"
  std::string formName;  // the default PDF file's name, "WORKTYPE"
  QString caption;
  std::string table;  // alias and file name in the data location
  std::string order;  // index tag
  std::string layout;
};
const std::vector<ListingDef>& codeListings();
const ListingDef* findListing(const std::string& launcher);

// A one-table listing on the frame.
class ListingForm : public SelectionForm {
 public:
  // Throws xbase::error when the table is not in the data location.
  ListingForm(const runtime::FormEnv& env, ListingDef def, QWidget* parent = nullptr);

 protected:
  std::string rowsAlias() const override { return def_.table; }
  std::string layoutName() const override { return def_.layout; }

 private:
  ListingDef def_;
};

// A columnar layout: a page header with the title, the working date, "Page n of m" and the
// column headings, one detail line per row, and the count of rows in the summary.
struct Column {
  std::string heading;
  std::string expression;
  double width = 60;  // points
  std::string picture;
  bool right = false;
};
report::Layout columnarLayout(const std::string& name, const std::string& title, const std::vector<Column>& columns,
                              report::Orientation orientation = report::Orientation::Portrait);

// Registers the listings' layouts.
void registerListingLayouts(runtime::Registry& registry);

}  // namespace reports
