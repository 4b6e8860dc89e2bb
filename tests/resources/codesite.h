// The site of the code picker tests: the work code, custom code and project code tables, and
// the callers' records of this module and of the sibling modules, each open and buffered on one
// row as its form holds it, with the range variables the callers declare. A case names a
// picker, a target and the list row the user double-clicks, and reads back fields
// ("zlog.opdesc") and variables ("eworkcode").
#pragma once

#include <QTableView>
#include <QTest>
#include <functional>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "resources/codepickers.h"
#include "runtime/text.h"

namespace codesite {

using formtest::num;
using formtest::text;

// Work codes in record order. Under curapp "L" the first is hidden (its l is "N", though m and
// f are "Y"); the list then runs A 4.5, A 30, B 2 in work code order, although B 2 has the
// smallest number, and BERMS, CULVERT, ZONING in description order.
inline std::vector<formtest::Row> workCodes() {
  return {
      {{"opno", text("R")}, {"opcode", num("12.5")}, {"opdesc", text("PATCHING")}, {"paytype", text("REG")},
       {"l", text("N")}, {"m", text("Y")}, {"f", text("Y")}},
      {{"opno", text("B")}, {"opcode", num("2")}, {"opdesc", text("BERMS")}, {"paytype", text("REG")},
       {"m", text("N")}},
      {{"opno", text("A")}, {"opcode", num("30")}, {"opdesc", text("ZONING")}, {"l", text("Y")}, {"f", text("N")}},
      {{"opno", text("A")}, {"opcode", num("4.5")}, {"opdesc", text("CULVERT")}, {"paytype", text("OT")},
       {"mvh", text("Y")}},
  };
}

struct Site : pickertest::PickerSite {
  lookups::Lookups set;

  static constexpr const char* kCallers[] = {"wodetail", "project", "dwsfmast", "rm3det", "rm3head", "rm3time",
                                             "workfile", "rm3day",   "ditchwrk", "ditchreq", "zlog",   "cr86",
                                             "moptab",   "bu2",      "name",     "bucds",    "mtable", "rdmast"};

  void SetUp() override {
    site.session.setText("curapp", "L");
    // Pairs in bucds1 order 10/A, 10/Z, 20/B; in bucds2 order A/10, B/20, Z/10.
    site.table("bucds", {{{"cd1", num("20")}, {"desccd1", text("ROADS")}, {"cd2", text("B")}, {"desc", text("BRIDGE")}},
                         {{"cd1", num("10")}, {"desccd1", text("WATER")}, {"cd2", text("Z")}, {"desc", text("ZONE")}},
                         {{"cd1", num("10")}, {"desccd1", text("WATER")}, {"cd2", text("A")}, {"desc", text("ALPHA")}}});
    site.table("buvcat", {{{"cd1", num("30")}, {"desccd1", text("THIRTY")}}, {{"cd1", num("5")}, {"desccd1", text("FIVE")}}});
    site.table("buvcls", {{{"cd2", text("Q")}, {"desc", text("QUEUE")}}, {{"cd2", text("C")}, {"desc", text("CEE")}}});
    // Project codes: P1 then P2 in code order, BRAVO (P2) then ZULU (P1) in description order.
    site.table("rm3code", {{{"special", text("P2")}, {"desc", text("BRAVO")}, {"sign_no", text("S2")},
                            {"culv_no", text("C2")}, {"bridge", text("B2")}, {"roadsec", text("RS2")}},
                           {{"special", text("P1")}, {"desc", text("ZULU")}, {"sign_no", text("S1")},
                            {"culv_no", text("C1")}, {"bridge", text("B1")}, {"guard_no", text("G1")},
                            {"roadsec", text("RS1")}, {"twp", text("T1")}}});
    // The work code form and the custom code pair form stand on the first row of the table that
    // the pickers read through a view of their own.
    site.table("moptab", workCodes());
    for (const char* t : kCallers) {
      if (std::string(t) == "moptab" || std::string(t) == "bucds")
        data.open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
      else
        caller(t);
    }
    for (const char* v : {"bopno", "eopno", "copno", "nopno", "mopno5", "eopno5", "mopno9", "eopno9", "bopno6",
                          "eopno6", "dfltopno", "fcd1x", "fcd2x", "FCD1", "xbcustom2", "xCD1", "bspeciale"})
      site.session.setText(v, "");
    for (const char* v : {"bworkcode", "eworkcode", "cworkcode", "nworkcode", "mopcode5", "eopcode5", "mopcode9",
                          "eopcode9", "bworkcode6", "eworkcode6", "dfltworkcode"})
      site.session.setNumber(v, xbase::Decimal());
    resources::addCodePickers(set);
  }

  // The caller's table with one blank row, open and buffered under its own name.
  void caller(const std::string& table) {
    site.table(table, {formtest::Row{}});
    data.open(site.path(table), table).setBuffering(xbase::Buffering::OptimisticTable);
  }

  static std::vector<QString> headings(lookups::PickerDialog& d) {
    std::vector<QString> out;
    for (int i = 0; i < d.model().columnCount(); ++i) out.push_back(d.model().headerData(i, Qt::Horizontal).toString());
    return out;
  }
  // Opens the picker for the target; `act` plays the user in each window shown.
  void open(const std::string& picker, const std::string& target, std::function<void(lookups::PickerDialog&)> act) {
    set.runDialog = [this, act](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      act(d);
      return 0;
    };
    set.openPicker(picker, target, ctx);
  }
  // The user double-clicks list row `row` of the picker opened for the target.
  void pick(const std::string& picker, const std::string& target, int row) {
    open(picker, target, [row](lookups::PickerDialog& d) { doubleClick(d, row); });
  }
  bool anyPending() {
    for (const char* a : kCallers)
      if (data.get(a).hasPending()) return true;
    return false;
  }
};

// One case of a picker family: before the lookup the fields and variables `before` hold these
// values; the user chooses list row `row`; afterwards the names in `after` read as given.
struct Case {
  const char* picker;
  const char* target;
  int row;
  std::vector<std::pair<std::string, std::string>> after;
  std::vector<std::pair<std::string, std::string>> before = {};
};

inline void PrintTo(const Case& c, std::ostream* o) { *o << c.picker << " " << c.target << " row " << c.row; }

}  // namespace codesite
