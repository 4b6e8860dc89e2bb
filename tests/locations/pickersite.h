// The site of the location picker tests: road sections, townships, mail routes, receivable
// customers, road classes and surface types, and the callers' work records, each open and
// buffered on one row as a form holds it. A case names a picker, a target and the list row the
// user double-clicks, and reads back fields ("zlog.twp") and variables ("broadname").
#pragma once

#include <QTableView>
#include <QTest>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "locations/install.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "runtime/text.h"

namespace pickersite {

using formtest::num;
using formtest::text;

inline xbase::Value date(int32_t julian) { return xbase::Value::date(julian); }

// Three sections: in road name order rows 1 and 3 share their key (ELM ST, R1, T01) and list in
// record order, although the third's section code sorts first; the second has a blank township, subdivision and class and a zero beginning log.
inline std::vector<formtest::Row> sections() {
  return {
      {{"roadname", text("ELM ST")}, {"route", text("R1")}, {"loccode", text("L1")}, {"fromloc", text("FIRST ST")},
       {"toloc", text("SECOND ST")}, {"twp", text("T01")}, {"subdiv", text("OAKS")}, {"roaddir", text("N")},
       {"distrct", text("2")}, {"sec", num("4")}, {"beglog", num("1.5")}, {"endlog", num("2.25")},
       {"length", num("0.75")}, {"width", num("22")}, {"indate", date(2460100)}, {"type", text("ASPHALT")},
       {"class", text("LOCAL")}, {"cond", text("G")}, {"surfmat", text("A")}, {"pavecond", num("7.5")},
       {"adt", num("400")}, {"truckpct", num("5")}, {"inspector", text("JD")}, {"factor", num("1.2")},
       {"snroute", text("R1")}},
      {{"roadname", text("OAK ST")}, {"route", text("R2")}, {"loccode", text("L2")}, {"fromloc", text("MAPLE AVE")},
       {"toloc", text("PINE AVE")}, {"endlog", num("3")}, {"type", text("GRAVEL")}, {"snroute", text("S9")}},
      {{"roadname", text("ELM ST")}, {"route", text("R1")}, {"loccode", text("K3")}, {"fromloc", text("SECOND ST")},
       {"toloc", text("THIRD ST")}, {"twp", text("T01")}, {"subdiv", text("OAKS")}, {"beglog", num("2.25")},
       {"type", text("ASPHALT")}, {"snroute", text("R1")}},
  };
}

struct Site : pickertest::PickerSite {
  lookups::Lookups lookupSet;

