// Data sessions of forms: a form in its caller's data session sees and moves the caller's
// tables; two data-entry forms each have their own, so a save in one commits nothing of the
// other's.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "formclasses/codeform.h"
#include "formclasses/rptform.h"
#include "formtest.h"
#include "runtime/text.h"

using formtest::text;

namespace {

// Describes a two-field form over projtype. The tests find an edit control by the field name
// without its table, so "descript" is the control of projtype.descript.
formclasses::FormDef typeForm() {
  using formclasses::FieldDef;
  return formclasses::codeTableForm(
      "projtype", QStringLiteral("PROJTYPE"), QStringLiteral("Types"),
      {"projtype", "..\\..\\ZUVL\\DATA\\projtype.dbf", "projtype"},
      {FieldDef{.source = "projtype.type", .caption = QStringLiteral("TYPE:"), .rules = {QStringLiteral("XXXXXXXXXX"), {}}},
       FieldDef{.source = "projtype.descript", .caption = QStringLiteral("Description:")}});
}

// The rows are written in the order BRIDGE, DITCH, ROAD, so record 1 is where the forms start and
// END leads to record 3.
struct Sessions : ::testing::Test {
  formtest::Site site;
  void SetUp() override {
    site.table("projtype", {{{"type", text("BRIDGE")}, {"descript", text("Bridge work")}},
                            {{"type", text("DITCH")}, {"descript", text("Ditching")}},
                            {{"type", text("ROAD")}, {"descript", text("Road work")}}});
  }
  // Selecting everything first makes the typed text replace the old value instead of joining it.
  // The Tab moves focus away, which ends the entry; the tests then expect the value in the form's
  // buffer. The window should be active beforehand, or setFocus has no effect yet.
  static void retype(QLineEdit* e, const QString& t) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Tab);
  }
};

TEST_F(Sessions, ChildInTheCallersSessionSeesAndMovesTheCallersTables) {
  formclasses::CodeForm caller(site.env(), typeForm());
  formtest::showActive(&caller);
  ASSERT_TRUE(caller.ownSession());
  xbase::Cursor& types = caller.tables().get("projtype");
  caller.buttons()->clickEdit();
  retype(caller.findChild<QLineEdit*>("descript"), QStringLiteral("Changed, not saved"));
  ASSERT_TRUE(types.hasPending());
  {
    // The child is given the caller's session and told to use it, so it gets the very same cursor
    // object, unsaved text included.
    formclasses::RptForm child(site.env(&caller.tables()), "wodeta", QStringLiteral("Child"),
                               runtime::SessionMode::Caller);
    EXPECT_FALSE(child.ownSession());
    xbase::Cursor& seen = child.tables().get("projtype");
    EXPECT_EQ(&seen, &types);
    EXPECT_EQ(runtime::rtrim(seen.get("descript").str()), "Changed, not saved");
    // The pointer is shared as well, so this move outlasts the child. The edit on record 1 remains
    // pending although the cursor now stands on record 3.
    seen.go(3);
  }
  // The child has gone; the caller's table is open and where the child left it.
  ASSERT_TRUE(caller.tables().used("projtype"));
  EXPECT_EQ(types.recno(), 3);
  EXPECT_TRUE(types.hasPending());
}

// Form A keeps an unsaved edit on record 1 while form B edits and saves record 3. The file must
// then hold B's text but the old text of record 1, and A must still be editing.
TEST_F(Sessions, TwoEntryFormsDoNotCommitEachOthersChanges) {
  formclasses::CodeForm a(site.env(), typeForm());
  formclasses::CodeForm b(site.env(), typeForm());
  ASSERT_NE(&a.tables(), &b.tables());
  formtest::showActive(&a);
  a.buttons()->clickEdit();
  retype(a.findChild<QLineEdit*>("descript"), QStringLiteral("From A"));
  formtest::showActive(&b);
  b.buttons()->Navigate("END");
  b.buttons()->clickEdit();
  retype(b.findChild<QLineEdit*>("descript"), QStringLiteral("From B"));
  b.buttons()->clickAdd();  // Save
  EXPECT_EQ(runtime::rtrim(site.field("projtype", 3, "descript")), "From B");
  EXPECT_EQ(runtime::rtrim(site.field("projtype", 1, "descript")), "Bridge work");
  EXPECT_TRUE(a.tables().get("projtype").hasPending());
  EXPECT_TRUE(a.editing());
}

TEST_F(Sessions, OwnSessionClosesItsTablesAndKeepsTheStartUpSettings) {
  xbase::Settings s = site.session.settings();
  s.deleted = true;
  // The settings are applied before the form is made, because its session takes them over when it
  // is created.
  site.session.applySettings(s);
  auto form = std::make_unique<formclasses::CodeForm>(site.env(), typeForm());
  EXPECT_TRUE(form->tables().settings().deleted);
  EXPECT_TRUE(form->tables().settings().multiLocks);
  EXPECT_EQ(form->tables().get("projtype").buffering(), xbase::Buffering::OptimisticTable);
  // Destroying the form must close its session's tables; the check below would otherwise find
  // projtype still open.
  form.reset();
  // Nothing holds the table any more.
  EXPECT_FALSE(xbase::Table::openElsewhere(site.path("projtype")));
}

// The variable exists from bindPdfFileName until releasePdfFileName, so the default is set between
// the two. The form's name supplies the file name: selwotyp becomes pdffiles/selwotyp.pdf under
// the current folder, whose text already ends in a separator.
TEST_F(Sessions, PdfFileNameExistsWithItsDefault) {
  formclasses::RptForm form(site.env(), "selwotyp", QStringLiteral("Listing"), runtime::SessionMode::Own);
  form.bindPdfFileName();
  EXPECT_TRUE(site.session.vars().has("pdffilename"));
  form.setDefaultPdfFileName();
  EXPECT_EQ(site.session.text("pdffilename"), site.session.currentFolder() + "pdffiles/selwotyp.pdf");
  EXPECT_EQ(form.newrec, 0);
  form.releasePdfFileName();
  EXPECT_FALSE(site.session.vars().has("pdffilename"));
}

}  // namespace
