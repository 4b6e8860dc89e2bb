// The work order form offscreen: a new header's number, date, fractions and road section, the
// lookup keys, the work code check, the structure numbers, the header's duplicates and prints.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "formclasses/boundgrid.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "locations/zuvlpop2.h"
#include "lookups/lookups.h"
#include "lookups/targets.h"
#include "platform/report/output.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "workorders/numberassign.h"
#include "workorders/numbering.h"
#include "workorders/projectform.h"
#include "workorders/projectopen.h"
#include "workorders/projectprint.h"
#include "xbase/decimal.h"

namespace {

using formtest::num;
using formtest::text;
using workorders::ProjectForm;
using workorders::ProjectMode;
using xbase::Decimal;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct ProjectFormTest : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  report::LayoutRegistry layouts;
  std::unique_ptr<ProjectForm> form;

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    workorders::addNumberAssigners(lookupSet);
    workorders::addWorkOrderLayouts(layouts);
    site.session.setDate("cfsysdate", 2460000);
    site.session.setNumber("cfpctfb", *Decimal::parse("0.25"));
    site.session.setNumber("cfpctloh", *Decimal::parse("0.125"));
    site.session.setNumber("cfpctmoh", *Decimal::parse("0.1"));
    site.table("prrec", {{{"recnum", num("41")}}});
    site.table("lnumber", {{{"lstwonum", text("0099")}}});
    site.table("moptab", {{{"opno", text("ABC")}, {"opcode", num("1234.5")}, {"opdesc", text("GRADING")}}});
    for (const char* t : {"rdmast", "dwsfmast", "mtable", "raw", "vehicle", "town"}) site.table(t);
  }
  void TearDown() override { form.reset(); }

  ProjectForm& open(const std::vector<formtest::Row>& headers = {}, const std::vector<formtest::Row>& lines = {}) {
    site.table("project", headers);
    site.table("wodetail", lines);
    form = std::make_unique<ProjectForm>(site.env(), ProjectMode::Project2, lookupSet, layouts);
    formtest::showActive(form.get());
    return *form;
  }
  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  xbase::Cursor& project() { return *form->tables().find("project"); }
  std::string field(const char* name) { return project().get(name).toText(); }
  // Leaves the box with what was typed in it, as Tab does.
  void type(const char* name, const QString& what) {
    QLineEdit* e = edit(name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, what);
    QTest::keyClick(e, Qt::Key_Tab);
  }
};

TEST_F(ProjectFormTest, NewHeaderIsNumberedDatedAndGetsTheFractionsWithBlankLocation) {
  ProjectForm& f = open({{{"recnum", num("7")}, {"workord", text("OLD")}, {"roadname", text("MAIN")}}});
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Project Information  (PROJECT)"));
  QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
  EXPECT_EQ(project().get("recnum").asDecimal(), Decimal(41));
  EXPECT_EQ(project().get("wodate").julian(), 2460000);
  EXPECT_EQ(project().get("pctfb").asDecimal(), *Decimal::parse("0.25"));
  EXPECT_EQ(project().get("pctloh").asDecimal(), *Decimal::parse("0.125"));
  EXPECT_EQ(project().get("pctmoh").asDecimal(), *Decimal::parse("0.1"));
  EXPECT_EQ(runtime::alltrim(field("roadname")), "");
  EXPECT_EQ(edit("recnum")->text().trimmed(), QStringLiteral("41"));
  EXPECT_EQ(f.focusWidget(), edit("wodate"));
  EXPECT_EQ(edit("total")->text(), QStringLiteral("0.00"));

  // F10 (the lookup key F5) on the number hands out the next number, a second press the one after.
  edit("workord")->setFocus();
  QTest::keyClick(edit("workord"), Qt::Key_F5);
  EXPECT_EQ(runtime::rtrim(field("workord")), "0100") << ::testing::PrintToString(site.notifier.texts());
  QTest::keyClick(edit("workord"), Qt::Key_F5);
  EXPECT_EQ(runtime::rtrim(field("workord")), "0101");
  EXPECT_EQ(edit("workord")->text().trimmed(), QStringLiteral("0101"));
  // The comments typed on the first page show on the Comments/Notes page.
  auto* notes = f.findChild<QPlainTextEdit*>("notes1");
  notes->setFocus();
  QTest::keyClicks(notes, QStringLiteral("ditch"));
  f.qfframe1->setCurrentIndex(4);
  EXPECT_EQ(f.findChild<QPlainTextEdit*>("notes5")->toPlainText(), QStringLiteral("ditch"));
  EXPECT_TRUE(f.saveForm());
  EXPECT_EQ(runtime::rtrim(site.field("project", 2, "workord")), "0101");
  EXPECT_EQ(site.field("prrec", 1, "recnum"), "42");

  // While only viewing the key does nothing.
  edit("workord")->setFocus();
  QTest::keyClick(edit("workord"), Qt::Key_F5);
  EXPECT_EQ(runtime::rtrim(field("workord")), "0101");
  EXPECT_EQ(runtime::rtrim(site.field("lnumber", 1, "lstwonum")), "0101");
}

