// Saved browse filters: a browse's filter and order saved and put back, stored texts that are
// not of the narrow form refused, literals that no value can end, whole-name rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/catalog.h"
#include "runtime/text.h"
#include "runtime/dfilter.h"
#include "xbase/cdx_index.h"
#include "xbase/convert.h"
#include "xbase/session_expr.h"
#include "xbase/table.h"
#include "xbase/tag_order.h"
#include "xbase/test_util.h"

namespace fs = std::filesystem;
using runtime::RecordingNotifier;
using runtime::dfilter::Condition;
using runtime::dfilter::Op;
using runtime::dfilter::Reapplied;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

Value text(const std::string& s) { return Value::character(s); }
// Takes only well-formed decimal text, as the parse result is used unchecked.
Value num(const char* s) { return Value::number(*xbase::Decimal::parse(s)); }

// The current folder with moptab (a few work codes, its tags) open in the default data session.
struct Folder {
  // The folder is declared first, so it is destroyed last, after the session that has tables open
  // in it.
  testutil::TempDir dir;
  RecordingNotifier n;
  runtime::Session s;
  explicit Folder(bool withDfilter = true) : s(n, dir.path()) {
    const data::TableDef* def = data::findTable("moptab");
    auto t = Table::create(dir / "moptab.dbf", def->fields);
    struct W {
      const char* opno;
      const char* opcode;
      const char* opdesc;
    };
    // The rows are picked to tell filters apart: a negative code, codes with and without decimals,
    // and one description in lower case that matches a capital bound only through UPPER().
    for (W w : {W{"1", "1.5", "Patching"}, W{"2", "3", "grading"}, W{"3", "12.25", "Mowing"}, W{"4", "-1", "Salt"}}) {
      Table::Record r = t->blankRecord();
      t->set(r, t->fieldIndex("opno"), text(w.opno));
      t->set(r, t->fieldIndex("opcode"), num(w.opcode));
      t->set(r, t->fieldIndex("opdesc"), text(w.opdesc));
      t->append(r);
    }
    for (const data::TagDef& g : def->tags) t->index().createTag({g.name, g.key});
    // The building handle is closed before the session opens the same table below.
    t->close();
    if (withDfilter) makeDfilter(data::findTable("dfilter")->fields);
    s.defaultData().open(dir / "moptab.dbf");
  }
  // The fields are a parameter so that a test can make a Dfilter with a narrower filter1 than the
  // catalog's.
  void makeDfilter(const std::vector<FieldDef>& fields) {
    auto f = Table::create(dir / "Dfilter.dbf", fields);
    f->index().createTag({"table1", "table1"});
  }
  // Writes a row without going through save(), so texts that save() would not produce can be
  // stored too. The append goes through the index, which keeps the table1 tag in step with the
  // rows.
  void addRow(const std::string& table1, const std::string& filter1, const std::string& order1) {
    auto f = Table::open(dir / "Dfilter.dbf");
    Table::Record r = f->blankRecord();
    f->set(r, f->fieldIndex("table1"), text(table1));
    f->set(r, f->fieldIndex("filter1"), text(filter1));
    f->set(r, f->fieldIndex("order1"), text(order1));
    f->index().append(r);
  }
  // The rows of Dfilter: table1 | filter1 | order1, trailing blanks cut.
  std::vector<std::string> rows() const {
    auto f = Table::open(dir / "Dfilter.dbf", Table::Options{.readOnly = true});
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= f->recordCount(); ++r) {
      std::string line;
      for (int i = 0; i < 3; ++i) line += (i ? "|" : "") + runtime::rtrim(f->get(r, i).str());
      out.push_back(line);
    }
    return out;
  }
  xbase::Cursor& moptab() { return s.defaultData().get("moptab"); }
  // opno of the visible rows in the cursor's order.
  std::vector<std::string> visible() {
    // Moves with goTop and skip, so the cursor's filter and order both shape the result.
    std::vector<std::string> out;
    xbase::Cursor& c = moptab();
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(runtime::rtrim(c.get("opno").str()));
    return out;
  }
};

