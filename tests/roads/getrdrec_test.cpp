// getrdrec: the next road record number into the current section, passing over numbers the
// sections and their history already hold, refusing a number that does not fit, telling the
// user when the counter stays locked, and never handing one number to two processes.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "common/formsite.h"
#include "common/peer.h"
#include "roads/getrdrec.h"
#include "runtime/counters.h"
#include "xbase/decimal.h"

namespace {

using formtest::num;
using xbase::Decimal;

struct GetRdRec : ::testing::Test {
  formtest::Site site;
  std::unique_ptr<xbase::DataSession> data = site.session.newDataSession();

  // The sections and history, then one new unbuffered section current.
  xbase::Cursor& open(const std::string& counter, const std::vector<formtest::Row>& sections = {},
                      const std::vector<formtest::Row>& history = {}) {
    site.table("rdrec", {{{"recnum", num(counter)}}});
    site.table("rdmast", sections);
    site.table("rdhist", history);
    data->open(site.path("rdhist"), "rdhist");
    xbase::Cursor& road = data->open(site.path("rdmast"), "rdmast");
    road.appendBlank();
    return road;
  }
  std::string counter() { return site.field("rdrec", 1, "recnum"); }
};

TEST_F(GetRdRec, HandsOutTheStoredNumberPassingOverNumbersInUse) {
  struct Case {
    const char* name;
    const char* stored;
    std::vector<const char*> sections, history;
    const char* given;
    const char* after;
  } cases[] = {
      {"plain", "120", {}, {}, "120", "121"},
      {"a blank counter never gives 0", "0", {}, {}, "1", "2"},
      {"numbers of sections and history", "5", {"5", "7"}, {"6", "8"}, "9", "10"},
      {"the history of a section deleted since", "3", {}, {"3"}, "4", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<formtest::Row> sections, history;
    for (const char* n : c.sections) sections.push_back({{"recnum", num(n)}});
    for (const char* n : c.history) history.push_back({{"recnum", num(n)}});
    data->closeAll();
    xbase::Cursor& road = open(c.stored, sections, history);
    data->select("rdhist");  // getrdrec leaves rdmast selected whatever was before
    ASSERT_TRUE(roads::getrdrec(site.session, *data, "T"));
    EXPECT_EQ(road.get("recnum").asDecimal(), *Decimal::parse(c.given));
    EXPECT_EQ(counter(), c.after);
    EXPECT_EQ(data->selected(), &road);
    EXPECT_TRUE(site.notifier.shown.empty());
  }
}

TEST_F(GetRdRec, RefusesWhatDoesNotFitOrCannotBeHad) {
  // Seven digits: 9999999 is the last number rdmast.recnum can hold, and the counter could
  // not hold the one after it.
  xbase::Cursor& road = open("9999999");
  EXPECT_FALSE(roads::getrdrec(site.session, *data, "T"));
  EXPECT_TRUE(road.get("recnum").asDecimal().isZero());
  EXPECT_EQ(counter(), "9999999");
  EXPECT_TRUE(site.notifier.sawText(runtime::counterFullText("road record number", 7)));

  // Another user holds the counter row for longer than the retry time.
  site.notifier.clear();
  site.table("rdrec", {{{"recnum", num("40")}}});
  testpeer::Peer holder([&] {
    auto t = site.other("rdrec");
    if (!t->lockRecord(1)) throw std::runtime_error("lock");
    return t;
  });
  ASSERT_TRUE(holder.ok());
  EXPECT_FALSE(roads::getrdrec(site.session, *data, "T", {std::chrono::milliseconds(100), std::chrono::milliseconds(10)}));
  EXPECT_TRUE(road.get("recnum").asDecimal().isZero());
  EXPECT_EQ(counter(), "40");
  EXPECT_TRUE(site.notifier.sawText(runtime::counterInUseText("road record number")));

  // No current section: nothing is taken.
  site.notifier.clear();
  road.goBottom();
  road.skip(1);
  EXPECT_FALSE(roads::getrdrec(site.session, *data, "T"));
  EXPECT_TRUE(site.notifier.sawText(roads::kNoCurrentSection));
}

// Two programs numbering new sections at the same time: every number once, none skipped.
TEST_F(GetRdRec, TwoProcessesNeverShareANumber) {
  open("1");
  data->closeAll();
  constexpr int kEach = 40;
  pid_t kids[2];
  for (pid_t& kid : kids) {
    kid = ::fork();
    if (kid == 0) {
      int bad = 0;
      try {
        auto own = site.session.newDataSession();
        xbase::Cursor& road = own->open(site.path("rdmast"), "rdmast");
        for (int i = 0; i < kEach; ++i) {
          road.appendBlank();
          if (!roads::getrdrec(site.session, *own, "T")) ++bad;
        }
      } catch (...) {
        bad = 99;
      }
      ::_exit(bad);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    ::waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  auto t = site.other("rdmast");
  std::set<int64_t> numbers;
  for (uint32_t r = 1; r <= t->recordCount(); ++r) numbers.insert(t->get(r, t->fieldIndex("recnum")).asDecimal().toInt64());
  // The first row is the one the fixture appended without a number.
  EXPECT_EQ(t->recordCount(), 2u * kEach + 1);
  numbers.erase(0);
  ASSERT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
  EXPECT_EQ(counter(), std::to_string(2 * kEach + 1));
}

}  // namespace
