/*
 * Gathers the coded transaction rows for a range of work orders and writes them into the work
 * table the report prints from. statusRows() loads the description tables into Links, then
 * collects estimate, worksheet, voucher, receipt and invoice rows in turn, giving them the shared
 * columns ad1, ad2, billed and com2 that keyOf() sorts on. Rows travel as maps from field name to
 * value, so a source field reaches the table only when statusFields() has a field of that name.
 * statusTable() appends the rows in the order given, so sorting must come first, and it stops at
 * the first value that does not fit.
 */
#include "reports/wostatus.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/catalog.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/convert.h"
#include "xbase/cursor.h"
#include "xbase/error.h"
#include "xbase/value.h"

namespace reports {

namespace {

using xbase::FieldDef;
using xbase::Value;

// The work-order fields of the report table, after which come those of the estimate line.
const char* const kWorkOrderFields[] = {
    "workord", "route",    "roadname",  "loccode",  "fromloc",  "toloc",    "twp",      "beglog",   "endlog",
    "sec",     "distrct",  "replacev",  "wodate",   "stdate",   "enddate",  "pctfb",    "pctloh",   "pctmoh",
    "pdesc",   "completed", "priority", "notes",    "inspector", "indate",  "cond",     "type",     "surfmat",
    "truckpct", "length",  "adt",       "allemptot", "allmattot", "alleqptot", "width", "culv_no",  "bridge",
    "sign_no", "guard_no", "picfile",   "pic1cap",  "picfile2", "pic2cap",  "picfile3", "pic3cap",  "picfile4",
    "pic4cap", "projtype", "vchamt",    "rcpamt",   "invamt",   "payamt",   "poamt"};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can give.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}
// Cuts as well as pads: width 4 turns "AB" into "AB" plus two blanks and "ABCDE" into "ABCD".
// inRange() and keyOf() need this equal length for their text comparisons.
std::string fitted(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Throws instead of returning null, so statusFields() can use the result without a test.
const data::TableDef& catalogued(const char* name) {
  const data::TableDef* t = data::findTable(name);
  if (!t) throw xbase::error(xbase::errc::invalid, std::string("the table ") + name + " is not catalogued");
  return *t;
}

// A missing field and one of another type both give empty text, so callers can ask for fields a
// source table may lack. Nothing is trimmed here; callers that use the text as a key trim it
// themselves.
std::string textOf(const ReportRow& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end() || it->second.type() != Value::Type::Character) return {};
  return it->second.str();
}
// A missing field or one of another type counts as 0, the empty date.
int32_t dateOf(const ReportRow& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() || it->second.type() != Value::Type::Date ? 0 : it->second.julian();
}

// Both ends belong to the range. The order is that of text, not of numbers: from "100" to "200"
// also takes in "1000", because its first three characters match "100" and its fourth sorts after
// a blank.
bool inRange(const std::string& workOrder, const StatusRange& r) {
  const std::string v = fitted(upper(workOrder), 16);
  return v >= fitted(upper(r.fromWorkOrder), 16) && v <= fitted(upper(r.toWorkOrder), 16);
}
// Rows without a date have 0 here, so they pass while fromDate is 0 and drop out as soon as a
// start date is set.
bool inDates(int32_t d, const StatusRange& r) { return d >= r.fromDate && d <= r.toDate; }

// Every visible row of an open cursor, in its current order.
std::vector<ReportRow> rowsOf(xbase::Cursor& c) {
  // The rows are copied out, so they outlive the cursor, which is left at end of file. Code that
  // needs the cursor's position afterwards must set it again.
  std::vector<ReportRow> out;
  for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.scatter());
  return out;
}

// The rows of a sibling table of the data location, read shared; none when it does not exist.
std::vector<ReportRow> siblingRows(xbase::DataSession& tables, const std::string& folder, const char* name,
                                   bool* exists = nullptr) {
  const std::string path = runtime::Session::findFile(folder, std::string(name) + ".dbf");
  if (exists) *exists = !path.empty();
  if (path.empty()) return {};
  // The prefix keeps this temporary alias apart from the names of the form's own tables, which
  // stay open in the same session.
  const std::string alias = std::string("_st_") + name;
  xbase::Cursor& c = tables.open(path, alias);
  std::vector<ReportRow> rows;
  // The alias is closed on failure too; left open, it would stay in the caller's session after the
  // exception.
  try {
    rows = rowsOf(c);
  } catch (...) {
    tables.close(alias);
    throw;
  }
  tables.close(alias);
  return rows;
}

