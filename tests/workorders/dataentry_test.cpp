// The type and priority forms as the program opens them: from their Data Entry bars, as MDI
// children of the main window, with F10 arriving as the lookup key through the run's key
// bindings, at a size that shows them whole.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>

#include "formclasses/layoutcheck.h"
#include "locations/install.h"
#include "locations/zuvlpop.h"
#include "runtime/appnames.h"
#include "runtime/text.h"
#include "shell/mainwindow.h"
#include "shell/shell_test_util.h"
#include "workorders/install.h"
#include "workorders/projprio.h"
#include "workorders/projectform.h"
#include "workorders/projtype.h"
#include "workorders/roadwork.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/memfile.h"

namespace {

using shelltest::text;

// Starts the program with the work order subsystems installed and opens the form of Data Entry
// bar `doc` as its menu does; nullptr (with a failure) when the bar is off or no such form opened.
template <typename Form>
Form* startAndOpenFromMenu(shelltest::Running& run, const std::string& doc) {
  workorders::install(run.registry);
  locations::install(run.registry);
  if (run.start() != shell::StartOutcome::Running) {
    ADD_FAILURE() << "the program did not start";
    return nullptr;
  }
  run.app().updateMenuStates();
  QAction* bar = run.app().action("doc:" + doc);
  if (!bar || !bar->isEnabled()) {
    ADD_FAILURE() << "the bar of " << doc << " is off";
    return nullptr;
  }
  bar->trigger();
  for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
    if (auto* f = dynamic_cast<Form*>(w->widget())) return f;
  return nullptr;
}

TEST(DataEntry, TypeFormFromTheMenuWithF10) {
  shelltest::Site site;
  {
    auto t = xbase::Table::create(site.data() + "/projtype.dbf", data::findTable("projtype")->fields);
    auto r = t->blankRecord();
    t->set(r, 0, text("ROAD"));
    t->append(r);
  }
  shelltest::Running run(site);
  auto* form = startAndOpenFromMenu<workorders::ProjTypeForm>(run, "projtype");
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
  auto* form = startAndOpenFromMenu<workorders::ProjectForm>(run, "project2");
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

// The type form opened from its bar in a started program, over three types in code order.
struct MenuForm {
  shelltest::Site site;
  shelltest::Running run{site};
  lookups::Lookups lookupSet;
  runtime::FormEnv env{&run.session, runtime::kCaption, nullptr};
  workorders::ProjTypeForm* form = nullptr;

  MenuForm() {
    {
      auto t = xbase::Table::create(site.data() + "/projtype.dbf", data::findTable("projtype")->fields);
      for (const data::TagDef& g : data::findTable("projtype")->tags)
        t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
      for (const char* n : {"BRIDGE", "DITCH", "ROAD"}) {
        auto r = t->blankRecord();
        t->set(r, 0, text(n));
        t->append(r);
      }
    }
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    run.registry.add("projtype", [this] { app().addForm(new workorders::ProjTypeForm(env, lookupSet)); });
    EXPECT_EQ(run.start(), shell::StartOutcome::Running);
  }
  shell::Application& app() { return run.app(); }
  workorders::ProjTypeForm* open() {
    app().action("doc:projtype")->trigger();
    form = dynamic_cast<workorders::ProjTypeForm*>(app().activeFormWidget());
    return form;
  }
  QLineEdit* field(const char* name) { return form->findChild<QLineEdit*>(name); }
  void typeInto(const char* name, const QString& t) {
    field(name)->setFocus();
    field(name)->selectAll();
    QTest::keyClicks(field(name), t);
  }
  int forms() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QMdiSubWindow* w : app().mainWindow().mdi()->subWindowList())
      if (dynamic_cast<workorders::ProjTypeForm*>(w->widget())) ++n;
    return n;
  }
  std::string descript(uint32_t r) {
    auto t = xbase::Table::open(site.data() + "/projtype.dbf");
    return runtime::rtrim(t->get(r, t->fieldIndex("descript")).str());
  }
};

