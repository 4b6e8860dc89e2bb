/*
 * Defines the two payroll employee pickers and the pay type picker, with the work done after a row
 * is chosen. Choosing an employee for the rate record dwsfmast runs one shared routine that writes
 * the name and social security number, fills fields that are still empty, looks up the pay type's
 * accounts and finally warns of a repeated number. The lookups in paytab and dwsfmast go through
 * temporary cursors under unused aliases, so cursors already open keep their row and order. The
 * pay type picker works mostly through companion entries, with a hook for the worksheet's rates.
 */
#include "resources/payrollpickers.h"

#include "lookups/targets.h"
#include "runtime/datapath.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::Guard;
using xbase::Value;

const QString kPayrollCaption = QStringLiteral("Select Employee from Employee Master File (Payroll)");

// Character values come back as stored, trailing blanks included, and other types are converted,
// so callers trim before comparing.
std::string textOf(const xbase::Cursor& row, const char* field) {
  Value v = row.get(field);
  return v.type() == Value::Type::Character ? v.str() : v.toText();
}

// Tells whether a field may be filled. Text is tested for blanks, a number for zero, and other
// types by their own empty test.
bool isBlankValue(const std::optional<Value>& v) {
  if (!v) return false;  // no such field: nothing to fill
  if (v->type() == Value::Type::Character) return runtime::isBlank(v->str());
  if (v->isNumeric()) return v->asDecimal() == xbase::Decimal();
  return v->empty();
}

// Writes the field of the rate record only while it is blank (text) or zero (number).
void fillEmpty(const lookups::LookupContext& ctx, const std::string& field, const Value& v) {
  const std::string target = "dwsfmast." + field;
  // A field the record lacks counts as not blank here, so it is never written.
  if (isBlankValue(lookups::readTarget(ctx, target))) lookups::writeField(ctx, target, v);
}

// The regular and overtime accounts of the pay type `code`; blank when paytab lacks it.
std::pair<Value, Value> payTypeAccounts(const lookups::LookupContext& ctx, const std::string& code) {
  const Value blank = Value::character("");
  if (runtime::isBlank(code)) return {blank, blank};
  std::string path;
  // A paytab.dbf that cannot be located just means no accounts. Only this step is covered, so an
  // error from opening or reading the table still reaches the caller.
  try {
    path = runtime::tableFile(*ctx.session, "paytab.dbf");
  } catch (const xbase::error&) {
    return {blank, blank};
  }
  std::string alias = "vpaytab";
  // Tries vpaytab, then vpaytab_2, vpaytab_3 and so on until an alias is unused.
  for (int i = 2; ctx.data->used(alias); ++i) alias = "vpaytab_" + std::to_string(i);
  xbase::Cursor& paytab = ctx.data->open(path, alias);
  // Closes the temporary cursor on every way out, including an exception. The values returned at
  // the end are read before this destructor runs.
  struct Close {
    xbase::DataSession& d;
    std::string a;
    ~Close() { d.close(a); }
  } close{*ctx.data, alias};
  bool found = false;
  // With the code order available the row is sought, otherwise the table is searched row by row.
  // The comparison after the seek demands the whole code, so landing on a row whose code merely
  // begins with it does not count.
  if (runtime::setOrder(paytab, "code"))
    found = paytab.seek(Value::character(runtime::rtrim(code))) &&
            runtime::rtrim(textOf(paytab, "code")) == runtime::rtrim(code);
  else
    found = paytab.locate([&](const xbase::Cursor& r) { return runtime::rtrim(textOf(r, "code")) == runtime::rtrim(code); });
  if (!found) return {blank, blank};
  return {paytab.get("regact"), paytab.get("otact")};
}