TEST_F(ProjectFormTest, HeaderWithoutEstimateNumberIsNeverSaved) {
  std::filesystem::remove(site.path("prrec"));
  ProjectForm& f = open({{{"recnum", num("7")}}});
  QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
  EXPECT_TRUE(project().get("recnum").asDecimal().isZero());
  EXPECT_FALSE(site.notifier.shown.empty());  // getprec said why it could not number it
  site.notifier.clear();
  EXPECT_FALSE(f.saveForm());
  EXPECT_TRUE(f.editing());
  EXPECT_TRUE(site.notifier.sawText(workorders::kUnnumberedHeader));
  EXPECT_EQ(site.other("project")->recordCount(), 1u);
}

// `project` over the road-section grid's tables: the hand-over is acted on once, and a new
// header takes the grid's road section.
struct GridProjectForm : ProjectFormTest {
  xbase::DataSession& grid = site.session.defaultData();

  ProjectForm& openFromGrid(const std::string& pavecond, const std::string& action, int precno) {
    site.table("project", {{{"recnum", num("5")}, {"roadname", text("ELM")}},
                           {{"recnum", num("6")}, {"roadname", text("OAK")}}});
    site.table("wodetail");
    site.table("rdmast", {{{"roadname", text("MAIN ST")}, {"inspector", text("AB")}, {"adt", num("1200")},
                           {"pavecond", num(pavecond)}, {"replacev", num("99")}}});
    for (const char* t : {"project", "wodetail", "rdmast", "moptab"}) {
      xbase::Cursor& c = grid.open(site.path(t), t);
      c.setBuffering(xbase::Buffering::OptimisticTable);
      c.goTop();
    }
    site.session.setText("paction", action);
    site.session.setNumber("precno", Decimal(precno));
    form = std::make_unique<ProjectForm>(site.env(&grid), ProjectMode::Project, lookupSet, layouts);
    formtest::showActive(form.get());  // the first activation
    return *form;
  }
};

TEST_F(GridProjectForm, AddTakesTheRoadSectionOnceAndPriorityIsTheRoundedCondition) {
  ProjectForm& f = openFromGrid("3.4", "Add", 3);
  ASSERT_TRUE(f.editing());
  EXPECT_EQ(&f.tables(), &grid);
  EXPECT_EQ(project().get("recnum").asDecimal(), Decimal(41));
  EXPECT_EQ(runtime::rtrim(field("inspector")), "AB");
  EXPECT_EQ(runtime::rtrim(field("roadname")), "MAIN ST");
  EXPECT_EQ(project().get("adt").asDecimal(), Decimal(1200));
  EXPECT_EQ(project().get("priority").asDecimal(), Decimal(3));
  EXPECT_TRUE(project().get("replacev").asDecimal().isZero());
  EXPECT_EQ(site.session.text("paction"), " ");
  // A later activation (a picker closing) adds nothing.
  const uint32_t rows = project().recCount();
  f.activate();
  EXPECT_EQ(project().recCount(), rows);
}

TEST_F(GridProjectForm, PriorityThatDoesNotFitIsRefusedAndReported) {
  openFromGrid("999.6", "Add", 3);
  EXPECT_TRUE(project().get("priority").asDecimal().isZero());
  EXPECT_TRUE(site.notifier.sawText(workorders::kPriorityTooLarge));
}

TEST_F(GridProjectForm, EditOpensOnTheHandedOverRowOrStaysWhenItIsOutside) {
  for (auto [precno, expected] : {std::pair{2, 2}, std::pair{9, 1}}) {
    form.reset();
    grid.closeAll();
    ProjectForm& f = openFromGrid("1", "Edit", precno);
    EXPECT_TRUE(f.editing()) << precno;
    EXPECT_EQ(project().recno(), expected) << precno;
    EXPECT_EQ(f.focusWidget(), edit("wodate"));
  }
}

