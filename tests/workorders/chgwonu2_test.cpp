// The work order number change, driven through its form: the tables present changed and
// counted, the rows and tables it must leave alone, the refusals before any write, and another
// user's hold on one table stopping the change everywhere.
#include "workorders/chgwonu2.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "common/peer.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "runtime/text.h"

using formtest::text;

namespace {

struct NumberChange : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  std::unique_ptr<workorders::ChgWoNu2Form> form;

  void SetUp() override { lookupSet.addDispatcher(locations::moduleFormsDispatcher()); }
  void open() {
    form = std::make_unique<workorders::ChgWoNu2Form>(site.env(), lookupSet);
    formtest::showActive(form.get());
  }
  QLineEdit* box(const char* name) { return form->findChild<QLineEdit*>(name); }
  void type(const char* name, const QString& t) {
    box(name)->setFocus();
    box(name)->selectAll();
    QTest::keyClicks(box(name), t);
  }
  void change(const QString& from, const QString& to) {
    if (!form) open();
    type("bproject", from);
    type("eproject", to);
    site.notifier.clear();
    QTest::mouseClick(form->laidOut().button("cmdcont"), Qt::LeftButton);
  }
  std::string onDisk(const std::string& table, uint32_t r, const std::string& field) {
    return runtime::rtrim(site.field(table, r, field));
  }
  // A table of the change whose number field holds these values, one row each.
  void numbers(const std::string& table, const std::string& field, std::vector<std::string> values) {
    std::vector<formtest::Row> rows;
    for (const std::string& v : values) rows.push_back({{field, text(v)}});
    site.table(table, rows);
  }
  std::string lastMessage() {
    auto m = site.notifier.messages();
    return m.empty() ? std::string() : m.back().text;
  }
};

TEST_F(NumberChange, ShowsItsTextsAndLaysOutWhole) {
  open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Change Work Order Number"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Change Work Order Number in All Files"));
  EXPECT_EQ(form->laidOut().button("cmdcont")->text(), QStringLiteral("&Continue"));
  EXPECT_EQ(box("bproject")->statusTip(), QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select"));
  form.reset();
  layoutcheck::expectWhole("chgwonu2",
                           [&] { return std::make_unique<workorders::ChgWoNu2Form>(site.env(), lookupSet); });
  // The form's variables live as long as it does.
  EXPECT_FALSE(site.session.vars().has("bproject"));
}

// Only the tables installed change; each is counted in the closing notice, zero included, after
// the progress notices of the groups. Small letters, the crew worksheets' "DWS-" issues and
// numbers that only begin with the From number stay.
TEST_F(NumberChange, ChangesEveryInstalledTableAndCountsEach) {
  numbers("project", "workord", {"WO-1", "WO-2", "WO-1", "wo-1"});
  numbers("zlog", "wonumber", {"WO-1"});
  numbers("rsal", "project", {"WO-1", "DWS-WO-1", "WO-10"});
  numbers("ttran", "workord", {"WO-2"});
  numbers("rdhist", "project", {"WO-1"});
  numbers("maint2", "project", {"WO-1"});
  change("wo-1", "WO-77");

  EXPECT_EQ(onDisk("project", 1, "workord"), "WO-77");
  EXPECT_EQ(onDisk("project", 2, "workord"), "WO-2");
  EXPECT_EQ(onDisk("project", 3, "workord"), "WO-77");
  EXPECT_EQ(onDisk("project", 4, "workord"), "wo-1");
  EXPECT_EQ(onDisk("zlog", 1, "wonumber"), "WO-77");
  EXPECT_EQ(onDisk("rsal", 1, "project"), "WO-77");
  EXPECT_EQ(onDisk("rsal", 2, "project"), "DWS-WO-1");
  EXPECT_EQ(onDisk("rsal", 3, "project"), "WO-10");
  EXPECT_EQ(onDisk("rdhist", 1, "project"), "WO-1");
  EXPECT_EQ(onDisk("maint2", 1, "project"), "WO-1");

  const std::vector<std::string> expected = {
      "Updating Response Log",
      "Updating Pavement Management",
      "Updating Daily Crew Worksheet",
      "Updating Accounting",
      "Updating Accounts Receivable",
      "Updating VQM",
      "Work Order Number WO-1             has been changed to WO-77           \n"
      "zlog: 1 row changed\nproject: 2 rows changed\nrm3head: not installed\nrm3det: not installed\n"
      "butran: not installed\nbu2: not installed\nbuinv: not installed\nttran: 0 rows changed\n"
      "rsal: 1 row changed"};
  EXPECT_EQ(site.notifier.texts(), expected);
  EXPECT_EQ(site.notifier.shown.back().waitKind, runtime::WaitKind::UntilKey);
  // The boxes keep the numbers: Continue again finds nothing left to change.
  EXPECT_EQ(box("bproject")->text().trimmed(), QStringLiteral("WO-1"));
  site.notifier.clear();
  QTest::mouseClick(form->laidOut().button("cmdcont"), Qt::LeftButton);
  EXPECT_NE(site.notifier.texts().back().find("project: 0 rows changed"), std::string::npos);
}

