// The vendor and constituent pickers, driven as the cost table form, the item editors and the
// sibling modules' forms drive them: the callers' records open and buffered under their own
// aliases, the selection variables declared, a list row double-clicked.
#include <QPushButton>
#include <cstdio>

#include "locations/zuvmpop.h"
#include "locations/zuvmpop2.h"
#include "resources/peoplesite.h"
#include "resources/vendorpickers.h"

namespace {

using peoplesite::Case;
using peoplesite::num;
using peoplesite::text;

formtest::Row vendor(const char* no, const char* name, const char* acode, const char* old,
                     std::vector<std::pair<const char*, xbase::Value>> more = {}) {
  formtest::Row r{{"vendorno", num(no)}, {"supnam", text(name)}, {"acode", text(acode)}, {"oldname", text(old)}};
  for (auto& [f, v] : more) r[f] = v;
  return r;
}

struct VendorPickers : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    resources::addVendorPickers(lookupSet);
    lookupSet.addDispatcher(locations::sharedDispatcher());
    lookupSet.addDispatcher(locations::sharedSecondDispatcher());
    // Active: ZED CO (10) and BETA (20); by number 10, 20; by name BETA, ZED CO; by former name
    // AAA OLD (BETA), ZZ (ZED CO). ACME is inactive and CAB has no mark.
    site.table("name", {vendor("10", "ZED CO", "Y", "ZZ",
                               {{"hphone", text("555-10")}, {"vend14c", text("ZED14")}, {"ad1", text("1 MAIN")},
                                {"city", text("TOWN")}, {"fname", text("ZOE")}, {"email", text("z@x")},
                                {"fedid", text("F10")}}),
                        vendor("5", "ACME", "N", "A"),
                        vendor("20", "BETA", "Y", "AAA OLD",
                               {{"hphone", text("555-20")}, {"account", text("ACC20")}, {"customn", num("3")},
                                {"vend14c", text("BETA14")}}),
                        vendor("30", "CAB", "", "B")});
    // Constituents: by company name AL'S (1), BOB INC (2); by work phone 111 (2), 222 (1).
    site.table("zname", {{{"vendorno", num("1")}, {"supnam", text("AL'S")}, {"lname", text("SMITH")},
                          {"fname", text("AL")}, {"wphone", text("222")}, {"hphone", text("H1")}, {"ad1", text("ROAD 1")},
                          {"fax", text("F1")}, {"unit", text("T01")}},
                         {{"vendorno", num("2")}, {"supnam", text("BOB INC")}, {"lname", text("ADAMS")},
                          {"wphone", text("111")}, {"hphone", text("H2")}}});
    for (const char* t : {"mtable", "bu2", "butran", "buinv", "rm3head", "townr", "zlog", "permits"})
      caller(t);
    // An item editor's record, on the inventory master under the editor's alias.
    site.table("raw", {formtest::Row{}});
    data.open(site.path("raw"), "raw2").setBuffering(xbase::Buffering::OptimisticTable);
    callers.push_back("raw2");
    for (const char* v : {"bsupnmo1", "dsupnum", "dsupname", "dphone", "ccode", "xsupnu", "xphon"})
      site.session.setText(v, "");
    site.session.setNumber("cnum", xbase::Decimal());
  }
};

