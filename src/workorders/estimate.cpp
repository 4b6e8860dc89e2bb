#include "workorders/estimate.h"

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

// A lookup by a key of one of the cursor's tags: the row found, with the cursor's order and
// pointer as they were. Keys are given at the tag's full width, so a seek finds only equal keys;
// a prefix lookup (the inventory item without a location) finds the first row whose key begins
// with the key, as SEEK does with SET EXACT OFF.
class Seeker {
 public:
  Seeker(xbase::DataSession& data, const char* alias, const char* tag)
      : data_(data), c_(data.find(alias)), tag_(tag) {}
  std::optional<Row> find(const std::string& key, bool prefix = false) {
    if (!c_) return std::nullopt;
    xbase::PointerGuard keep(*c_);
    const std::string before = c_->orderName();
    const bool same = xbase::lowerAscii(before) == tag_;
    std::optional<Row> out;
    const bool exact = data_.settings().exact;
    data_.settings().exact = exact && !prefix;
    try {
      if ((same || runtime::setOrder(*c_, tag_)) && c_->seek(Value::character(key))) out = c_->scatter(false);
    } catch (...) {
      data_.settings().exact = exact;
      throw;
    }
    data_.settings().exact = exact;
    if (!same) runtime::setOrder(*c_, before);
    return out;
  }

 private:
  xbase::DataSession& data_;
  xbase::Cursor* c_;
  std::string tag_;
};

size_t widthOf(xbase::Cursor* c, const char* field) {
  const int i = c ? c->fieldIndex(field) : -1;
  return i < 0 ? 0 : c->table().field(i).length;
}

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
    if (r > 0 && !was.isBlank() && was.asDecimal() == recnum) return true;
  }
  return false;
}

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
  if (costs) costs->clearFilter();
  Seeker rates(data, "dwsfmast", "initial");
  Seeker table(data, "mtable", "cdplus");
  Seeker vehicles(data, "vehicle", "inv_no");
  Seeker stock(data, "raw", "rtag");

  std::vector<int64_t> rows;
  {
    xbase::PointerGuard keep(*lines);
    const std::string before = lines->orderName();
    const bool same = xbase::lowerAscii(before) == "recnum";
    if (same || runtime::setOrder(*lines, "recnum")) {
      lines->seek(Value::number(recnum));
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
    std::vector<std::pair<const char*, Value>> puts;
    const std::string emp = lines->get("emp1").str();
    if (!runtime::alltrim(emp).empty()) {
      if (auto e = rates.find(runtime::padTo(runtime::rtrim(emp), widthOf(data.find("dwsfmast"), "initial01"))))
        puts.emplace_back("emp1rate", (*e)["rate01"]);
    }
    const std::string eq = lines->get("eq1").str();
    if (!runtime::alltrim(eq).empty()) {
      if (auto c = table.find("E" + runtime::padTo(eq, 18))) {
        puts.emplace_back("eq1cost", (*c)["unit"]);
      } else {
        // The vehicle number is the code without its trailing blanks, at the number's width.
        const std::string code = runtime::rtrim(eq);
        const size_t width = widthOf(data.find("vehicle"), "inv_no");
        if (code.size() <= width)
          if (auto v = vehicles.find(runtime::padTo(code, width))) puts.emplace_back("eq1cost", (*v)["rental"]);
      }
    }
    const std::string mat = lines->get("mat1").str();
    if (!runtime::alltrim(mat).empty()) {
      if (auto c = table.find("M" + runtime::padTo(mat, 18))) {
        puts.emplace_back("mat1cost", (*c)["unit"]);
        puts.emplace_back("unittype", (*c)["unittype"]);
      } else {
        const std::string loc = lines->get("mat1loc").str();
        const bool anyLocation = runtime::alltrim(loc).empty();
        std::string key = runtime::padTo(mat, 18);
        if (!anyLocation) key += runtime::padTo(loc, 10);
        if (auto i = stock.find(key, anyLocation)) {
          puts.emplace_back("mat1cost", (*i)["acost"]);
          puts.emplace_back("mat1loc", (*i)["loc"]);
          puts.emplace_back("unittype", (*i)["units"]);
        }
      }
    }
    bool changed = false;
    for (const auto& [field, v] : puts) {
      const int i = lines->fieldIndex(field);
      if (i < 0) continue;
      const Value now = lines->get(i);
      const bool same = v.isNumeric() ? (now.isNumeric() && now.asDecimal() == v.asDecimal())
                                      : sameText(now.str(), v.str());
      if (same) continue;
      try {
        lines->replace(i, v);
        changed = true;
      } catch (const xbase::error& e) {
        out.problems.push_back(e.what());
      }
    }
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
  auto whole = [&](const std::string& name) {
    const Value* v = vars.get(name);
    if (!v || !v->isNumeric() || v->isBlank()) return 0;
    const int64_t n = v->asDecimal().round(0).toInt64();
    return n > 0 && n < 100000 ? int(n) : 0;
  };
  for (int i = 0; i < kEstimateColumns; ++i) {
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
  vars.saveLike(kEstimateLayoutPrefix).save(file);
}

}  // namespace workorders