// File > Close and the close box ask before leaving typed changes: Yes saves, No drops them,
// Cancel keeps the form open and editing. A form browsing, or editing with nothing changed,
// closes without a word.
TEST(DataEntry, ClosingAFormWithChangesAsksFirst) {
  using runtime::Answer;
  struct Case {
    const char* how;  // "menu" or "box"
    Answer answer;
    bool staysOpen;
    const char* onDisk;
  };
  for (const Case& c : {Case{"menu", Answer::Cancel, true, ""}, Case{"box", Answer::Cancel, true, ""},
                        Case{"menu", Answer::No, false, ""}, Case{"box", Answer::Yes, false, "Typed"},
                        Case{"menu", Answer::Yes, false, "Typed"}}) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(int(c.answer)));
    MenuForm m;
    ASSERT_NE(m.open(), nullptr);
    QTest::mouseClick(m.form->buttons()->editButton(), Qt::LeftButton);
    m.typeInto("descript", QStringLiteral("Typed"));  // still in the box, not yet stored
    m.run.notifier.clear();
    m.run.notifier.answers = {c.answer};
    if (std::string(c.how) == "menu")
      m.app().trigger("file.close");
    else
      m.app().mainWindow().mdi()->currentSubWindow()->close();
    ASSERT_EQ(m.run.notifier.messages().size(), 1u);
    EXPECT_EQ(m.run.notifier.messages()[0].text, "Do you want to save the changes you made?");
    EXPECT_EQ(m.run.notifier.messages()[0].buttons, runtime::Buttons::YesNoCancel);
    EXPECT_EQ(m.forms(), c.staysOpen ? 1 : 0);
    if (c.staysOpen) {
      EXPECT_TRUE(m.form->editing());
      EXPECT_EQ(m.field("descript")->text(), QStringLiteral("Typed"));
    }
    EXPECT_EQ(m.descript(1), c.onDisk);
  }

  MenuForm m;
  m.open();
  m.run.notifier.clear();
  m.app().trigger("file.close");  // browsing
  m.open();
  QTest::mouseClick(m.form->buttons()->editButton(), Qt::LeftButton);
  m.app().trigger("file.close");  // editing, nothing changed
  EXPECT_EQ(m.forms(), 0);
  EXPECT_TRUE(m.run.notifier.messages().empty());
}

// Exit asks each form that holds changes; Cancel on one keeps it and the program running.
TEST(DataEntry, ExitAsksForEveryFormWithChanges) {
  MenuForm m;
  for (const char* typed : {"First", "Second"}) {
    m.open();
    QTest::mouseClick(m.form->buttons()->editButton(), Qt::LeftButton);
    m.typeInto("descript", QString::fromLatin1(typed));
  }
  m.open();  // a third, browsing
  m.run.notifier.clear();
  m.run.notifier.answers = {runtime::Answer::Yes, runtime::Answer::Cancel};
  m.app().trigger("file.exit");
  EXPECT_FALSE(m.app().released());
  EXPECT_EQ(m.run.notifier.messages().size(), 2u);
  EXPECT_EQ(m.forms(), 2);  // the one kept, and the one after it, not reached
  EXPECT_EQ(m.descript(1), "First");

  m.run.notifier.clear();
  m.run.notifier.answers = {runtime::Answer::No};
  m.app().trigger("file.exit");
  EXPECT_TRUE(m.app().released());
  EXPECT_EQ(m.run.notifier.messages().size(), 1u);
  EXPECT_EQ(m.descript(1), "First");
}

// The form's moves and the toolbar follow the pointer and the active form, whoever moved it.
TEST(DataEntry, ButtonsAndToolbarFollowThePointerAndTheActiveForm) {
  MenuForm m;
  m.open();
  formclasses::RecordButtonSet& set = *m.form->buttons();
  auto moves = [&] {
    std::string r;
    for (QPushButton* b : {set.topButton(), set.prevButton(), set.nextButton(), set.endButton()})
      r += b->isEnabled() ? '1' : '0';
    return r;
  };
  EXPECT_EQ(moves(), "0011");
  m.app().trigger("go.bottom");
  EXPECT_EQ(moves(), "1100");
  m.app().trigger("go.top");
  EXPECT_EQ(moves(), "0011");
  m.app().trigger("go.next");
  EXPECT_EQ(moves(), "1111");

  // Go > Locate to the last row; the dialog starts in its value box.
  bool startsInValue = false;
  shelltest::Driver d([&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) return false;
    auto* value = dlg->findChild<QLineEdit*>();
    if (!value) return false;
    startsInValue = dlg->focusWidget() == value;
    value->setText(QStringLiteral("ROAD"));
    dlg->accept();
    return true;
  });
  m.app().trigger("go.locate");
  EXPECT_EQ(m.field("type")->text(), QStringLiteral("ROAD"));
  EXPECT_EQ(moves(), "1100");
  EXPECT_TRUE(startsInValue);

  // Added on the last row, saved into the middle of the order.
  QTest::mouseClick(set.addButton(), Qt::LeftButton);
  m.typeInto("type", QStringLiteral("CULVERT"));
  QTest::mouseClick(set.addButton(), Qt::LeftButton);
  EXPECT_EQ(m.field("type")->text(), QStringLiteral("CULVERT"));
  EXPECT_EQ(moves(), "1111");
  QTest::mouseClick(set.nextButton(), Qt::LeftButton);
  EXPECT_EQ(m.field("type")->text(), QStringLiteral("DITCH"));

  // The toolbar: on with the form, off once it has closed.
  auto toolbar = [&] {
    std::string r;
    for (const char* id : {"file.save", "file.revert", "file.print", "go.top", "go.next"})
      r += m.app().action(id)->isEnabled() ? '1' : '0';
    return r;
  };
  EXPECT_EQ(toolbar(), "11111");
  m.app().mainWindow().mdi()->currentSubWindow()->close();
  EXPECT_EQ(m.forms(), 0);
  EXPECT_EQ(toolbar(), "00000");
  m.open();
  EXPECT_EQ(toolbar(), "11111");
  m.app().trigger("file.close");
  EXPECT_EQ(m.forms(), 0);
  EXPECT_EQ(toolbar(), "00000");
}

