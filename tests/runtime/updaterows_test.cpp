// The save routine: lock and compare every pending row of every table before writing any;
// the conflict question once per table; a refused lock or commit leaves every change pending.
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "common/formsite.h"
#include "xbase/file.h"

using formtest::num;
using formtest::text;

namespace {

struct Saving : ::testing::Test {
  formtest::Site site;
  std::unique_ptr<xbase::DataSession> data = site.session.newDataSession();

  void SetUp() override {
    site.table("projtype", {{{"type", text("ROAD")}, {"descript", text("Road work")}},
                            {{"type", text("BRIDGE")}, {"descript", text("Bridge work")}},
                            {{"type", text("DITCH")}, {"descript", text("Ditching")}}});
    site.table("projprio", {{{"priority", num("1")}, {"descript", text("Urgent")}}});
  }
  xbase::Cursor& open(const std::string& t) {
    xbase::Cursor& c = data->open(site.path(t), t);
    c.setBuffering(xbase::Buffering::OptimisticTable);
    return c;
  }
  void change(xbase::Cursor& c, int64_t recno, const std::string& descript) {
    ASSERT_TRUE(c.go(recno));
    c.replace("descript", text(descript));
  }
  bool save() { return runtime::updateRows(*data, site.notifier, "Test Caption"); }
  std::string descript(const std::string& t, uint32_t r) { return runtime::rtrim(site.field(t, r, "descript")); }
  std::vector<std::string> texts() const { return site.notifier.texts(); }
};

TEST_F(Saving, NothingPendingWritesNothingAndSaysNothing) {
  open("projtype");
  EXPECT_TRUE(save());
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Saving, ChangedRowsAreWrittenAndTheSelectedAreaStays) {
  xbase::Cursor& t = open("projtype");
  xbase::Cursor& p = open("projprio");
  change(t, 2, "Bridges");
  // The current row is unchanged, yet the table has a pending row: it is saved.
  t.go(1);
  change(p, 1, "Now");
  data->select("projtype");
  EXPECT_TRUE(save());
  EXPECT_EQ(descript("projtype", 2), "Bridges");
  EXPECT_EQ(descript("projprio", 1), "Now");
  EXPECT_EQ(data->selected()->alias(), "projtype");
  EXPECT_EQ(t.recno(), 1);
  EXPECT_FALSE(t.hasPending());
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Saving, OneQuestionPerTableAndYesOverwrites) {
  xbase::Cursor& t = open("projtype");
  change(t, 1, "Mine 1");
  change(t, 2, "Mine 2");
  auto other = site.other("projtype");
  other->replace(1, other->fieldIndex("descript"), text("Theirs 1"));
  // A field this user never touched counts too.
  other->replace(2, other->fieldIndex("type"), text("BRIDGES"));
  site.notifier.answers = {runtime::Answer::Yes};
  EXPECT_TRUE(save());
  ASSERT_EQ(texts(), std::vector<std::string>{runtime::kOverwriteQuestion});
  EXPECT_EQ(site.notifier.shown[0].icon, runtime::Icon::Exclamation);
  EXPECT_EQ(site.notifier.shown[0].buttons, runtime::Buttons::YesNo);
  EXPECT_EQ(descript("projtype", 1), "Mine 1");
  EXPECT_EQ(descript("projtype", 2), "Mine 2");
}

TEST_F(Saving, NoDiscardsThatTableOnlyWithoutAMessage) {
  xbase::Cursor& t = open("projtype");
  xbase::Cursor& p = open("projprio");
  change(t, 1, "Mine");
  change(p, 1, "Mine too");
  auto other = site.other("projtype");
  other->replace(1, other->fieldIndex("descript"), text("Theirs"));
  site.notifier.answers = {runtime::Answer::No};
  EXPECT_FALSE(save());
  EXPECT_EQ(texts(), std::vector<std::string>{runtime::kOverwriteQuestion});
  EXPECT_EQ(descript("projtype", 1), "Theirs");
  EXPECT_FALSE(t.hasPending());
  EXPECT_EQ(descript("projprio", 1), "Mine too");
}

TEST_F(Saving, ALockedRowWritesNothingAnywhereAndKeepsEveryChange) {
  xbase::Cursor& p = open("projprio");
  xbase::Cursor& t = open("projtype");
  change(p, 1, "Header");
  change(t, 1, "One");
  change(t, 2, "Two");
  change(t, 3, "Three");
  auto other = site.other("projtype");
  ASSERT_TRUE(other->lockRecord(2));
  EXPECT_FALSE(save());
  EXPECT_EQ(texts(), std::vector<std::string>{"Failed to update table: Record in use by another user"});
  for (uint32_t r : {1u, 2u, 3u}) EXPECT_NE(descript("projtype", r), "One");
  EXPECT_EQ(descript("projprio", 1), "Urgent");  // saved together or not at all
  EXPECT_EQ(t.pendingRows().size(), 3u);
  EXPECT_TRUE(p.hasPending());
  // The locks this save took are gone: once the other user lets go, the save goes through.
  other->unlockAll();
  site.notifier.clear();
  EXPECT_TRUE(save());
  EXPECT_EQ(descript("projtype", 3), "Three");
  EXPECT_EQ(descript("projprio", 1), "Header");
}

// Another user's shorter memo goes into the blocks of the old one, keeping its pointer: the
// text read is what tells that it changed.
TEST_F(Saving, AMemoRewrittenInPlaceByAnotherUserIsAskedAbout) {
  site.table("sign", {{{"sign_id", text("S1")}, {"notes", text("Faded; replace in spring, both posts leaning")}}});
  xbase::Cursor& c = open("sign");
  ASSERT_TRUE(c.go(1));
  c.get("notes");  // shown to the user
  auto other = site.other("sign");
  std::string row = other->read(1).bytes;
  other->replace(1, other->fieldIndex("notes"), text("Replaced"));
  ASSERT_EQ(other->read(1).bytes, row);
  c.replace("notes", text("Faded; replace in spring"));
  site.notifier.answers = {runtime::Answer::No};
  EXPECT_FALSE(save());
  EXPECT_EQ(texts(), std::vector<std::string>{runtime::kOverwriteQuestion});
  EXPECT_EQ(site.field("sign", 1, "notes"), "Replaced");
}

TEST_F(Saving, AFailedWriteInTheSecondTableLeavesTheFirstUnsaved) {
  xbase::Cursor& p = open("projprio");
  xbase::Cursor& t = open("projtype");
  change(p, 1, "Header");
  change(t, 2, "Line");
  xbase::FailNthWrite fault(1, "projtype");
  xbase::setWriteFaults(&fault);
  bool saved = save();
  xbase::setWriteFaults(nullptr);
  EXPECT_FALSE(saved);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].rfind("Failed to update table: Error: Cannot write ", 0), 0u) << texts()[0];
  EXPECT_EQ(descript("projprio", 1), "Urgent");
  EXPECT_EQ(descript("projtype", 2), "Bridge work");
  EXPECT_TRUE(p.hasPending());
  EXPECT_TRUE(t.hasPending());
  site.notifier.clear();
  EXPECT_TRUE(save());
  EXPECT_EQ(descript("projprio", 1), "Header");
  EXPECT_EQ(descript("projtype", 2), "Line");
}

