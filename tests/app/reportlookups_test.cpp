// The road master report's lookups as the installed program runs them: the boxes reach the
// road browse dispatcher poproadr by their variables' names, a right click opens the picker as
// F10 does, and a box with no picker says so.
#include <QComboBox>
#include <QTest>

#include "data/catalog.h"
#include "locations/install.h"
#include "lookups/context.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "reports/install.h"
#include "reports/reportform.h"
#include "resources/install.h"
#include "roads/install.h"
#include "shell/install.h"
#include "shell/shell_test_util.h"
#include "workorders/install.h"

namespace {

void makeTable(const std::string& folder, const char* name, const std::vector<std::pair<std::string, std::string>>& row) {
  const data::TableDef* def = data::findTable(name);
  ASSERT_NE(def, nullptr);
  auto t = xbase::Table::create(folder + "/" + name + ".dbf", def->fields);
  for (const data::TagDef& g : def->tags) t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
  auto rec = t->blankRecord();
  for (const auto& [f, v] : row) t->set(rec, t->fieldIndex(f), xbase::Value::character(v));
  t->append(rec);
  t->close();
}

TEST(ReportLookups, RoadMasterBoxesOpenTheirPickersByNameAndByRightClick) {
  shelltest::Site site;
  makeTable(site.data(), "rdmast", {{"loccode", "SEC-1"}, {"twp", "A"}, {"roadname", "ELM ST"}});
  makeTable(site.data(), "town", {{"unit", "A"}, {"tname", "Applewood"}});
  shelltest::Running run(site);
  runtime::Registry& r = run.registry;
  shell::install(r);
  workorders::install(r);
  roads::install(r);
  locations::install(r);
  resources::install(r);
  reports::install(r);
  run.session.setText("cfsysdrv", "");
  run.session.setText("cfi", "DATA\\");
  run.session.setText("popfield1", " ");
  lookups::Lookups& lookups = r.part<lookups::Lookups>();
  int pickers = 0;
  lookups.runDialog = [&](lookups::PickerDialog&) {
    ++pickers;
    return 0;  // closed without a choice
  };
  std::unique_ptr<runtime::FormActions> made(r.form("selrdmast")->make({&run.session, "Test", nullptr}));
  auto* form = dynamic_cast<reports::ReportForm*>(made.get());
  ASSERT_NE(form, nullptr);
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));

  QWidget* date = form->criterionControl("dateb2");
  date->setFocus();
  QTest::keyClick(date, Qt::Key_F5);
  EXPECT_EQ(run.notifier.texts(), std::vector<std::string>{lookups::kNotAvailable});
  EXPECT_EQ(pickers, 0);

  run.notifier.clear();
  QWidget* unit = form->criterionControl("unitb2");
  QTest::mouseClick(unit, Qt::RightButton);
  EXPECT_EQ(pickers, 1) << testing::PrintToString(run.notifier.texts());
  EXPECT_EQ(run.session.text("popfield1"), "unitb2");
  QWidget* cls = form->criterionControl("classb2");
  cls->setFocus();
  QTest::keyClick(cls, Qt::Key_F5);
  EXPECT_EQ(run.session.text("popfield1"), "classb2");
  form->close();
}

}  // namespace
