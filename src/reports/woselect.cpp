/*
 * Fills the work table BEGFILE that the work order layouts print from, and turns the session's
 * choices into a layout name. The session's bounds become range tests; project is joined to
 * wodetail under them, and orders without lines are added by a second query. The rows stay in
 * memory while they are split by part, given sort and subtotal texts, and ordered by one composed
 * text key. They are then appended in that order, so the print order is the physical order of the
 * table. The cost types also get ACTCOST, with sums from rm3det. BEGFILE is opened last and
 * related to the tables the layouts look up, and an earlier BEGFILE and ACTCOST must be closed
 * before a new build.
 */
#include "reports/woselect.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "data/catalog.h"
#include "reports/accrpt.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/query.h"
#include "xbase/worktable.h"

namespace reports {

namespace {

using xbase::Decimal;
using xbase::Value;
using Row = xbase::Table::Record;

// The setting in cfmatp or cfeqpp that takes descriptions from mtable or mtablee; with another
// value they come from raw or vehicle.
const char* const kCostTable = "Cost Table File";

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Changes a to z only; other bytes, accented letters included, stay as they are, which matches the
// folding in RangeTest::pass.
std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return s;
}

// Counts bytes and never pads; a caller that needs a fixed width has to fill the text itself.
std::string cut(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// STR(n, width, decimals): right-aligned, asterisks when it does not fit.
std::string str(const Value& v, int width, int decimals = 0) {
  // A value that is not numeric prints as zero. With width 8 and 3 decimals, 12.5 gives "
  // 12.500"; 12345 with width 3 gives "***".
  const Decimal d = v.isNumeric() ? v.asDecimal() : Decimal();
  std::string s = d.toFixed(decimals);
  if (int(s.size()) > width) return std::string(size_t(width), '*');
  return std::string(size_t(width) - s.size(), ' ') + s;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// "20240105 January 05, 2024"; blanks for the empty date.
std::string dateKey(const Value& v) {
  // The leading year, month and day make the text sort by date, and the blanks put undated rows
  // first. The longest text, with September, has 27 characters, so it survives the later cut to
  // 30.
  if (v.julian() == 0) return std::string(30, ' ');
  const xbase::Ymd d = xbase::ymdFromJulian(v.julian());
  char day[8];
  std::snprintf(day, sizeof day, "%02d", d.day);
  return xbase::dtosFromJulian(v.julian()) + " " + kMonths[d.month - 1] + " " + day + ", " + std::to_string(d.year);
}

// The test of one range: a character field in upper case over the shorter width, a date with the
// empty date lowest, a number as a number.
struct RangeTest {
  // Stays -1 until rangeTest finds the field; pass must not run before that.
  int field = -1;
  char type = 'C';
  std::string from, to;  // upper case, filled to the bound's width
  Decimal fromN, toN;
  int32_t fromD = 0, toD = 0;

  // Tests one raw record of the table that rangeTest took the field from; a record of another
  // table would be read at the wrong field. Both ends of the range are included.
  bool pass(const xbase::Table& table, const char* row) const {
    if (type == 'D') {
      const int32_t j = table.julian(row, field);
      return j >= fromD && j <= toD;
    }
    if (type == 'C') {
      const std::string_view s = table.text(row, field);
      // The first differing byte decides, and equality over the shorter width passes. Bounds are
      // filled with blanks, so a To of "AB" does not take in "ABC": at the third byte "C" is above
      // the blank.
      auto within = [&s](const std::string& bound, bool lower) {
        const size_t n = std::min(s.size(), bound.size());
        for (size_t i = 0; i < n; ++i) {
          char ch = s[i];
          if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
          // Compared as unsigned, so that bytes from 0x80 up rank above the letters where char is
          // signed.
          const unsigned char x = static_cast<unsigned char>(ch), y = static_cast<unsigned char>(bound[i]);
          if (x != y) return lower ? x > y : x < y;
        }
        return true;
      };
      return within(from, true) && within(to, false);
    }
    // A field without a number is tested as zero.
    const Decimal d = table.number(row, field).value_or(Decimal());
    return !(d < fromN) && !(toN < d);
  }
};

// One From/To pair: the session variables that hold the bounds and the field they limit. The kind
// of comparison is not given here; rangeTest takes it from the field's type.
struct BoundSpec {
  const char* from;
  const char* to;
  const char* field;
  // True tests the wodetail line, false the project row.
  bool line;
  size_t width;  // character bounds: the box's width
};

// A row must pass the whole list. The opno, workcode, emp1, eq1 and mat1 entries are also picked
// out by field name in buildWorkOrderReport, so renaming one of them changes how orders without
// lines are chosen. Width 0 stands for dates and numbers, where it is not used.
const BoundSpec kBounds[] = {
    {"bproject", "eproject", "workord", false, 16},  {"bwodate", "ewodate", "wodate", false, 0},
    {"bcomplete", "ecomplete", "completed", false, 0}, {"bstdate", "estdate", "stdate", false, 0},
    {"brecnum", "erecnum", "recnum", false, 0},       {"bpriority", "epriority", "priority", false, 0},
    {"bopno", "eopno", "opno", true, 3},              {"bworkcode", "eworkcode", "workcode", true, 0},
    {"bemp1", "eemp1", "emp1", true, 5},              {"beq1", "eeq1", "eq1", true, 12},
    {"bmat1", "emat1", "mat1", true, 18},             {"bmat1loc", "emat1loc", "mat1loc", true, 10},
    {"bunit", "eunit", "twp", false, 3},              {"broadname", "eroadname", "roadname", false, 30},
    {"broute", "eroute", "route", false, 7},          {"bloccode", "eloccode", "loccode", false, 15},
    {"bdistrct", "edistrct", "distrct", false, 1},    {"bsec", "esec", "sec", false, 0},
    {"bblog", "eblog", "beglog", false, 0},           {"belog", "eelog", "endlog", false, 0},
    {"bbloc", "ebloc", "fromloc", false, 30},         {"beloc", "eeloc", "toloc", false, 30},
};

// A bound the session does not hold is at its default: blank for a From, all "Z" for a To.
std::string padBound(const runtime::Session& s, const char* name, size_t width, bool to) {
  // The Z filling applies only when the variable is absent. A To that is held but empty is filled
  // with blanks, and then only blank text passes. Text longer than the width is kept whole.
  std::string v = s.vars().has(name) ? upper(s.text(name)) : std::string(to ? width : 0, 'Z');
  if (v.size() < width) v.append(width - v.size(), ' ');
  return v;
}

// Reads the bounds once, so later changes to the session variables do not reach a test already
// made. A field missing from the table throws instead of leaving the range untested.
RangeTest rangeTest(const runtime::Session& s, const BoundSpec& b, const xbase::Cursor& c) {
  RangeTest t;
  t.field = c.fieldIndex(b.field);
  if (t.field < 0) throw xbase::error(xbase::errc::invalid, c.alias() + " has no field " + b.field);
  const xbase::FieldDef& f = c.table().fields()[size_t(t.field)];
  t.type = f.isCharacter() ? 'C' : (f.type == 'D' || f.type == 'T') ? 'D' : 'N';
  if (t.type == 'C') {
    t.from = padBound(s, b.from, b.width, false);
    t.to = padBound(s, b.to, b.width, true);
  } else if (t.type == 'D') {
    auto day = [&s](const char* n, int32_t dflt) {
      const Value* v = s.vars().get(n);
      // A variable that holds something other than a date counts as not set.
      return v && (v->type() == Value::Type::Date || v->type() == Value::Type::DateTime) ? v->julian() : dflt;
    };
    // The empty date has day number 0, so an order without a date passes while From is not set,
    // and drops out once From is a real date.
    t.fromD = day(b.from, 0);
    t.toD = day(b.to, xbase::julianFromYmd(9999, 12, 31));
  } else {
    t.fromN = s.vars().has(b.from) ? s.number(b.from) : Decimal();
    // Without bounds a number has to lie from 0 to 9999999999.
    t.toN = s.vars().has(b.to) ? s.number(b.to) : *Decimal::parse("9999999999");
  }
  return t;
}

// Meant for character bounds, as it compares with the Z filling. For emp1, five wide, "ZZZZZ" is
// the default, while a typed "ZZZZ" becomes "ZZZZ " and counts as a narrowed range.
bool atDefault(const runtime::Session& s, const BoundSpec& b) {
  return runtime::rtrim(padBound(s, b.from, b.width, false)).empty() &&
         padBound(s, b.to, b.width, true) == std::string(b.width, 'Z');
}

bool blank(const Value& v) { return runtime::rtrim(v.str()).empty(); }

// The first row of a linked table for each key, trailing blanks ignored.
class Link {
 public:
  // Reads the whole table into memory once, so the lookups per report row need no seek. A null
  // cursor gives an empty map, and lookups then return empty text; this serves both for tables
  // that are not open and for descriptions the report does not need.
  Link(xbase::Cursor* c, const std::function<std::string(const xbase::Cursor&)>& key,
       const std::function<std::string(const xbase::Cursor&)>& value) {
    if (!c) return;
    // try_emplace keeps the value already there, so of duplicate keys the first in the cursor's
    // order wins. The loop leaves the cursor at the end of its table.
    for (c->goTop(); !c->eof(); c->skip(1)) map_.try_emplace(runtime::rtrim(key(*c)), value(*c));
  }
  std::string operator()(const std::string& key) const {
    auto it = map_.find(runtime::rtrim(key));
    return it == map_.end() ? std::string() : it->second;
  }

 private:
  std::unordered_map<std::string, std::string> map_;
};

// Finds a report column by name. The name must be given in lower case, since only the field's own
// name is folded; of two equal names the first is returned.
struct Columns {
  explicit Columns(const std::vector<xbase::FieldDef>& fields) : fields_(fields) {}
  int operator()(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (xbase::lowerAscii(fields_[i].name) == name) return int(i);
    throw xbase::error(xbase::errc::invalid, "The report table has no field " + std::string(name));
  }
  // A reference, so the field list must outlive this object.
  const std::vector<xbase::FieldDef>& fields_;
};

// Copies the fields of a source row into a report row: the bytes where both tables store the
// field alike (type, width, decimals, no null bit, not a memo), else the value.
class RowCopy {
 public:
  // Each pair is report column, then source field. The choice between bytes and value is made once
  // here, so copy must be given a cursor on a table with the same structure as from.
  RowCopy(xbase::Table& to, const xbase::Table& from, const std::vector<std::pair<int, int>>& pairs) : to_(to) {
    for (auto [t, f] : pairs) {
      const xbase::FieldDef& a = to.fields()[size_t(t)];
      const xbase::FieldDef& b = from.fields()[size_t(f)];
      const bool alike = a.type == b.type && a.length == b.length && a.decimals == b.decimals && !a.isMemo() &&
                         a.nullBit < 0 && b.nullBit < 0 && a.varLengthBit < 0 && b.varLengthBit < 0;
      if (alike)
        bytes_.push_back({a.offset, b.offset, a.length});
      else
        values_.emplace_back(t, f);
    }
  }
  void copy(const xbase::Cursor& from, xbase::Table::Record& r) {
    if (!bytes_.empty()) {
      // The last record read is kept. In the join one project row meets several lines, and its
      // bytes are then read only once for them.
      if (from.recno() != recno_ || read_.bytes.empty()) {
        from.table().read(uint32_t(from.recno()), read_);
        recno_ = from.recno();
      }
      for (const Span& s : bytes_) std::memcpy(r.bytes.data() + s.to, read_.bytes.data() + s.from, s.length);
    }
    // Memos, nullable fields and fields that differ in size go through the cursor, which must
    // therefore still stand on the row being copied.
    for (auto [t, f] : values_) to_.set(r, t, from.get(f));
  }

 private:
  struct Span {
    uint32_t to, from, length;
  };
  xbase::Table& to_;
  std::vector<Span> bytes_;
  std::vector<std::pair<int, int>> values_;
  xbase::Table::Record read_;
  int64_t recno_ = -1;
};

// Offered for both sort and subtotal. keyOf and described compare these exact words, so a changed
// spelling would fall through to the "##" key.
const char* const kOrderFields[] = {"Work Code", "Road Name", "Route",    "Priority",  "Date",
                                    "Work Order", "Employee", "Material", "Equipment", "Road Section"};

}  // namespace

// The position in this list picks the layout pair in woLayoutName, so a new or moved type needs
// the same change there. The texts are also compared literally where rows are split, reduced or
// given actual costs.
const std::vector<std::string>& woReportTypes() {
  static const std::vector<std::string> v = {"Work Order Report",
                                             "Force Account Project Assessment Form",
                                             "Generic Project Assessment Form",
                                             "Estimate Detail",
                                             "Estimate Summary",
                                             "Work Order Listing",
                                             "Cost Comparison Report",
                                             "Cost Comparison Summary",
                                             "Work Order Report With Pictures"};
  return v;
}
const std::vector<std::string>& woSortChoices() {
  static const std::vector<std::string> v(std::begin(kOrderFields), std::end(kOrderFields));
  return v;
}
const std::vector<std::string>& woSubtotalChoices() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> c(std::begin(kOrderFields), std::end(kOrderFields));
    // "Nothing" has no branch in keyOf and gets the constant "##", which puts all rows in one
    // subtotal group.
    c.insert(c.end(), {"Any Change in Road Location", "Estimate", "Nothing"});
    return c;
  }();
  return v;
}

