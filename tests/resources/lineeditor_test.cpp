// The work code pickers as the estimate line editor reaches them: the lookup key on either work
// code box goes through the module's dispatcher to the picker, and the chosen code fills both
// boxes of the line.
#include <QLineEdit>
#include <memory>

#include "formclasses/formtest.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "resources/codepickers.h"
#include "resources/codesite.h"
#include "runtime/dataenv.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "workorders/wodeta.h"

using formtest::num;
using formtest::text;

namespace {

struct LineEditorLookup : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  xbase::DataSession data{site.session.settings()};
  std::unique_ptr<workorders::WodetaForm> form;
  std::vector<std::string> opened;

  void SetUp() override {
    site.session.setText("curapp", "L");
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    resources::addCodePickers(lookupSet);
    site.table("project", {{{"recnum", num("7")}}});
    site.table("wodetail", {{{"recnum", num("7")}, {"emp1reg", num("2.00")}}});
    site.table("dwsfmast");
    site.table("mtable");
    site.table("vehicle");
    site.table("raw");
    site.table("moptab", codesite::workCodes());
    for (const char* t : {"project", "wodetail", "dwsfmast", "mtable", "vehicle", "raw", "moptab"})
      data.open(site.path(t), t);
    data.get("wodetail").setBuffering(xbase::Buffering::OptimisticTable);
    runtime::initVars(data);
    ASSERT_TRUE(runtime::setOrder(data.get("wodetail"), "recnum"));
    ASSERT_TRUE(runtime::setOrder(data.get("moptab"), "workcode"));
    data.select("wodetail");
    site.session.setLogical("keepedit", false);
    form = std::make_unique<workorders::WodetaForm>(site.env(&data), lookupSet);
    formtest::showActive(form.get());
  }
  void TearDown() override { form.reset(); }

  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  std::string value(const char* field) { return runtime::alltrim(data.get("wodetail").get(field).toText()); }
  // The lookup key (F10, typed as F5) in the box; the user double-clicks list row `row`.
  void lookUp(const char* box, int row) {
    lookupSet.runDialog = [this, row](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      codesite::Site::doubleClick(d, row);
      return 0;
    };
    edit(box)->setFocus();
    QTest::keyClick(edit(box), Qt::Key_F5);
  }
};

TEST_F(LineEditorLookup, F10OnTheWorkCodeFillsBothParts) {
  // From the number: getopcod, row 0 is A 4.5 (the hidden R 12.5 is not listed).
  lookUp("workcode", 0);
  EXPECT_EQ(opened, std::vector<std::string>{"getopcod"});
  EXPECT_EQ(value("opno"), "A");
  EXPECT_EQ(value("workcode"), "4.5");
  EXPECT_EQ(edit("opno")->text().trimmed(), QStringLiteral("A"));
  EXPECT_EQ(edit("workcode")->text().trimmed(), QStringLiteral("4.500"));
  // Leaving the box looks the code up and shows its description, without a warning.
  QTest::keyClick(edit("workcode"), Qt::Key_Tab);
  EXPECT_EQ(edit("opdesc")->text(), QStringLiteral("CULVERT"));

  // From the operation code: getopno, row 2 is B 2.
  lookUp("opno", 2);
  EXPECT_EQ(opened.back(), "getopno");
  EXPECT_EQ(value("opno"), "B");
  EXPECT_EQ(value("workcode"), "2");
  EXPECT_EQ(edit("workcode")->text().trimmed(), QStringLiteral("2.000"));
  EXPECT_TRUE(data.get("wodetail").hasPending());  // the work order form's save commits it
  EXPECT_EQ(site.field("wodetail", 1, "opno"), "   ");
  EXPECT_EQ(site.notifier.messages().size(), 0u);
  EXPECT_EQ(value("emp1reg"), "2");
}

}  // namespace
