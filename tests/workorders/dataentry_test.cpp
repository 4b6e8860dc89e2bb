// The type and priority forms as the program opens them: from their Data Entry bars, as MDI
// children of the main window, with F10 arriving as the lookup key through the run's key
// bindings, at a size that shows them whole.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "formclasses/layoutcheck.h"
#include "xbase/cdx_index.h"
#include "runtime/text.h"
#include "locations/install.h"
#include "shell/mainwindow.h"
#include "shell/shell_test_util.h"
#include "workorders/install.h"
#include "workorders/projprio.h"
#include "workorders/projectform.h"
#include "workorders/projtype.h"

namespace {

using shelltest::text;

TEST(DataEntry, TypeFormFromTheMenuWithF10) {
  shelltest::Site site;
  {
    auto t = xbase::Table::create(site.data() + "/projtype.dbf", data::findTable("projtype")->fields);
    auto r = t->blankRecord();
    t->set(r, 0, text("ROAD"));
    t->append(r);
  }
  shelltest::Running run(site);
  workorders::install(run.registry);
  locations::install(run.registry);
  ASSERT_EQ(run.start(), shell::StartOutcome::Running);

  run.app().updateMenuStates();
  ASSERT_TRUE(run.app().action("doc:projtype")->isEnabled());
  run.app().action("doc:projtype")->trigger();
  workorders::ProjTypeForm* form = nullptr;
  for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
    if (auto* f = dynamic_cast<workorders::ProjTypeForm*>(w->widget())) form = f;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(run.app().activeForm(), form);
  auto* type = form->findChild<QLineEdit*>("type");
  EXPECT_EQ(type->text(), QStringLiteral("ROAD"));
  // Its window opens at a size that shows every field and button whole.
  EXPECT_EQ(layoutcheck::problems(form), std::vector<std::string>{});
  layoutcheck::shot("projtype in the main window", &run.app().mainWindow());

  run.notifier.clear();
  QTest::mouseClick(form->buttons()->editButton(), Qt::LeftButton);
  EXPECT_EQ(form->focusWidget(), type);  // positioncursor
  QTest::keyClick(type, Qt::Key_F10);
  EXPECT_TRUE(run.notifier.sawText("Popup selection is not available for this field"));
  // File > Save saves through the form.
  type->selectAll();
  QTest::keyClicks(type, QStringLiteral("GRADING"));
  EXPECT_TRUE(form->saveForm());
  auto t = xbase::Table::open(site.data() + "/projtype.dbf");
  EXPECT_EQ(runtime::rtrim(t->get(1, 0).str()), "GRADING");

  // A form whose table is missing says why and does not open.
  run.notifier.clear();
  run.app().action("doc:projprio")->trigger();
  ASSERT_EQ(run.notifier.messages().size(), 1u);
  EXPECT_NE(run.notifier.messages()[0].text.find("projprio.dbf"), std::string::npos);
  EXPECT_EQ(run.app().mainWindow().mdi()->subWindowList().size(), 2);  // the start form and the type form
}

// Data Entry > Work Order Form opens project2 over its own tables in the default data session;
// Add numbers and dates the header with the site's fractions, and F10 numbers the work order.
TEST(DataEntry, WorkOrderFormFromTheMenu) {
  std::map<std::string, xbase::Value> vars = shelltest::siteVariables();
  vars["cfpctfb"] = xbase::Value::number(*xbase::Decimal::parse("0.2815"));
  vars["cfpctloh"] = xbase::Value::number(*xbase::Decimal::parse("0.1"));
  vars["cfpctmoh"] = xbase::Value::number(*xbase::Decimal::parse("0.05"));
  shelltest::Site site(vars, false);
  shelltest::makeLnumber(site.data(), "0099");
  for (const char* name : {"project", "wodetail", "rdmast", "moptab", "dwsfmast", "mtable", "raw", "vehicle", "town",
                           "prrec"}) {
    const data::TableDef* def = data::findTable(name);
    auto t = xbase::Table::create(site.data() + "/" + name + ".dbf", def->fields);
    for (const data::TagDef& g : def->tags)
      t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
    if (std::string(name) == "prrec") {
      auto r = t->blankRecord();
      t->set(r, 0, xbase::Value::number(17));
      t->append(r);
    }
  }
  shelltest::Running run(site);
  workorders::install(run.registry);
  locations::install(run.registry);
  ASSERT_EQ(run.start(), shell::StartOutcome::Running);
  run.app().updateMenuStates();
  ASSERT_TRUE(run.app().action("doc:project2")->isEnabled());
  run.app().action("doc:project2")->trigger();
  workorders::ProjectForm* form = nullptr;
  for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
    if (auto* f = dynamic_cast<workorders::ProjectForm*>(w->widget())) form = f;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->mode(), workorders::ProjectMode::Project2);
  EXPECT_EQ(&form->tables(), &run.session.defaultData());
  EXPECT_EQ(layoutcheck::problems(form), std::vector<std::string>{});

  QTest::mouseClick(form->buttons()->addButton(), Qt::LeftButton);
  xbase::Cursor& project = *form->tables().find("project");
  EXPECT_EQ(project.get("recnum").asDecimal(), xbase::Decimal(17));
  EXPECT_EQ(project.get("wodate").julian(), run.session.date("cfsysdate"));
  EXPECT_EQ(project.get("pctfb").asDecimal(), *xbase::Decimal::parse("0.2815"));
  EXPECT_EQ(project.get("pctmoh").asDecimal(), *xbase::Decimal::parse("0.05"));
  auto* workord = form->findChild<QLineEdit*>("workord");
  workord->setFocus();
  QTest::keyClick(workord, Qt::Key_F10);
  QTest::keyClick(workord, Qt::Key_F10);
  EXPECT_EQ(workord->text().trimmed(), QStringLiteral("0101"));
  EXPECT_TRUE(form->saveForm());
  auto t = xbase::Table::open(site.data() + "/project.dbf");
  EXPECT_EQ(runtime::rtrim(t->get(1, t->fieldIndex("workord")).str()), "0101");
  EXPECT_EQ(t->get(1, t->fieldIndex("recnum")).asDecimal(), xbase::Decimal(17));
}

}  // namespace