// These types need the rm3det sums in ACTCOST.
bool isCostType(const std::string& type) {
  return type == "Cost Comparison Report" || type == "Cost Comparison Summary";
}
// For these types the lines are split by part, and the part's code and description are filled in.
bool isSplitType(const std::string& type) {
  return isCostType(type) || type == "Force Account Project Assessment Form" ||
         type == "Generic Project Assessment Form";
}

// Pairs each type with its layout without and with townships. "Estimate Detail" is at index 3, so
// it gives "estdts", or "estdtst" by township. A type not in the list, an empty one included,
// gives "project".
std::string woLayoutName(const WoChoices& c) {
  static const std::pair<const char*, const char*> names[] = {
      {"project", "project"},   {"hb87rpt", "hb87rpt1"}, {"genprpt", "genprpt1"},   {"estdts", "estdtst"},
      {"estsums", "estsumst"},  {"project1", "project1t"}, {"estcomp", "estcompt"}, {"estcmps", "estcmpst"},
      {"projectp", "projectp"}};
  const auto& types = woReportTypes();
  const size_t i = size_t(std::find(types.begin(), types.end(), c.type) - types.begin());
  if (i >= types.size()) return "project";
  return c.township ? names[i].second : names[i].first;
}

// A choice the session does not hold keeps the default set in WoChoices. Texts are trimmed, as
// they are later compared as whole words.
WoChoices woChoices(const runtime::Session& s) {
  WoChoices c;
  auto get = [&s](const char* n, std::string& out) {
    if (s.vars().has(n)) out = runtime::alltrim(s.text(n));
  };
  get("rpt_type2", c.type);
  get("rpt_srt2", c.sort);
  get("rpt_sub2", c.subtotal);
  std::string twp = "No";
  get("rpt_twp2", twp);
  // Only the exact word "Yes" turns townships on.
  c.township = twp == "Yes";
  return c;
}