// Another rate record (saved, not the one in hand) with the same employee number is named.
void warnRepeatedNumber(const lookups::LookupContext& ctx, const Value& number) {
  // A zero number means none was assigned, so it cannot be a repeat, and without an open dwsfmast
  // there is no table to check.
  if (!number.isNumeric() || number.asDecimal() == xbase::Decimal() || !ctx.data->used("dwsfmast")) return;
  xbase::Cursor& caller = ctx.data->get("dwsfmast");
  // The record in hand must not be reported against itself. At end of file there is none, and 0
  // matches no row because table rows are numbered from 1.
  const int64_t own = caller.eof() ? 0 : caller.recno();
  std::string alias = "dwsfmastx";
  for (int i = 2; ctx.data->used(alias); ++i) alias = "dwsfmastx_" + std::to_string(i);
  // The same table is opened a second time so that the scan does not move the caller off its
  // record.
  xbase::Cursor& all = ctx.data->open(caller.table().path(), alias);
  struct Close {
    xbase::DataSession& d;
    std::string a;
    ~Close() { d.close(a); }
  } close{*ctx.data, alias};
  const xbase::Decimal wanted = number.asDecimal();
  for (all.goTop(); !all.eof(); all.skip()) {
    // Skips the record in hand and rows whose number is not numeric or differs. The first row left
    // is reported and ends the scan, so the user sees one warning at most.
    if (all.recno() == own || !all.get("emp01").isNumeric() || all.get("emp01").asDecimal() != wanted) continue;
    ctx.session->notifier().warning("Employee # " + wanted.toString() + " is already held by the employee rate record " +
                                    runtime::rtrim(textOf(all, "initial01")) + " (" +
                                    runtime::rtrim(textOf(all, "name01")) + ")");
    return;
  }
}

// The rate record in hand takes the payroll employee: the built name and the social security
// number always (the number too when `withNumber`), the rest only where it is empty.
void fillRateRecord(const xbase::Cursor& row, const lookups::LookupContext& ctx, bool withNumber) {
  // The name is cut to 25 characters and replaces whatever the record held.
  lookups::writeField(ctx, "dwsfmast.name01",
                      Value::character(payrollName(textOf(row, "name01"), textOf(row, "fname01"),
                                                   textOf(row, "middle01"), 25)));
  lookups::writeField(ctx, "dwsfmast.ss01", row.get("ss01"));
  if (withNumber) lookups::writeField(ctx, "dwsfmast.emp01", row.get("emp01"));
  fillEmpty(ctx, "class01", row.get("class01"));
  fillEmpty(ctx, "rate01", row.get("rate01"));
  fillEmpty(ctx, "otrate", row.get("otrate"));
  fillEmpty(ctx, "paytype", row.get("paytyp"));
  // The employee's two rates fill two pairs of fields, rate01 with otrate and payreg with payot,
  // each field judged on its own.
  fillEmpty(ctx, "payreg", row.get("rate01"));
  fillEmpty(ctx, "payot", row.get("otrate"));
  // The payroll employee's own pay type, whatever the record kept in step 6.
  const auto [regact, otact] = payTypeAccounts(ctx, textOf(row, "paytyp"));
  fillEmpty(ctx, "regact", regact);
  fillEmpty(ctx, "otact", otact);
  // This comes last and only informs: the fields are already written and stay so. It uses the
  // payroll row's number in both modes.
  warnRepeatedNumber(ctx, row.get("emp01"));
}

// Holds what the two employee pickers share. The caller still has to set the columns, key field,
// targets and choice hook.
lookups::PickerDef payrollView(std::string name, std::string order, QString title) {
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = kPayrollCaption;
  p.titleLabel = std::move(title);
  p.table = "paymastv.dbf";
  p.alias = "vpaymast";
  p.order = std::move(order);
  p.filter = [](const xbase::Cursor& row, const lookups::LookupContext&) {
    // Only an N hides an employee, so a blank acode is shown as active.
    return runtime::rtrim(textOf(row, "acode")) != "N";
  };
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

}  // namespace

std::string payrollName(const std::string& last, const std::string& first, const std::string& middle, size_t width) {
  // "SMITH  ", "JOHN " and "A" give "SMITH,JOHN A", which a width of 10 cuts to "SMITH,JOHN". With
  // an empty middle name the blank after the first name remains.
  return runtime::cutTo(runtime::rtrim(last) + "," + runtime::rtrim(first) + " " + runtime::rtrim(middle), width);
}

lookups::PickerDef payrollNumberPicker() {
  lookups::PickerDef p = payrollView("getemppm", "emp01", QStringLiteral("Select Employee"));
  p.columns = {{"emp01", QStringLiteral("Emp #")},  {"fname01", QStringLiteral("Name")}, {"name01", QString()},
               {"middle01", QString()},           {"ss01", QStringLiteral("SS #")},    {"paytyp", QStringLiteral("Pay Type")}};
  p.keyField = "emp01";
  p.targets = {lookups::storesStem(1, "dflt"), lookups::storesStem(2, "emp")};
  p.afterChoice = [](const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
    // The target is the number field itself, which the picker stores as its key, so the routine is
    // told not to write it again.
    if (target == "dwsfmast.emp01") fillRateRecord(row, ctx, false);
  };
  return p;
}