TEST(SavedFilters, ABrowsesFilterAndOrderComeBack) {
  Folder f;
  // Only the code -1 fails, at the first condition. "grading" passes the second because it is
  // compared in capitals, and 12.25 passes the third as "  12.250", equal to the bound.
  const std::vector<Condition> conditions = {
      {"opcode", Condition::Form::Field, 10, 0, Op::Ge, num("0")},
      {"opdesc", Condition::Form::Upper, 10, 0, Op::Ge, text("GRADING")},
      {"opcode", Condition::Form::Str, 8, 3, Op::Le, num("12.25")},
  };
  runtime::dfilter::apply(f.s.defaultData(), f.moptab(), conditions);
  xbase::setOrder(f.moptab(), "opdesc");
  // The opdesc tag sorts capitals before small letters: Mowing, Patching, grading.
  EXPECT_EQ(f.visible(), (std::vector<std::string>{"3", "1", "2"}));
  runtime::dfilter::save(f.s, f.s.defaultData());
  const std::string stored = "opcode >= 0 .AND. UPPER(opdesc) >= \"GRADING\" .AND. STR(opcode, 8, 3) <= \"  12.250\"";
  EXPECT_EQ(f.rows(), std::vector<std::string>{"Moptab|" + stored + "|OPDESC"});

  // The form opens again later: record order, no filter, until the saved ones are put back.
  f.moptab().clearFilter();
  f.moptab().clearOrder();
  // Switched off so that the check below shows reapply turning it on; the text comparisons of a
  // saved filter then run with exact on.
  f.s.defaultData().settings().exact = false;
  EXPECT_EQ(runtime::dfilter::reapply(f.s, f.s.defaultData(), "moptab"), Reapplied::Applied);
  EXPECT_TRUE(f.s.defaultData().settings().exact);
  EXPECT_EQ(f.moptab().filterText(), stored);
  EXPECT_EQ(f.visible(), (std::vector<std::string>{"3", "1", "2"}));

  // A later close replaces the row; "Browse/Clear Filter" stores a blank filter and the order.
  f.moptab().clearFilter();
  // Still one row afterwards: save() overwrites the alias's row and does not add a second.
  runtime::dfilter::save(f.s, f.s.defaultData());
  EXPECT_EQ(f.rows(), std::vector<std::string>{"Moptab||OPDESC"});
  EXPECT_TRUE(f.n.shown.empty());
}

TEST(SavedFilters, AStoredTextNotOfTheFormIsIgnoredWithoutAnError) {
  // Each text breaks one or more rules of the form: conditions joined by AND only, a field of this
  // table on the left, an operator allowed for its type, and a single literal of the right type on
  // the right. A bound for STR() must be text as STR() writes it, so '12.25' is refused for a
  // width of 8 with 3 decimals, where "   1.500" below is accepted.
  const char* refused[] = {
      "opcode >= 0 .OR. opcode < 0",
      "opcode >= 0 OR .T.",
      "ALLTRIM(opdesc) = 'Mowing'",
      "UPPE(opdesc) = 'MOWING'",
      "opcode >= 0 AND &cmd",
      "&cmd",
      "nosuch >= 0",
      "m.opcode >= 0",
      "rdmast.opcode >= 0",
      "opcode = 0",
      "opcode >= '0'",
      "opdesc >= 5",
      "UPPER(opcode) = 'X'",
      "opdesc = 'a' + opdesc",
      "opdesc == 'Mowing'",
      "opdesc $ 'Mowing'",
      "NOT opdesc = 'Mowing'",
      "(opcode >= 0)",
      "opcode >= 0 AND",
      "opcode >= 0; DELETE ALL",
      "STR(opcode, 8, 3) >= '12.25'",
      "STR(opcode, 8, 3) >= 12",
      "opdesc = 'unterminated",
      "opdesc >= {^2024-02-30}",
  };
  for (const char* t : refused) {
    // A fresh folder for each text, so no filter, order or row carries over.
    Folder f;
    f.addRow("Moptab", t, "opdesc");
    // This filter hides every row. A refused text must take it away as well, or the browse would
    // come up under a filter that is not the saved one.
    f.moptab().setFilter([](const xbase::Cursor&) { return false; }, "opno = 'none'");
    EXPECT_EQ(runtime::dfilter::reapply(f.s, f.s.defaultData(), "moptab"), Reapplied::FilterRefused) << t;
    EXPECT_FALSE(f.moptab().hasFilter()) << t;
    EXPECT_EQ(f.moptab().orderName(), "OPDESC") << t;  // the saved order still applies
    EXPECT_TRUE(f.n.shown.empty()) << t;
  }
  // Keywords and names may be in either case, AND may go with or without its dots, the alias may
  // be joined by a point or an arrow, and a literal may stand in single quotes, double quotes or
  // square brackets.
  const char* accepted[] = {
      "opcode >= 0",
      "moptab.opcode >= 0 and MOPTAB->opdesc <> 'x'",
      "opcode >= -1.5 .AND. opcode <= 12.25",
      "STR(opcode, 8, 3) >= \"   1.500\" .and. upper(opdesc) <= [SALT]",
  };
  for (const char* t : accepted) {
    Folder f;
    f.addRow("Moptab", t, "");
    EXPECT_EQ(runtime::dfilter::reapply(f.s, f.s.defaultData(), "moptab"), Reapplied::Applied) << t;
    EXPECT_TRUE(f.moptab().hasFilter()) << t;
  }
}