// The overtime rate applies to both ot and cmp. With 8 hours at 20, ot 2, cmp 1 and an overtime
// rate of 30, labour is 160 + 60 + 30 = 250. The three amounts are rounded to cents here, before
// they are summed.
ActualLine actualOf(const Decimal& reg, const Decimal& rate, const Decimal& ot, const Decimal& cmp,
                    const Decimal& otRate, const Decimal& qty, const Decimal& unitCost, const Decimal& eqCost,
                    const Decimal& eqHours) {
  return {(reg * rate + ot * otRate + cmp * otRate).round(2), (qty * unitCost).round(2), (eqCost * eqHours).round(2)};
}

void closeWorkOrderReport(xbase::DataSession& tables) {
  // The relations go first, so that BEGFILE no longer points at ACTCOST or the lookup tables while
  // the two are closed.
  if (xbase::Cursor* b = tables.find("BEGFILE")) b->clearRelations();
  for (const char* alias : {"BEGFILE", "ACTCOST"}) {
    // The try stands inside the loop, so a failure on BEGFILE does not keep ACTCOST from being
    // closed.
    try {
      if (tables.used(alias)) tables.close(alias);
    } catch (const std::exception&) {
      // A failed write-back of a work table loses nothing; its files go with the session.
    }
  }
}