  void SetUp() override {
    site.table("rdmast", sections());
    site.table("town", {{{"unit", text("T02")}, {"tname", text("BAKER TWP")}, {"city", text("BAKERTON")},
                         {"state", text("OH")}, {"zip", text("43002")}},
                        {{"unit", text("T01")}, {"tname", text("ADAMS TWP")}, {"city", text("ADAMSVILLE")},
                         {"state", text("OH")}, {"zip", text("43001")}}});
    site.table("mail", {{{"city", text("ZANE")}, {"tabval", text("M9")}, {"state", text("PA")}, {"zip", text("15001")},
                         {"twp", text("T09")}},
                        {{"city", text("ADA")}, {"tabval", text("M1")}, {"state", text("OH")}, {"zip", text("45810")},
                         {"twp", text("T01")}}});
    site.table("townr", {{{"unit", text("C20")}, {"tname", text("ACME")}, {"balance", num("10")}},
                         {{"unit", text("C10")}, {"tname", text("ZENITH")}, {"balance", num("20")}},
                         {{"unit", text("C30")}, {"tname", text("BETA")}, {"balance", num("30")}}});
    site.table("rdclass", {{{"class", text("LOCAL")}, {"desc", text("Local road")}},
                           {{"class", text("ARTERIAL")}, {"desc", text("Arterial road")}}});
    site.table("rdtype", {{{"type", text("GRAVEL")}, {"desc", text("Gravel")}},
                          {{"type", text("ASPHALT")}, {"desc", text("Asphalt")}}});
    // The callers' records, with what the pickers must leave alone already in them.
    caller("project", "project", {{"recnum", num("1")}, {"twp", text("OLD")}, {"route", text("OLD")}});
    caller("zlog", "zlog", {{"location", text("OLDLOC")}, {"toloc", text("OLDTO")}, {"log_point", num("9")}});
    caller("rm3head", "rm3head", {{"twp", text("OLD")}});
    caller("rm3det", "rm3det", {{"twp", text("OLD")}});
    caller("rm3time", "rm3time", {{"twp", text("OLD")}});
    caller("workfile", "workfile", {{"special", text("OLDSP")}, {"twp", text("OLD")}});
    caller("culvert", "culvert", {{"log_point", num("5")}, {"unit", text("OLD")}});
    caller("guard", "guard", {{"route_no", text("OLDRT")}, {"log_point", num("5")}});
    caller("sign", "sign2", {{"road_name", text("OLD")}});
    caller("hinv", "hinv", {});
    caller("permits", "permits", {{"roadname", text("OLD")}});
    caller("oh1", "oh1", {});
    // The road master form stands on the second section; town is open as the township form has it.
    data.open(site.path("rdmast"), "rdmast").setBuffering(xbase::Buffering::OptimisticTable);
    data.get("rdmast").go(2);
    data.open(site.path("town"), "town").setBuffering(xbase::Buffering::OptimisticTable);
    data.open(site.path("mail"), "mail").setBuffering(xbase::Buffering::OptimisticTable);
    locations::addLocationPickers(lookupSet);
  }

  void caller(const std::string& table, const std::string& alias, formtest::Row row) {
    site.table(table, {std::move(row)});
    data.open(site.path(table), alias).setBuffering(xbase::Buffering::OptimisticTable);
  }

  // Sets a field ("zlog.twp") or makes a variable ("broadname") holding the text.
  void set(const std::string& name, const std::string& value) {
    std::string alias, field;
    if (lookups::splitField(name, alias, field))
      data.get(alias).replace(field, text(value));
    else
      site.session.setText(name, value);
  }
  // A field or variable as text: trailing blanks dropped, numbers without trailing zeros,
  // dates as "#" and the day number; "?" when there is no such field or variable.
  std::string get(const std::string& name) {
    std::optional<xbase::Value> v = lookups::readTarget(ctx, name);
    if (!v) return "?";
    if (v->type() == xbase::Value::Type::Date) return "#" + std::to_string(v->julian());
    if (v->isNumeric()) return shortNumber(v->asDecimal());
    return runtime::rtrim(v->toText());
  }

  // The user double-clicks list row `row` (Esc for -1) of the picker opened for the target.
  void pick(const std::string& picker, const std::string& target, int row) {
    lookupSet.runDialog = [&, row](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (row < 0)
        QTest::keyClick(d.list(), Qt::Key_Escape);
      else
        doubleClick(d, row);
      return 0;
    };
    lookupSet.openPicker(picker, target, ctx);
  }
  // Whether any caller table holds a change.
  bool anyPending() {
    for (const char* a : {"project", "zlog", "rm3head", "rm3det", "rm3time", "workfile", "culvert", "guard", "sign2",
                          "hinv", "permits", "oh1", "rdmast", "town", "mail"})
      if (data.get(a).hasPending()) return true;
    return false;
  }
};

// One case of a picker family: before the lookup the fields and variables `before` hold these
// texts; the user chooses list row `row`; afterwards the names in `after` read as given.
struct Case {
  const char* picker;
  const char* target;
  int row;
  std::vector<std::pair<std::string, std::string>> after;
  std::vector<std::pair<std::string, std::string>> before = {};
  const char* owner = "";
};

inline void PrintTo(const Case& c, std::ostream* o) { *o << c.picker << " " << c.target << " row " << c.row; }

}  // namespace pickersite
