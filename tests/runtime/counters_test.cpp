// The counter tables: the last-number rule, and taking a number under the row lock with another
// user in the way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/peer.h"
#include "runtime/counters.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

using runtime::CounterStatus;
using runtime::CounterTest;
using runtime::LastNumberCounter;
using runtime::LockRetry;
using testpeer::Peer;
using xbase::Table;
using xbase::Value;

namespace {

// The new number is written in the stored text's own width, counted after its trailing blanks are
// cut, and takes more room only when a carry needs it. "12A" reads as 12 and has width 3, so the
// next is "013"; "9999" needs a fifth character, which a limit of 16 allows and a limit of 4
// refuses.
TEST(IncrLastNo, KeepsWidthZerosAndBlanksAndGrowsOnlyUpToTheLimit) {
  struct Case {
    const char* stored;
    // The widest text the target can hold, in characters; a longer result is refused, not cut.
    size_t max;
    // Empty when the next number does not fit in max, so the caller has nothing to store.
    std::optional<std::string> next;
  };
  const Case cases[] = {
      {"0041", 16, "0042"},
      {"  99", 16, " 100"},  // keeps its width: one blank remains
      {"0099", 16, "0100"},
      {" 0099", 16, " 0100"},
      {" 999", 16, "1000"},
      {"12A", 16, "013"},  // the text behind the leading number is lost
      {"2024-17", 16, "0002025"},
      {"   7", 16, "   8"},
      {"009", 16, "010"},
      {"0", 16, "1"},
      {"0000", 16, "0001"},
      {"C-0041", 16, "000001"},  // no leading number: counts as 0
      {"0041            ", 16, "0042"},  // trailing blanks are not part of the width
      // No room in the stored width: the number grows, up to the target's width.
      {"9", 16, "10"},
      {"9999", 16, "10000"},
      {"", 20, "1"},
      {"9999", 4, std::nullopt},
      {"9999999999999999", 16, std::nullopt},
      {"999999999999999", 16, "1000000000000000"},
      // Far beyond 64-bit integers.
      {"12345678901234567899", 20, "12345678901234567900"},
  };
  // The quotes in the failure text make leading and trailing blanks visible.
  for (const Case& c : cases)
    EXPECT_EQ(runtime::incrlastno(c.stored, c.max), c.next) << '"' << c.stored << '"';
}

// Gives -1, 0 or 1 for the number at the start of the text, past leading blanks. "C-0041" gives 0
// because a letter comes before any digit, and "-0" gives 0 although it has a minus sign.
TEST(IncrLastNo, LeadingSignReadsTheLeadingNumberOnly) {
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"    ", 0}, {"0000", 0}, {"C-0041", 0}, {" 0041", 1}, {"12A", 1}, {"-3", -1}, {"-0", 0}};
  for (const auto& [text, sign] : cases) EXPECT_EQ(runtime::leadingSign(text), sign) << '"' << text << '"';
}

struct Counters : ::testing::Test {
  // Members are built in this order: the session is made from the folder and the notifier, so both
  // stand before it and outlive it.
  testutil::TempDir dir;
  runtime::RecordingNotifier notifier;
  runtime::Session session{notifier, dir.path()};
  LastNumberCounter counter{.table = "lnumber", .field = "lstwonum", .targetWidth = 16,
                            .test = CounterTest::AboveZero, .what = "work order number"};
  // A short retry keeps the tests that wait for a lock quick.
  LockRetry quick{std::chrono::milliseconds(150), std::chrono::milliseconds(10)};

  // The folder must exist before make() creates the table in it. The setting ends in a backslash
  // while path() uses slashes, and both have to lead to the same folder for takeLastNumber to find
  // the table.
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/DATA");
    session.setText("cfsysdrv", "");
    session.setText("cfi", "DATA\\");
  }
  std::string path() const { return dir.path() + "/DATA/LNUMBER.DBF"; }
  // Leaves a table with exactly one row, replacing one from an earlier call, so a loop can start
  // each case afresh. The handle is gone on return and does not get in the way of later opens.
  void make(const std::string& stored, uint16_t width = 16) {
    auto t = Table::create(path(), {xbase::FieldDef::C("LSTWONUM", width)});
    auto r = t->blankRecord();
    t->set(r, 0, Value::character(stored));
    t->append(r);
  }
  // Opens the table anew each time, so it sees what reached the file; the text comes with the
  // field's blank padding.
  std::string stored() { return Table::open(path())->get(1, 0).str(); }
};

TEST_F(Counters, TakesStoresAndLeavesTheNumberInWorkwo) {
  make("  99");
  runtime::LastNumberResult r = runtime::takeLastNumber(session, counter, "T", quick);
  EXPECT_EQ(r.status, CounterStatus::Taken);
  EXPECT_EQ(r.number, " 100");
  EXPECT_EQ(stored(), " 100            ");  // left-aligned, blanks fill the field
  EXPECT_EQ(session.text("workwo"), " 100");
  EXPECT_TRUE(notifier.shown.empty());
  // The second call counts on from the stored row: the padding behind " 100" does not widen the
  // number.
  EXPECT_EQ(runtime::takeLastNumber(session, counter, "T", quick).number, " 101");
}

