// Saving and deleting a work order while another process uses its rows: the header and its lines
// are written together or not at all, and nothing the user typed is lost.
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <QPushButton>
#include <stdexcept>

#include "common/peer.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "workorders/projectsite.h"

namespace {

using testpeer::Peer;
using workorders::ProjectForm;
using workorderstest::line;
using workorderstest::num;
using workorderstest::text;
using xbase::Decimal;

using SavingWorkOrders = workorderstest::ProjectSite;

const std::string kInUse = std::string(runtime::kFailedToUpdate) + runtime::kRecordInUse;

// Another process holding one record of a table locked.
auto holding(const std::string& path, uint32_t recno) {
  return [path, recno] {
    auto t = xbase::Table::open(path);
    if (!t->lockRecord(recno)) throw std::runtime_error("lock");
    return t;
  };
}

// Types into a box of the form and leaves it, as Tab does.
void type(ProjectForm& f, const char* name, const QString& what) {
  auto* e = f.findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, what);
  QTest::keyClick(e, Qt::Key_Tab);
}

TEST_F(SavingWorkOrders, AHeldLineWritesNothingAndKeepsEverythingPending) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"pdesc", text("OLD")}}}, {line("5", "1", "10"), line("5", "2", "10")});
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  type(f, "pdesc", QStringLiteral("NEW"));
  lines().go(2);
  lines().replace("emp1reg", num("5"));  // as typed in the grid
  {
    Peer other(holding(site.path("wodetail"), 2));
    ASSERT_TRUE(other.ok());
    site.notifier.clear();
    QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);  // Save
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{kInUse});
    EXPECT_EQ(runtime::rtrim(site.field("project", 1, "pdesc")), "OLD");
    EXPECT_EQ(stored("project", 1, "allemptot"), Decimal());
    EXPECT_EQ(stored("wodetail", 2, "emp1reg"), Decimal(2));
    EXPECT_TRUE(f.editing());
    EXPECT_TRUE(project().hasPending());
    EXPECT_TRUE(lines().hasPending());
    EXPECT_EQ(runtime::rtrim(project().get("pdesc").str()), "NEW");
  }
  // Once the line is free the same save goes through, header and lines together.
  QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
  EXPECT_FALSE(f.editing());
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "pdesc")), "NEW");
  EXPECT_EQ(stored("wodetail", 2, "emp1reg"), Decimal(5));
  EXPECT_EQ(stored("project", 1, "allemptot"), Decimal(60));
}

// A line whose amount makes a total too wide for the header is refused by name; nothing is
// written and the typing stays.
TEST_F(SavingWorkOrders, ATotalTooWideForItsFieldIsRefusedByName) {
  ProjectForm& f = open({{{"recnum", num("5")}}}, {line("5", "1", "10")});
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  lines().replace("emp1reg", num("999999.99"));
  lines().replace("emp1rate", num("999.9999"));
  site.notifier.clear();
  QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
  ASSERT_EQ(site.notifier.texts().size(), 1u);
  EXPECT_NE(site.notifier.texts()[0].find("allemptot"), std::string::npos) << site.notifier.texts()[0];
  EXPECT_TRUE(f.editing());
  EXPECT_TRUE(lines().hasPending());
  EXPECT_EQ(stored("wodetail", 1, "emp1reg"), Decimal(1));
}

// A header another process changed since the form read it brings the overwrite question: Yes
// writes header and lines; No discards the header's changes and leaves the lines unwritten but
// pending, so the work order is never half saved.
TEST_F(SavingWorkOrders, AHeaderChangedElsewhereAsksBeforeItIsOverwritten) {
  for (runtime::Answer answer : {runtime::Answer::Yes, runtime::Answer::No}) {
    const bool yes = answer == runtime::Answer::Yes;
    SCOPED_TRACE(yes ? "Yes" : "No");
    form.reset();
    ProjectForm& f = open({{{"recnum", num("5")}, {"pdesc", text("OLD")}}}, {line("5", "1", "10")});
    QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
    type(f, "pdesc", QStringLiteral("MINE"));
    lines().replace("emp1reg", num("3"));
    {
      const std::string path = site.path("project");
      Peer other([path] {
        auto t = xbase::Table::open(path);
        t->replace(1, t->fieldIndex("pdesc"), xbase::Value::character("THEIRS"));
        return t;
      });
      ASSERT_TRUE(other.ok());
    }
    site.notifier.clear();
    site.notifier.answers = {answer};
    QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::kOverwriteQuestion});
    EXPECT_EQ(runtime::rtrim(site.field("project", 1, "pdesc")), yes ? "MINE" : "THEIRS");
    EXPECT_EQ(stored("wodetail", 1, "emp1reg"), Decimal(yes ? 3 : 1));
    EXPECT_EQ(f.editing(), !yes);
    EXPECT_EQ(lines().hasPending(), !yes);
  }
}

TEST_F(SavingWorkOrders, DeletingWithAHeldLineChangesNothing) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"pdesc", text("FIVE")}}},
                        {line("5", "1", "1"), line("5", "2", "2"), line("5", "3", "3")});
  Peer other(holding(site.path("wodetail"), 2));
  ASSERT_TRUE(other.ok());
  site.notifier.answers = {runtime::Answer::Yes};
  QTest::mouseClick(f.buttons()->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(site.notifier.texts(), (std::vector<std::string>{"Do you want to delete this record?", kInUse}));
  auto headers = site.other("project");
  auto details = site.other("wodetail");
  EXPECT_FALSE(headers->read(1).deleted());
  for (uint32_t r = 1; r <= 3; ++r) EXPECT_FALSE(details->read(r).deleted()) << r;
  EXPECT_FALSE(project().hasPending());
  EXPECT_FALSE(lines().hasPending());
  EXPECT_EQ(project().recno(), 1);
  EXPECT_FALSE(project().deleted());
  EXPECT_EQ(grid().model().rowCount(), 3);
}

// A work order deleted removes its header and every line in one save, a line deleted earlier
// included; the last one in the order leaves the form on the one before it.
TEST_F(SavingWorkOrders, DeleteRemovesTheHeaderWithAllItsLines) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"pdesc", text("FIVE")}}, {{"recnum", num("6")}, {"pdesc", text("SIX")}}},
                        {line("6", "1", "1"), line("5", "9", "9"), line("6", "2", "2"), line("6", "3", "3"),
                         line("6", "4", "4"), line("6", "5", "5")});
  site.other("wodetail")->markDeleted(4, true);
  ASSERT_TRUE(f.buttons()->Navigate("END"));
  site.notifier.answers = {runtime::Answer::Yes};
  QTest::mouseClick(f.buttons()->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Do you want to delete this record?"});
  auto headers = site.other("project");
  auto details = site.other("wodetail");
  EXPECT_TRUE(headers->read(2).deleted());
  EXPECT_FALSE(headers->read(1).deleted());
  for (uint32_t r = 1; r <= 6; ++r) EXPECT_EQ(details->read(r).deleted(), r != 2) << r;
  EXPECT_EQ(project().recno(), 1);
  EXPECT_EQ(f.headrec, 1);
  EXPECT_EQ(grid().model().rowCount(), 1);
  // No to the question deletes nothing.
  site.notifier.answers = {runtime::Answer::No};
  QTest::mouseClick(f.buttons()->deleteButton(), Qt::LeftButton);
  EXPECT_FALSE(site.other("project")->read(1).deleted());
}

}  // namespace
