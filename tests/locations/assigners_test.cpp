// The structure, sign and invoice number assigners: the number in the caller's current row at the
// target's width, numbers the target table holds stepped past, widening up to the target and no
// further, every refusal told with the counter left as it was, and two programs taking numbers
// from one counter at once never sharing one.

#include <chrono>
#include <functional>
#include <memory>
#include <set>

#include "common/race.h"
#include "common/peer.h"
#include "formclasses/formtest.h"
#include "locations/assigners.h"
#include "runtime/text.h"

using formtest::text;
using runtime::LockRetry;

namespace {

struct Assigners : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  LockRetry quick{std::chrono::milliseconds(150), std::chrono::milliseconds(10)};

  // The caller: the table open under `alias`, buffered, on its last row, another table selected.
  xbase::Cursor& caller(const std::string& table, const std::string& alias, const std::vector<formtest::Row>& rows) {
    site.table(table, rows);
    xbase::Cursor& c = data.open(site.path(table), alias);
    c.setBuffering(xbase::Buffering::OptimisticTable);
    c.goBottom();
    if (!data.used("project")) {
      site.table("project");
      data.open(site.path("project"), "project");
    }
    data.select("project");
    return c;
  }
  std::string stored(const std::string& table, const std::string& field) { return site.field(table, 1, field); }
};

using Assigner = std::function<bool(const lookups::LookupContext&, const LockRetry&)>;

TEST_F(Assigners, LastNumbersGoIntoTheCurrentRowAtTheTargetsWidth) {
  struct Case {
    Assigner assign;
    const char *counter, *counterField, *table, *alias, *field, *stored, *handedOut;
  };
  const Case cases[] = {
      {locations::culvass, "culvnum", "lastculv", "culvert", "culvert", "culv_no", "0041", "0042"},
      {locations::guardass, "gardnum", "lastgard", "guard", "guard", "guard_no", "  99", " 100"},
      {locations::signass, "signnum", "lastsign", "sign", "sign", "sign_no", "C-0041", "000001"},
      {locations::signass2, "signnum", "lastsign", "sign", "sign2", "sign_no", " 0041", " 0042"},
      // No room in the stored width: the number widens; a blank counter starts at 1.
      {locations::culvass, "culvnum", "lastculv", "culvert", "culvert", "culv_no", "9999", "10000"},
      {locations::guardass, "gardnum", "lastgard", "guard", "guard", "guard_no", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alias) + " from '" + c.stored + "'");
    data.closeAll();
    site.notifier.clear();
    site.table(c.counter, {{{c.counterField, text(c.stored)}}});
    xbase::Cursor& target = caller(c.table, c.alias, {{{c.field, text("OLD")}}, {{c.field, text("")}}});
    ASSERT_TRUE(c.assign(ctx, quick));
    EXPECT_EQ(target.get(c.field).str(), runtime::padTo(c.handedOut, 20));
    EXPECT_EQ(target.recno(), 2);
    EXPECT_TRUE(runtime::isBlank(site.field(c.table, 2, c.field)));  // pending in the caller's buffer
    EXPECT_EQ(stored(c.counter, c.counterField), runtime::padTo(c.handedOut, 20));
    EXPECT_EQ(site.session.text("workwo"), c.handedOut);
    EXPECT_EQ(data.selected(), &target);
    EXPECT_TRUE(site.notifier.shown.empty());
  }
}

