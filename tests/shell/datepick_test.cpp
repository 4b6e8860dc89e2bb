// The date picker writing the date it shows when its calendar closes.
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>

#include "data/catalog.h"
#include "shell/datepick.h"
#include "shell_test_util.h"

using runtime::RecordingNotifier;

namespace {

TEST(DatePicker, WritesTheDateItShowsWhenTheCalendarCloses) {
  testutil::TempDir dir;
  auto t = xbase::Table::create(dir / "visits.dbf", {xbase::FieldDef::D("SEEN")});
  t->appendBlank();
  t->close();
  RecordingNotifier n;
  runtime::Session s(n, dir.path());
  s.defaultData().open(dir / "visits.dbf").goTop();
  s.setText("popfield1", "visits.seen");
  shell::DatePickWindow w(s, s.defaultData(), shell::DatePickWindow::Target::Field);
  w.show();
  ASSERT_TRUE(shelltest::waitUntil([&] { return w.calendar()->isVisible(); }, 3000));  // opened on activation
  w.calendar()->hide();  // closed without choosing another day
  ASSERT_TRUE(shelltest::waitUntil([&] { return !w.isVisible(); }, 3000));
  EXPECT_TRUE(w.written());
  EXPECT_EQ(s.defaultData().get("visits").get("seen").julian(), runtime::todayJulian());

  // getdate2: the day chosen in the calendar into a date variable.
  s.setText("popfield1", "mdate");
  shell::DatePickWindow w2(s, s.defaultData(), shell::DatePickWindow::Target::Variable);
  w2.show();
  ASSERT_TRUE(shelltest::waitUntil([&] { return w2.calendar()->isVisible(); }, 3000));
  w2.calendar()->setSelectedDate(QDate(2024, 3, 1));
  w2.calendar()->hide();
  ASSERT_TRUE(shelltest::waitUntil([&] { return w2.written(); }, 3000));
  EXPECT_EQ(s.date("mdate"), xbase::julianFromYmd(2024, 3, 1));
}

}  // namespace