TEST_F(VendorPickers, AVendorChosenWritesTheValueAndTheRecordsCompanions) {
  const Case cases[] = {
      // The cost table form: the name from the number and the number from the name.
      {"getvend", "mtable.vendorno", 0, {{"mtable.vendorno", "10"}, {"mtable.vendor", "ZED CO"}}},
      {"getname", "mtable.vendor", 0, {{"mtable.vendor", "BETA"}, {"mtable.vendorno", "20"}}},
      // An item's account only where it is blank.
      {"getvend", "raw2.supnum", 1,
       {{"raw2.supnum", "20"}, {"raw2.supname", "BETA"}, {"raw2.phone", "555-20"}, {"raw2.code", "KEEP"}},
       {{"raw2.code", "KEEP"}}},
      {"getvend", "raw2.altsup", 0, {{"raw2.altsup", "10"}, {"raw2.supname", "BETA"}}},
      {"getname", "raw2.supname", 0, {{"raw2.supnum", "20"}, {"raw2.code", "ACC20"}}, {{"raw2.code", ""}}},
      // Former-name order lists BETA first; the company name is written.
      {"getnamep", "bsupnmo1", 0, {{"bsupnmo1", "BETA"}}},
      {"getvend", "cnum", 1, {{"cnum", "20"}, {"ccode", "BETA14"}}},
      {"getvend", "dsupnum", 0, {{"dsupnum", "10"}, {"dsupname", "ZED CO"}, {"dphone", "555-10"}}},
      {"getname", "dsupname", 0, {{"dsupname", "BETA"}, {"dsupnum", "20"}, {"dphone", "555-20"}}},
      // A voucher by name takes the custom codes of a vendor with a category, a blank class
      // included; one without a category leaves them.
      {"getname", "bu2.vendor", 0,
       {{"bu2.vendor", "BETA"}, {"bu2.vendorno", "20"}, {"bu2.custom", "3"}, {"bu2.custom2", ""}, {"bu2.code", "ACC20"}},
       {{"bu2.custom2", "OLD"}}},
      {"getname", "bu2.vendor", 1, {{"bu2.vendor", "ZED CO"}, {"bu2.custom", "3"}, {"bu2.custom2", "X"}, {"bu2.ad1", "1 MAIN"}},
       {{"bu2.custom2", "X"}}},
      {"getvend", "bu2.vendorno", 1, {{"bu2.vend14c", "BETA14"}, {"bu2.vendor", "BETA"}, {"bu2.custom2", "X"}}},
      {"getvend", "butran.shipto", 0, {{"butran.shipto", "10"}, {"butran.shipname", "ZED CO"}}},
      // The invoice's vendor number receives the number from either picker.
      {"getname", "buinv.vendorno", 1, {{"buinv.vendorno", "10"}, {"buinv.vend14c", "ZED14"}, {"buinv.vendor", "ZED CO"}}},
      {"getvend", "rm3head.vendorno", 0,
       {{"rm3head.vendnam", "ZED CO"}, {"rm3head.fname", "ZOE"}, {"rm3head.city", "TOWN"}, {"rm3head.phone", "555-10"}}},
      {"getname", "townr.tname", 1,
       {{"townr.tname", "ZED CO"}, {"townr.phone", "555-10"}, {"townr.email", "z@x"}, {"townr.fedid", "F10"}}},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(VendorPickers, OnlyActiveVendorsAreListedAndTheNameOrdersSwitch) {
  std::vector<std::string> lists;
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    formtest::showActive(&d);
    lists.push_back(column(d, 0));
    if (d.objectName() == "getname") {
      d.sortButton(1)->click();  // "Previously Known As"
    } else {
      doubleClick(d, 1);
    }
    return 0;
  };
  lookupSet.openPicker("getvend", "mtable.vendorno", ctx);
  lookupSet.openPicker("getname", "mtable.vendor", ctx);
  EXPECT_EQ(lists, (std::vector<std::string>{"10|20", "BETA|ZED CO", "AAA OLD|ZZ"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"getvend", "getname", "getnamep"}));
  EXPECT_EQ(get("mtable.vendor"), "ZED CO");  // the sibling wrote the same target
  EXPECT_EQ(get("mtable.vendorno"), "10");
}

TEST_F(VendorPickers, AConstituentChosenFillsTheRecordButNeverItsTownship) {
  const Case cases[] = {
      // By work phone: 111 (BOB INC) then 222 (AL'S); the work phone goes into the phone itself.
      {"getzphon", "rm3head.phone", 1,
       {{"rm3head.phone", "222"}, {"rm3head.vendnam", "AL'S"}, {"rm3head.vendorno", "1"}, {"rm3head.ad1", "ROAD 1"},
        {"rm3head.lname", "SMITH"}}},
      // The response log keeps its second phone when chosen by phone, and takes it otherwise.
      {"getzphon", "zlog.phone", 1, {{"zlog.phone", "222"}, {"zlog.phone2", "MINE"}, {"zlog.cname", "AL'S"},
                                     {"zlog.fax", "F1"}, {"zlog.twp", ""}},
       {{"zlog.phone2", "MINE"}}},
      {"getzlnam", "zlog.lname", 0, {{"zlog.lname", "ADAMS"}, {"zlog.phone2", "H2"}, {"zlog.phone", "111"},
                                     {"zlog.fax", ""}}},
      {"getzvndn", "rm3head.vendorno", 1, {{"rm3head.vendorno", "2"}, {"rm3head.vendnam", "BOB INC"}, {"rm3head.ad1", ""}}},
      {"getzvend", "permits.lname", 0, {{"permits.lname", "AL'S"}}},  // no companions for this name
      {"getzlnam", "permits.lname", 1, {{"permits.lname", "SMITH"}, {"permits.hphone", "H1"}, {"permits.wphone", "222"}}},
      // Variables: "supnu" takes the number from the company-name picker.
      {"getzvend", "xsupnu", 1, {{"xsupnu", "2"}}},
      {"getzphon", "xphon", 0, {{"xphon", "111"}}},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(VendorPickers, AMissingVendorOrConstituentFileIsNamed) {
  std::remove(site.path("name").c_str());
  std::remove(site.path("zname").c_str());
  lookupSet.dispatch("zuvmpop", "mtable.vendorno", ctx);
  lookupSet.dispatch("zuvmpop", "rm3head.phone", ctx);
  lookupSet.dispatch("zuvmpop2", "rm3head.vendnam", ctx);
  pick("getname", "raw2.supname", 0);  // an item editor opens it without a test
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>(4, "Vendor File not found"));
  EXPECT_FALSE(anyPending());
}

}  // namespace