// The internal identifiers are handed out as the counter holds them and stored back right-aligned.
TEST_F(Assigners, SignIdentifiersAreTakenAsStoredAndAdvancedRightAligned) {
  struct Case {
    Assigner assign;
    const char* alias;
    std::string stored, handedOut, after;
  };
  const std::string pad19(19, ' ');
  const Case cases[] = {
      {locations::getsnum2, "sign2", pad19 + "7", pad19 + "7", pad19 + "8"},
      {locations::getsnum, "sign", "41", "41", std::string(18, ' ') + "42"},
      {locations::getsnum2, "sign2", "", pad19 + "1", pad19 + "2"},  // never a blank identifier
      {locations::getsnum, "sign", "X-7", pad19 + "1", pad19 + "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.stored + "'");
    data.closeAll();
    site.table("signnum", {{{"nextnum", text(c.stored)}, {"lastsign", text("0005")}}});
    xbase::Cursor& sign = caller("sign", c.alias, {{{"sign_id", text("")}}});
    ASSERT_TRUE(c.assign(ctx, quick));
    EXPECT_EQ(sign.get("sign_id").str(), runtime::padTo(c.handedOut, 20));
    EXPECT_EQ(stored("signnum", "nextnum"), c.after);
    EXPECT_EQ(runtime::rtrim(stored("signnum", "lastsign")), "0005");
    // getsnum leaves sign selected, getsnum2 the caller's table.
    EXPECT_EQ(data.selected()->alias(), std::string(c.alias) == "sign" ? "sign" : "project");
  }
  EXPECT_TRUE(site.notifier.shown.empty());
}

// A counter restored from an old copy: what the target table holds is passed over, written with
// other zeros or blanks, or on a deleted row.
TEST_F(Assigners, NumbersTheTargetTableHoldsAreSteppedPast) {
  site.table("culvnum", {{{"lastculv", text("0041")}}});
  caller("culvert", "culvert", {{{"culv_no", text("0042")}}, {{"culv_no", text("  43")}}, {{"culv_no", text("0044")}},
                                {{"culv_no", text("")}}});
  site.other("culvert")->markDeleted(3, true);
  ASSERT_TRUE(locations::culvass(ctx, quick));
  EXPECT_EQ(runtime::rtrim(data.get("culvert").get("culv_no").str()), "0045");
  EXPECT_EQ(runtime::rtrim(stored("culvnum", "lastculv")), "0045");

  const std::string pad18(18, ' ');
  site.table("signnum", {{{"nextnum", text(pad18 + " 7")}}});
  caller("sign", "sign2", {{{"sign_id", text(pad18 + " 7")}}, {{"sign_id", text("0008")}}, {{"sign_id", text("")}}});
  ASSERT_TRUE(locations::getsnum2(ctx, quick));
  EXPECT_EQ(data.get("sign2").get("sign_id").str(), pad18 + " 9");
  EXPECT_EQ(stored("signnum", "nextnum"), pad18 + "10");

  site.table("maintnum", {{{"nextnum", text("5")}}});
  site.table("maint2", {{{"maint_id", text(pad18 + " 5")}}});
  EXPECT_EQ(locations::maintnum(ctx, quick), pad18 + " 6");
  EXPECT_EQ(stored("maintnum", "nextnum"), pad18 + " 7");
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Assigners, ANumberBeyondTheTargetsWidthIsRefused) {
  const std::string nines20(20, '9');
  site.table("culvnum", {{{"lastculv", text(nines20)}}});
  xbase::Cursor& culvert = caller("culvert", "culvert", {{{"culv_no", text("OLD")}}});
  EXPECT_FALSE(locations::culvass(ctx, quick));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterFullText("culvert number", 20)});
  EXPECT_EQ(stored("culvnum", "lastculv"), nines20);
  EXPECT_EQ(runtime::rtrim(culvert.get("culv_no").str()), "OLD");

  // 16 characters fit an invoice line but not the 15 of a worksheet's invoice.
  site.notifier.clear();
  const std::string nines15(15, '9');
  site.table("nextinv", {{{"assinv", text(nines15)}}});
  caller("rm3head", "rm3head", {{{"invoice", text("")}}});
  EXPECT_FALSE(locations::invnoass(ctx, "rm3head.invoice", quick));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterFullText("invoice number", 15)});
  EXPECT_EQ(runtime::rtrim(stored("nextinv", "assinv")), nines15);
  caller("ttran", "ttran", {{{"invoice", text("")}}});
  ASSERT_TRUE(locations::invnoass(ctx, "ttran.invoice", quick));
  EXPECT_EQ(data.get("ttran").get("invoice").str(), "1" + std::string(15, '0'));
}