TEST_F(Counters, RefusalsLeaveTheCounterAsItWas) {
  struct Case {
    const char* stored;
    uint16_t counterWidth;
    CounterTest test;
    CounterStatus status;
    std::string message;
  };
  const Case cases[] = {
      {"", 16, CounterTest::AboveZero, CounterStatus::Declined, ""},
      {"0000", 16, CounterTest::AboveZero, CounterStatus::Declined, ""},
      {"-3", 16, CounterTest::NotNegative, CounterStatus::Declined, ""},
      // The counter field is narrower than the target: the counter's width is the limit.
      {"9999", 4, CounterTest::None, CounterStatus::Full, runtime::counterFullText("work order number", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    make(c.stored, c.counterWidth);
    // A marker value: a refusal must neither clear workwo nor put a number in it.
    session.setText("workwo", "before");
    notifier.clear();
    // The test rule is changed on a copy, so the fixture's counter stays as declared.
    LastNumberCounter k = counter;
    k.test = c.test;
    EXPECT_EQ(runtime::takeLastNumber(session, k, "T", quick).status, c.status);
    // The field pads its text, so "-3" in a field of 16 is compared with fourteen blanks behind
    // it.
    std::string expected = c.stored;
    expected.resize(c.counterWidth, ' ');
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(session.text("workwo"), "before");
    // A declined counter is silent, since the status alone tells the caller; a full one is also
    // reported to the user.
    if (c.message.empty()) {
      EXPECT_TRUE(notifier.shown.empty());
    } else {
      ASSERT_EQ(notifier.texts().size(), 1u);
      EXPECT_EQ(notifier.texts()[0], c.message);
    }
  }
}

// No table is made here. Being quiet drops only the message, and the status stays Missing.
TEST_F(Counters, MissingTableIsReportedUnlessQuiet) {
  EXPECT_EQ(runtime::takeLastNumber(session, counter, "T", quick).status, CounterStatus::Missing);
  ASSERT_EQ(notifier.texts().size(), 1u);
  EXPECT_EQ(notifier.texts()[0], runtime::counterMissingText("lnumber", session.dataFolder()));
  notifier.clear();
  counter.quietWhenMissing = true;
  EXPECT_EQ(runtime::takeLastNumber(session, counter, "T", quick).status, CounterStatus::Missing);
  EXPECT_TRUE(notifier.shown.empty());
}

// Another user holding the row, or the whole table: tried again for the retry time, then the
// user is told and nothing is handed out.
TEST_F(Counters, AnotherUsersHoldIsWaitedForThenReported) {
  make("0041");
  const std::string p = path();
  const std::function<std::unique_ptr<Table>()> holds[] = {
      [p] {
        auto t = Table::open(p);
        // Throwing stops the peer from going on without the lock, which would let the number be
        // taken.
        if (!t->lockRecord(1)) throw std::runtime_error("lock");
        return t;
      },
      [p] { return Table::open(p, Table::Options{true, false}); },
  };
  for (const auto& hold : holds) {
    auto peer = std::make_unique<Peer>(hold);
    ASSERT_TRUE(peer->ok());
    notifier.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runtime::takeLastNumber(session, counter, "T", quick).status, CounterStatus::InUse);
    // Shows that the call kept trying for the whole retry time and did not give up at the first
    // refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start, quick.total);
    ASSERT_EQ(notifier.texts().size(), 1u);
    EXPECT_EQ(notifier.texts()[0], runtime::counterInUseText("work order number"));
    // The hold has to end before stored() opens the table, because the second kind of hold keeps
    // the whole table.
    peer.reset();
    EXPECT_EQ(stored(), "0041            ");
  }
}

TEST_F(Counters, ALockReleasedWithinTheRetryTimeIsTaken) {
  make("0041");
  const std::string p = path();
  auto peer = std::make_unique<Peer>([p] {
    auto t = Table::open(p);
    if (!t->lockRecord(1)) throw std::runtime_error("lock");
    return t;
  });
  ASSERT_TRUE(peer->ok());
  runtime::LastNumberResult r;
  // Uses the default retry time: the quick one of 150 ms would leave little room beyond the 100 ms
  // the lock is kept.
  std::thread user([&] { r = runtime::takeLastNumber(session, counter, "T", LockRetry{}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  peer.reset();
  // The thread writes r, so r may be read only after the join.
  user.join();
  EXPECT_EQ(r.status, CounterStatus::Taken);
  EXPECT_EQ(r.number, "0042");
  EXPECT_TRUE(notifier.shown.empty());
}

}  // namespace