TEST(SavedFilters, ValuesHoldingQuotesRoundTrip) {
  testutil::TempDir dir;
  auto t = Table::create(dir / "names.dbf", {FieldDef::C("name", 20), FieldDef::D("day")});
  // Two of these values hold a single quote, a double quote and a closing bracket together, so no
  // single literal can carry them whole.
  const std::vector<std::string> values = {"O'Brien", "say \"hi\"", "it's \"ok\"", "a'b\"c]d", "[x]", "'\"]"};
  for (const std::string& v : values) {
    Table::Record r = t->blankRecord();
    t->set(r, 0, text(v));
    t->set(r, 1, Value::date(xbase::julianFromYmd(2024, 2, 29)));
    t->append(r);
  }
  t->close();
  xbase::DataSession data;
  xbase::Cursor& c = data.open(dir / "names.dbf", "names");
  for (const std::string& v : values) {
    // The date condition holds for every row, so the name alone decides which row is found, while
    // the date literal still has to survive writing and reading.
    const std::vector<Condition> conditions = {
        {"name", Condition::Form::Field, 10, 0, Op::Eq, text(v)},
        {"day", Condition::Form::Field, 10, 0, Op::Ge, Value::date(xbase::julianFromYmd(2024, 2, 29))},
    };
    const std::string written = runtime::dfilter::filterText(conditions);
    // Parsing needs the table, to check field names and types, and the alias that may stand before
    // a field.
    auto back = runtime::dfilter::parse(written, c.table(), "names");
    ASSERT_TRUE(back.has_value()) << written;
    // Equal conditions show that the text lost nothing; the hits below show that the filter picks
    // just the one row.
    EXPECT_EQ(*back, conditions) << written;
    runtime::dfilter::apply(data, c, conditions);
    std::vector<std::string> hits;
    for (c.goTop(); !c.eof(); c.skip()) hits.push_back(runtime::rtrim(c.get(0).str()));
    EXPECT_EQ(hits, std::vector<std::string>{v}) << written;
  }
  // A number too wide for its STR width cannot be written, so it is never stored cut.
  EXPECT_THROW(runtime::dfilter::filterText({{"opcode", Condition::Form::Str, 4, 2, Op::Ge, num("123.5")}}), xbase::error);
}

TEST(SavedFilters, RowsMatchTheWholeAlias) {
  Folder f;
  // "Moptabs" begins with "Moptab", so a comparison by prefix would take this row for moptab's.
  // Its filter would then hide all four rows, as no code reaches 100.
  f.addRow("Moptabs", "opcode >= 100", "tervan");
  EXPECT_EQ(runtime::dfilter::reapply(f.s, f.s.defaultData(), "moptab"), Reapplied::NoRow);
  EXPECT_EQ(f.visible().size(), 4u);

  // Saving adds a row of its own, and savefilt blanks only that row's filter.
  runtime::dfilter::apply(f.s.defaultData(), f.moptab(), {{"opcode", Condition::Form::Field, 10, 0, Op::Ge, num("2")}});
  // No order was set on the cursor, so order1 is saved blank.
  runtime::dfilter::save(f.s, f.s.defaultData());
  EXPECT_EQ(f.rows(), (std::vector<std::string>{"Moptabs|opcode >= 100|tervan", "Moptab|opcode >= 2|"}));
  // The row itself stays, with its order; only filter1 is emptied.
  runtime::dfilter::forget(f.s, f.s.defaultData());
  EXPECT_EQ(f.rows(), (std::vector<std::string>{"Moptabs|opcode >= 100|tervan", "Moptab||"}));

  // "Record#" is record order; a tag the table lacks leaves the order as it is.
  Folder g;
  g.addRow("Moptab", "", "Record#");
  // An order is set first, so the empty name below shows that reapply cleared it.
  xbase::setOrder(g.moptab(), "opdesc");
  EXPECT_EQ(runtime::dfilter::reapply(g.s, g.s.defaultData(), "moptab"), Reapplied::Applied);
  EXPECT_EQ(g.moptab().orderName(), "");
  Folder h;
  h.addRow("Moptab", "", "oldtag");
  xbase::setOrder(h.moptab(), "opdesc");
  // A missing tag does not count as a failure: the result is still Applied.
  EXPECT_EQ(runtime::dfilter::reapply(h.s, h.s.defaultData(), "moptab"), Reapplied::Applied);
  EXPECT_EQ(h.moptab().orderName(), "OPDESC");
}

