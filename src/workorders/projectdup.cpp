/*
 * Copies the current work order to a new header, with its saved estimate lines on request. Header
 * and lines are read before anything is appended, because appending moves off the source row. The
 * new header is then numbered by getprec, and the lines are added only once that number exists.
 */
#include "workorders/projectdup.h"

#include <vector>

#include "workorders/numbering.h"
#include "xbase/cursor.h"
#include "xbase/table.h"

namespace workorders {

namespace {

using Row = xbase::Cursor::Row;

// Row keys are lower case, so "recnum" finds the column however the table spells it.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The saved lines of estimate `recnum`, straight from the table.
std::vector<Row> savedLines(xbase::Cursor& lines, const xbase::Decimal& recnum) {
  std::vector<Row> out;
  xbase::Table& t = lines.table();
  const int key = t.fieldIndex("recnum");
  if (key < 0) return out;
  xbase::Table::Record rec = t.blankRecord();
  for (uint32_t r = 1; r <= t.recordCount(); ++r) {
    t.read(r, rec);
    if (rec.deleted() || t.get(rec, key).asDecimal() != recnum) continue;
    Row row;
    for (int i = 0; i < t.fieldCount(); ++i) row[lower(t.field(i).name)] = t.get(rec, i);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

bool duplicateHeader(runtime::Session& s, xbase::DataSession& data, const std::string& title, bool withLines) {
  xbase::Cursor* project = data.find("project");
  if (!project || project->eof()) return false;
  Row header = project->scatter(true);
  const xbase::Decimal from = header["recnum"].asDecimal();
  // Without this, gather would write the source's number into the copy.
  header.erase("recnum");
  xbase::Cursor* lines = withLines ? data.find("wodetail") : nullptr;
  std::vector<Row> copied;
  if (lines) copied = savedLines(*lines, from);

  data.select("project");
  project->appendBlank();
  project->gather(header);
  if (!getprec(s, data, title)) {
    // No number, no copy: the appended header is dropped before any line has been added.
    project->tableRevert(false);
    return false;
  }
  const xbase::Value recnum = project->get("recnum");
  if (lines && !copied.empty()) {
    int64_t first = 0;
    for (Row& line : copied) {
      line["recnum"] = recnum;
      lines->appendBlank();
      lines->gather(line);
      if (first == 0) first = lines->recno();
    }
    // Leaves wodetail on the first copied line instead of the last.
    lines->go(first);
  }
  data.select("project");
  return true;
}

}  // namespace workorders