// Data Entry > Road Inspection/Work Order Form: the grid as an MDI child over its own tables,
// storing its layout when another window takes the focus, and adding a work order for the
// current section through the work order form, modal over the grid's tables.
TEST(DataEntry, RoadSectionGridFromTheMenuAddsAWorkOrder) {
  shelltest::Site site(shelltest::siteVariables(), false);
  shelltest::makeLnumber(site.data(), "0099");
  for (const char* name : {"project", "wodetail", "rdmast", "moptab", "dwsfmast", "mtable", "raw", "vehicle", "town",
                           "prrec"}) {
    const data::TableDef* def = data::findTable(name);
    auto t = xbase::Table::create(site.data() + "/" + name + ".dbf", def->fields);
    for (const data::TagDef& g : def->tags)
      t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
    auto r = t->blankRecord();
    if (std::string(name) == "prrec") {
      t->set(r, 0, xbase::Value::number(17));
      t->append(r);
    } else if (std::string(name) == "rdmast") {
      for (const char* road : {"OAK", "ELM"}) {
        t->set(r, t->fieldIndex("roadname"), text(road));
        t->set(r, t->fieldIndex("route"), text("R9"));
        t->append(r);
      }
    }
  }
  shelltest::Running run(site);
  auto* grid = startAndOpenFromMenu<workorders::RoadworkForm>(run, "roadwork");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->windowTitle(), QStringLiteral("ROADWORK"));
  EXPECT_NE(&grid->tables(), &run.session.defaultData());
  EXPECT_EQ(grid->Grid1->model().rowCount(), 2);
  EXPECT_EQ(runtime::rtrim(grid->tables().get("rdmast").get("roadname").str()), "ELM");
  EXPECT_EQ(layoutcheck::problems(grid), std::vector<std::string>{});
  layoutcheck::shot("roadwork in the main window", &run.app().mainWindow());

  // Another window active: the layout is stored.
  QHeaderView* h = grid->Grid1->horizontalHeader();
  h->moveSection(h->visualIndex(1), 4);
  QMdiArea* mdi = run.app().mainWindow().mdi();
  for (QMdiSubWindow* w : mdi->subWindowList())
    if (w->widget() != grid) mdi->setActiveSubWindow(w);
  QApplication::processEvents();
  EXPECT_EQ(xbase::MemFile::load(site.path("ZUVLG1.MEM")).find("LGRID1O2")->value.asDecimal(),
            xbase::Decimal(5));

  bool seen = false;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<workorders::ProjectForm*>(w);
      if (!f || !f->isVisible()) continue;
      if (!f->editing() && waited.elapsed() < 5000) return;
      poll.stop();
      seen = true;
      EXPECT_EQ(f->mode(), workorders::ProjectMode::Project);
      EXPECT_EQ(&f->tables(), &grid->tables());
      EXPECT_EQ(runtime::rtrim(f->tables().get("project").get("roadname").str()), "ELM");
      f->close();  // while adding: the new header is saved first
      return;
    }
  });
  poll.start();
  grid->gridpop2(4);
  EXPECT_TRUE(seen);
  auto project = xbase::Table::open(site.data() + "/project.dbf");
  ASSERT_EQ(project->recordCount(), 1u);
  EXPECT_EQ(runtime::rtrim(project->get(1, project->fieldIndex("roadname")).str()), "ELM");
  EXPECT_EQ(project->get(1, project->fieldIndex("recnum")).asDecimal(), xbase::Decimal(17));
  EXPECT_EQ(grid->tables().selected(), grid->tables().find("rdmast"));

  const int before = int(mdi->subWindowList().size());
  QTest::mouseClick(grid->closeScreen, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(int(mdi->subWindowList().size()), before - 1);
}

}  // namespace
