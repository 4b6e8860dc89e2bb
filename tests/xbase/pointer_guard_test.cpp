// The pointer guard a walk over the rows leaves behind: the row it stood on, with its BOF or EOF
// mark, and the end when that row is gone.
#include <gtest/gtest.h>

#include <functional>

#include "test_util.h"
#include "xbase/pointer_guard.h"
#include "xbase/session.h"
#include "xbase/settings.h"
#include "xbase/table.h"

namespace {

struct Names {
  testutil::TempDir dir;
  xbase::DataSession data{xbase::Settings{}};
  xbase::Cursor* c = nullptr;
  Names() {
    auto t = xbase::Table::create(dir / "names.dbf", {xbase::FieldDef::C("NAME", 8)});
    for (const char* n : {"ANN", "BOB", "CY"}) {
      auto r = t->blankRecord();
      t->set(r, 0, xbase::Value::character(n));
      t->append(r);
    }
    t->close();
    c = &data.open(dir / "names.dbf", "names");
    c->goTop();
  }
  // Walks to the other end and back to the top, as a total or a grid reading ahead does.
  void walk() {
    for (c->goTop(); !c->eof(); c->skip(1)) {
    }
    c->goTop();
  }
};

TEST(PointerGuard, PutsThePointerBackWhereItStood) {
  struct Case {
    const char* where;
    std::function<void(xbase::Cursor&)> place;
    int64_t recno;
    bool eof, bof;
  };
  const Case cases[] = {
      {"on a row", [](xbase::Cursor& c) { c.go(2); }, 2, false, false},
      {"at the end", [](xbase::Cursor& c) { c.goBottom(), c.skip(1); }, 4, true, false},
      {"before the top", [](xbase::Cursor& c) { c.goTop(), c.skip(-1); }, 1, false, true},
  };
  for (const Case& k : cases) {
    Names n;
    k.place(*n.c);
    {
      xbase::PointerGuard keep(*n.c);
      n.walk();
    }
    EXPECT_EQ(n.c->recno(), k.recno) << k.where;
    EXPECT_EQ(n.c->eof(), k.eof) << k.where;
    EXPECT_EQ(n.c->bof(), k.bof) << k.where;
  }
}

TEST(PointerGuard, ANewRowRevertedLeavesTheEndAndOneCommittedIsFoundUnderItsNumber) {
  {
    Names n;
    n.c->setBuffering(xbase::Buffering::OptimisticTable);
    n.c->appendBlank();
    ASSERT_LT(n.c->recno(), 0);
    {
      xbase::PointerGuard keep(*n.c);
      n.c->tableRevert();
      n.c->goTop();
    }
    EXPECT_TRUE(n.c->eof());
  }
  {
    Names n;
    n.c->setBuffering(xbase::Buffering::OptimisticTable);
    n.c->appendBlank();
    n.c->replace("name", xbase::Value::character("DEE"));
    {
      xbase::PointerGuard keep(*n.c);
      ASSERT_TRUE(n.c->tableUpdate().ok);
      n.c->goTop();
    }
    EXPECT_EQ(n.c->recno(), 4);
    EXPECT_EQ(n.c->get("name").str(), "DEE     ");
  }
}

}  // namespace