// Rebuilds the report data and leaves BEGFILE selected on its first row. The previous report is
// closed before anything is checked, so after an exception the old data is gone as well. timings
// may be null.
void buildWorkOrderReport(const runtime::Session& s, xbase::DataSession& tables, const WoChoices& c,
                          WoTimings* timings) {
  closeWorkOrderReport(tables);
  auto started = std::chrono::steady_clock::now();
  xbase::Cursor& project = tables.get("project");
  xbase::Cursor& wodetail = tables.get("wodetail");
  const data::TableDef* def = data::findTable("begfile");
  if (!def) throw xbase::error(xbase::errc::invalid, "The report table BEGFILE is not defined");
  const std::vector<xbase::FieldDef>& fields = def->fields;
  const Columns col(fields);
  const std::string folder = s.dataFolder();
  xbase::WorkTable work(folder, fields);
  xbase::Table& t = work.table();
  const Row blankRow = t.blankRecord();

  // The ranges, split by the table they test.
  std::vector<RangeTest> woTests, lineTests, ownCodeTests;
  // Orders without lines are reported only while this stays true.
  bool linesAtDefault = true;
  for (const BoundSpec& b : kBounds) {
    (b.line ? lineTests : woTests).push_back(rangeTest(s, b, b.line ? wodetail : project));
    const std::string f = b.field;
    if (f == "opno" || f == "workcode") ownCodeTests.push_back(rangeTest(s, b, project));
    // A narrowed range on employee, equipment or material asks for something only a line can have,
    // so orders without lines then drop out. A range on opno or workcode does not do this, since
    // the order has its own values to test.
    if ((f == "emp1" || f == "eq1" || f == "mat1") && !atDefault(s, b)) linesAtDefault = false;
  }
  // The work order's tests are run once per work order, not once per line.
  int64_t lastRecno = -1;
  bool lastPass = false;
  xbase::Table::Record woRow, lineRow;
  // Also leaves the order's raw bytes in woRow, which the second query reads right after this
  // call.
  auto woPasses = [&](const xbase::Cursor& p) {
    if (p.recno() != lastRecno) {
      lastRecno = p.recno();
      p.table().read(uint32_t(p.recno()), woRow);
      lastPass = std::all_of(woTests.begin(), woTests.end(),
                             [&](const RangeTest& t) { return t.pass(p.table(), woRow.bytes.data()); });
    }
    return lastPass;
  };
  auto key = [](const xbase::Cursor& x) { return x.get("recnum"); };

  // Which field of the report table each source field fills.
  std::vector<std::pair<int, int>> fromProject, fromLines;  // report column, source field
  std::vector<int> projectOwn;                              // opno, workcode, recnum of the work order
  const data::TableDef* lineDef = data::findTable("wodetail");
  // The code relies on the field order of begfile: project fields, then as many fields as wodetail
  // has, then six that are copied from neither. With 100 fields, 30 of them for wodetail, 0 to 63
  // come from project and 64 to 93 from the line. The subtraction is unsigned, so begfile must
  // have at least that many fields.
  const size_t firstLineField = fields.size() - 6 - (lineDef ? lineDef->fields.size() : 0);
  for (size_t i = 0; i < fields.size() - 6; ++i) {
    const std::string name = xbase::lowerAscii(fields[i].name);
    const bool lineField = i >= firstLineField;
    xbase::Cursor& src = lineField ? wodetail : project;
    const int f = src.fieldIndex(name);
    // A report field its source lacks is not an error; it stays blank.
    if (f < 0) continue;
    (lineField ? fromLines : fromProject).emplace_back(int(i), f);
    if (lineField && (name == "opno" || name == "workcode" || name == "recnum"))
      projectOwn.push_back(project.fieldIndex(name));
  }

  RowCopy projectCopy(t, project.table(), fromProject), lineCopy(t, wodetail.table(), fromLines);
  std::vector<Row> rows;
  {
    xbase::Query q(project);
    q.join(wodetail, key, key).where([&](const xbase::Cursor& p) {
      // The order is tested before the line because its answer is remembered per record, which
      // spares reading the lines of an order already refused.
      if (!woPasses(p)) return false;
      wodetail.table().read(uint32_t(wodetail.recno()), lineRow);
      return std::all_of(lineTests.begin(), lineTests.end(),
                         [&](const RangeTest& t) { return t.pass(wodetail.table(), lineRow.bytes.data()); });
    });
    // The column exists for its side effect: it runs for the joined rows that passed and collects
    // them while both cursors stand on the pair. Its value is not used.
    q.column(xbase::FieldDef::L("x"), [&] {
      Row r = blankRow;
      projectCopy.copy(project, r);
      lineCopy.copy(wodetail, r);
      rows.push_back(std::move(r));
      return Value::logical(true);
    });
    // Runs the query; the rows wanted are the ones gathered in the vector.
    q.rows();
  }
  if (linesAtDefault) {
    lastRecno = -1;
    const int opno = col("opno"), workcode = col("workcode"), recnum = col("recnum");
    // The other half of an outer join: orders that have no wodetail line at all. Their opno and
    // workcode ranges are tested on the project row, after woPasses has loaded it.
    xbase::Query q(project);
    q.antiJoin(wodetail, key, key).where([&](const xbase::Cursor& p) {
      return woPasses(p) && std::all_of(ownCodeTests.begin(), ownCodeTests.end(), [&](const RangeTest& t) {
               return t.pass(p.table(), woRow.bytes.data());
             });
    });
    // No line is copied here, so the line fields stay blank. opno, workcode and recnum are set
    // from the order itself, as the sort keys and the relations below read them.
    q.column(xbase::FieldDef::L("x"), [&] {
      Row r = blankRow;
      projectCopy.copy(project, r);
      for (auto [name, to] : {std::pair{"opno", opno}, {"workcode", workcode}, {"recnum", recnum}})
        t.set(r, to, project.get(name));
      rows.push_back(std::move(r));
      return Value::logical(true);
    });
    q.rows();
  }

  const int billed = col("billed"), ad1 = col("ad1"), ad2 = col("ad2"), ad1b = col("ad1b"), com2 = col("com2"),
            matdesc = col("matdesc");
  const int emp1 = col("emp1"), eq1 = col("eq1"), mat1 = col("mat1"), mat1loc = col("mat1loc"), recnum = col("recnum");
  auto value = [&t](const Row& r, int i) { return t.get(r, i); };
  auto text = [&t](const Row& r, int i) { return t.get(r, i).str(); };
  auto setText = [&t](Row& r, int i, const std::string& v) { t.setText(r, i, v); };

  // The part split: labour, material, equipment, then the rows without a part.
  if (isSplitType(c.type)) {
    // Indexed by LinePart, as are the codes below, so both must keep the order of that enum:
    // labour, material, equipment.
    const int partField[] = {emp1, mat1, eq1};
    static const char* const codes[] = {"A", "B", "C"};
    rows = splitParts(
        rows, [&](const Row& r, LinePart p) { return !blank(value(r, partField[int(p)])); },
        [&](const Row& r, const LinePart* p) {
          // Works on a copy, since one source row may be needed for several parts. A row without a
          // part gets the code "1", which sorts ahead of "A", "B" and "C" within its order.
          Row x = r;
          setText(x, billed, p ? codes[int(*p)] : "1");
          if (p) setText(x, ad1b, text(r, partField[int(*p)]));
          return x;
        },
        true);
  }

  // Actual costs per estimate number, from every worksheet line.
  std::optional<xbase::WorkTable> actual;
  // The report's ranges are not applied to these sums; they cover rm3det as a whole, and the
  // relation on recnum later picks the ones that are printed.
  if (isCostType(c.type)) {
    xbase::Cursor& det = tables.get("rm3det");
    std::map<Decimal, ActualLine> sums;
    // A missing amount field counts as zero. Only estnum is required, since without it the sums
    // could not be assigned.
    auto num = [&det](int f) { return f < 0 ? Decimal() : det.get(f).asDecimal(); };
    const int fEst = det.fieldIndex("estnum"), fReg = det.fieldIndex("emp1reg"), fRate = det.fieldIndex("emp1rate"),
              fOt = det.fieldIndex("emp1ot"), fCmp = det.fieldIndex("emp1cmp"), fOtr = det.fieldIndex("emp1otr"),
              fQty = det.fieldIndex("mat1qty"), fCost = det.fieldIndex("mat1cost"), fEqc = det.fieldIndex("eq1cost"),
              fEqh = det.fieldIndex("eq1hrs");
    if (fEst < 0) throw xbase::error(xbase::errc::invalid, "rm3det has no field estnum");
    {
      xbase::SessionBatch batch(std::vector<xbase::Cursor*>{&det});
      for (det.goTop(); !det.eof(); det.skip(1)) {
        const ActualLine l =
            actualOf(num(fReg), num(fRate), num(fOt), num(fCmp), num(fOtr), num(fQty), num(fCost), num(fEqc), num(fEqh));
        // Adds amounts already rounded: three lines of 0.334 give 0.33 each and 0.99 in all, not
        // the 1.00 that rounding at the end would give.
        ActualLine& t = sums[num(fEst)];
        t.labour += l.labour;
        t.material += l.material;
        t.equipment += l.equipment;
      }
    }
    const data::TableDef* ac = data::findTable("actcost");
    if (!ac) throw xbase::error(xbase::errc::invalid, "The actual cost table ACTCOST is not defined");
    actual.emplace(folder, ac->fields);
    xbase::Table& at = actual->table();
    for (const auto& [est, l] : sums) {
      xbase::Table::Record r = at.blankRecord();
      // Written by position, so actcost must start with the estimate number, labour, material and
      // equipment in that order. The map leaves one row per estimate.
      at.setNumber(r, 0, est);
      at.setNumber(r, 1, l.labour);
      at.setNumber(r, 2, l.material);
      at.setNumber(r, 3, l.equipment);
      at.append(r);
    }
    at.flush();
    // The relation from BEGFILE seeks on this tag by number.
    at.index().createTag({"ESTNUM", "estnum"});
  }
  if (timings) timings->selection = msSince(started);
  started = std::chrono::steady_clock::now();

  // Sort key, subtotal key and location text.
  auto keyOf = [&](const std::string& choice, const Row& r) -> std::string {
    if (choice == "Work Code") return text(r, col("opno")) + str(value(r, col("workcode")), 8, 3);
    if (choice == "Road Name") return text(r, col("roadname"));
    if (choice == "Route") return text(r, col("route"));
    if (choice == "Priority") return str(value(r, col("priority")), 3);
    if (choice == "Date") return dateKey(value(r, col("wodate")));
    if (choice == "Work Order") return text(r, col("workord"));
    if (choice == "Employee") return text(r, emp1);
    if (choice == "Material") return text(r, mat1);
    if (choice == "Equipment") return text(r, eq1);
    if (choice == "Road Section") return text(r, col("loccode"));
    if (choice == "Estimate") return str(value(r, recnum), 10);
    if (choice == "Any Change in Road Location")
      return str(value(r, col("beglog")), 8, 4) + str(value(r, col("endlog")), 8, 4) + text(r, col("loccode"));
    return "##";
  };
  // When both choices are the same, the subtotal key becomes "##", so the rows are not grouped
  // twice by one value.
  const bool sameKey = c.subtotal == c.sort;
  const bool byLocation = c.subtotal == "Any Change in Road Location";

  // Descriptions from the linked tables.
  const bool costMaterials = runtime::alltrim(s.vars().has("cfmatp") ? s.text("cfmatp") : "") == kCostTable;
  const bool costEquipment = runtime::alltrim(s.vars().has("cfeqpp") ? s.text("cfeqpp") : "") == kCostTable;
  auto field = [](const xbase::Cursor& x, const char* n) { return x.get(n).str(); };
  const bool needsWork = c.sort == "Work Code" || c.subtotal == "Work Code";
  const bool needsEmp = c.sort == "Employee" || c.subtotal == "Employee";
  const bool split = isSplitType(c.type);
  const bool needsMat = split || c.sort == "Material" || c.subtotal == "Material";
  const bool needsEq = split || c.sort == "Equipment" || c.subtotal == "Equipment";
  // The key must be built just as keyOf builds "Work Code": opno, then the number in 8 places with
  // 3 decimals. Opno "ABC" with 12.5 gives "ABC  12.500" on both sides.
  Link workDesc(needsWork ? tables.find("moptab") : nullptr,
                [](const xbase::Cursor& x) { return x.get("opno").str() + str(x.get("opcode"), 8, 3); },
                [&](const xbase::Cursor& x) { return field(x, "opdesc"); });
  Link empName(needsEmp ? tables.find("dwsfmast") : nullptr, [&](const xbase::Cursor& x) { return field(x, "initial01"); },
               [&](const xbase::Cursor& x) { return field(x, "name01"); });
  auto cdplus = [&](const xbase::Cursor& x) { return field(x, "cdtype") + field(x, "cd"); };
  auto matdescOf = [&](const xbase::Cursor& x) { return field(x, "matdesc"); };
  Link matCost(needsMat && costMaterials ? tables.find("mtable") : nullptr, cdplus, matdescOf);
  // The tag number keeps its trailing blanks before the location is added, so a match needs tagnum
  // and mat1 to have the same width.
  Link matInv(needsMat && !costMaterials ? tables.find("raw") : nullptr,
              [&](const xbase::Cursor& x) { return field(x, "tagnum") + field(x, "loc"); },
              [&](const xbase::Cursor& x) { return field(x, "desc"); });
  Link eqCost(needsEq && costEquipment ? tables.find("mtablee") : nullptr, cdplus, matdescOf);
  Link vehMake(needsEq && !costEquipment ? tables.find("vehicle") : nullptr,
               [&](const xbase::Cursor& x) { return field(x, "inv_no"); },
               [&](const xbase::Cursor& x) { return field(x, "make"); });
  Link vehType(needsEq && !costEquipment ? tables.find("vehicle") : nullptr,
               [&](const xbase::Cursor& x) { return field(x, "inv_no"); },
               [&](const xbase::Cursor& x) { return field(x, "type"); });
  auto materialDesc = [&](const Row& r) {
    return costMaterials ? matCost("M" + text(r, mat1)) : matInv(text(r, mat1) + text(r, mat1loc));
  };
  // Gives the text shown for a group, code first and then description. It also becomes the sort
  // text, so rows still sort by code first. Choices without a description return the plain key.
  auto described = [&](const std::string& choice, const Row& r, const std::string& plain) {
    if (choice == "Work Code") return runtime::rtrim(plain) + "-" + workDesc(plain);
    if (choice == "Employee") return runtime::rtrim(text(r, emp1)) + "-" + empName(text(r, emp1));
    if (choice == "Material") return runtime::rtrim(text(r, mat1)) + "-" + materialDesc(r);
    if (choice == "Equipment") {
      const std::string code = runtime::rtrim(text(r, eq1));
      // The added blanks do not affect the match, because Link trims the end of the key.
      if (costEquipment) return code + "-" + eqCost("E" + text(r, eq1) + "      ");
      // A vehicle that is not found still keeps both dashes: "T12" gives "T12--".
      const std::string make = vehMake(code);
      return code + "-" + (make.empty() ? std::string() : make) + "-" + vehType(code);
    }
    return plain;
  };
  auto isDescribed = [](const std::string& ch) {
    return ch == "Work Code" || ch == "Employee" || ch == "Material" || ch == "Equipment";
  };

  // Holds sort keys and row numbers, so that sorting moves these small pairs and not the full
  // records.
  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    std::string k1 = keyOf(c.sort, r);
    if (isDescribed(c.sort)) k1 = described(c.sort, r, k1);
    std::string k2 = sameKey ? "##" : keyOf(c.subtotal, r);
    if (!sameKey && isDescribed(c.subtotal)) k2 = described(c.subtotal, r, k2);
    // Cut after the description is added, so a long code leaves less room for its description.
    k1 = cut(k1, 30);
    k2 = cut(k2, 30);
    std::string loc = byLocation ? cut(text(r, col("fromloc")) + text(r, col("toloc")), 60) : std::string();
    setText(r, ad1, k1);
    setText(r, ad2, k2);
    setText(r, com2, loc);
    // Code "B" takes the material's description and "C" the equipment's; rows coded "A" or "1"
    // keep matdesc as it is.
    if (split) {
      const std::string code = text(r, billed);
      if (code == "B") setText(r, matdesc, cut(materialDesc(r), 30));
      if (code == "C") {
        std::string d;
        if (costEquipment) {
          d = eqCost("E" + text(r, eq1) + "      ");
        } else {
          const std::string no = runtime::rtrim(text(r, eq1));
          d = runtime::rtrim(vehMake(no)) + "-" + vehType(no);
        }
        setText(r, matdesc, cut(d, 30));
      }
    }
    // The order key over the values the fields now hold, as the table stores them.
    auto fitted = [&](int f, const std::string& v) {
      std::string x = cut(v, fields[size_t(f)].length);
      x.resize(fields[size_t(f)].length, ' ');
      return x;
    };
    std::string k = c.township ? text(r, col("twp")) : std::string();
    // Ranks by township if chosen, then sort text, location, subtotal text and estimate number.
    // The number is right-aligned in 10 places, so 95 comes before 100, and it keeps rows that are
    // equal so far together by order.
    k += fitted(ad1, k1) + fitted(com2, loc) + fitted(ad2, k2) + str(value(r, recnum), 10);
    // Within one order the parts then follow by code, and within a part by the employee, material
    // or equipment code.
    if (split) k += fitted(billed, text(r, billed)) + fitted(ad1b, text(r, ad1b));
    order.emplace_back(std::move(k), i);
  }
  // Stable, so rows with equal keys keep the order in which they were gathered. The comparison is
  // by byte, hence upper case before lower case.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // One row per work order for the two work order reports.
  const bool onePerOrder = c.type == "Work Order Report" || c.type == "Work Order Report With Pictures";
  {
    std::vector<xbase::Table::Record> out;
    out.reserve(order.size());
    std::optional<Decimal> previous;
    for (const auto& [k, i] : order) {
      Row& r = rows[i];
      const Decimal est = value(r, recnum).asDecimal();
      // Compares only with the row just before, so repeats are dropped within a run of equal
      // numbers. This depends on the sort above.
      const bool same = previous && *previous == est;
      previous = est;
      if (onePerOrder && same) continue;
      r.recno = 0;
      out.push_back(std::move(r));
    }
    // The records were moved to out; the emptied vector is released before the table is written.
    rows.clear();
    rows.shrink_to_fit();
    // With no rows selected the table stays empty, and BEGFILE is still opened so that the layouts
    // find it.
    if (!out.empty()) t.appendRows(out);
    t.flush();
  }
  if (timings) timings->ordering = msSince(started);

  xbase::Cursor& begfile = work.openIn(tables, "BEGFILE");
  // ACTCOST exists only for the cost types. Its order is set before the relation, which seeks
  // through it with the numeric recnum.
  if (actual) {
    xbase::Cursor& ac = actual->openIn(tables, "ACTCOST");
    runtime::setOrder(ac, "ESTNUM");
    begfile.setRelation(ac, [](const xbase::Cursor& b) { return b.get("recnum"); });
  }
  // The work order's own row, for the work order form's print layouts.
  if (xbase::Cursor* p = tables.find("project"); p && runtime::setOrder(*p, "recnum"))
    begfile.setRelation(*p, [](const xbase::Cursor& b) { return Value::character(str(b.get("recnum"), 10)); });
  // This table and the two below are optional and are linked through the order they already have;
  // none is set here. One that is not open is left out.
  if (xbase::Cursor* m = tables.find("moptab"))
    begfile.setRelation(*m, [](const xbase::Cursor& b) {
      // The same key form as in the "Work Code" sort, so the order active on moptab has to use
      // opno and an 8.3 number.
      return Value::character(b.get("opno").str() + str(b.get("workcode"), 8, 3));
    });
  if (xbase::Cursor* e = tables.find("dwsfmast"))
    begfile.setRelation(*e, [](const xbase::Cursor& b) { return b.get("emp1"); });
  if (xbase::Cursor* tw = tables.find("town"))
    begfile.setRelation(*tw, [](const xbase::Cursor& b) { return b.get("twp"); });
  // Done last, so that the caller starts on the first report row with the relations already in
  // place.
  tables.select("BEGFILE");
  begfile.goTop();
}

}  // namespace reports