// Refused before any table is touched: a blank From (which would number every row without one)
// and a number wider than a table's field (cut, it would match or write the wrong number).
TEST_F(NumberChange, RefusesNumbersThatCannotBeChangedSafely) {
  numbers("project", "workord", {"", "ABCDEFGHIJKL"});
  // A sibling's number field narrower than the work order's.
  auto narrow = xbase::Table::create(site.path("ttran"), {{"workord", 'C', 10, 0}});
  narrow->close();
  struct Case {
    QString from, to;
    std::string message;
  } cases[] = {
      {"", "WO-9", "Enter the Work Order Number to change From - the Work Order Number was not changed in any file."},
      {"ABCDEFGHIJKL", "X",
       "Work Order Number ABCDEFGHIJKL does not fit ttran.workord (10 characters) - the Work Order Number was not "
       "changed in any file."},
      {"X", "ABCDEFGHIJKL",
       "Work Order Number ABCDEFGHIJKL does not fit ttran.workord (10 characters) - the Work Order Number was not "
       "changed in any file."},
  };
  for (const Case& c : cases) {
    change(c.from, c.to);
    EXPECT_EQ(lastMessage(), c.message) << c.from.toStdString();
    EXPECT_EQ(onDisk("project", 1, "workord"), "");
    EXPECT_EQ(onDisk("project", 2, "workord"), "ABCDEFGHIJKL");
  }
}

// Another program holding one table (open exclusively, or a row of it locked) stops the change
// before anything is written, in the tables before it too.
TEST_F(NumberChange, ATableInUseElsewhereStopsTheChangeEverywhere) {
  struct Case {
    const char* how;
    bool exclusive;
  } cases[] = {{"open exclusively", true}, {"a row locked", false}};
  for (const Case& c : cases) {
    numbers("zlog", "wonumber", {"WO-1"});
    numbers("project", "workord", {"WO-1"});
    numbers("rm3det", "project", {"WO-1", "WO-1"});
    const std::string path = site.path("rm3det");
    const bool exclusive = c.exclusive;
    testpeer::Peer other([path, exclusive] {
      auto t = xbase::Table::open(path, {.exclusive = exclusive});
      if (!exclusive && !t->lockRecord(2)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(other.ok()) << c.how;
    change("WO-1", "WO-2");
    EXPECT_EQ(lastMessage(),
              "File rm3det is in use by another user - the Work Order Number was not changed in any file.")
        << c.how;
    EXPECT_EQ(onDisk("zlog", 1, "wonumber"), "WO-1") << c.how;
    EXPECT_EQ(onDisk("project", 1, "workord"), "WO-1") << c.how;
    // Nothing of this run is left open or locked.
    EXPECT_FALSE(xbase::Table::openElsewhere(site.path("project"))) << c.how;
  }
}

// A damaged table is named and stops the change like one in use.
TEST_F(NumberChange, ADamagedTableIsNamedAndNothingIsChanged) {
  numbers("project", "workord", {"WO-1"});
  {
    std::FILE* f = std::fopen(site.path("bu2").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a table at all", f);
    std::fclose(f);
  }
  change("WO-1", "WO-2");
  const std::string m = lastMessage();
  EXPECT_EQ(m.rfind("File bu2 cannot be read (", 0), 0u) << m;
  EXPECT_NE(m.find(") - the Work Order Number was not changed in any file."), std::string::npos) << m;
  EXPECT_EQ(onDisk("project", 1, "workord"), "WO-1");
}

// F10 in a box runs the dispatcher, which opens the work order picker by name; elsewhere it
// asks for the cursor in a box.
TEST_F(NumberChange, LookupKeyFillsTheBoxFromTheWorkOrderPicker) {
  std::vector<std::string> asked;
  lookupSet.addPickerProgram("getwork", [&](const lookups::LookupContext& ctx, const std::string& popfield) {
    asked.push_back(popfield + "=" + ctx.session->text("popfield1"));
    ctx.session->setText(popfield, "WO-PICKED");
  });
  open();
  box("eproject")->setFocus();
  QTest::keyClick(box("eproject"), Qt::Key_F5);
  EXPECT_EQ(asked, std::vector<std::string>{"eproject=eproject"});
  EXPECT_EQ(box("eproject")->text().trimmed(), QStringLiteral("WO-PICKED"));
  QPushButton* cont = form->laidOut().button("cmdcont");
  cont->setFocus();
  QTest::keyClick(cont, Qt::Key_F5);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Place cursor in textbox first"});
}

}  // namespace
