// Tables of the resource, inventory and account pickers: pay types and payroll employees,
// vehicles and their maintenance codes, the inventory with its locations, code tables and
// issues, expenditure accounts and custom codes, vendors, constituents, users, garage
// requisitions and project codes.
//
// Widths the owning modules leave to this one follow a few rules, so that a value copied from
// one table into another keeps its length: addresses are ad1/ad2 C 30, city C 20, state C 2,
// zip C 10; phone and fax numbers C 12 ("999-999-9999"); e-mail C 40; first names C 15 and last
// names C 20; descriptions C 40; vendor numbers N 7.
#include "catalog_build.h"

namespace data::build {

namespace {

TableDef codeTable(std::string name, std::string field, uint16_t width, std::string notes) {
  return TableDef{
      .name = std::move(name),
      .origin = Origin::Sibling,
      .fields =
          {
              C(field, width),
              C("desc", 40),  // chosen
          },
      .tags = {tag(field, field)},
      .notes = std::move(notes),
  };
}

// The requisition quote, order and receipt lines: the requisition, an item and its vendor.
TableDef requisitionLine(std::string name, bool orderFields, std::string notes) {
  TableDef t{
      .name = std::move(name),
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("req", 10),
              C("accntreq", 10),  // chosen: as rhead.accntreq
              C("pono", 10),      // chosen: as rhead.pono
              C("tagnum", 18),
              C("loc", 10),
              N("cost", 10, 3),  // an item's acost
              N("supnum", 7),
              C("supname", 40),
              C("phone", 12),
              C("units", 5),
              C("desc", 100),
              C("code", 18),
          },
      .notes = std::move(notes),
  };
  if (orderFields) {
    t.fields.push_back(C("type", 10));
    t.fields.push_back(C("stag", 18));
  }
  return t;
}

}  // namespace

