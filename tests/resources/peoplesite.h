// The site of the employee, payroll, pay type, crew, worksheet and user picker tests: the
// pickers' tables, and the callers' records (this module's and the siblings'), each open and
// buffered on one row as the calling form holds it. A case names a picker, a target and the
// list row the user double-clicks, sets fields and variables before, and reads them back after.
#pragma once

#include <QTableView>
#include <QTest>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "resources/install.h"
#include "runtime/text.h"

namespace peoplesite {

using formtest::num;
using formtest::text;
using Names = std::vector<std::pair<std::string, std::string>>;

// Five rate records. In code order the full pickers list AL, BOB, CY (blank code and inactive
// OLD hidden); by number BOB 10, AL 20, CY 30; by name AL and CY share "JONES,AL" and list in
// entry order, then SMITH,BOB. AL has a blank pay type and accounts.
inline std::vector<formtest::Row> employees() {
  return {
      {{"initial01", text("BOB")}, {"emp01", num("10")}, {"name01", text("SMITH,BOB")}, {"rate01", num("21.5")},
       {"otrate", num("32.25")}, {"paytype", text("REG")}, {"regact", text("A-REG")}, {"otact", text("A-OT")},
       {"class01", text("OPERATOR")}, {"inactive", text("N")}},
      {{"initial01", text("AL")}, {"emp01", num("20")}, {"name01", text("JONES,AL")}, {"rate01", num("18")},
       {"otrate", num("27")}, {"class01", text("LABORER")}},
      {{"initial01", text("")}, {"emp01", num("5")}, {"name01", text("ADAMS")}, {"rate01", num("1")}},
      {{"initial01", text("OLD")}, {"emp01", num("1")}, {"name01", text("OLDER")}, {"inactive", text("Y")}},
      {{"initial01", text("CY")}, {"emp01", num("30")}, {"name01", text("JONES,AL")}, {"rate01", num("15")},
       {"paytype", text("REG")}},
  };
}

// One case: before the lookup the names in `before` hold these texts; the user chooses list
// row `row`; afterwards the names in `after` read as given.
struct Case {
  const char* picker;
  const char* target;
  int row;
  Names after;
  Names before = {};
};

struct Site : pickertest::PickerSite {
  lookups::Lookups lookupSet;
  std::vector<std::string> callers;

  void SetUp() override {
    site.table("dwsfmast", employees());
    resources::addPeoplePickers(lookupSet);
  }

  // A caller's table with one row, open and buffered under its own name.
  void caller(const std::string& table, formtest::Row row = {}) {
    site.table(table, {std::move(row)});
    data.open(site.path(table), table).setBuffering(xbase::Buffering::OptimisticTable);
    callers.push_back(table);
  }

  // Sets a field ("rm3det.paytype") or makes a variable ("bemp1") holding the text.
  void set(const std::string& name, const std::string& value) {
    std::string alias, field;
    if (!lookups::splitField(name, alias, field)) {
      site.session.setText(name, value);
      return;
    }
    xbase::Cursor& c = data.get(alias);
    xbase::Value now = c.get(field);
    c.replace(field, now.isNumeric() ? num(value) : text(value));
  }
  // The list's values of column `col`, joined by "|".
  static std::string column(lookups::PickerDialog& d, int col) {
    std::string out;
    for (int r = 0; r < d.model().rowCount(); ++r) {
      if (r) out += "|";
      out += d.model().data(d.model().index(r, col)).toString().trimmed().toStdString();
    }
    return out;
  }
  // The user double-clicks list row `row` (Esc for -1) of the picker opened for the target.
  void pick(const std::string& picker, const std::string& target, int row) {
    lookupSet.runDialog = [&, row](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      if (row < 0) {
        formtest::showActive(&d);
        QTest::keyClick(d.list(), Qt::Key_Escape);
      } else {
        doubleClick(d, row);
      }
      return 0;
    };
    lookupSet.openPicker(picker, target, ctx);
  }
  // The case played: its `before` put, its row picked, its `after` read back.
  void run(const Case& c) {
    for (const auto& [n, v] : c.before) put(n, v);
    pick(c.picker, c.target, c.row);
    for (const auto& [n, v] : c.after) EXPECT_EQ(get(n), v) << c.picker << " " << c.target << ": " << n;
  }
  bool anyPending() {
    for (const std::string& a : callers)
      if (data.get(a).hasPending()) return true;
    return false;
  }
};

inline void PrintTo(const Case& c, std::ostream* o) { *o << c.picker << " " << c.target << " row " << c.row; }

}  // namespace peoplesite
