// The requisition inventory item pickers and the garage requisition pickers, driven as the
// inventory module's forms drive them: the caller's records open and buffered under their own
// aliases, the transfer and range variables declared, a list row double-clicked.
#include <QLabel>
#include <cstdio>
#include <QPushButton>

#include "formclasses/layoutcheck.h"
#include "locations/popvqmr.h"
#include "resources/peoplesite.h"
#include "resources/reqpickers.h"
#include "resources/vendorpickers.h"

namespace {

using peoplesite::Case;
using peoplesite::num;
using peoplesite::text;

// Items in record order. At MAIN, active: BOLT (A1) and NUT (C3); in description order BOLT
// comes first, in item order A1. B2 is inactive at MAIN, A1 is stocked at YARD too, and D4 has
// no location.
std::vector<formtest::Row> items() {
  auto item = [](const char* tag, const char* loc, const char* desc, const char* acode) {
    return formtest::Row{{"tagnum", text(tag)}, {"loc", text(loc)}, {"desc", text(desc)}, {"acode", text(acode)}};
  };
  formtest::Row a1 = item("A1", "MAIN", "BOLT", "Y");
  for (const auto& [f, v] : std::vector<std::pair<const char*, xbase::Value>>{
           {"acost", num("2.5")},     {"units", text("EA")},    {"type", text("HW")},     {"supname", text("ACME")},
           {"supnum", num("7")},      {"stag", text("S-1")},    {"code", text("ACCT1")}, {"phone", text("555")},
           {"catagory", text("C1")},  {"loc2", text("B1")},     {"vcode", text("V1")},   {"qtyhand", num("5")},
           {"qtyord", num("1")},      {"rqtyord", num("2")},    {"reoqty", num("3")}})
    a1[f] = v;
  return {item("C3", "MAIN", "NUT", ""), item("B2", "MAIN", "AXLE", "N"), a1, item("A1", "YARD", "BOLT", "Y"),
          item("D4", "", "WASHER", "Y")};
}

struct ReqPickers : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    resources::addRequisitionPickers(lookupSet);
    site.session.setText("cfinvloc", "MAIN");
    site.table("raw", items());
    for (const char* t : {"rsal", "rquo", "rord", "rrcp", "radj", "vemcost", "vfluid", "vjobpart", "workfile", "buidet"})
      caller(t);
    for (const char* v : {"cmatt1", "cloct", "cloc", "nmatt1", "nloct", "nloc", "xmat", "btagnum", "etagnum",
                          "bacctreq", "xxpono", "bpono", "breq"})
      site.session.setText(v, "");
    site.session.setNumber("amt2trx", xbase::Decimal());
    // Requisitions: R1 open, R2 closed, R3 open ("N" is no closing mark); R3 has no order number.
    site.table("rhead", {{{"req", text("R2")}, {"accntreq", text("A2")}, {"pono", text("P2")}, {"stat", text("Y")},
                          {"supname", text("ACME")}},
                         {{"req", text("R1")}, {"accntreq", text("A3")}, {"pono", text("P1")}, {"supname", text("ZETA")}},
                         {{"req", text("R3")}, {"accntreq", text("A1")}, {"stat", text("N")}, {"supname", text("BETA")}}});
  }
  // The list of the picker window `picker` opened for the target after `act`, column 0.
  std::string listAfter(const std::string& picker, std::function<void(lookups::PickerDialog&)> act, int col = 0) {
    std::string seen;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      formtest::showActive(&d);
      act(d);
      if (d.isVisible()) {
        seen = column(d, col);
        d.reject();
      }
      return 0;
    };
    lookupSet.openPicker(picker, "rsal.tagnum", ctx);
    return seen;
  }
  static QPushButton* button(lookups::PickerDialog& d, const QString& caption) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == caption) return b;
    ADD_FAILURE() << caption.toStdString();
    return nullptr;
  }
};