// First row per key text (trailing blanks ignored), one field read from it.
std::map<std::string, ReportRow> firstBy(xbase::Cursor* c, const std::function<std::string(const ReportRow&)>& key) {
  // try_emplace keeps the row already stored under a key, so with duplicates the first in the
  // cursor's current order wins. A null cursor gives an empty map, and lookups in it then yield
  // empty text.
  std::map<std::string, ReportRow> out;
  if (!c) return out;
  for (ReportRow& r : rowsOf(*c)) out.try_emplace(runtime::rtrim(key(r)), std::move(r));
  return out;
}

// The descriptions of employees, materials and equipment.
class Links {
 public:
  // The four tables are read once, up front, so describing a row later is a map lookup that moves
  // no cursor.
  Links(xbase::DataSession& t, const StatusSources& s) : sources_(s) {
    employees_ = firstBy(t.find("dwsfmast"), [](const ReportRow& r) { return textOf(r, "initial01"); });
    // One table holds both kinds of description, told apart by the type in front of the code:
    // material() looks up "M" plus the code and equipment() "E" plus the code.
    costTable_ = firstBy(t.find("mtable"), [](const ReportRow& r) { return textOf(r, "cdtype") + textOf(r, "cd"); });
    inventory_ = firstBy(t.find("raw"), [](const ReportRow& r) { return textOf(r, "tagnum") + textOf(r, "loc"); });
    vehicles_ = firstBy(t.find("vehicle"), [](const ReportRow& r) { return textOf(r, "inv_no"); });
  }
  std::string employee(const ReportRow& row) const { return field(employees_, textOf(row, "emp1"), "name01"); }
  std::string material(const ReportRow& row) const {
    if (sources_.costTableMaterials) return field(costTable_, "M" + textOf(row, "mat1"), "matdesc");
    // The tag is padded to 18 so that the location starts at the 19th character, as in the stored
    // tagnum + loc key: "BOLT" at "YD" becomes "BOLT", 14 blanks, "YD". The two sides match only
    // while tagnum is held at that width.
    return field(inventory_, fitted(textOf(row, "mat1"), 18) + textOf(row, "mat1loc"), "desc");
  }
  std::string equipment(const ReportRow& row) const {
    const std::string eq = textOf(row, "eq1");
    if (sources_.costTableEquipment) return field(costTable_, "E" + eq, "matdesc");
    return runtime::rtrim(field(vehicles_, runtime::rtrim(eq), "make")) + "-" +
           field(vehicles_, runtime::rtrim(eq), "type");
  }

 private:
  static std::string field(const std::map<std::string, ReportRow>& m, const std::string& key, const char* name) {
    // The key is trimmed just as firstBy() trimmed the stored ones; without that, blank-padded
    // field text would find nothing.
    auto it = m.find(runtime::rtrim(key));
    return it == m.end() ? std::string() : runtime::rtrim(textOf(it->second, name));
  }
  StatusSources sources_;
  std::map<std::string, ReportRow> employees_, costTable_, inventory_, vehicles_;
};

Value text(std::string s) { return Value::character(std::move(s)); }

// com2 and matdesc of a part row, by its code: the employee's name on a labour row, the
// description of its material or equipment on the others.
void describe(ReportRow& row, const Links& links) {
  const std::string code = textOf(row, "billed");
  std::string desc;
  if (code == "B" || code == "E") desc = links.material(row);
  if (code == "C" || code == "F") desc = links.equipment(row);
  // The four part codes enter this branch even when no description was found, so com2 and matdesc
  // are then emptied rather than keeping what the source row carried. Code "1" matches neither
  // branch and is left as it is.
  if (!desc.empty() || code == "B" || code == "C" || code == "E" || code == "F") {
    // 30 is the width of matdesc in statusFields(); a longer text would make statusTable() reject
    // the row.
    row["matdesc"] = text(desc.substr(0, 30));
    row["com2"] = text(desc.substr(0, 30));
  } else if (code == "A" || code == "D") {
    row["com2"] = text(links.employee(row));
  }
}

std::string firstChars(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Vouchers and receipts: the voucher's own fields by name, then the status fields.
void addVouchers(std::vector<ReportRow>& out, std::vector<ReportRow> rows, const StatusRange& range,
                 const char* code, const char* amountField) {
  for (ReportRow& r : rows) {
    const std::string project = textOf(r, "project");
    // The project field serves as the work order number here, and both ranges must hold.
    if (!inRange(project, range) || !inDates(dateOf(r, "date"), range)) continue;
    const int32_t date = dateOf(r, "date");
    const std::string comments = textOf(r, "comments");
    r["workord"] = text(project);
    r["ad1"] = text(project);
    r["ad2"] = text(dateKeyText(date));
    r["ad1b"] = text(textOf(r, "code"));
    r["com2"] = text(textOf(r, "vendor"));
    r["billed"] = text(code);
    // A table without an amount field gives zero, so the row still appears in the report.
    r[amountField] = r.count("amount") ? r["amount"] : Value::number({});
    // Long comments are cut to their first 40 characters, not reported as too long.
    r["pdesc"] = text(firstChars(comments, 40));
    out.push_back(std::move(r));
  }
}

std::string keyOf(const ReportRow& r) {
  // Fixed widths make one comparison of the joined text equal to comparing the parts in turn;
  // unpadded, a short work order number would run into the row code. Code "1" sorts before the
  // letters, so a work order's own row leads its group. The date comes last, so it orders rows of
  // the same com2 only.
  return fitted(textOf(r, "ad1"), 30) + fitted(textOf(r, "billed"), 1) + fitted(textOf(r, "com2"), 60) +
         fitted(textOf(r, "ad2"), 30);
}

}  // namespace

