// A form made from a definition: qfframe's pages with their captions, fields, frames and grids
// as defined, the controls bound and edited through the record button set, the grid's shortcut
// entries reaching the form's hook, the lookup keys as the form or the field defines them, a
// field's status text, and a window that shows everything whole.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "formclasses/boundgrid.h"
#include "formclasses/qfframe.h"
#include "formtest.h"
#include "layoutcheck.h"
#include "runtime/text.h"

using formtest::text;

namespace {

using formclasses::FieldDef;
using formclasses::LookupBehaviour;

formclasses::FormDef classesForm() {
  formclasses::FormDef d;
  d.name = "classes";
  d.caption = QStringLiteral("CLASSES");
  d.title = QStringLiteral("Road Classes and Surfaces");
  d.tables = {{"rdclass", "..\\..\\ZUVM\\DATA\\rdclass.dbf", "class"}, {"rdtype", "rdtype.dbf", ""}};
  d.mainAlias = "rdclass";
  d.pages = {
      {QStringLiteral("Class"),
       {FieldDef{.source = "rdclass.class", .caption = QStringLiteral("Class Code:"), .status = QStringLiteral("The code")},
        formclasses::FrameDef{"about", QStringLiteral("About the class"), QStringLiteral("(as the road book says)"),
                              {FieldDef{.source = "rdclass.desc", .caption = QStringLiteral("Description:"),
                                        .lookups = {LookupBehaviour::swallowed()}}}}}},
      {QStringLiteral("Notes"),
       {FieldDef{.source = "rdclass.notes", .caption = QStringLiteral("Notes:"), .kind = FieldDef::Kind::Memo}}},
      {QStringLiteral("Surfaces"),
       {formclasses::GridDef{"surfaces", "rdtype",
                             {{"type2", "type", QStringLiteral("Type"), {}}, {"desc2", "desc", QStringLiteral("Description"), {}}},
                             {QStringLiteral("Add a surface"), QStringLiteral("Remove it")}}}},
  };
  d.lookup = LookupBehaviour::dispatch("zuvlpop", true, false);
  d.secondLookup = LookupBehaviour::swallowed();
  return d;
}

class ClassesForm : public formclasses::QfFrame {
 public:
  explicit ClassesForm(const runtime::FormEnv& env) : QfFrame(env, classesForm(), runtime::SessionMode::Own) {
    setLookupRunner([this](const LookupBehaviour& b) { looked.push_back(b.dispatcher + ":" + currentField()); });
  }
  void gridPop(const std::string& grid, int item) override { pops.push_back(grid + std::to_string(item)); }
  std::vector<std::string> looked, pops;
};

struct FormDefinition : ::testing::Test {
  formtest::Site site;
  void SetUp() override {
    site.table("rdclass", {{{"class", text("LOCAL")}, {"desc", text("Local road")}}});
    site.table("rdtype", {{{"type", text("GRAVEL")}, {"desc", text("Gravel")}},
                          {{"type", text("ASPHALT")}, {"desc", text("Asphalt")}}});
  }
};

TEST_F(FormDefinition, PagesShowTheirFieldsFramesAndGridsAsDefined) {
  ClassesForm form(site.env());
  formtest::showActive(&form);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Road Classes and Surfaces"));
  ASSERT_EQ(form.pageCount(), 3);
  EXPECT_EQ(form.qfframe1->tabText(0), QStringLiteral("Class"));
  EXPECT_EQ(form.qfframe1->tabText(2), QStringLiteral("Surfaces"));

  QWidget* page1 = form.page(1);
  auto* code = page1->findChild<QLineEdit*>("class");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->text(), QStringLiteral("LOCAL"));
  EXPECT_EQ(code->statusTip(), QStringLiteral("The code"));
  EXPECT_EQ(form.laidOut().caption("class")->text(), QStringLiteral("Class Code:"));
  auto* frame = page1->findChild<QGroupBox*>("about");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), QStringLiteral("About the class"));
  EXPECT_EQ(frame->findChild<QLineEdit*>("desc")->text(), QStringLiteral("Local road"));
  EXPECT_EQ(form.page(2)->findChild<QPlainTextEdit*>("notes")->parentWidget(), form.page(2));

  auto* grid = form.page(3)->findChild<formclasses::BoundGrid*>("surfaces");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->model().rowCount(), 2);
  EXPECT_EQ(grid->model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
  auto* menu = grid->findChild<QMenu*>("surfacesMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Remove it"));
  menu->actions()[1]->trigger();
  EXPECT_EQ(form.pops, std::vector<std::string>{"surfaces2"});

  // The fields on the pages are bound: an edit through the record button set reaches the table.
  QTest::mouseClick(form.buttons()->editButton(), Qt::LeftButton);
  auto* desc = frame->findChild<QLineEdit*>("desc");
  desc->setFocus();
  desc->selectAll();
  QTest::keyClicks(desc, QStringLiteral("Town road"));
  QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);  // Save
  EXPECT_EQ(runtime::rtrim(site.field("rdclass", 1, "desc")), "Town road");
}

TEST_F(FormDefinition, LookupKeysAsTheFormOrTheFieldSays) {
  ClassesForm form(site.env());
  formtest::showActive(&form);
  auto* code = form.findChild<QLineEdit*>("class");
  auto* desc = form.findChild<QLineEdit*>("desc");
  QTest::mouseClick(form.buttons()->editButton(), Qt::LeftButton);
  code->setFocus();
  QTest::keyClick(code, Qt::Key_F5);
  QTest::keyClick(code, Qt::Key_F6);  // swallowed by the form
  desc->setFocus();
  QTest::keyClick(desc, Qt::Key_F5);  // swallowed by the field
  EXPECT_EQ(form.looked, std::vector<std::string>{"zuvlpop:class"});
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(FormDefinition, AFieldsStatusTextShowsWhileItHasTheFocus) {
  QMainWindow window;
  auto* form = new ClassesForm(site.env());
  window.setCentralWidget(form);
  QStatusBar* bar = window.statusBar();
  formtest::showActive(&window);
  form->findChild<QLineEdit*>("class")->setFocus();
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("The code"));
  form->findChild<QLineEdit*>("desc")->setFocus();
  EXPECT_EQ(bar->currentMessage(), QString());
}

TEST_F(FormDefinition, OpensWithEverythingWhole) {
  layoutcheck::expectWhole("classes", [&] { return std::make_unique<ClassesForm>(site.env()); });
}

}  // namespace