TEST_F(ReqPickers, AnItemChosenWritesItsNumberAndTheLinesCompanions) {
  const Case cases[] = {
      // An issue takes location, cost, supplier, units and account, never the description.
      {"getraw", "rsal.tagnum", 0,
       {{"rsal.tagnum", "A1"}, {"rsal.loc", "MAIN"}, {"rsal.cost", "2.5"}, {"rsal.supnum", "7"},
        {"rsal.units", "EA"}, {"rsal.code", "ACCT1"}, {"rsal.desc1", "KEEP"}},
       {{"rsal.desc1", "KEEP"}}},
      // In description order BOLT (A1) is still first; NUT is second.
      {"getrawds", "rquo.tagnum", 1, {{"rquo.tagnum", "C3"}, {"rquo.loc", "MAIN"}, {"rquo.desc", "NUT"}}},
      {"getrawds", "rord.tagnum", 0,
       {{"rord.catagory", "C1"}, {"rord.loc2", "B1"}, {"rord.stag", "S-1"}, {"rord.supname", "ACME"},
        {"rord.phone", "555"}, {"rord.type", "HW"}}},
      {"getraw", "rrcp.tagnum", 0, {{"rrcp.cost", "2.5"}, {"rrcp.code", "ACCT1"}, {"rrcp.loc2", "B1"}}},
      {"getraw", "radj.tagnum", 0, {{"radj.tagnum", "A1"}, {"radj.cost", "2.5"}, {"radj.supnum", "7"}}},
      {"getraw", "vemcost.part", 0, {{"vemcost.part", "A1"}, {"vemcost.cost", "2.5"}, {"vemcost.code", "V1"}}},
      // The maintenance code only into a blank one.
      {"getraw", "vjobpart.part1", 0,
       {{"vjobpart.part1", "A1"}, {"vjobpart.loc1", "MAIN"}, {"vjobpart.desc1", "BOLT"}, {"vjobpart.partcode1", "OWN"}},
       {{"vjobpart.partcode1", "OWN"}}},
      {"getraw", "vfluid.part1", 0, {{"vfluid.cost1", "2.5"}, {"vfluid.partcode1", "V1"}}},
      {"getraw", "workfile.tagnum", 0,
       {{"workfile.qtyhand", "5"}, {"workfile.qtyord", "1"}, {"workfile.rqtyord", "2"}, {"workfile.reoqty", "3"},
        {"workfile.desc", "BOLT"}}},
      {"getraw", "buidet.item", 0,
       {{"buidet.item", "A1"}, {"buidet.price", "2.5"}, {"buidet.vendorno", "7"}, {"buidet.vendor", "ACME"},
        {"buidet.desc", "BOLT"}, {"buidet.loc", "MAIN"}}},
      {"getraw", "xmat", 1, {{"xmat", "C3"}, {"cloc", ""}, {"nloc", ""}}},
      {"getraw", "nmatt1", 1, {{"nmatt1", "C3"}, {"nloct", "MAIN"}, {"nloc", "MAIN"}, {"cloc", ""}, {"cloct", ""}}},
      // A transfer's "from" item: the quantity on hand only while none has been entered.
      {"getraw", "cmatt1", 0, {{"cmatt1", "A1"}, {"cloct", "MAIN"}, {"cloc", "MAIN"}, {"amt2trx", "5"}}},
      {"getrawsp", "cmatt1", 1, {{"cmatt1", "A1"}, {"amt2trx", "4"}}, {{"amt2trx", "4"}}},
      {"getraw", "btagnum", 0, {{"btagnum", "A1"}}},
      {"getrawtp", "etagnum", 0, {{"etagnum", "C3"}}},  // blank type first
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ReqPickers, ListsActiveItemsOfTheLocationAndTheButtonsWidenOrNarrowIt) {
  EXPECT_EQ(listAfter("getraw", [](lookups::PickerDialog&) {}), "A1|C3");
  EXPECT_EQ(listAfter("getraw", [&](lookups::PickerDialog& d) { button(d, "Show ALL Locations")->click(); }),
            "A1|A1|C3|D4");
  // The own sort button goes back to the first row and keeps the wider filter.
  EXPECT_EQ(listAfter("getrawds",
                      [&](lookups::PickerDialog& d) {
                        button(d, "Show ALL Locations")->click();
                        d.list()->setCurrentIndex(d.model().index(2, 0));
                        button(d, "Description")->click();
                        EXPECT_EQ(d.list()->currentIndex().row(), 0);
                      }),
            "BOLT|BOLT|NUT|WASHER");
  // Another order opens its sibling, which starts from the opening filter.
  opened.clear();
  EXPECT_EQ(listAfter("getraw",
                      [&](lookups::PickerDialog& d) {
                        if (d.objectName() != "getraw") return;
                        button(d, "Show ALL Locations")->click();
                        button(d, "Shelf/Bin")->click();
                      },
                      1),
            "C3|A1");
  EXPECT_EQ(opened, (std::vector<std::string>{"getraw", "getrawsb"}));
  // Without a default location: every location at opening, only blank ones as "my" location.
  site.session.setText("cfinvloc", "");
  EXPECT_EQ(listAfter("getraw", [](lookups::PickerDialog&) {}), "A1|A1|C3|D4");
  EXPECT_EQ(listAfter("getraw", [&](lookups::PickerDialog& d) { button(d, "Show MY Location")->click(); }), "D4");
}

TEST_F(ReqPickers, AddNewItemIsEditedInTheBufferAndKeptOnlyWhenTheEditorSaves) {
  // The editor stands in: it sees the new row on the picker's view and saves or leaves it.
  bool save = false;
  std::string editedLoc = "?", editedTag = "?";
  lookupSet.addForm("raw2", [&](const lookups::LookupContext& c, const std::string&) {
    editedLoc = get("raw2.loc");
    editedTag = get("raw2.tagnum");
    if (!save) return;
    xbase::Cursor& v = c.data->get("raw2");
    v.replace("tagnum", text("NEW"));
    v.tableUpdate(true, false);
  });
  for (bool saving : {false, true}) {
    save = saving;
    listAfter("getraw", [&](lookups::PickerDialog& d) { button(d, "Add NEW Inventory Item")->click(); });
    EXPECT_EQ(editedLoc, "MAIN");
    EXPECT_EQ(get("rsal.tagnum"), "");  // the caller's field is not written
    auto raw = site.other("raw");
    EXPECT_EQ(raw->recordCount(), saving ? 6 : 5) << saving;
  }
  // A right click edits the highlighted item; the picker stays open.
  editedTag = "?";
  save = false;
  EXPECT_EQ(listAfter("getraw",
                      [&](lookups::PickerDialog& d) {
                        d.list()->setCurrentIndex(d.model().index(1, 0));
                        emit d.list()->customContextMenuRequested({1, 1});
                      }),
            "A1|C3|NEW");  // the item saved above is listed
  EXPECT_EQ(editedTag, "C3");
}

TEST_F(ReqPickers, ARequisitionChosenFillsTheLinesOtherNumbers) {
  const Case cases[] = {
      // By accounting number (A1 = R3, no order number): a line's own requisition is kept.
      {"getjareq", "rquo.accntreq", 0, {{"rquo.accntreq", "A1"}, {"rquo.pono", ""}, {"rquo.req", "OWN"}},
       {{"rquo.req", "OWN"}, {"rquo.pono", "OLD"}}},
      {"getjareq", "rord.accntreq", 1, {{"rord.accntreq", "A2"}, {"rord.req", "R2"}, {"rord.pono", "P2"}}},
      // By order number: the blank one sorts first, then P1 (R1), P2.
      {"getjpono", "rrcp.pono", 1, {{"rrcp.pono", "P1"}, {"rrcp.accntreq", "A3"}, {"rrcp.req", "R1"}}},
      // Open requisitions only: R1, R3; both numbers overwritten, blanks included.
      {"getjreq", "rrcp.req", 1, {{"rrcp.req", "R3"}, {"rrcp.accntreq", "A1"}, {"rrcp.pono", ""}},
       {{"rrcp.pono", "OLD"}}},
      {"getjreqv", "rquo.req", 0, {{"rquo.req", "R3"}, {"rquo.accntreq", "A1"}}},  // BETA before ZETA
      {"getjareq", "bacctreq", 0, {{"bacctreq", "A1"}}},
      {"getjpono", "xxpono", 2, {{"xxpono", "P2"}}},
      {"getjreqe", "breq", 0, {{"breq", "R1"}}},
  };
  for (const Case& c : cases) run(c);
  // The garage requisition button of a sibling leads back to requisition order.
  opened.clear();
  std::string list;
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    formtest::showActive(&d);
    if (d.objectName() == "getjreqd") {
      button(d, "Garage Req.")->click();
    } else {
      list = column(d, 0);
      EXPECT_EQ(d.model().headerData(3, Qt::Horizontal).toString(), "Invoice");
      d.reject();
    }
    return 0;
  };
  lookupSet.openPicker("getjreqd", "breq", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"getjreqd", "getjreq"}));
  EXPECT_EQ(list, "R1|R3");
  EXPECT_EQ(get("breq"), "R1");  // unchanged by a window left with Esc
}