std::vector<FieldDef> statusFields() {
  const data::TableDef& project = catalogued("project");
  const data::TableDef& wodetail = catalogued("wodetail");
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  // The first definition of a name wins, whatever its case. A field found in both tables therefore
  // takes the type and width of the work order, and the report's own fields below are added only
  // where the name is still free.
  auto add = [&](const FieldDef& f) {
    if (names.insert(lower(f.name)).second) fields.push_back(f);
  };
  for (const char* name : kWorkOrderFields)
    if (const FieldDef* f = data::findField(project, name)) add(*f);
  for (const FieldDef& f : wodetail.fields) add(f);
  for (FieldDef f : {FieldDef::C("BILLED", 1), FieldDef::C("ad1", 30), FieldDef::C("ad2", 30),
                     FieldDef::C("ad1b", 30), FieldDef::C("com2", 60), FieldDef::C("matdesc", 30),
                     FieldDef::N("emp1otr", 8, 4), FieldDef::N("emp1ot", 9, 2)})
    add(f);
  return fields;
}

std::string dateKeyText(int32_t julian) {
  // Eight blanks sort before any digit, so undated rows come first among rows otherwise equal.
  if (julian <= 0) return std::string(8, ' ');
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  const xbase::Ymd d = xbase::ymdFromJulian(julian);
  // The leading yyyymmdd makes the text sort by date, and the readable part starts at character
  // 10, where the layouts cut it out. The longest result, such as "20260930 September 30, 2026",
  // has 27 characters and fits the 30 of ad2.
  return xbase::dtosFromJulian(julian) + " " + months[d.month - 1] + " " + std::to_string(d.day) + ", " +
         std::to_string(d.year);
}