TEST(SavedFilters, NothingIsRememberedWithoutDfilterOrOnAnotherTable) {
  Folder f(/*withDfilter=*/false);
  // Without a Dfilter table saving does nothing: it makes no table and shows no message.
  runtime::dfilter::save(f.s, f.s.defaultData());
  EXPECT_EQ(runtime::dfilter::reapply(f.s, f.s.defaultData(), "moptab"), Reapplied::NoTable);
  EXPECT_FALSE(fs::exists(f.dir / "Dfilter.dbf"));
  EXPECT_TRUE(f.n.shown.empty());

  Folder g;
  g.addRow("Moptab", "opcode >= 100", "");
  // The alias asked for is not the table in use, so the row saved for moptab is not put on it.
  EXPECT_EQ(runtime::dfilter::reapply(g.s, g.s.defaultData(), "rdmast"), Reapplied::NotMain);
  EXPECT_FALSE(g.moptab().hasFilter());
}

TEST(SavedFilters, AFilterLongerThanAnOlderFilter1IsStoredBlank) {
  Folder f(/*withDfilter=*/false);
  f.makeDfilter({FieldDef::C("table1", 10), FieldDef::C("filter1", 40), FieldDef::C("order1", 10)});
  // The text comes to 44 characters for a field of 40. Cut to fit, it would lose its closing quote
  // and be refused when read back, so a blank filter is stored while the order is still kept.
  runtime::dfilter::apply(f.s.defaultData(), f.moptab(),
                        {{"opdesc", Condition::Form::Upper, 10, 0, Op::Ge, text("A FAIRLY LONG BOUND VALUE")}});
  xbase::setOrder(f.moptab(), "opdesc");
  runtime::dfilter::save(f.s, f.s.defaultData());
  EXPECT_EQ(f.rows(), std::vector<std::string>{"Moptab||OPDESC"});
  // A text of 11 characters fits, and it goes into the row that the first save left blank.
  runtime::dfilter::apply(f.s.defaultData(), f.moptab(), {{"opcode", Condition::Form::Field, 10, 0, Op::Ge, num("0")}});
  runtime::dfilter::save(f.s, f.s.defaultData());
  EXPECT_EQ(f.rows(), std::vector<std::string>{"Moptab|opcode >= 0|OPDESC"});
}

TEST(SavedFilters, SavefiltForgetsTheSelectedTablesSavedFilterOnly) {
  testutil::TempDir dir;
  RecordingNotifier n;
  runtime::Session s(n, dir.path());
  auto road = xbase::Table::create(dir / "rdmast.dbf", {xbase::FieldDef::C("RDNAME", 32)});
  road->close();
  s.defaultData().open(dir / "rdmast.dbf");
  runtime::dfilter::forget(s, s.defaultData());  // no Dfilter: nothing happens
  EXPECT_TRUE(n.shown.empty());

  // This Dfilter gets no table1 tag, so forget() has to find the row without one.
  auto f = xbase::Table::create(dir / "Dfilter.dbf", data::findTable("dfilter")->fields);
  for (auto row : {std::vector<std::string>{"Moptab", "opno >= 0", "opno"},
                   std::vector<std::string>{"Rdmast", "UPPER(rdname) = 'MAIN'", "rdname"}}) {
    auto r = f->blankRecord();
    for (int i = 0; i < 3; ++i) f->set(r, i, xbase::Value::character(row[size_t(i)]));
    f->append(r);
  }
  // Closed before forget() opens the same table.
  f->close();
  runtime::dfilter::forget(s, s.defaultData());
  EXPECT_TRUE(n.shown.empty());
  // forget() works on Dfilter but leaves the session as it found it: the same table selected and
  // Dfilter not left open.
  EXPECT_EQ(s.defaultData().selected()->alias(), "rdmast");
  EXPECT_FALSE(s.defaultData().used("dfilter"));
  auto t = xbase::Table::open(dir / "Dfilter.dbf");
  // Record numbers start at 1 and field numbers at 0, so this is filter1 of the Rdmast row.
  // filter1 comes back without padding, whereas order1 is filled with blanks to ten characters.
  EXPECT_EQ(t->get(2, 1).str(), "");
  EXPECT_EQ(t->get(2, 2).str(), "rdname    ");
  EXPECT_EQ(t->get(1, 1).str(), "opno >= 0");
}

}  // namespace
