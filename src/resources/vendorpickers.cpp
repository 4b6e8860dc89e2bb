/*
 * Builds seven pickers, three over vendors and four over constituents, as definitions that
 * addVendorPickers moves into the lookups set. Each starts from vendorView or constituentView,
 * which set the table, alias, order and key field, and then gets its targets (where the chosen
 * value goes, by the name being filled) and its companions (what else is copied from the chosen
 * row). Companions are written as field pairs that into turns into assignments. Two functions run
 * later, when a picker is in use: activeVendor filters the rows and voucherCustomCodes writes two
 * more fields after a choice.
 */
#include "resources/vendorpickers.h"

#include "lookups/lookups.h"
#include "lookups/targets.h"
#include "runtime/text.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::CompanionEntry;
using lookups::Guard;
using lookups::PickerDef;
using lookups::TargetRule;

using Pairs = std::vector<std::pair<const char*, const char*>>;  // (record field, source field)

// The record's fields from the source fields; a pair with an empty source takes the field of
// the same name.
std::vector<Assignment> into(const std::string& alias, const Pairs& pairs) {
  std::vector<Assignment> out;
  // With alias rm3head, the pair vendnam, supnam becomes rm3head.vendnam from supnam, and city
  // with its empty source becomes rm3head.city from city. The source is dereferenced for that
  // test, so a pair must give an empty text and not a null pointer.
  for (const auto& [field, source] : pairs)
    out.push_back({alias + "." + field, *source ? source : field});
  return out;
}

// This and the other Pairs constants are filled during static initialization, so the pickers must
// not be built from another file's static initializer, where the lists might still be empty.
const Pairs kAddress = {{"ad1", ""}, {"ad2", ""}, {"city", ""}, {"state", ""}, {"zip", ""}};