// The grid's opening call: the hand-over set, the form modal over the grid's tables until it
// closes.
TEST_F(GridProjectForm, OpeningFromTheGridWaitsForTheForm) {
  site.table("project");
  site.table("wodetail");
  site.table("rdmast", {{{"roadname", text("MAIN ST")}, {"inspector", text("AB")}}});
  for (const char* t : {"project", "wodetail", "rdmast", "moptab"}) {
    xbase::Cursor& c = grid.open(site.path(t), t);
    c.setBuffering(xbase::Buffering::OptimisticTable);
  }
  runtime::Registry& registry = site.session.registry();
  registry.part<lookups::Lookups>().addDispatcher(locations::moduleFormsDispatcher());
  workorders::addProjectForms(registry);
  bool seen = false;
  // The form is looked at once it is shown and has acted on the hand-over (on a busy machine
  // that can take a while); after five seconds it is looked at as it stands.
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<ProjectForm*>(w);
      if (!f || !f->isVisible()) continue;
      if (!f->editing() && waited.elapsed() < 5000) return;
      poll.stop();
      seen = true;
      EXPECT_EQ(f->mode(), ProjectMode::Project);
      EXPECT_TRUE(f->isModal());
      EXPECT_TRUE(f->editing());
      EXPECT_EQ(runtime::rtrim(f->tables().find("project")->get("inspector").str()), "AB");
      f->close();  // while adding: the new header is saved first
      return;
    }
  });
  poll.start();
  workorders::openProjectFromGrid(site.session, grid, "Add", 1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(site.session.text("paction"), " ");
  EXPECT_EQ(site.other("project")->recordCount(), 1u);
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "inspector")), "AB");
}

