/*
 * Handles the data side of an estimate: the totals of the current header, tests for pending
 * changes, new prices for its lines, and the column layout of its grid. Header and lines are tied
 * by recnum, and estimateOf and linesChanged both take a blank recnum as zero. linesChanged and
 * repriceLines move the line cursor under a PointerGuard, so the caller's current row is kept.
 * Repricing stores only values that differ, so a line whose prices are up to date is not touched.
 */
#include "workorders/estimate.h"

#include "workorders/lineprice.h"

#include "runtime/order.h"
#include "runtime/text.h"
#include "runtime/variables.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/memfile.h"
#include "xbase/pointer_guard.h"

namespace workorders {

using xbase::Decimal;
using xbase::Value;

namespace {

// Character fields are padded with blanks, so a stored value and a looked-up one may differ in
// trailing blanks alone.
bool sameText(const std::string& a, const std::string& b) { return runtime::rtrim(a) == runtime::rtrim(b); }

}  // namespace

HeaderTotals estimateOf(xbase::Cursor& header, xbase::Cursor& lines) {
  if (header.eof()) return {};
  const Row row = header.scatter(false);
  const Value recnum = header.get("recnum");
  const std::vector<Row> own = linesOf(lines, recnum.isBlank() ? Decimal() : recnum.asDecimal());
  return headerTotals(row, own);
}

bool linesChanged(xbase::Cursor& lines, const Decimal& recnum) {
  if (!lines.hasPending()) return false;
  const int key = lines.fieldIndex("recnum");
  if (key < 0) return false;
  xbase::PointerGuard keep(lines);
  for (int64_t r : lines.pendingRows()) {
    if (!lines.go(r)) continue;
    const Value v = lines.get(key);
    if ((v.isBlank() ? Decimal() : v.asDecimal()) == recnum) return true;
    // A line moved to another header counts for the header it left as well.
    const Value was = lines.oldVal(key);
    // A line moved from header 12 to header 15 is thus pending for both, and the totals of both
    // are known to need saving.
    if (r > 0 && !was.isBlank() && was.asDecimal() == recnum) return true;
  }
  return false;
}

// At end of file there is no current row, so the answer is false even when other rows are pending.
bool rowPending(const xbase::Cursor& c) {
  if (c.eof() || !c.hasPending()) return false;
  const std::vector<int64_t> rows = c.pendingRows();
  return std::find(rows.begin(), rows.end(), c.recno()) != rows.end();
}

Repricing repriceLines(xbase::DataSession& data, const Decimal& recnum) {
  Repricing out;
  xbase::Cursor* lines = data.find("wodetail");
  if (!lines) return out;
  xbase::Cursor* costs = data.find("mtable");
  // A filter left on the cost table could hide the very code being priced.
  if (costs) costs->clearFilter();
  // The row numbers are gathered first, so the pricing loop below can go to each row directly,
  // whatever order is set. The inner block ends the first guard before the second one starts.
  std::vector<int64_t> rows;
  {
    xbase::PointerGuard keep(*lines);
    const std::string before = lines->orderName();
    // An order that is already right is neither set nor restored; the name is compared in small
    // letters because its case may differ.
    const bool same = xbase::lowerAscii(before) == "recnum";
    if (same || runtime::setOrder(*lines, "recnum")) {
      lines->seek(Value::number(recnum));
      // In recnum order the lines of one header lie together, so the walk stops at the first other
      // number. Without that order every row has to be read.
      for (; !lines->eof() && lines->get("recnum").asDecimal() == recnum; lines->skip(1)) rows.push_back(lines->recno());
    } else {
      for (lines->goTop(); !lines->eof(); lines->skip(1))
        if (lines->get("recnum").asDecimal() == recnum) rows.push_back(lines->recno());
    }
    if (!same) runtime::setOrder(*lines, before);
  }

  xbase::PointerGuard keep(*lines);
  for (int64_t r : rows) {
    if (!lines->go(r)) continue;
    // New values are collected before anything is stored. A blank code, or one for which no price
    // is found, adds nothing here, and the line keeps its old figure.
    std::vector<std::pair<const char*, Value>> puts;
    const std::string emp = lines->get("emp1").str();
    if (!runtime::alltrim(emp).empty())
      if (auto rate = employeeRate(data, emp)) puts.emplace_back("emp1rate", Value::number(*rate));
    const std::string eq = lines->get("eq1").str();
    if (!runtime::alltrim(eq).empty())
      if (auto rate = equipmentRate(data, eq)) puts.emplace_back("eq1cost", Value::number(*rate));
    const std::string mat = lines->get("mat1").str();
    if (!runtime::alltrim(mat).empty()) {
      if (auto price = materialPrice(data, mat, lines->get("mat1loc").str(), true)) {
        puts.emplace_back("mat1cost", Value::number(price->cost));
        // mat1loc changes only when the price lookup returns a location.
        if (price->location) puts.emplace_back("mat1loc", Value::character(*price->location));
        puts.emplace_back("unittype", Value::character(price->unittype));
      }
    }
    bool changed = false;
    for (const auto& [field, v] : puts) {
      const int i = lines->fieldIndex(field);
      if (i < 0) continue;
      const Value now = lines->get(i);
      // Numbers are compared by value and texts without trailing blanks. Replacing a value with an
      // equal one would mark the line as changed for nothing.
      const bool same = v.isNumeric() ? (now.isNumeric() && now.asDecimal() == v.asDecimal())
                                      : sameText(now.str(), v.str());
      if (same) continue;
      try {
        lines->replace(i, v);
        changed = true;
      } catch (const xbase::error& e) {
        // One value that cannot be stored does not stop the others; the caller gets the message in
        // problems.
        out.problems.push_back(e.what());
      }
    }
    // Keeps the first changed line in the order the rows were gathered; 0 can mark "none" as long
    // as no line has that number.
    if (changed && out.firstChanged == 0) out.firstChanged = r;
  }
  return out;
}

std::vector<ColumnPlace> restoreEstimateLayout(runtime::Variables& vars, const std::string& file) {
  std::vector<ColumnPlace> out(kEstimateColumns);
  try {
    vars.restore(xbase::MemFile::load(file), true);
  } catch (const xbase::error&) {
    // A missing or unreadable file leaves the designed layout.
  }
  // Reads one layout number, rounded to a whole one: 150.4 gives 150. A missing, blank or
  // non-numeric variable gives 0, as does anything outside 1 to 99999, so a damaged file cannot
  // produce an absurd width.
  auto whole = [&](const std::string& name) {
    const Value* v = vars.get(name);
    if (!v || !v->isNumeric() || v->isBlank()) return 0;
    const int64_t n = v->asDecimal().round(0).toInt64();
    return n > 0 && n < 100000 ? int(n) : 0;
  };
  for (int i = 0; i < kEstimateColumns; ++i) {
    // Variable names count from 1 and the vector from 0: out[0] is read from lgridl1O1 and
    // lgridl1W1. saveEstimateLayout numbers them the same way.
    const std::string n = std::to_string(i + 1);
    out[size_t(i)].position = whole(std::string(kEstimateLayoutPrefix) + "O" + n);
    out[size_t(i)].width = whole(std::string(kEstimateLayoutPrefix) + "W" + n);
  }
  return out;
}

void saveEstimateLayout(runtime::Variables& vars, const std::string& file, const std::vector<ColumnPlace>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    vars.set(std::string(kEstimateLayoutPrefix) + "O" + n, Value::number(Decimal(int64_t(places[i].position))));
    vars.set(std::string(kEstimateLayoutPrefix) + "W" + n, Value::number(Decimal(int64_t(places[i].width))));
  }
  // Saves by prefix, not by the list just written, so when places is shorter than the grid,
  // variables already set for later columns go into the file too.
  vars.saveLike(kEstimateLayoutPrefix).save(file);
}

}  // namespace workorders
