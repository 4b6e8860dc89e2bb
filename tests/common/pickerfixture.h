// The part every picker test site shares: a site with its data session, the lookup context over
// it, the pickers shown in order, and the user's double-click on a list row.
#pragma once

#include <QTableView>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "lookups/context.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "runtime/text.h"

namespace pickertest {

// The user double-clicks list row `row`, the window shown first when it is not.
inline void doubleClick(lookups::PickerDialog& d, int row) {
  if (!d.isVisible()) formtest::showActive(&d);
  QRect cell = d.list()->visualRect(d.model().index(row, 0));
  QTest::mouseClick(d.list()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(d.list()->viewport(), Qt::LeftButton, {}, cell.center());
}

struct PickerSite : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  std::vector<std::string> opened;  // the pickers shown, in order

  // The list's values of column `col`, trimmed.
  static std::vector<std::string> column(lookups::PickerDialog& d, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < d.model().rowCount(); ++r)
      out.push_back(runtime::alltrim(d.model().data(d.model().index(r, col)).toString().toStdString()));
    return out;
  }
  static void doubleClick(lookups::PickerDialog& d, int row) { pickertest::doubleClick(d, row); }
  // Sets a field ("rm3det.culv_no") or an existing variable, as text or number by its type.
  void put(const std::string& name, const std::string& value) {
    std::optional<xbase::Value> now = lookups::readTarget(ctx, name);
    ASSERT_TRUE(now) << name;
    const xbase::Value v = now->isNumeric() ? formtest::num(value) : formtest::text(value);
    std::string alias, field;
    if (lookups::splitField(name, alias, field))
      data.get(alias).replace(field, v);
    else
      site.session.vars().set(name, v);
  }
  // A field or variable as text: trailing blanks dropped, numbers without trailing zeros; "?"
  // when there is no such field or variable.
  std::string get(const std::string& name) {
    std::optional<xbase::Value> v = lookups::readTarget(ctx, name);
    if (!v) return "?";
    if (v->isNumeric()) return shortNumber(v->asDecimal());
    return runtime::rtrim(v->toText());
  }
  // A number as the cases write it: without trailing zeros after the point.
  static std::string shortNumber(const xbase::Decimal& n) {
    std::string s = n.toString();
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    return s;
  }
};

}  // namespace pickertest