std::vector<ReportRow> statusRows(xbase::DataSession& tables, const std::string& dataFolder, const StatusRange& range,
                                  const StatusSources& sources,
                                  const std::function<void(const std::string&)>& notice) {
  const Links links(tables, sources);
  if (notice) notice("Select Work Orders");
  std::vector<ReportRow> out;

  // Estimate rows: the work orders of the range with each of their lines, or alone.
  const std::vector<ReportRow> orders = rowsOf(tables.get("project"));
  // Keyed by the text of recnum, so both tables must render the number alike. Equal keys keep
  // their insertion order, which keeps the lines of a work order in table order.
  std::multimap<std::string, ReportRow> lines;  // by estimate number
  for (ReportRow& l : rowsOf(tables.get("wodetail"))) lines.emplace(l["recnum"].toText(), std::move(l));
  std::vector<ReportRow> estimate;
  // The pointers refer into orders, which must stay unchanged while this map is in use.
  std::map<std::string, const ReportRow*> firstOrder;  // by work order number, as stored
  for (const ReportRow& o : orders) firstOrder.try_emplace(runtime::rtrim(textOf(o, "workord")), &o);
  for (const ReportRow& o : orders) {
    if (!inRange(textOf(o, "workord"), range)) continue;
    auto [from, to] = lines.equal_range(o.at("recnum").toText());
    // A work order without lines still goes in once, so that it appears in the report.
    if (from == to) estimate.push_back(o);
    for (auto it = from; it != to; ++it) {
      ReportRow r = o;
      // Where both have a field of the same name, the line's value replaces the work order's.
      for (const auto& [name, v] : it->second)
        if (name != "type") r[name] = v;  // the work order's type stays
      // Estimates have no overtime; the zeros give these rows the same overtime fields as the
      // worksheet rows.
      r["emp1ot"] = Value::number({});
      r["emp1otr"] = Value::number({});
      estimate.push_back(std::move(r));
    }
  }
  for (ReportRow& r : accrpt(estimate)) {
    r["ad1"] = text(textOf(r, "workord"));
    r["ad2"] = text(dateKeyText(dateOf(r, "wodate")));
    if (textOf(r, "billed") == "1") r["com2"] = text("");
    describe(r, links);
    out.push_back(std::move(r));
  }

  // Worksheet lines of both ranges, with the overhead fractions of the first work order of
  // their number (zero when there is none). Compensatory hours are not carried.
  if (notice) notice("Select DWS Records");
  std::vector<ReportRow> worksheet;
  for (ReportRow& l : rowsOf(tables.get("rm3det"))) {
    const std::string project = textOf(l, "project");
    if (!inRange(project, range) || !inDates(dateOf(l, "date"), range)) continue;
    l.erase("emp1cmp");
    worksheet.push_back(std::move(l));
  }
  for (ReportRow& r : accrpt2(worksheet)) {
    const std::string project = textOf(r, "project");
    r["workord"] = text(project);
    r["ad1"] = text(project);
    r["ad2"] = text(dateKeyText(dateOf(r, "date")));
    describe(r, links);
    // The date range does not apply to this lookup: the work order supplies its fractions whatever
    // its own date.
    auto wo = firstOrder.find(runtime::rtrim(project));
    for (const char* f : {"pctfb", "pctmoh", "pctloh"})
      r[f] = wo == firstOrder.end() ? Value::number({}) : wo->second->at(f);
    out.push_back(std::move(r));
  }

  addVouchers(out, siblingRows(tables, dataFolder, "bu2"), range, "G", "vchamt");
  std::vector<ReportRow> receipts;
  // Other types in butran are passed over; a missing table gives no rows and so no receipts.
  for (ReportRow& r : siblingRows(tables, dataFolder, "butran"))
    if (runtime::alltrim(textOf(r, "type")) == "R") receipts.push_back(std::move(r));
  addVouchers(out, std::move(receipts), range, "H", "rcpamt");

  bool haveInvoices = false;
  std::vector<ReportRow> invoices = siblingRows(tables, dataFolder, "ttran", &haveInvoices);
  // The customer table is read only when there is an invoice table to use it.
  if (haveInvoices) {
    std::map<std::string, std::string> customers;
    for (const ReportRow& c : siblingRows(tables, dataFolder, "townr"))
      customers.try_emplace(runtime::rtrim(textOf(c, "unit")), runtime::rtrim(textOf(c, "tname")));
    for (ReportRow& r : invoices) {
      const std::string wo = textOf(r, "workord");
      if (!inRange(wo, range) || !inDates(dateOf(r, "date"), range)) continue;
      auto customer = customers.find(runtime::rtrim(textOf(r, "unit")));
      r["ad1"] = text(wo);
      r["ad2"] = text(dateKeyText(dateOf(r, "date")));
      r["ad1b"] = text(textOf(r, "account"));
      r["com2"] = text(customer == customers.end() ? std::string() : customer->second);
      r["billed"] = text("I");
      // The line's ecost becomes the invoice amount, or zero where the field is absent.
      r["invamt"] = r.count("ecost") ? r["ecost"] : Value::number({});
      r["pdesc"] = text(textOf(r, "item"));
      out.push_back(std::move(r));
    }
  }

  // The sort must be stable: rows with equal keys stay in the order gathered above.
  std::stable_sort(out.begin(), out.end(),
                   [](const ReportRow& a, const ReportRow& b) { return keyOf(a) < keyOf(b); });
  return out;
}

xbase::WorkTable statusTable(const std::string& dataFolder, const std::vector<ReportRow>& rows) {
  xbase::WorkTable work(dataFolder, statusFields());
  xbase::Table& t = work.table();
  for (const ReportRow& row : rows) {
    xbase::Table::Record rec = t.blankRecord();
    for (const auto& [name, v] : row) {
      const int i = t.fieldIndex(name);
      // Names the table does not have are skipped, which is how surplus source fields drop out.
      // Null values leave the blank of the new record.
      if (i < 0 || v.isNull()) continue;
      const FieldDef& f = t.field(i);
      const Value value = xbase::convertForField(v, f);
      const std::string shown = v.type() == Value::Type::Character ? runtime::rtrim(v.str()) : v.toText();
      // Character length is tested on the original text without trailing blanks, so padding does
      // not count as overflow but a real character past the width does.
      bool fits = !(f.isCharacter() && v.type() == Value::Type::Character && shown.size() > f.length);
      if (fits) try {
          t.set(rec, i, value);
        } catch (const xbase::error&) {
          // The error is only noted here, so that both kinds of misfit end in the one message
          // below, which names work order, value and field.
          fits = false;
        }
      if (!fits)
        throw xbase::error(xbase::errc::value, "Work order " + runtime::rtrim(textOf(row, "workord")) + ": the value " +
                                                   runtime::alltrim(shown) + " does not fit the report field " +
                                                   upper(f.name) + " (" + f.type + " " + std::to_string(f.length) +
                                                   (f.decimals ? "." + std::to_string(f.decimals) : "") + ")");
    }
    t.append(rec);
  }
  return work;
}

}  // namespace reports
