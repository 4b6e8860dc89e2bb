// Sibling tables that no form of this module opens, which the shared pickers write through
// their companion fields when a sibling's form calls them: time sheets, work files, ditch work,
// invoice and payment lines, fleet jobs, parts and fluids, inventory adjustments, accounting
// invoice lines, permits, sign inspections, pictures and materials.
//
// Each entry lists only the fields the pickers write. Every width is the width of the value
// that the picker copies into the field (the source table's field), so that nothing is cut.
#include "catalog_build.h"

namespace data::build {

namespace {

TableDef companion(std::string name, std::vector<xbase::FieldDef> fields, std::string notes) {
  return TableDef{
      .name = std::move(name),
      .origin = Origin::Companion,
      .partial = true,
      .fields = std::move(fields),
      .notes = std::move(notes),
  };
}

// A fleet part line: a part, its location, cost and description, and a maintenance code.
std::vector<xbase::FieldDef> partFields(bool partCode) {
  std::vector<xbase::FieldDef> f = {
      C("part1", 18),     // raw.tagnum
      C("loc1", 10),      // raw.loc
      N("cost1", 10, 3),  // raw.acost
      C("desc1", 100),    // raw.desc
  };
  if (partCode) f.push_back(C("partcode1", 6));  // raw.vcode
  return f;
}

// An employee and rate pair of the fleet job tables.
std::vector<xbase::FieldDef> laborFields(const char* employeeField, bool overtime) {
  std::vector<xbase::FieldDef> f = {
      C(employeeField, 5),  // dwsfmast.initial01
      N("rate", 7, 4),      // dwsfmast.rate01
  };
  if (overtime) f.push_back(N("otrate", 7, 4));  // dwsfmast.otrate
  return f;
}

}  // namespace

void addCompanionTables(std::vector<TableDef>& out) {
  std::vector<xbase::FieldDef> timeFields = {
      C("emp1", 5),
      N("emp1rate", 8, 4),
      N("emp1otr", 8, 4),
      C("paytype", 10),
      C("regact", 18),
      C("otact", 18),
      C("opno", 3),
      N("workcode", 8, 3),
      C("route", 7),
      C("rdname", 32),
      C("loccode", 15),
      C("bloc", 30),
      C("eloc", 30),
      N("blog", 8, 4),
      N("elog", 8, 4),
      C("distrct", 1),
      N("sec", 3),
      C("twp", 3),
      N("length", 10, 2),
      C("special", 20),
      C("sign_no", 20),
      C("culv_no", 20),
      C("bridge", 20),
      C("guard_no", 20),
      C("eq1", 12),
      N("eq1cost", 10, 4),
      N("eq1cpm", 10, 4),
      C("spreader", 10),
      N("scost", 10, 4),
      N("scpm", 10, 4),
  };
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    timeFields.push_back(C("mat" + n, 18));
    timeFields.push_back(C("mat" + n + "loc", 10));
    timeFields.push_back(N("mat" + n + "cost", 10, 4));
  }
  timeFields.push_back(C("fuelpart", 18));
  timeFields.push_back(N("fuelunit", 10, 4));
  timeFields.push_back(N("fuel", 10, 2));
  out.push_back(companion("rm3time", std::move(timeFields), "Time sheet lines."));

  out.push_back(companion("workfile",
                          {
                              C("rdname", 32),
                              C("route", 7),
                              C("loccode", 15),
                              C("bloc", 30),
                              C("eloc", 30),
                              N("blog", 8, 4),
                              N("elog", 8, 4),
                              C("distrct", 1),
                              N("sec", 3),
                              C("twp", 3),
                              N("length", 10, 2),
                              C("special", 20),
                              C("sign_no", 20),
                              C("culv_no", 20),
                              C("bridge", 20),
                              C("guard_no", 20),
                              C("opno", 3),
                              N("workcode", 8, 3),
                              C("paytype", 10),
                              N("supnum", 7),
                              C("supname", 40),
                              C("phone", 12),
                              C("tagnum", 18),
                              C("loc", 10),
                              N("cost", 10, 3),
                              C("units", 5),
                              C("desc", 100),
                              C("type", 10),
                              C("stag", 18),
                              C("catagory", 3),
                              C("loc2", 10),
                              C("code", 18),
                              N("qtyhand", 11, 3),
                              N("qtyord", 11, 3),
                              N("rqtyord", 11, 3),
                              N("reoqty", 11, 3),
                          },
                          "A sibling module's work file."));

  out.push_back(companion("rm3day", {C("opno", 3), N("workcode", 8, 3)}, "Daily records."));
  out.push_back(companion("ditchreq", {C("opno", 3), N("opcode", 8, 3)}, "Ditch requests."));
  out.push_back(companion("ditchwrk",
                          {
                              C("emp1", 5),
                              N("emp1rate", 8, 4),
                              C("opno", 3),
                              N("workcode", 8, 3),
                              C("eq1", 12),
                              N("eq1cost", 10, 4),
                              C("mat1", 18),
                              N("mat1cost", 10, 4),
                          },
                          "Ditch work records."));