TEST_F(Saving, ADeletionIsComparedLikeAnyChange) {
  xbase::Cursor& t = open("projtype");
  ASSERT_TRUE(t.go(2));
  t.deleteRow();
  auto other = site.other("projtype");
  other->replace(2, other->fieldIndex("descript"), text("Theirs"));
  site.notifier.answers = {runtime::Answer::No};
  EXPECT_FALSE(save());
  EXPECT_FALSE(other->read(2).deleted());
  site.notifier.clear();
  t.go(2);
  t.deleteRow();
  EXPECT_TRUE(save());  // nothing changed since it was read: no question
  EXPECT_TRUE(site.notifier.shown.empty());
  EXPECT_TRUE(other->read(2).deleted());
}

TEST_F(Saving, NewRowsAreAppendedAndNeverAsked) {
  xbase::Cursor& t = open("projtype");
  t.appendBlank();
  t.replace("type", text("NEW"));
  EXPECT_TRUE(save());
  EXPECT_TRUE(site.notifier.shown.empty());
  EXPECT_EQ(runtime::rtrim(site.field("projtype", 4, "type")), "NEW");
  EXPECT_EQ(t.recno(), 4);
}

TEST(CommitFailures, MessagesByKind) {
  using R = xbase::CommitFailure::Reason;
  EXPECT_EQ(runtime::commitFailureMessage({1, R::InUse, "x"}), "Record in use by another user");
  EXPECT_EQ(runtime::commitFailureMessage({1, R::Changed, "x"}), "");
  EXPECT_EQ(runtime::commitFailureMessage({1, R::Unique, "x"}), "Unique index violation");
  EXPECT_EQ(runtime::commitFailureMessage({1, R::Io, "disk full"}), "Error: disk full");
}

}  // namespace