void addPickerTables(std::vector<TableDef>& out) {
  out.push_back(TableDef{
      .name = "paytab",
      .partial = true,
      .fields =
          {
              C("code", 10),
              C("descript", 40),
              C("regact", 18),
              C("otact", 18),
              C("costcat", 10),   // chosen: a cost category code
              N("payreg", 8, 4),  // chosen: as dwsfmast.payreg, which it overrides
              N("payot", 8, 4),   // as payreg
              C("regvac", 1),
              C("otvac", 1),
              C("regsic", 1),
              C("otsic", 1),
          },
      .tags =
          {
              tag("code", "code"),
              tag("descript", "descript"),
              tag("costcat", "costcat"),
          },
      .indexOrder = 6,
      .title = "Pay Type Table File",
      .folderVar = "cfv",
      .repairs =
          {
              fillBlank(Phase::BeforeIndex, "regvac", "Y"),
              fillBlank(Phase::BeforeIndex, "otvac", "Y"),
              fillBlank(Phase::BeforeIndex, "regsic", "Y"),
              fillBlank(Phase::BeforeIndex, "otsic", "Y"),
          },
      .update = migrate(16, "cft"),
      .notes = "Pay types.",
  });

  out.push_back(TableDef{
      .name = "paymastv",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              N("emp01", 5),
              C("name01", 20),    // chosen: last name
              C("fname01", 15),   // chosen
              C("middle01", 15),  // chosen: middle name or initial
              C("ss01", 11),      // chosen: "999-99-9999"
              C("paytyp", 10),
              C("class01", 30),
              N("rate01", 7, 4),  // chosen: as dwsfmast.rate01, which receives it
              N("otrate", 7, 4),  // as rate01
              C("acode", 1),
          },
      .tags =
          {
              tag("emp01", "emp01"),
              tag("paymast2", "name01 + fname01 + middle01"),  // chosen: last-name order
          },
      .notes = "Payroll employees of the payroll module.",
  });

  out.push_back(TableDef{
      .name = "vehicle",
      .partial = true,
      .fields =
          {
              C("inv_no", 10),
              C("make", 15),       // chosen
              C("model", 15),      // chosen
              C("type", 15),       // chosen
              N("rental", 10, 4),  // chosen: as wodetail.eq1cost, which receives it
              N("cpm", 10, 4),     // chosen: as rm3det.eq1cpm, which receives it
              N("miles", 10),      // chosen: odometer reading
              N("hours", 10, 1),   // chosen: hour meter reading
              D("date"),
              C("dept", 10),       // chosen
              C("capacity", 10),   // chosen: as mtable.capacity
              C("serial", 20),     // chosen
              C("license", 10),    // chosen
              C("gbveh", 10),      // chosen
              C("mc4tires", 6),
              C("mc4lube", 6),
              C("mc4oc", 6),
              C("mc4br", 6),
              C("mc4cl", 6),
          },
      .tags =
          {
              tag("inv_no", "inv_no"),
              tag("dept", "dept + inv_no"),
              tag("capacity", "capacity"),
              tag("serial", "serial"),
              tag("license", "license"),
              tag("gbveh", "gbveh"),
              tag("mileage", "miles"),
          },
      .indexOrder = 8,
      .title = "Vehicle Master File",
      .folderVar = "cfv",
      .inUseMessage = "Vehicle Master File in Use-Can Not Index ",
      .inUseWaits = true,
      .repairs =
          {
              RepairStep{Repair::MarkBlankDeleted, Phase::BeforeCount, {"inv_no"}, {}},
              fillBlank(Phase::BeforeIndex, "mc4tires", "TIRES"),
              fillBlank(Phase::BeforeIndex, "mc4lube", "LUBE"),
              fillBlank(Phase::BeforeIndex, "mc4oc", "OILCHG"),
              fillBlank(Phase::BeforeIndex, "mc4br", "BRAKE"),
              fillBlank(Phase::BeforeIndex, "mc4cl", "CLUTCH"),
          },
      .update = migrate(7, "cfi"),
      .notes = "Vehicle master of the garage module; read only here.",
  });

  out.push_back(TableDef{
      .name = "vemtab",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("code", 6),
              C("descript", 40),  // chosen
              C("costcat", 10),   // chosen: as paytab.costcat
              C("intcode", 6),    // chosen: as code
              C("hstcode", 6),    // chosen: as code
              C("typecost", 1),   // chosen: "M" or "O"
          },
      .tags =
          {
              tag("code", "code"),
              tag("intcode", "intcode"),
          },
      .notes = "Vehicle maintenance codes of the fleet module.",
  });

  out.push_back(TableDef{
      .name = "raw",
      .fields =
          {
              C("tagnum", 18),
              C("loc", 10),
              C("loc2", 10),
              C("desc", 100),
              C("acode", 1),
              C("catagory", 3),  // spelled so in the family's tables
              C("type", 10),
              C("invsrce", 1),
              C("units", 5),
              N("acost", 10, 3),  // up to 999,999.999
              N("rtcost", 9, 2),  // up to 999,999.99
              N("supnum", 7),
              N("altsup", 7),
              C("supname", 40),
              C("phone", 12),
              C("code", 18),
              C("stag", 18),
              C("jobnum", 12),
              C("vcode", 6),
              C("anotheri", 1),
              N("qtyhand", 11, 3),  // up to 9,999,999.999, as the other quantities
              N("qtyord", 11, 3),
              N("reoqty", 11, 3),
              N("rqtyord", 11, 3),
              N("rcvqty", 11, 3),
              N("sellqty", 11, 3),
              N("lastqty", 11, 3),
              N("adjqty", 11, 3),
              N("piqty", 11, 3),
              N("origqty", 11, 3),
              D("rcvdate"),
              D("selldate"),
              D("adjdate"),
              D("orddate"),
              D("pidate"),
              D("calcdate"),
              M("comments"),
              C("signtype", 30),    // widths chosen: those of the sign fields of the same kind
              C("mattype", 40),
              C("leg_color", 15),
              C("back_color", 15),
              C("manuf", 40),
              C("legend", 12),
          },
      .tags =
          {
              tag("rtag", "tagnum + loc"),
              tag("catgy", "catagory + tagnum + loc"),
              tag("supnum", "STR(supnum, 7) + tagnum + loc"),
              tag("tagnum", "tagnum"),
              tag("catagory", "catagory"),
              tag("desc", "desc"),
              tag("loc2", "loc2 + tagnum"),
              tag("type", "type + tagnum"),
              tag("supname", "supname + tagnum"),
              tag("legend", "legend"),
          },
      .indexOrder = 7,
      .title = "Inventory Master File",
      .folderVar = "cfv",
      .repairs =
          {
              fillBlank(Phase::BeforeIndex, "acode", "Y"),
              RepairStep{Repair::MarkBlankDeleted, Phase::BeforeIndex, {"tagnum", "loc"}, {}},
          },
      .update = migrate(6, "cfi"),
      .notes = "Inventory master, one row per item number and location (key rtag).",
  });

  out.push_back(TableDef{
      .name = "rinvloc",
      .partial = true,
      .fields =
          {
              C("loc", 10),
              C("cname", 40),  // chosen
              C("city", 20),
              C("state", 2),
              C("zip", 10),
          },
      .tags =
          {
              tag("loc", "loc"),
              tag("cname", "cname"),
          },
      .indexOrder = 14,
      .title = "Inventory Locations File",
      .folderVar = "cfv",
      .update = migrate(22, "cfi"),
      .notes = "Inventory locations.",
  });

  out.push_back(codeTable("rawcat", "cat", 3, "Inventory categories."));
  out.push_back(codeTable("rawtype", "type", 10, "Inventory types."));
  out.push_back(codeTable("rawsrce", "srce", 1, "Inventory sources."));

  out.push_back(TableDef{
      .name = "rsal",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("tagnum", 18),
              C("loc", 10),
              D("rcvdate"),
              N("rcvqty", 11, 3),  // chosen: as raw.qtyhand
              N("cost", 10, 3),    // chosen: as raw.acost
              C("comments", 60),   // chosen: as rm3head.comments, which is copied into it
              C("project", 20),    // chosen: "DWS-" and a 16-character work order number
              C("route_no", 7),
              C("roadname", 32),
              C("vnum", 12),        // chosen: as rm3det.eq1, which is copied into it
              C("code", 18),        // chosen: an expenditure account
              C("bridgenum", 20),   // chosen: structure numbers, 20 as everywhere
              C("signnum", 20),
              C("culvertnum", 20),
              C("guardnum", 20),
              C("empid", 5),
              N("supnum", 7),
              C("units", 5),
              C("desc1", 100),      // chosen: as raw.desc, which is copied into it
              C("maint_id", 20),    // chosen: as maint2.maint_id
          },
      .tags = {tag("tagdate", "tagnum + DTOC(rcvdate, 1)")},  // name chosen
      .notes = "Inventory issues; worksheet postings hold \"DWS-\" and the work order number in "
               "project. This module builds no tag for it.",
  });

  out.push_back(TableDef{
      .name = "buexp",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("code", 18),
              C("desc", 40),           // chosen
              C("fund", 10),           // chosen
              C("type", 10),           // chosen
              N("unencumber", 14, 2),  // chosen: an amount
              N("incola", 14, 2),      // chosen: an amount shown under "A"
              N("incol", 14, 2),       // chosen: an amount shown under "U"
              C("acode", 1),
          },
      .tags =
          {
              tag("code", "code"),
              tag("desc", "desc"),
              tag("fund", "fund + code"),
              tag("type", "type"),
          },
      .indexOrder = 12,
      .title = "Expenditure Account Master File",
      .folderVar = "cfi",
      .repairs =
          {
              RepairStep{Repair::PurgeBlankDuplicates, Phase::AfterOpen, {"code"}, {}},
              fillBlank(Phase::AfterIndex, "acode", "Y"),
          },
      .notes = "Expenditure accounts of the accounting module.",
  });

  out.push_back(TableDef{
      .name = "acctloc",
      .origin = Origin::Sibling,
      .partial = true,
      .fields = {C("filesel", 45)},
      .notes = "One row: the folder of the accounting data.",
  });

  out.push_back(TableDef{
      .name = "bucds",
      .partial = true,
      .fields =
          {
              N("cd1", 5),
              C("desccd1", 40),  // chosen
              C("cd2", 6),
              C("desc", 40),     // chosen
          },
      .tags =
          {
              tag("bucds1", "STR(cd1, 5) + cd2"),
              tag("bucds2", "cd2 + STR(cd1, 5)"),
              tag("bucds3", "STR(cd1, 5)"),
              tag("bucds4", "cd2"),
          },
      .indexOrder = 21,
      .title = " Voucher Custom Code Table File",
      .folderVar = "cfv",
      .indexingMessage = "Indexing Voucher Custom Code Table File -- Please Wait",
      .update = migrate(31, "cfi"),
      .notes = "Voucher custom code pairs (category cd1, classification cd2).",
  });

  out.push_back(TableDef{
      .name = "buvcat",
      .origin = Origin::Sibling,
      .fields =
          {
              N("cd1", 5),
              C("desccd1", 40),  // chosen: as bucds.desccd1
          },
      .tags = {tag("buvcat1", "STR(cd1, 5)")},  // chosen: category order
      .notes = "Custom code categories.",
  });

  out.push_back(TableDef{
      .name = "buvcls",
      .origin = Origin::Sibling,
      .fields =
          {
              C("cd2", 6),
              C("desc", 40),  // chosen: as bucds.desc
          },
      .tags = {tag("buvcls1", "cd2")},  // chosen: classification order
      .notes = "Custom code classifications.",
  });

  out.push_back(TableDef{
      .name = "name",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              N("vendorno", 7),
              C("supnam", 40),
              C("oldname", 40),
              C("contact", 30),  // chosen
              D("compdate"),
              C("hphone", 12),
              C("wphone", 12),
              C("phone", 12),
              C("fax", 12),
              C("email", 40),
              C("vend14c", 14),
              C("account", 18),
              C("ad1", 30),
              C("ad2", 30),
              C("city", 20),
              C("state", 2),
              C("zip", 10),
              C("fname", 15),
              C("lname", 20),
              C("mcode", 1),    // chosen: as town.mcode
              C("fedid", 12),   // chosen: as town.fedid
              N("customn", 5),
              C("custom2n", 6),
              C("acode", 1),
          },
      .tags =
          {
              tag("supnum", "STR(vendorno, 7)"),
              tag("name8", "supnam"),
              tag("pname", "oldname"),
          },
      .notes = "Vendors of the accounting module.",
  });

  out.push_back(TableDef{
      .name = "zname",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              N("vendorno", 7),
              C("supnam", 40),
              C("lname", 20),
              C("fname", 15),
              C("wphone", 12),
              C("hphone", 12),
              C("ad1", 30),
              C("ad2", 30),
              C("city", 20),
              C("state", 2),
              C("zip", 10),
              C("fax", 12),
              C("email", 40),
              C("unit", 3),
          },
      .tags =
          {
              tag("name8", "supnam"),
              tag("CLNAME", "lname + fname"),  // chosen: last name, then first name
              tag("IWORK", "wphone"),
          },
      .notes = "Constituents of the response log module.",
  });

  out.push_back(TableDef{
      .name = "zuser",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("id", 10),         // chosen
              C("lastname", 20),   // chosen
              C("firstname", 15),  // chosen
          },
      .notes = "Users of the response log module; read in record order.",
  });

  out.push_back(TableDef{
      .name = "rhead",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("req", 10),
              C("accntreq", 10),  // chosen
              C("pono", 10),      // chosen
              C("empname", 25),   // chosen: an employee's name01
              C("supname", 40),
              N("supnum", 7),
              C("comments", 40),  // chosen
              D("date"),
              C("stat", 1),
          },
      .tags =
          {
              tag("req", "req"),
              tag("accntreq", "accntreq"),
              tag("pono", "pono"),
              tag("supname", "supname"),
              tag("date", "date"),
              tag("empname", "empname"),
          },
      .notes = "Garage requisition headers of the inventory module.",
  });

  out.push_back(requisitionLine("rquo", true, "Requisition quote lines."));
  TableDef rord = requisitionLine("rord", true, "Requisition order lines.");
  rord.fields.push_back(C("catagory", 3));
  rord.fields.push_back(C("loc2", 10));
  out.push_back(std::move(rord));
  TableDef rrcp = requisitionLine("rrcp", false, "Requisition receipt lines.");
  rrcp.fields.push_back(C("catagory", 3));
  rrcp.fields.push_back(C("loc2", 10));
  // A received sign's attributes, which the sign attribute pickers fill (widths as raw's).
  for (const auto& [f, w] : {std::pair<const char*, int>{"signtype", 30}, {"mattype", 40}, {"leg_color", 15},
                             {"back_color", 15}, {"manuf", 40}})
    rrcp.fields.push_back(C(f, w));
  out.push_back(std::move(rrcp));

  out.push_back(TableDef{
      .name = "rm3code",
      .origin = Origin::Sibling,
      .partial = true,
      .fields =
          {
              C("special", 20),
              C("desc", 40),  // chosen
              D("date"),
              C("sign_no", 20),
              C("culv_no", 20),
              C("bridge", 20),
              C("guard_no", 20),
              C("roadsec", 15),
              C("twp", 3),
              C("project", 16),
          },
      .tags =
          {
              tag("special", "special"),
              tag("desc", "desc"),
          },
      .notes = "Project codes of the worksheet module.",
  });
}

}  // namespace data::build