TEST_F(ProjectFormTest, WorkCodeShowsItsDescriptionOrWarns) {
  ProjectForm& f = open({{{"recnum", num("7")}}});
  // The work codes as a caller may leave them, in another order: the check seeks by work code
  // all the same and leaves their order as it was.
  xbase::Cursor& codes = *f.tables().find("moptab");
  ASSERT_TRUE(runtime::setOrder(codes, "opdesc"));
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  struct Case {
    const char* opno;
    const char* code;
    const char* description;
    bool warned;
  } cases[] = {
      {"abc", "1234.500", "GRADING", false},  // typed in lower case, stored upper
      {"ABC", "1234.000", "", true},
      {"XYZ", "1234.500", "", true},
  };
  for (const Case& c : cases) {
    site.notifier.clear();
    type("opno", QString::fromLatin1(c.opno));
    type("workcode", QString::fromLatin1(c.code));
    EXPECT_EQ(edit("opdesc")->text(), QString::fromLatin1(c.description)) << c.opno << c.code;
    EXPECT_EQ(site.notifier.sawText("Work Code Not Found in Work Code Table File"), c.warned) << c.opno << c.code;
  }
  EXPECT_EQ(codes.orderName(), "OPDESC");
  // An unknown code stays in the header and is saved.
  EXPECT_TRUE(f.saveForm());
  EXPECT_EQ(site.field("project", 1, "opno"), "XYZ");
  // A move shows the description without a warning; a blank code shows a blank one.
  site.notifier.clear();
  project().replace("opno", text("ABC"));
  f.dspopdsc();
  EXPECT_EQ(edit("opdesc")->text(), QStringLiteral("GRADING"));
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(ProjectFormTest, ChangedStructureNumbersOpenTheirLookup) {
  ProjectForm& f = open({{{"recnum", num("7")}, {"culv_no", text("C-1")}}});
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  // The sign is right-justified, then looked up: the sign table is missing here, so the
  // dispatcher says so.
  type("sign_no", QStringLiteral("123"));
  EXPECT_EQ(field("sign_no"), std::string(17, ' ') + "123");
  EXPECT_TRUE(site.notifier.sawText("Sign File not found"));
  // Leaving the culvert unchanged, or clearing it, looks nothing up.
  site.notifier.clear();
  edit("culv_no")->setFocus();
  QTest::keyClick(edit("culv_no"), Qt::Key_Tab);
  type("culv_no", QString());
  EXPECT_TRUE(site.notifier.shown.empty());
  type("culv_no", QStringLiteral("C-2"));
  EXPECT_TRUE(site.notifier.sawText("Culvert/Bridge File not found"));
  EXPECT_EQ(workorders::rightJustified("", 20), "");
  EXPECT_EQ(workorders::rightJustified(" 12 ", 5), "   12");
}

// F11 (the second lookup key, F6) on the work order number takes the number of a response
// log call, only while editing and only when the response log is there; every other field
// has no popup for it.
TEST_F(ProjectFormTest, SecondLookupKeyTakesTheWorkOrderNumberFromTheResponseLog) {
  lookupSet.addDispatcher(locations::workOrderSecondDispatcher());
  std::vector<std::string> asked;
  lookupSet.addPickerProgram("getzlogm", [&asked](const lookups::LookupContext& c, const std::string& f) {
    asked.push_back(f);
    lookups::writeField(c, f, text("WO-LOG"));
  });
  ProjectForm& f = open({{{"recnum", num("7")}, {"workord", text("OLD")}, {"roadname", text("MAIN")}}});
  edit("workord")->setFocus();
  QTest::keyClick(edit("workord"), Qt::Key_F6);
  EXPECT_TRUE(site.notifier.shown.empty());

  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  edit("workord")->setFocus();
  QTest::keyClick(edit("workord"), Qt::Key_F6);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Response Log File not found"});
  EXPECT_EQ(runtime::rtrim(field("workord")), "OLD");
  EXPECT_TRUE(asked.empty());

  testutil::writeFile(site.data() + "/ZLOG.DBF", "");
  site.notifier.clear();
  QTest::keyClick(edit("workord"), Qt::Key_F6);
  EXPECT_EQ(asked, std::vector<std::string>{"project.workord"});
  EXPECT_EQ(runtime::rtrim(field("workord")), "WO-LOG");
  EXPECT_EQ(edit("workord")->text().trimmed(), QStringLiteral("WO-LOG"));
  EXPECT_EQ(runtime::rtrim(field("roadname")), "MAIN");
  EXPECT_TRUE(site.notifier.shown.empty());

  edit("roadname")->setFocus();
  QTest::keyClick(edit("roadname"), Qt::Key_F6);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{lookups::kNotAvailable});
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ProjectFormTest, DuplicatesCopyTheHeaderAndOnlyTheSavedLines) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"workord", text("WO-5")}, {"notes", text("dig here")},
                          {"replacev", num("123.45")}, {"pctfb", num("0.3")}}},
                        {{{"recnum", num("5")}, {"emp1", text("AA")}},
                         {{"recnum", num("5")}, {"emp1", text("BB")}},
                         {{"recnum", num("9")}, {"emp1", text("ZZ")}},
                         {{"recnum", num("5")}, {"emp1", text("CC")}}});
  // The estimate page shows the header's own lines.
  auto* grid = dynamic_cast<formclasses::BoundGrid*>(f.laidOut().widget("grdDetail"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->model().rowCount(), 3);
  {  // a line deleted since
    site.other("wodetail")->markDeleted(2, true);
  }
  {  // an estimate line added but not saved, and a saved one edited but not saved
    xbase::Cursor& lines = *f.tables().find("wodetail");
    lines.appendBlank();
    lines.replace("recnum", num("5"));
    lines.replace("emp1", text("NEW"));
    lines.go(1);
    lines.replace("emp1", text("EDIT"));
  }
  f.gridpop1(2);  // with estimate
  EXPECT_EQ(project().get("recnum").asDecimal(), Decimal(41));
  auto t = site.other("wodetail");
  std::vector<std::string> copied;
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    EXPECT_NE(t->get(r, t->fieldIndex("recnum")).asDecimal(), Decimal(0));
    if (t->get(r, t->fieldIndex("recnum")).asDecimal() == Decimal(41))
      copied.push_back(runtime::rtrim(t->get(r, t->fieldIndex("emp1")).str()));
  }
  // The lines as saved: the edit, the new line and the deleted line are not copied, and no line
  // is left with estimate number 0.
  EXPECT_EQ(copied, (std::vector<std::string>{"AA", "CC"}));
  EXPECT_EQ(site.field("project", 2, "recnum"), "41");
  EXPECT_EQ(runtime::rtrim(site.field("project", 2, "workord")), "WO-5");

  f.tables().find("project")->go(1);
  f.gridpop1(1);  // without estimate
  EXPECT_EQ(project().get("recnum").asDecimal(), Decimal(42));
  EXPECT_EQ(f.headrec, project().recno());
  EXPECT_EQ(runtime::rtrim(site.field("project", 3, "workord")), "WO-5");
  EXPECT_EQ(site.field("project", 3, "notes"), "dig here");
  EXPECT_EQ(site.field("project", 3, "replacev"), "123.45");

  // Without estimate: no line under the new number.
  t = site.other("wodetail");
  for (uint32_t r = 1; r <= t->recordCount(); ++r)
    EXPECT_NE(t->get(r, t->fieldIndex("recnum")).asDecimal(), Decimal(42));
}