// Takes the left list by value, so joining onto a constant such as kAddress leaves the constant
// unchanged. A bare braced list cannot be an operand, which is why callers spell out Pairs{...}.
Pairs operator+(Pairs a, const Pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The account of the record, filled from the vendor's only while it is blank.
Assignment accountWhereBlank(const std::string& alias) { return {alias + ".code", "account", Guard::TargetBlank}; }

// The ordinary pairs overwrite their targets, while the account added at the end carries the
// TargetBlank guard. An item that already has a code therefore keeps it when its vendor is
// changed.
std::vector<Assignment> withAccount(const std::string& alias, const Pairs& pairs) {
  std::vector<Assignment> out = into(alias, pairs);
  out.push_back(accountWhereBlank(alias));
  return out;
}

// An entry found by how a name begins rather than by one full field name. Its assignments are
// given ready made and without an alias, because they go to plain variables and not to the fields
// of a record.
CompanionEntry startingWith(const char* stem, std::vector<Assignment> assignments) {
  CompanionEntry e;
  e.position = 1;
  e.stem = stem;
  e.assignments = std::move(assignments);
  return e;
}

// A vendor number with its 14-character code into the fixed pair of variables.
TargetRule numberAndCode(const char* number, const char* code) {
  // The stem decides whether the rule fits, but the two stores go to the literal names passed in.
  // For "cnum" and "ccode", the vendorno goes to cnum and the vend14c to ccode.
  TargetRule r = lookups::storesStem(1, number);
  r.fixedOnly = true;
  r.alsoStore = {{number, "vendorno"}, {code, "vend14c"}};
  return r;
}

// The comparison is case-sensitive once trailing blanks are gone, so a lower-case y does not count
// as active. If the table has no acode field, no row passes and the list is empty.
bool activeVendor(const xbase::Cursor& row, const lookups::LookupContext&) {
  const int i = row.fieldIndex("acode");
  return i >= 0 && runtime::rtrim(row.get(i).toText()) == "Y";
}

// The common part of the three vendor pickers; targets, companions and sort buttons are added by
// the caller. The key is the field whose value a choice writes by default, and it need not be the
// field that the order sorts by.
PickerDef vendorView(std::string name, std::string order, QString title,
                     std::vector<std::pair<const char*, const char*>> columns, std::string key) {
  PickerDef p;
  p.name = std::move(name);
  p.caption = QStringLiteral("Select Vendor");
  p.titleLabel = std::move(title);
  p.table = "name.dbf";
  p.alias = "name2";
  p.notFound = "Vendor File not found";
  p.order = std::move(order);
  p.filter = activeVendor;
  for (const auto& [field, heading] : columns) p.columns.push_back({field, QString::fromLatin1(heading)});
  p.keyField = std::move(key);
  // Lets a named record field such as rord.supnum take the key value without a target rule of its
  // own; the rules are for range and selection variables.
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

// What follows when a vendor number is chosen: mostly the name and phone, under the names each
// record uses for them. The chosen field itself is left out of its own list, because the picker
// already writes it.
std::vector<CompanionEntry> numberCompanions() {
  using lookups::companionOf;
  std::vector<CompanionEntry> out;
  for (const char* line : {"rquo", "rord", "rrcp"})
    out.push_back(companionOf(std::string(line) + ".supnum", into(line, {{"supname", "supnam"}, {"phone", "hphone"}})));
  out.push_back(companionOf("rhead.supnum", into("rhead", {{"supname", "supnam"}})));
  out.push_back(companionOf("rawparts.supnum", into("rawparts", {{"supname", "supnam"}})));
  // The account goes to raw.code and raw2.code, and only where that is blank; rawpop below gets no
  // account.
  for (const char* item : {"raw", "raw2"})
    out.push_back(companionOf(std::string(item) + ".supnum", withAccount(item, {{"supname", "supnam"}, {"phone", "hphone"}})));
  out.push_back(companionOf("rawpop.supnum", into("rawpop", {{"supname", "supnam"}, {"phone", "hphone"}})));
  for (const char* voucher : {"bu2", "butran"})
    out.push_back(companionOf(std::string(voucher) + ".vendorno",
                              withAccount(voucher, Pairs{{"vend14c", ""}, {"vendor", "supnam"}} + kAddress)));
  // A choice in butran.shipto fills the shipping name alone. The code, account and address belong
  // to the entry for butran.vendorno and are not touched.
  out.push_back(companionOf("butran.shipto", into("butran", {{"shipname", "supnam"}})));
  out.push_back(companionOf("rm3det.vendorno", into("rm3det", {{"vendnam", "supnam"}})));
  // The phone comes from the vendor's hphone here, whereas the constituent pickers fill
  // rm3head.phone from wphone.
  out.push_back(companionOf("rm3head.vendorno",
                            into("rm3head", Pairs{{"vendnam", "supnam"}} + kAddress +
                                                Pairs{{"fname", ""}, {"lname", ""}, {"phone", "hphone"}})));
  out.push_back(companionOf("mtable.vendorno", into("mtable", {{"vendor", "supnam"}})));
  out.push_back(companionOf("buinv.vendorno", into("buinv", {{"vend14c", ""}, {"vendor", "supnam"}})));
  out.push_back(companionOf("workfile.supnum", into("workfile", {{"supname", "supnam"}, {"phone", "hphone"}})));
  // Fits variables beginning with dsup, such as dsupnum, and fills the name and phone beside it.
  // The entry in nameCompanions uses the same stem but fills dsupnum instead of dsupname.
  out.push_back(startingWith("dsup", {{"dsupname", "supnam"}, {"dphone", "hphone"}}));
  return out;
}

// The mirror of numberCompanions for a choice by name: the records get the vendor number where the
// other list gives the name. A field added to a record in one list usually belongs in the other
// too.
std::vector<CompanionEntry> nameCompanions() {
  using lookups::companionOf;
  const Pairs numberAndPhone = {{"supnum", "vendorno"}, {"phone", "hphone"}};
  std::vector<CompanionEntry> out;
  for (const char* line : {"rquo", "rord", "rrcp"})
    out.push_back(companionOf(std::string(line) + ".supname", into(line, numberAndPhone)));
  out.push_back(companionOf("rhead.supname", into("rhead", {{"supnum", "vendorno"}})));
  out.push_back(companionOf("rawparts.supname", into("rawparts", {{"supnum", "vendorno"}})));
  for (const char* item : {"raw", "raw2"})
    out.push_back(companionOf(std::string(item) + ".supname", withAccount(item, numberAndPhone)));
  out.push_back(companionOf("rawpop.supname", into("rawpop", numberAndPhone)));
  out.push_back(companionOf("workfile.supname", into("workfile", numberAndPhone)));
  // The voucher's custom codes come after, from the vendor's category (afterChoice).
  for (const char* voucher : {"bu2", "butran"})
    out.push_back(companionOf(std::string(voucher) + ".vendor",
                              withAccount(voucher, Pairs{{"vend14c", ""}, {"vendorno", ""}} + kAddress)));
  out.push_back(companionOf("rm3det.vendnam", into("rm3det", {{"vendorno", ""}})));
  out.push_back(companionOf("rm3head.vendnam",
                            into("rm3head", Pairs{{"vendorno", ""}} + kAddress +
                                                Pairs{{"fname", ""}, {"lname", ""}, {"phone", "hphone"}})));
  out.push_back(companionOf("buinv.vendor", into("buinv", {{"vendorno", ""}})));
  // Keyed by a number although this is the name list: nameTargets lets a choice by name be made
  // from buinv.vendorno, and the name and code must then follow.
  out.push_back(companionOf("buinv.vendorno", into("buinv", {{"vend14c", ""}, {"vendor", "supnam"}})));
  out.push_back(companionOf("mtable.vendor", into("mtable", {{"vendorno", ""}})));
  out.push_back(startingWith("dsup", {{"dsupnum", "vendorno"}, {"dphone", "hphone"}}));
  // The address pairs come first and keep their own names; of the added fields only the phone has
  // a different source, hphone.
  out.push_back(companionOf("townr.tname", into("townr", kAddress + Pairs{{"phone", "hphone"}, {"fax", ""},
                                                                          {"email", ""}, {"mcode", ""}, {"fedid", ""}})));
  // The address fields of this record carry a leading o, so kAddress cannot be used and each pair
  // is written out.
  out.push_back(companionOf("vjobout.odepart", into("vjobout", {{"oaddress1", "ad1"},
                                                                {"oaddress2", "ad2"},
                                                                {"ocity", "city"},
                                                                {"ostate", "state"},
                                                                {"ozip", "zip"},
                                                                {"vendorno", ""}})));
  // Three phones with crossed names: chphone takes hphone, cwphone takes wphone and ccphone takes
  // phone. Take care not to read the target names as source names.
  out.push_back(companionOf("permits.contractor", into("permits", {{"cad1", "ad1"},
                                                                   {"cad2", "ad2"},
                                                                   {"ccity", "city"},
                                                                   {"cstate", "state"},
                                                                   {"czip", "zip"},
                                                                   {"chphone", "hphone"},
                                                                   {"cwphone", "wphone"},
                                                                   {"ccphone", "phone"},
                                                                   {"cemail", "email"}})));
  return out;
}

// A voucher chosen by name takes the vendor's custom code pair when the vendor has a category,
// the class even when it is blank; a vendor without one leaves the voucher's pair alone.
void voucherCustomCodes(const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
  // The hook runs for each target of the two name pickers, so it must sort out its own.
  // butran.vendor leaves here as well and gets no custom codes.
  if (target != "bu2.vendor") return;
  const int category = row.fieldIndex("customn"), cls = row.fieldIndex("custom2n");
  // Both fields are looked up before anything is written, so a table lacking one of them cannot
  // leave the voucher with half a pair.
  if (category < 0 || cls < 0) return;
  const xbase::Value c = row.get(category);
  // A default Decimal is zero, so a category of 0, a negative one or a value that is not numeric
  // counts as no category. With category 3 both writes below happen, even if the class is blank.
  if (!c.isNumeric() || !(c.asDecimal() > xbase::Decimal())) return;
  lookups::writeField(ctx, "bu2.custom", c);
  lookups::writeField(ctx, "bu2.custom2", row.get(cls));
}

std::vector<TargetRule> nameTargets() {
  // The name pickers write supnam by default, which is wrong for a number field. Setting
  // valueField makes buinv.vendorno take the vendorno from the same row.
  TargetRule buinv = lookups::writesField("buinv.vendorno");
  buinv.valueField = "vendorno";
  // Positions count from 1, so a variable such as bsupnmo1 meets supnm at its second character and
  // takes the name. The cnum and nnum rules still store number and code, although the choice was
  // made by name.
  return {lookups::storesStem(2, "supnam"), lookups::storesStem(2, "supnm"), lookups::storesStem(2, "vendn"),
          numberAndCode("cnum", "ccode"),   numberAndCode("nnum", "ncode"),  buinv};
}

// ---- Constituents -----------------------------------------------------------------------------

PickerDef constituentView(std::string name, std::string order, QString title, std::vector<const char*> columns,
                          std::string key) {
  // Sets no row filter, unlike vendorView, so constituents are listed whatever their status.
  PickerDef p;
  p.name = std::move(name);
  p.caption = QStringLiteral("Select Constituent");
  p.titleLabel = std::move(title);
  p.table = "zname.dbf";
  p.alias = "znames";
  p.notFound = "Vendor File not found";
  p.order = std::move(order);
  for (const char* c : columns) {
    // Copied into a string because comparing the const char* with a literal would compare
    // addresses and not characters.
    const std::string f = c;
    // The last arm serves wphone, the one remaining field that the callers list. A new column
    // needs an arm of its own, or it is headed Work Phone.
    QString heading = f == "vendorno" ? QStringLiteral("Vendor #")
                      : f == "supnam" ? QStringLiteral("Vendor Name")
                      : f == "lname"  ? QStringLiteral("Last Name")
                      : f == "fname"  ? QStringLiteral("First Name")
                                      : QStringLiteral("Work Phone");
    p.columns.push_back({f, heading});
  }
  p.keyField = std::move(key);
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

// Names the field to store, so one picker can serve variables of different kinds: getzvend has
// supnam as its key, yet its supnu rule stores vendorno.
TargetRule storesField(int position, const char* stem, const char* field) {
  return lookups::stemTakes(position, stem, field, false);
}

const Pairs kNames = {{"fname", ""}, {"lname", ""}};
// For the response log only: its phone is the constituent's work phone and its phone2 the home
// number, hphone.
const Pairs kLogPhones = {{"phone", "wphone"}, {"phone2", "hphone"}};

}  // namespace

// The definitions are built anew on each call and returned by value, so the caller may move out of
// them.
std::vector<PickerDef> vendorPickers() {
  PickerDef byNumber = vendorView("getvend", "supnum", QStringLiteral("Select Vendor By Vendor Number"),
                                  {{"vendorno", "Vendor #"},
                                   {"supnam", "Vendor Name"},
                                   {"contact", "Contact"},
                                   {"compdate", "Compliance Date"},
                                   {"hphone", "Phone"},
                                   {"fax", "Fax"}},
                                  "vendorno");
  // "cnum" and "nnum" before "num" at the second character, which would take them.
  byNumber.targets = {lookups::storesStem(1, "bv"),    lookups::storesStem(1, "ev"),
                      numberAndCode("cnum", "ccode"),  numberAndCode("nnum", "ncode"),
                      lookups::storesStem(2, "num"),   lookups::storesStem(1, "bsup"),
                      lookups::storesStem(2, "sup"),   lookups::storesStem(2, "vend")};
  byNumber.companions = numberCompanions();

  const QString byName = QStringLiteral("Select Vendor By Company Name");
  PickerDef name = vendorView("getname", "name8", byName,
                              {{"supnam", "Vendor Name"},
                               {"oldname", "Previously Known As"},
                               {"contact", "Contact"},
                               {"compdate", "Compliance Date"},
                               {"vendorno", "Vendor #"},
                               {"hphone", "Phone"}},
                              "supnam");
  // Lists and sorts by the former name, but the key is still supnam, so choosing an old name
  // writes the present company name.
  PickerDef former = vendorView("getnamep", "pname", byName,
                                {{"oldname", "Previously Known As"},
                                 {"supnam", "Vendor Name"},
                                 {"contact", "Contact"},
                                 {"compdate", "Compliance Date"},
                                 {"vendorno", "Vendor #"},
                                 {"hphone", "Phone"}},
                                "supnam");
  // The two name lists differ only in order, columns and picker name. Sharing the rest means that
  // changing the list by a sort button does not change what a choice writes.
  for (PickerDef* p : {&name, &former}) {
    p->targets = nameTargets();
    p->companions = nameCompanions();
    p->afterChoice = voucherCustomCodes;
    p->sortLabel = QStringLiteral("Sort by:");
    // Each button gives its label, the order and the picker to pass to. The last must match the
    // name given to vendorView above.
    p->sortButtons = {{QStringLiteral("Vendor Name"), "name8", "getname"},
                      {QStringLiteral("Previously Known As"), "pname", "getnamep"}};
  }
  std::vector<PickerDef> out;
  // Moves through pointers because a braced list of the definitions themselves would copy them.
  // The locals are spent after this loop.
  for (PickerDef* p : {&byNumber, &name, &former}) out.push_back(std::move(*p));
  return out;
}

std::vector<PickerDef> constituentPickers() {
  using lookups::companionOf;
  // The response log is the one record here that also takes the fax, so it has its own address
  // list.
  const Pairs logAddress = kAddress + Pairs{{"fax", ""}};
  // Writes the number but keeps the company-name order, since a constituent is looked for by name.
  PickerDef number = constituentView("getzvndn", "name8", QStringLiteral("Select Constituent By Company Name"),
                                     {"vendorno", "supnam", "lname", "fname", "wphone"}, "vendorno");
  number.targets = {storesField(2, "supnum", "vendorno")};
  number.companions = {
      companionOf("zlog.vendorno", into("zlog", Pairs{{"cname", "supnam"}} + kNames + kLogPhones + logAddress)),
      companionOf("rm3head.vendorno", into("rm3head", Pairs{{"vendnam", "supnam"}} + kAddress + kNames +
                                                          Pairs{{"phone", "wphone"}})),
  };

  PickerDef company = constituentView("getzvend", "name8", QStringLiteral("Select Constituent By Company Name"),
                                      {"supnam", "lname", "fname", "wphone", "vendorno"}, "supnam");
  // Five letters are needed to tell the name from the number: supna takes supnam and supnu takes
  // vendorno, while a shorter supn would fit both.
  company.targets = {storesField(2, "cnam", "supnam"), storesField(2, "supna", "supnam"),
                     storesField(2, "supnu", "vendorno")};
  company.companions = {
      companionOf("zlog.cname", into("zlog", Pairs{{"vendorno", ""}} + kNames + kLogPhones + logAddress)),
      companionOf("ttranpay.company", into("ttranpay", kNames + kAddress + Pairs{{"phone", "wphone"}})),
      companionOf("rm3head.vendnam",
                  into("rm3head", Pairs{{"vendorno", ""}} + kAddress + kNames + Pairs{{"phone", "wphone"}})),
  };

  // The companions below leave out the work phone wherever it is the field being chosen, as the
  // picker writes it itself.
  PickerDef phone = constituentView("getzphon", "IWORK", QStringLiteral("Select Constituent By Work/Cell Phone Number"),
                                    {"wphone", "lname", "fname", "supnam", "vendorno"}, "wphone");
  phone.targets = {storesField(2, "phon", "wphone")};
  phone.companions = {
      // The response log keeps its second phone.
      companionOf("zlog.phone", into("zlog", Pairs{{"vendorno", ""}, {"cname", "supnam"}} + kNames + logAddress)),
      companionOf("ttranpay.phone", into("ttranpay", Pairs{{"company", "supnam"}} + kNames + kAddress)),
      companionOf("rm3head.phone", into("rm3head", Pairs{{"vendnam", "supnam"}, {"vendorno", ""}} + kAddress + kNames)),
      companionOf("permits.wphone", into("permits", kAddress + kNames + Pairs{{"hphone", ""}, {"email", ""}})),
  };

  PickerDef lastName = constituentView("getzlnam", "CLNAME", QStringLiteral("Select Constituent By Last Name"),
                                       {"lname", "fname", "supnam", "wphone", "vendorno"}, "lname");
  // The same stem is tried at two positions, so lnam is found after either one or two leading
  // characters.
  lastName.targets = {storesField(2, "lnam", "lname"), storesField(3, "lnam", "lname")};
  // Each list gives fname but not lname, which is the chosen value. The names are therefore
  // written out in place of kNames.
  lastName.companions = {
      companionOf("zlog.lname", into("zlog", Pairs{{"vendorno", ""}, {"cname", "supnam"}, {"fname", ""}} + kLogPhones +
                                                 logAddress)),
      companionOf("ttranpay.lname",
                  into("ttranpay", Pairs{{"company", "supnam"}, {"fname", ""}, {"phone", "wphone"}} + kAddress)),
      companionOf("rm3head.lname", into("rm3head", Pairs{{"vendnam", "supnam"}, {"vendorno", ""}} + kAddress +
                                                       Pairs{{"fname", ""}, {"phone", "wphone"}})),
      companionOf("permits.lname",
                  into("permits", kAddress + Pairs{{"fname", ""}, {"wphone", ""}, {"hphone", ""}, {"email", ""}})),
  };

  std::vector<PickerDef> out;
  for (PickerDef* p : {&number, &company, &phone, &lastName}) out.push_back(std::move(*p));
  return out;
}

// Both groups must be added to the same set, and getname and getnamep together, since their sort
// buttons refer to each other by name.
void addVendorPickers(lookups::Lookups& lookups) {
  // The loop keeps the returned vector alive until it ends, so moving each definition out of it is
  // sound.
  for (PickerDef& p : vendorPickers()) lookups.addPicker(std::move(p));
  for (PickerDef& p : constituentPickers()) lookups.addPicker(std::move(p));
}

}  // namespace resources
