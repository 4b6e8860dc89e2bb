// The road class and surface type forms: their captions and fields, codes held whole, the
// notes memo, the opening order, lookup keys that do nothing at all, and a window that shows
// every field and button whole.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "runtime/text.h"

using formtest::text;

namespace {

struct RoadForms : ::testing::Test {
  formtest::Site site;
  void SetUp() override {
    site.table("rdclass", {{{"class", text("LOCAL")}, {"desc", text("Local road")}},
                           {{"class", text("ARTERIAL")}, {"desc", text("Arterial")}}});
    site.table("rdtype", {{{"type", text("GRAVEL")}, {"desc", text("Gravel")}},
                          {{"type", text("ASPHALT")}, {"desc", text("Asphalt")}}});
  }
  template <class F>
  void addRow(F& form, const QString& code, const QString& notes) {
    QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);
    auto* box = static_cast<QLineEdit*>(form.fieldControl(0)->widget());
    EXPECT_EQ(QApplication::focusWidget(), box);  // positioncursor: the code field
    QTest::keyClicks(box, code);
    auto* memo = static_cast<QPlainTextEdit*>(form.fieldControl(2)->widget());
    memo->setFocus();
    QTest::keyClicks(memo, notes);
    QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);
  }
};

TEST_F(RoadForms, RoadClassForm) {
  roads::RdClassForm form(site.env());
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("RDCLASS"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Road Class Table File"));
  EXPECT_EQ(form.fieldLabel(0)->text(), QStringLiteral("Class Code:"));
  EXPECT_EQ(form.fieldLabel(1)->text(), QStringLiteral("Description:"));
  EXPECT_EQ(form.fieldLabel(2)->text(), QStringLiteral("Notes:"));
  const QString twenty = QStringLiteral("CLASS CODE OF TWENTY");
  addRow(form, twenty + QStringLiteral("X"), QStringLiteral("Line one"));
  EXPECT_EQ(site.field("rdclass", 3, "class"), twenty.toStdString());  // held whole, no more
  EXPECT_EQ(site.field("rdclass", 3, "notes"), "Line one");
  EXPECT_EQ(static_cast<QLineEdit*>(form.fieldControl(0)->widget())->text(), twenty);
}

// Enter moves from field to field as in the xBase entry screens; in the notes it starts a new
// line, Tab leaves the box and Ctrl+Tab types a tab.
TEST_F(RoadForms, EnterMovesOnAndTabLeavesTheNotes) {
  // In a window area beside another window, where Ctrl+Tab otherwise switches windows.
  QMdiArea area;
  auto* formPtr = new roads::RdClassForm(site.env());
  roads::RdClassForm& form = *formPtr;
  area.addSubWindow(new QWidget)->show();
  QMdiSubWindow* sub = area.addSubWindow(formPtr);
  sub->show();
  formtest::showActive(&area);
  area.setActiveSubWindow(sub);
  auto* code = static_cast<QLineEdit*>(form.fieldControl(0)->widget());
  auto* desc = static_cast<QLineEdit*>(form.fieldControl(1)->widget());
  auto* memo = static_cast<QPlainTextEdit*>(form.fieldControl(2)->widget());
  QTest::mouseClick(form.buttons()->editButton(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), code);
  QTest::keyClick(code, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), desc);
  desc->selectAll();
  QTest::keyClicks(desc, QStringLiteral("Main"));
  QTest::keyClick(desc, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(QApplication::focusWidget(), memo);
  QTest::keyClicks(memo, QStringLiteral("a"));
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("b"));
  QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyClicks(memo, QStringLiteral("c"));
  EXPECT_EQ(QApplication::focusWidget(), memo);
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), memo);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb\tc"));
  EXPECT_EQ(area.activeSubWindow(), sub);
  QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);  // Save
  EXPECT_EQ(site.field("rdclass", 2, "desc").substr(0, 5), "Main ");  // ARTERIAL, first by code
  EXPECT_EQ(site.field("rdclass", 2, "notes"), "a\r\nb\tc");
}

TEST_F(RoadForms, SurfaceTypeFormInRecordOrder) {
  roads::RdTypeForm form(site.env());
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("RDTYPE"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Road Surface Type Table File"));
  EXPECT_EQ(form.fieldLabel(0)->text(), QStringLiteral("Surface Type:"));
  auto* code = static_cast<QLineEdit*>(form.fieldControl(0)->widget());
  EXPECT_EQ(code->text(), QStringLiteral("GRAVEL"));  // as added, not by code
  QTest::mouseClick(form.buttons()->nextButton(), Qt::LeftButton);
  EXPECT_EQ(code->text(), QStringLiteral("ASPHALT"));
  addRow(form, QStringLiteral("FIFTEEN CHARSXY"), QStringLiteral("n"));
  EXPECT_EQ(site.field("rdtype", 3, "type"), "FIFTEEN CHARSXY");
}

TEST_F(RoadForms, RoadClassesShowByCode) {
  roads::RdClassForm form(site.env());
  auto* code = static_cast<QLineEdit*>(form.fieldControl(0)->widget());
  EXPECT_EQ(code->text(), QStringLiteral("ARTERIAL"));
  QTest::mouseClick(form.buttons()->nextButton(), Qt::LeftButton);
  EXPECT_EQ(code->text(), QStringLiteral("LOCAL"));
  EXPECT_EQ(form.tables().get("rdclass").orderName(), "CLASS");
}

TEST_F(RoadForms, LookupKeysDoNothing) {
  roads::RdClassForm a(site.env());
  roads::RdTypeForm b(site.env());
  for (formclasses::CodeForm* f : {static_cast<formclasses::CodeForm*>(&a), static_cast<formclasses::CodeForm*>(&b)}) {
    formtest::showActive(f);
    QTest::mouseClick(f->buttons()->editButton(), Qt::LeftButton);
    QWidget* box = f->fieldControl(0)->widget();
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6}) QTest::keyClick(box, k);
    f->buttons()->addButton()->setFocus();
    QTest::keyClick(f->buttons()->addButton(), Qt::Key_F5);
  }
  EXPECT_TRUE(site.notifier.shown.empty());
  EXPECT_EQ(site.session.text("popfield1"), " ");
}

TEST_F(RoadForms, OpenWithEveryFieldAndButtonWhole) {
  layoutcheck::expectWhole("rdclass", [&] { return std::make_unique<roads::RdClassForm>(site.env()); });
  layoutcheck::expectWhole("rdtype", [&] { return std::make_unique<roads::RdTypeForm>(site.env()); });
}

}  // namespace