  out.push_back(companion("ttran2",
                          {
                              C("item", 18),
                              C("idesc", 100),
                              C("idesc2", 100),
                              C("loc", 10),
                              N("ucost", 10, 4),
                          },
                          "Invoice lines of a sibling module, laid out like ttran."));
  out.push_back(companion("ttranpay",
                          {
                              C("invoice", 16),
                              C("item", 18),
                              C("idesc", 100),
                              C("loc", 10),
                              N("ucost", 10, 4),
                              C("company", 40),
                              C("fname", 15),
                              C("lname", 20),
                              C("ad1", 30),
                              C("ad2", 30),
                              C("city", 20),
                              C("state", 2),
                              C("zip", 10),
                              C("phone", 12),
                          },
                          "Receivable payment lines."));
  out.push_back(companion("qfquote",
                          {
                              C("invoice", 16),
                              C("item", 18),
                              C("idesc", 100),
                              C("loc", 10),
                              N("ucost", 10, 4),
                          },
                          "Quotes."));

  std::vector<xbase::FieldDef> vjob = laborFields("mechanic", false);
  vjob.push_back(C("invnbr", 16));
  vjob.push_back(C("city", 20));
  vjob.push_back(C("state", 2));
  vjob.push_back(C("zip", 10));
  out.push_back(companion("vjob", std::move(vjob), "Fleet jobs."));
  out.push_back(companion("stdvjob", laborFields("mechanic", false), "Fleet standard jobs."));
  out.push_back(companion("vjoblab", laborFields("chg1", true), "Fleet job labour."));
  out.push_back(companion("stdlab", laborFields("chg1", true), "Fleet standard labour."));
  out.push_back(companion("vehparts", partFields(false), "Fleet vehicle parts."));
  out.push_back(companion("vfluid", partFields(true), "Fleet fluids."));
  out.push_back(companion("vjobpart", partFields(true), "Fleet job parts."));
  out.push_back(companion("stdpart", partFields(true), "Fleet standard parts."));
  out.push_back(companion("vemcost",
                          {
                              C("part", 18),
                              N("cost", 10, 3),
                              C("desc", 100),
                              C("code", 6),  // raw.vcode
                          },
                          "Fleet maintenance costs."));
  out.push_back(companion("vjobout",
                          {
                              C("odepart", 40),
                              C("oaddress1", 30),
                              C("oaddress2", 30),
                              C("ocity", 20),
                              C("ostate", 2),
                              C("ozip", 10),
                              N("vendorno", 7),
                              C("city", 20),
                              C("state", 2),
                              C("zip", 10),
                          },
                          "Fleet outside work."));
  out.push_back(companion("vemdept",
                          {
                              C("city", 20),
                              C("state", 2),
                              C("zipcode", 10),
                          },
                          "Fleet departments."));

  out.push_back(companion("radj",
                          {
                              C("tagnum", 18),
                              C("loc", 10),
                              N("cost", 10, 3),
                              N("supnum", 7),
                              C("units", 5),
                              C("code", 18),
                          },
                          "Inventory adjustments."));
  out.push_back(companion("buidet",
                          {
                              C("item", 18),
                              N("price", 10, 3),
                              C("desc", 100),
                              N("vendorno", 7),
                              C("vendor", 40),
                              C("loc", 10),
                          },
                          "Accounting invoice lines."));
  out.push_back(companion("rawparts", {N("supnum", 7), C("supname", 40)}, "Inventory parts list."));
  out.push_back(companion("tcpaytabx", {C("code", 10), C("descript", 40)},
                          "A sibling module's copy of the pay types."));
  out.push_back(companion("fmleave9",
                          {
                              C("name03", 20),    // paymastv.name01
                              C("fname03", 15),   // paymastv.fname01
                              N("emp03", 5),      // paymastv.emp01
                              C("middle03", 15),  // paymastv.middle01
                          },
                          "Leave records of the payroll module."));

  out.push_back(companion("insp2",
                          {
                              C("sign_id", 20),
                              C("inspector", 5),
                              C("insp2", 5),     // an employee code
                              C("project", 20),  // as maint2.project
                          },
                          "Sign inspections."));
  out.push_back(companion("signpic",
                          {
                              C("sign_id", 20),
                              C("road_name", 32),
                              C("route_no", 7),
                              C("loccode", 15),
                              C("fromloc", 30),
                              C("subdiv", 40),  // as sign.subdiv
                              C("roaddir", 2),
                          },
                          "Sign pictures."));
  out.push_back(companion("signmat",
                          {
                              C("sign_id", 20),
                              C("maint_id", 20),
                              C("tagnum", 18),
                              C("loc", 10),
                              N("cost", 10, 3),
                              N("supnum", 7),
                              C("units", 5),
                              C("desc", 100),
                          },
                          "Sign materials."));
  out.push_back(companion("hinv",
                          {
                              C("roadname", 32),
                              C("route", 7),
                              C("twp", 3),
                              C("subdiv", 30),
                              N("factor", 4, 1),
                              C("city", 20),
                              C("mail", 10),  // mail.tabval
                              C("state", 2),
                              C("zip", 10),
                          },
                          "A sibling module's road inventory."));
  out.push_back(companion("permits",
                          {
                              C("roadname", 32),
                              C("route", 7),
                              C("twp", 3),
                              C("subdiv", 30),
                              C("lname", 20),
                              C("fname", 15),
                              C("ad1", 30),
                              C("ad2", 30),
                              C("city", 20),
                              C("state", 2),
                              C("zip", 10),
                              C("wphone", 12),
                              C("hphone", 12),
                              C("email", 40),
                              C("contractor", 40),
                              C("cad1", 30),
                              C("cad2", 30),
                              C("ccity", 20),
                              C("cstate", 2),
                              C("czip", 10),
                              C("chphone", 12),
                              C("cwphone", 12),
                              C("ccphone", 12),
                              C("cemail", 40),
                          },
                          "Permits: the applicant block and the contractor block."));
}

}  // namespace data::build