TEST_F(ReqPickers, TheInventoryDispatcherOpensThemForTheSiblingsNames) {
  resources::addVendorPickers(lookupSet);
  lookupSet.addDispatcher(locations::inventoryDispatcher());
  site.table("name", {{{"vendorno", num("9")}, {"supnam", text("ACME")}, {"acode", text("Y")}}});
  site.session.setText("bsupnum", "");
  const std::pair<const char*, const char*> routes[] = {
      {"etagnum", "A1"}, {"bacctreq", "A1"}, {"bpono", ""}, {"breq", "R1"}, {"bsupnum", "9"}};
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    doubleClick(d, 0);
    return 0;
  };
  for (const auto& [name, value] : routes) {
    lookupSet.dispatch("popvqmr", name, ctx);
    EXPECT_EQ(get(name), value) << name;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"getraw", "getjareq", "getjpono", "getjreq", "getvend"}));
  EXPECT_TRUE(site.notifier.texts().empty());
}

TEST_F(ReqPickers, AMissingTableIsNamedAndNothingIsWritten) {
  std::remove(site.path("rhead").c_str());
  std::remove(site.path("raw").c_str());
  pick("getjreq", "rquo.req", 0);
  pick("getraw", "rsal.tagnum", 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(site.notifier.texts(),
            (std::vector<std::string>{"Garage Requisition File not found", "VQM Master File not found"}));
  EXPECT_FALSE(anyPending());
}

TEST_F(ReqPickers, LooksWhole) {
  layoutcheck::expectWhole("getraw", [&]() -> std::unique_ptr<QWidget> {
    xbase::Cursor& view = data.open(site.path("raw"), "rawshot");
    return std::make_unique<lookups::PickerDialog>(*lookupSet.picker("getraw"), view, nullptr, &ctx, "rsal.tagnum");
  });
}

}  // namespace