TEST_F(ProjectFormTest, PrintSavesAnEditFirstAndSendsTheOneWorkOrder) {
  if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  ProjectForm& f = open({{{"recnum", num("5")}, {"workord", text("WO-FIVE")}, {"pdesc", text("FIRST")}},
                         {{"recnum", num("6")}, {"workord", text("WO-SIX")}, {"pdesc", text("SECOND")},
                          {"picfile", text("/no/such/picture.jpg")}, {"pic1cap", text("NORTH DITCH")}}});
  std::string pdf = site.dir.path() + "/wo.pdf";
  f.setPrintOutput([&pdf](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& rows, const report::RunOptions& o) {
    return report::makePdf(l, d, rows, pdf, o);
  });
  f.tables().find("project")->go(2);
  f.buttons()->NavRefresh();
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  type("pdesc", QStringLiteral("CHANGED"));
  f.gridpop1(4);
  EXPECT_FALSE(f.editing());
  EXPECT_EQ(runtime::rtrim(site.field("project", 2, "pdesc")), "CHANGED");
  std::string out = run("pdftotext -raw '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(out.find("WO-SIX"), std::string::npos) << out;
  EXPECT_NE(out.find("CHANGED"), std::string::npos) << out;
  EXPECT_EQ(out.find("WO-FIVE"), std::string::npos) << out;
  EXPECT_EQ(project().recno(), 2);
  // With pictures: a picture that cannot be read leaves its place empty, the caption prints.
  f.gridpop1(5);
  out = run("pdftotext -raw '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(out.find("NORTH DITCH"), std::string::npos) << out;
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(ProjectFormTest, PicturesShowReadableFilesScaledAndAreChosenOnlyWhileEditing) {
  const std::string wide = site.dir.path() + "/wide.png";
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(wide)));
  const std::string notImage = site.dir.path() + "/notes.txt";
  testutil::writeFile(notImage, "not a picture");
  ProjectForm& f = open({{{"recnum", num("5")}, {"picfile", text(wide)}, {"picfile2", text(notImage)},
                          {"picfile3", text(site.dir.path() + "/missing.jpg")}}});
  auto box = [&](int n) { return f.findChild<QLabel*>(QStringLiteral("imgPic%1").arg(n)); };
  // Scaled to fit, proportions kept.
  const QPixmap shown = box(1)->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.width(), box(1)->width());
  EXPECT_EQ(shown.height(), box(1)->width() / 4);
  // A file that is no image, a missing file, an empty path: an empty box, the path kept.
  for (int n : {2, 3, 4}) EXPECT_TRUE(box(n)->pixmap().isNull()) << n;
  EXPECT_EQ(field("picfile2"), notImage);

  int asked = 0;
  f.setPictureChooser([&](int n) {
    ++asked;
    return n == 2 ? QString::fromStdString(wide) : QString();
  });
  auto* select2 = f.findChild<QPushButton*>("cmdPic2");
  ASSERT_NE(select2, nullptr);
  EXPECT_EQ(select2->text(), QStringLiteral("&Select Picture 2 File"));
  EXPECT_FALSE(select2->isEnabled());  // viewing
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  QTest::mouseClick(select2, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(field("picfile2"), wide);
  EXPECT_FALSE(box(2)->pixmap().isNull());
  // Cancelling the dialog clears the path.
  QTest::mouseClick(f.findChild<QPushButton*>("cmdPic1"), Qt::LeftButton);
  EXPECT_EQ(field("picfile"), "");
  EXPECT_TRUE(box(1)->pixmap().isNull());
}

TEST_F(ProjectFormTest, HeaderPopupHasItsFiveEntriesAndTheFormFitsItsPages) {
  ProjectForm& f = open({{{"recnum", num("5")}}});
  QStringList entries;
  for (QAction* a : f.headerPopup()->actions()) entries << a->text();
  EXPECT_EQ(entries, workorders::headerPopupEntries());
  // A right click on the page outside its fields shows it.
  QWidget* page1 = f.page(1);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), page1->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(page1, &click);
  EXPECT_TRUE(f.headerPopup()->isVisible());
  f.headerPopup()->hide();
  auto* pages = f.findChild<QTabWidget*>("qfframe1");
  ASSERT_EQ(pages->count(), 5);
  EXPECT_EQ(pages->tabText(1), QStringLiteral("ESTIMATE Detail"));
  EXPECT_EQ(pages->tabText(4), QStringLiteral("Comments/Notes"));
  f.gridpop1(3);
  EXPECT_TRUE(site.notifier.sawText(workorders::kGlobalChangeMissing));
  EXPECT_EQ(site.session.text("bopno"), site.session.text("eopno"));
  EXPECT_EQ(layoutcheck::problems(&f), std::vector<std::string>{});
  form.reset();
  layoutcheck::expectWhole("project2", [this] {
    return std::make_unique<ProjectForm>(site.env(), ProjectMode::Project2, lookupSet, layouts);
  });
}

}  // namespace