lookups::PickerDef payrollNamePicker() {
  lookups::PickerDef p = payrollView("getempnm", "paymast2", QStringLiteral("Select Employee by Last Name"));
  p.columns = {{"name01", QStringLiteral("Name")}, {"fname01", QString()},           {"middle01", QString()},
               {"emp01", QStringLiteral("Emp #")}, {"ss01", QStringLiteral("SS #")}, {"paytyp", QStringLiteral("Pay Type")}};
  p.keyField = "name01";
  p.targets = {lookups::storesStem(2, "name")};
  // A family leave record picked by last name also takes the first name, number and middle name
  // from the same row.
  p.companions = {lookups::companionOf("fmleave9.name03", {Assignment{"fmleave9.fname03", "fname01"},
                                                           Assignment{"fmleave9.emp03", "emp01"},
                                                           Assignment{"fmleave9.middle03", "middle01"}})};
  p.afterChoice = [](const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
    // Here the key is the last name, so the number has to be written too. The built full name then
    // replaces the bare last name in name01.
    if (target == "dwsfmast.name01") fillRateRecord(row, ctx, true);
  };
  return p;
}

lookups::PickerDef payTypePicker() {
  lookups::PickerDef p;
  p.name = "getpaytp";
  p.caption = QStringLiteral("Select Pay Type");
  p.titleLabel = p.caption;
  p.table = "paytab.dbf";
  p.alias = "paytabx";
  p.order = "code";
  p.columns = {{"code", QStringLiteral("Pay Type")},         {"descript", QStringLiteral("Description")},
               {"regact", QStringLiteral("Regular Account")}, {"otact", QStringLiteral("OT Account")},
               {"costcat", QStringLiteral("Category")}};
  p.keyField = "code";
  p.targets = {lookups::storesStem(2, "paytype"), lookups::storesStem(1, "paytype1")};
  p.fallback = lookups::DefaultWrite::Field;
  // This entry is matched by position and stem, like the paytype1 target rule above, and not by an
  // exact target. Its assignments therefore go to plain variable names without an alias.
  lookups::CompanionEntry ranges;
  ranges.position = 1;
  ranges.stem = "paytype1";
  ranges.assignments = {{"COSTCAT1", "costcat"}, {"regact1", "regact"}, {"otact1", "otact"}};
  // The guards differ on purpose of the data: the worksheet line keeps its accounts when the row
  // has none, the rate and work code records take blanks as well, and tcpaytabx takes the
  // description only while its own is blank.
  p.companions = {
      lookups::companionOf("rm3det.paytype", {{"rm3det.regact", "regact", Guard::SourceNotBlank},
                                              {"rm3det.otact", "otact", Guard::SourceNotBlank}}),
      lookups::companionOf("dwsfmast.paytype", {{"dwsfmast.regact", "regact"}, {"dwsfmast.otact", "otact"}}),
      lookups::companionOf("moptab.paytype", {{"moptab.regact", "regact"}, {"moptab.otact", "otact"}}),
      ranges,
      lookups::companionOf("tcpaytabx.code", {{"tcpaytabx.descript", "descript", Guard::TargetBlank}}),
  };
  // A pay type with a regular pay rate gives the worksheet line both of its rates.
  p.afterChoice = [](const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
    if (target != "rm3det.paytype") return;
    const Value reg = row.get("payreg");
    // The regular rate decides for both. A payreg of 25 with a payot of 0 stores 25 and 0, while a
    // payreg of 0 leaves both worksheet rates alone.
    if (!reg.isNumeric() || !(reg.asDecimal() > xbase::Decimal())) return;
    lookups::writeField(ctx, "rm3det.emp1rate", reg);
    lookups::writeField(ctx, "rm3det.emp1otr", row.get("payot"));
  };
  // The title is read from the session each time the hint is asked for, and a blank one gives no
  // hint at all.
  p.hintOf = [](const lookups::LookupContext& ctx) {
    const std::string title = runtime::rtrim(ctx.session->text("cfbtitle"));
    return title.empty() ? QString() : runtime::fromTable("BONUS COST CATEGORY IS " + title);
  };
  return p;
}

}  // namespace resources