TEST_F(Assigners, InvoiceNumbersGoWhereTheNameSays) {
  struct Case {
    const char* name;
    const char* stored;
    const char* handedOut;    // empty: nothing handed out, the counter kept
    const char* told;         // empty: nothing said
  };
  const std::string negative = locations::negativeInvoiceCounterText();
  const Case cases[] = {
      {"rm3head.invoice", "000123", "000124", ""},
      {"ttran.invoice  ", "000123", "000124", ""},
      {"batchinv", "000123", "000124", ""},
      {"rm3head.project", "000123", "", lookups::kNotAvailable},  // tested before the counter moves
      {"RM3HEAD.INVOICE", "000123", "", lookups::kNotAvailable},
      {"rm3head.invoice", "-5", "", negative.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + c.stored);
    data.closeAll();
    site.notifier.clear();
    site.session.setText("batchno", "before");
    site.table("nextinv", {{{"assinv", text(c.stored)}}});
    xbase::Cursor& head = caller("rm3head", "rm3head", {{{"invoice", text("OLD")}, {"project", text("P")}}});
    xbase::Cursor& line = caller("ttran", "ttran", {{{"invoice", text("OLD")}}});
    EXPECT_EQ(locations::invnoass(ctx, c.name, quick), *c.handedOut != 0);
    const std::string name = runtime::rtrim(c.name);
    const std::string handed = *c.handedOut ? c.handedOut : c.stored;
    EXPECT_EQ(runtime::rtrim(stored("nextinv", "assinv")), handed);
    EXPECT_EQ(head.get("invoice").str(), name == "rm3head.invoice" && *c.handedOut ? runtime::padTo(handed, 15)
                                                                                    : runtime::padTo("OLD", 15));
    EXPECT_EQ(line.get("invoice").str(), name == "ttran.invoice" ? runtime::padTo(handed, 16) : runtime::padTo("OLD", 16));
    EXPECT_EQ(site.session.text("batchno"), name == "batchinv" ? runtime::padTo(handed, 16) : "before");
    EXPECT_EQ(runtime::rtrim(head.get("project").str()), "P");
    if (*c.told)
      EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{c.told});
    else
      EXPECT_TRUE(site.notifier.shown.empty());
  }
  // A site without the invoice counter: nothing happens, and nothing is said.
  data.closeAll();
  site.notifier.clear();
  std::filesystem::remove(site.path("nextinv"));
  caller("rm3head", "rm3head", {{{"invoice", text("OLD")}}});
  EXPECT_FALSE(locations::invnoass(ctx, "rm3head.invoice", quick));
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Assigners, EveryRefusalIsToldAndTakesNothing) {
  const std::string path = site.path("culvnum");
  auto lockRow = [](std::string p) {
    return [p] {
      auto t = xbase::Table::open(p);
      if (!t->lockRecord(1)) throw std::runtime_error("lock");
      return t;
    };
  };
  // Another user holding the counter's row past the retry time.
  site.table("culvnum", {{{"lastculv", text("0041")}}});
  xbase::Cursor& culvert = caller("culvert", "culvert", {{{"culv_no", text("OLD")}}});
  {
    testpeer::Peer peer(lockRow(path));
    ASSERT_TRUE(peer.ok());
    EXPECT_FALSE(locations::culvass(ctx, quick));
  }
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterInUseText("culvert number")});
  // No current culvert: the counter is not touched.
  site.notifier.clear();
  culvert.goBottom();
  culvert.skip(1);
  EXPECT_FALSE(locations::culvass(ctx, quick));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{locations::noCurrentRecordText("culvert")});
  EXPECT_EQ(runtime::rtrim(stored("culvnum", "lastculv")), "0041");
  EXPECT_EQ(runtime::rtrim(site.field("culvert", 1, "culv_no")), "OLD");
  // The guardrail counter missing, or without a row.
  caller("guard", "guard", {{{"guard_no", text("OLD")}}});
  site.notifier.clear();
  EXPECT_FALSE(locations::guardass(ctx, quick));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterMissingText("gardnum", site.session.dataFolder())});
  site.table("gardnum");
  site.notifier.clear();
  EXPECT_FALSE(locations::guardass(ctx, quick));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterNoRowText("gardnum")});
  // The maintenance counter in use says the system's own words, in a wait window.
  site.table("maintnum", {{{"nextnum", text("5")}}});
  site.notifier.clear();
  {
    testpeer::Peer peer(lockRow(site.path("maintnum")));
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(locations::maintnum(ctx, quick), std::nullopt);
  }
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{locations::kMaintNumberInUse});
  EXPECT_EQ(runtime::rtrim(stored("maintnum", "nextnum")), "5");
}

// Two programs pressing the lookup key 200 times each in new rows, at the same moment, from one
// counter: 400 different numbers, none blank, and the counter past all of them.
TEST_F(Assigners, TwoProcessesTakingNumbersAtOnceNeverShareOne) {
  struct Case {
    Assigner assign;
    const char *counter, *counterField, *stored, *table, *alias, *field, *last;
  };
  const Case cases[] = {
      {locations::culvass, "culvnum", "lastculv", "0000", "culvert", "culvert", "culv_no", "0400"},
      {locations::getsnum2, "signnum", "nextnum", "1", "sign", "sign2", "sign_id", "401"},
  };
  constexpr int kEach = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    data.closeAll();
    site.table(c.counter, {{{c.counterField, text(c.stored)}}});
    site.table(c.table);
    auto numberRows = [&](runtime::Session& s) {
      xbase::DataSession own(s.settings());
      own.open(site.path(c.table), c.alias);
      lookups::LookupContext mine{&s, &own, nullptr, "T"};
      for (int i = 0; i < kEach; ++i) {
        own.get(c.alias).appendBlank();
        if (!c.assign(mine, LockRetry{})) return false;
      }
      return true;
    };
    const racetest::Outcome raced = racetest::raceWithChild(site.dir.path(), site.session, numberRows);
    ASSERT_TRUE(raced.ours) << testing::PrintToString(site.notifier.texts());
    ASSERT_TRUE(raced.child);

    auto t = site.other(c.table);
    ASSERT_EQ(t->recordCount(), uint32_t(2 * kEach));
    std::set<std::string> numbers;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) numbers.insert(runtime::alltrim(t->get(r, t->fieldIndex(c.field)).str()));
    EXPECT_EQ(numbers.size(), size_t(2 * kEach));
    EXPECT_FALSE(numbers.count(""));
    EXPECT_EQ(runtime::alltrim(stored(c.counter, c.counterField)), c.last);
  }
}

}  // namespace
