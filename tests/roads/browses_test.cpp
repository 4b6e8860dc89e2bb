// The browse screens of the road master, the cost table, the employee rates and the work codes,
// each opened by name over its caller's master table: the ranges and choices give the rows
// browsed, each close stores in Dfilter what the engine runs (and that text goes back only in
// its narrow form), the outcome the caller goes on by, the column rules of the browse, the
// dispatchers and the screens' texts and layouts.
#include "roads/browses.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "formclasses/browsetest.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/install.h"
#include "roads/browsepops.h"
#include "roads/install.h"
#include "runtime/order.h"
#include "runtime/registry.h"
#include "runtime/text.h"

using browsetest::cellEditor;
using browsetest::shownRows;
using browsetest::whenBrowsing;
using browsetest::whenModal;
using formclasses::BrowseOutcome;
using formclasses::BrowseScreen;
using formtest::num;
using formtest::text;
using xbase::Value;

namespace {

// Builds a date value from its calendar parts by way of the julian day number. The blank date in
// the test rows is written as Value::date(0) instead, since it has no year, month or day to
// convert.
Value date(int y, int m, int d) { return Value::date(xbase::julianFromYmd(y, m, d)); }

// One entry made on a selection screen before its button is pressed. An empty value is an entry
// too: it clears the box rather than leaving its default in place.
struct Typed {
  std::string box;  // a range box, or a list's variable
  QString value;
};

// Holds the site, the registry and the screen under test. A test creates its master table on disk,
// opens it with openTable, opens a screen over it with open, fills it in with type and runs it
// with browseAfter; stored then reads back what the close recorded.
struct Screens : ::testing::Test {
  formtest::Site site;
  // The browse window's layout file lives here, apart from the site's data folder, so a layout
  // kept by one test cannot reach another.
  testutil::TempDir layouts;
  runtime::Registry& registry = site.session.registry();
  lookups::Lookups& lookupSet = registry.part<lookups::Lookups>();
  std::unique_ptr<BrowseScreen> form;

  // The lookups and screens are installed into the session's registry before a test asks for a
  // form by name. Dfilter is created empty from the data dictionary's own field list, and closed
  // again so that the screens and stored can open it for themselves.
  void SetUp() override {
    formclasses::BrowseWindow::setLayoutFile(QString::fromStdString(layouts.path() + "/layouts.ini"));
    locations::install(registry);
    roads::install(registry);
    auto d = xbase::Table::create(site.dir / "Dfilter.dbf", data::findTable("dfilter")->fields);
    d->index().createTag({"table1", "table1"});
    d->close();
  }
  // The layout file name is set through a static function and so outlives the fixture. It is
  // emptied here because the temporary folder it points into goes away with the test.
  void TearDown() override { formclasses::BrowseWindow::setLayoutFile({}); }

  // Table buffering holds edits back from the file, which lets ColumnsKeepTheFormsRules read a
  // typed value from the cursor and then throw it away with tableRevert.
  xbase::Cursor& openTable(const std::string& alias) {
    xbase::Cursor& c = site.session.defaultData().open(site.path(alias), alias);
    c.setBuffering(xbase::Buffering::OptimisticTable);
    return c;
  }
  // Makes the screen through the registry entry, as a calling form would, but shows it without a
  // modal loop so that the test can go on typing into it. The new screen is made before reset
  // destroys the previous one. A failed ASSERT leaves this helper only, not the test that called
  // it.
  void open(const std::string& name) {
    const runtime::FormEntry* entry = registry.form(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->show, runtime::FormShow::Modal);
    form.reset(dynamic_cast<BrowseScreen*>(entry->make(site.env(&site.session.defaultData()))));
    ASSERT_NE(form, nullptr);
    formtest::showActive(form.get());
  }
  void type(const Typed& t) {
    // Lists are looked for first, and a name that is no list must be a text box. Setting a combo
    // box's text from code does not emit activated, which Qt keeps for a user's choice, so the
    // signal is sent by hand for the screen to see the choice.
    if (auto* list = form->findChild<QComboBox*>(QString::fromStdString(t.box))) {
      list->setCurrentText(t.value);
      emit list->activated(list->currentIndex());
      return;
    }
    auto* b = form->findChild<QLineEdit*>(QString::fromStdString(t.box));
    ASSERT_NE(b, nullptr) << t.box;
    b->setFocus();
    // The focus events are run before the text is selected, so that anything the box does on
    // receiving focus cannot undo the selection. With everything selected, the keys replace the
    // default instead of adding to it.
    QApplication::processEvents();
    b->selectAll();
    if (t.value.isEmpty())
      QTest::keyClick(b, Qt::Key_Delete);
    else
      QTest::keyClicks(b, t.value);
  }
  // The rows the browse shows after `button`, the browse then left with `leave`.
  std::vector<int64_t> browseAfter(QPushButton* button, Qt::Key leave = Qt::Key_Escape) {
    std::vector<int64_t> rows;
    // The callback has to be waiting before the click, because the browse opens and is left again
    // while the click is being handled. That is also why rows can be returned straight afterwards.
    whenBrowsing([&rows, leave](formclasses::BrowseWindow* w) {
      rows = shownRows(w);
      QTest::keyClick(w->list(), leave);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return rows;
  }
  // The Dfilter row of `table1`: filter1 and order1.
  std::pair<std::string, std::string> stored(const std::string& table1) {
    // The table is opened afresh at each call, so the answer comes from the file and not from a
    // copy held earlier. Character fields are padded to their width, hence the trimming before the
    // comparison, which is exact about case: "Rdmast" finds the row and "rdmast" would not.
    auto d = xbase::Table::open(site.dir / "Dfilter.dbf");
    for (uint32_t r = 1; r <= d->recordCount(); ++r)
      if (runtime::rtrim(d->get(r, d->fieldIndex("table1")).str()) == table1)
        return {runtime::rtrim(d->get(r, d->fieldIndex("filter1")).str()),
                runtime::rtrim(d->get(r, d->fieldIndex("order1")).str())};
    // A missing row has to differ from a row whose filter is empty, which is a valid record of an
    // unfiltered browse.
    return {"(no row)", ""};
  }

  // The expected rows are record numbers in the order the browse shows them, so a case checks the
  // sort as well as the selection.
  struct Case {
    const char* what;
    std::vector<Typed> typed;
    std::vector<int64_t> rows;
  };
  // Each case on a fresh screen with the master unfiltered: the rows New Filter browses, and the
  // filter it stores is the one in force, which goes back whole on a table of its own.
  void expectCases(const std::string& screen, xbase::Cursor& master, const std::string& table1,
                   const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // The filter of the case before is still on the cursor, which is shared by the whole list of
      // cases. Without this a case could pass or fail by what its predecessor chose.
      master.clearFilter();
      open(screen);
      for (const Typed& t : c.typed) type(t);
      EXPECT_EQ(browseAfter(form->cmdcont), c.rows) << c.what;
      EXPECT_FALSE(form->isVisible()) << c.what;
      // Comparing with the cursor's own filter text and order name ties the stored row to what is
      // really in force, whatever the exact wording of the expression.
      auto [filter, order] = stored(table1);
      EXPECT_EQ(filter, master.filterText()) << c.what;
      EXPECT_EQ(order, master.orderName()) << c.what;
      // The stored text is parsed into conditions and written out again, and must come back letter
      // for letter. The ASSERT guards the dereference that follows, since a text outside the
      // narrow form parses to nothing.
      auto back = runtime::dfilter::parse(filter, master.table(), master.alias());
      ASSERT_TRUE(back.has_value()) << c.what << ": " << filter;
      EXPECT_EQ(runtime::dfilter::filterText(*back), filter) << c.what;
    }
    // None of these entries may raise a message, even a range that leaves a single row.
    EXPECT_TRUE(site.notifier.shown.empty());
  }
};

// The default case shows how order and range differ. By road name the rows come as blank (5), MAIN
// (1), MAIN ST (2), the Z run (6) and then "main road" (4), as lower case sorts after capitals in
// the index, while the ranges compare "main road" as MAIN ROAD. ELM (3) is out for its length of
// -1; a length of 0, as in row 4, stays.
TEST_F(Screens, RoadRangesGiveTheRowsBrowsed) {
  struct R {
    const char *road, *route, *loc, *snow, *twp, *distrct, *dir, *length;
    Value indate;
  };
  // A road name made of the same Z run that can be typed as a bound. It needs a named string
  // because the row below keeps only a pointer into it, which must stay valid until the table is
  // built.
  const std::string zs(32, 'Z');
  const R rows[] = {
      {"MAIN", "R1", "A1", "S1", "ABC", "1", "N", "1", date(2024, 1, 10)},          // 1
      {"MAIN ST", "R2", "B1", "S2", "DEF", "2", "S", "2", Value::date(0)},          // 2
      {"ELM", "R1", "C1", "", "ABC", "1", "N", "-1", date(2024, 2, 1)},             // 3: never
      {"main road", "R3", "D1", "S1", "ghi", "3", "E", "0", date(2024, 3, 1)},      // 4
      {"", "", "E1", "", "", "", "", "5", Value::date(0)},                          // 5
      {zs.c_str(), "R9", "F1", "", "ZZZ", "9", "W", "1", date(2024, 5, 5)},  // 6
  };
  std::vector<formtest::Row> table;
  for (const R& r : rows)
    table.push_back({{"roadname", text(r.road)}, {"route", text(r.route)}, {"loccode", text(r.loc)},
                     {"snroute", text(r.snow)}, {"twp", text(r.twp)}, {"distrct", text(r.distrct)},
                     {"roaddir", text(r.dir)}, {"length", num(r.length)}, {"indate", r.indate}});
  site.table("rdmast", table);
  xbase::Cursor& rdmast = openTable("rdmast");
  // For the district and direction case, From 2 leaves rows 2, 4 and 6, and To S then drops row 6,
  // whose direction is W. An unset box on the other side of a range sets no limit in these cases.
  expectCases("brsroad", rdmast, "Rdmast",
              {
                  {"every range at its default: the negative length left out", {}, {5, 1, 2, 6, 4}},
                  {"To MAIN leaves out MAIN ST", {{"brdname7", "MAIN"}, {"erdname7", "MAIN"}}, {1}},
                  {"From MAIN keeps both, and the lower-case road", {{"brdname7", "MAIN"}}, {1, 2, 6, 4}},
                  {"the Z run typed into From is a bound", {{"brdname7", QString(32, 'Z')}}, {6}},
                  {"lower case in the table compares as capitals", {{"brdname7", "MAIN ROAD"}, {"erdname7", "MAIN ROAD"}}, {4}},
                  {"a From inspection date hides the blank ones", {{"bindate7", "01/01/2024"}}, {1, 6, 4}},
                  {"a To inspection date keeps them", {{"eindate7", "01/31/2024"}}, {5, 1, 2}},
                  {"a To date cleared keeps only the blank ones", {{"eindate7", ""}}, {5, 2}},
                  {"townships in capitals, To inclusive", {{"btwp7", "DEF"}, {"etwp7", "GHI"}}, {2, 4}},
                  {"district and direction", {{"bdistrct7", "2"}, {"edir7", "S"}}, {2, 4}},
                  {"the route order", {{"rpt_srt7", "Route"}}, {5, 1, 2, 4, 6}},
                  {"snow routes", {{"bsnroute7", "S1"}, {"esnroute7", "S1"}, {"rpt_srt7", "Snow Route"}}, {1, 4}},
              });
}

// A vendor number is asked for unless Material is chosen: ASPHALT, with -1, is missing under Both
// but comes first under Material with All. The product code "g" must act as G, for a lower-case g
// sorts after GRAVEL and TRUCK 10 and would leave nothing to browse.
TEST_F(Screens, CostTableRangesAndChoices) {
  struct M {
    const char *type, *cd, *vendor, *vendorno, *inactive;
  };
  const M rows[] = {
      {"M", "GRAVEL", "SMITH", "1", ""},          // 1
      {"E", "TRUCK 10", "SMITH SUPPLY", "2", "N"},  // 2
      {"M", "ASPHALT", "JONES", "-1", ""},        // 3: no vendor number
      {"E", "LOADER", "SMITH", "3", "y"},         // 4: inactive, lower case
      {"M", "SALT", "ACME", "4", "Y"},            // 5: inactive
  };
  std::vector<formtest::Row> table;
  for (const M& m : rows)
    table.push_back({{"cdtype", text(m.type)}, {"cd", text(m.cd)}, {"vendor", text(m.vendor)},
                     {"vendorno", num(m.vendorno)}, {"inactive", text(m.inactive)}});
  site.table("mtable", table);
  xbase::Cursor& mtable = openTable("mtable");
  expectCases("brsmtab", mtable, "Mtable",
              {
                  {"Both and Active: a vendor number, no Y in either case", {}, {1, 2}},
                  {"Both and All", {{"incactr1", "All"}}, {1, 4, 5, 2}},
                  {"Material: the vendor number plays no part", {{"cdtypeo1", "Material"}, {"incactr1", "All"}}, {3, 1, 5}},
                  {"Equipment, Inactive", {{"cdtypeo1", "Equipment"}, {"incactr1", "Inactive"}}, {4}},
                  {"a To vendor SMITH drops SMITH SUPPLY", {{"esupnmo1", "SMITH"}, {"incactr1", "All"}}, {1, 4, 5}},
                  {"product codes, in vendor order", {{"bcdo1", "g"}, {"ecdo1", "TRUCK 10"}, {"cdsrto1", "Vendor Name"}}, {1, 2}},
              });
}

// Rows 1 and 3 share a number and a name so that the second sort key shows: by number, OT (3)
// comes before REG (1). COOK never appears, its rate being -1. DAY has the number 99999 and is
// inactive, so it needs All or Inactive to be listed.
TEST_F(Screens, EmployeeRangesAndChoices) {
  struct E {
    const char *emp, *name, *id, *crew, *rate, *paytype, *inactive;
  };
  const E rows[] = {
      {"500", "ADAMS", "AA", "NORTH", "10", "REG", ""},    // 1
      {"501", "BAKER", "BB", "SOUTH", "12", "REG", "N"},   // 2
      {"500", "ADAMS", "AA2", "NORTH", "10", "OT", ""},    // 3: the same number, another pay type
      {"7", "COOK", "CC", "north", "-1", "REG", ""},       // 4: no costing rate
      {"99999", "DAY", "DD", "", "9", "REG", "y"},         // 5: inactive
  };
  std::vector<formtest::Row> table;
  for (const E& e : rows)
    table.push_back({{"emp01", num(e.emp)}, {"name01", text(e.name)}, {"initial01", text(e.id)},
                     {"crew", text(e.crew)}, {"rate01", num(e.rate)}, {"paytype", text(e.paytype)},
                     {"inactive", text(e.inactive)}});
  site.table("dwsfmast", table);
  xbase::Cursor& dwsfmast = openTable("dwsfmast");
  expectCases("brsdwsem", dwsfmast, "Dwsfmast",
              {
                  {"defaults: a costing rate, active, by name", {}, {1, 3, 2}},
                  {"0 and 99999 typed are no bounds", {{"bempnor6", "0"}, {"eempnor6", "99999"}, {"incactr6", "All"}}, {1, 3, 2, 5}},
                  {"To 500 keeps 500 and drops 501", {{"eempnor6", "500"}}, {1, 3}},
                  {"by number, then pay type", {{"rptsrtr6", "Employee Number"}}, {3, 1, 2}},
                  {"crew in capitals", {{"bcrew6", "NORTH"}, {"ecrew6", "NORTH"}, {"rptsrtr6", "Employee ID"}}, {1, 3}},
                  {"inactive only", {{"incactr6", "Inactive"}}, {5}},
              });
}

// A new filter of the work codes is no filter, even over one the work code form re-applied;
// the order chosen is stored with an empty filter, and a stored text outside the narrow form is
// never put back.
TEST_F(Screens, WorkCodesTakeAnOrderAndNoFilter) {
  site.table("moptab", {{{"opno", text("B")}, {"opcode", num("1")}, {"opdesc", text("ALPHA")}},
                        {{"opno", text("A")}, {"opcode", num("2")}, {"opdesc", text("BETA")}}});
  xbase::Cursor& moptab = openTable("moptab");
  site.session.defaultData().select("moptab");
  // Leaves a filter in force that passes record 1 alone. The browse below must show both records,
  // which proves that New Filter dropped it.
  runtime::dfilter::apply(site.session.defaultData(), moptab,
                          {{"opno", runtime::dfilter::Condition::Form::Field, 10, 0, runtime::dfilter::Op::Eq,
                            Value::character("B  ")}});
  open("brsmoptb");
  type({"cdsrto2", "Description"});
  EXPECT_EQ(browseAfter(form->cmdcont), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(stored("Moptab"), (std::pair<std::string, std::string>{"", "OPDESC"}));

  // A hand-written row: the order goes back, the filter does not.
  moptab.clearFilter();
  // Dfilter starts empty in each test and the work codes are all that has been browsed here, so
  // record 1 is their row.
  auto d = xbase::Table::open(site.dir / "Dfilter.dbf");
  xbase::Table::Record r = d->read(1);
  // Run as it stands, this expression would be true for every record. It joins its parts with
  // .OR., which the narrow form does not take, so the text must be refused rather than evaluated.
  d->set(r, d->fieldIndex("filter1"), Value::character("OPNO = 'B' .OR. .T."));
  d->set(r, d->fieldIndex("order1"), Value::character("WORKCODE"));
  d->write(r);
  // Closed before the row is put back, so that reapply reads the edited text from the file.
  d->close();
  // The result speaks of the filter alone: FilterRefused is returned although the order in the
  // same row is taken up, as the last check shows.
  EXPECT_EQ(runtime::dfilter::reapply(site.session, site.session.defaultData(), "moptab"),
            runtime::dfilter::Reapplied::FilterRefused);
  EXPECT_FALSE(moptab.hasFilter());
  EXPECT_EQ(moptab.orderName(), "WORKCODE");
}

// Exit browses nothing and still records; the outcome the caller goes on by, through the
// registry as the forms open the screens.
TEST_F(Screens, TheOutcomeTheCallerGoesOnBy) {
  site.table("rdmast", {{{"roadname", text("MAIN")}, {"length", num("1")}},
                        {{"roadname", text("ELM")}, {"length", num("1")}}});
  xbase::Cursor& rdmast = openTable("rdmast");
  // An order other than the screen's default, Road Name, tells the two apart: after Exit the
  // stored row names ROUTE, the order the cursor already had, not the one the list shows.
  runtime::setOrder(rdmast, "route");
  rdmast.go(2);
  open("brsroad");
  QTest::mouseClick(form->cmdexit, Qt::LeftButton);
  EXPECT_EQ(form->outcome(), BrowseOutcome::Cancelled);
  EXPECT_EQ(rdmast.recno(), 2);
  EXPECT_EQ(stored("Rdmast"), (std::pair<std::string, std::string>{"", "ROUTE"}));
  EXPECT_FALSE(site.session.vars().has("brdname7"));  // released at every close
  rdmast.clearOrder();

  // A recno of 0 stands for the end of the file, where there is no record to compare. Esc reports
  // Cancelled but does not put the pointer back: it was on 2 and ends on 1, the single row from
  // MAIN onwards. From OAK neither road qualifies, which gives PastEnd.
  struct Case {
    const char* what;
    QString road;
    Qt::Key leave;
    BrowseOutcome outcome;
    int64_t recno;
  } cases[] = {
      {"left on a row", "MAIN", Qt::Key_Return, BrowseOutcome::OnRow, 1},
      {"left with Esc", "MAIN", Qt::Key_Escape, BrowseOutcome::Cancelled, 1},
      {"nothing found", "OAK", Qt::Key_Escape, BrowseOutcome::PastEnd, 0},
  };
  for (const Case& c : cases) {
    rdmast.clearFilter();
    rdmast.go(2);
    // Opening the screen through openBrowseScreen does not return until it closes, so the
    // keystrokes are queued beforehand, and those for the browse are queued from inside the
    // screen's own callback. Capturing the case by reference holds because all of it runs within
    // this pass of the loop.
    whenModal<BrowseScreen>([&c](BrowseScreen* s) {
      QLineEdit* b = s->findChild<QLineEdit*>(QStringLiteral("brdname7"));
      b->setFocus();
      QTest::keyClicks(b, c.road);
      whenBrowsing([&c](formclasses::BrowseWindow* w) { QTest::keyClick(w->list(), c.leave); });
      QTest::mouseClick(s->cmdcont, Qt::LeftButton);
    });
    EXPECT_EQ(formclasses::openBrowseScreen(site.session, "brsroad", "Road Master", site.session.defaultData()),
              c.outcome)
        << c.what;
    if (c.recno != 0) {
      EXPECT_EQ(rdmast.recno(), c.recno) << c.what;
    } else {
      EXPECT_TRUE(rdmast.eof()) << c.what;
    }
  }
}

// A value typed into a browse column is held to the form's own rule and message; the cell keeps
// what it held until a value passes. Without "Yes" for editing nothing can be changed, and the
// keys the forms check or reshape are read-only in any mode.
TEST_F(Screens, ColumnsKeepTheFormsRules) {
  site.table("dwsfmast", {{{"initial01", text("AA")}, {"name01", text("ADAMS")}, {"rate01", num("1")}}});
  site.table("moptab", {{{"opno", text("A")}, {"opcode", num("1")}}});
  site.table("rdmast", {{{"roadname", text("MAIN")}, {"truckpct", num("5")}}});
  site.table("mtable", {{{"cdtype", text("E")}, {"cd", text("TRUCK")}, {"vendorno", num("1")}}});
  // The rules are exact about case and limit: "y" is refused where "Y" passes, and 101 is refused
  // where 100 passes. The employee cases make no editing choice, and their column takes the edit
  // all the same.
  struct Case {
    const char* screen;
    const char* alias;
    std::vector<Typed> choices;
    int column;
    const char* field;
    QString typed;
    std::vector<std::string> told;
    const char* kept;  // the buffered value after
  } cases[] = {
      {"brsdwsem", "dwsfmast", {}, 14, "inactive", "y", {"Must be Y or N"}, ""},
      {"brsdwsem", "dwsfmast", {}, 14, "inactive", "Y", {}, "Y"},
      {"brsmoptb", "moptab", {{"brsm2", "Yes"}}, 8, "f", "y", {"Must be blank, Y or N"}, ""},
      {"brsmoptb", "moptab", {{"brsm2", "Yes"}}, 11, "mvh", "N", {}, "N"},
      {"brsroad", "rdmast", {{"brsrd1", "Yes"}}, 28, "truckpct", "101", {"PERCENTAGE SHOULD BE 100 OR LESS"}, "5"},
      {"brsroad", "rdmast", {{"brsrd1", "Yes"}}, 28, "truckpct", "100", {}, "100"},
  };
  for (const Case& c : cases) {
    // Several cases share a table, so a cursor opened by an earlier case is used again rather than
    // opened twice under one alias.
    xbase::Cursor& t = site.session.defaultData().find(c.alias) ? site.session.defaultData().get(c.alias)
                                                                 : openTable(c.alias);
    site.notifier.clear();
    open(c.screen);
    for (const Typed& ch : c.choices) type(ch);
    std::string heading;
    whenBrowsing([&c, &heading](formclasses::BrowseWindow* w) {
      auto* m = w->model();
      // Noted so that the column number can be checked against the field it is meant to be. If a
      // column were inserted in the browse, the test would say so instead of quietly typing into
      // its neighbour.
      heading = m->columns()[size_t(c.column)].field;
      w->list()->setCurrentIndex(m->index(0, c.column));
      // The first character goes to the list, where it opens the cell's editor, and the rest goes
      // to that editor. For "101" the list gets "1" and the editor "01".
      QTest::keyClicks(w->list(), c.typed.left(1));
      if (c.typed.size() > 1) QTest::keyClicks(cellEditor(w), c.typed.mid(1));
      QTest::keyClick(cellEditor(w), Qt::Key_Return);
      QApplication::processEvents();  // the delegate commits a cell on Return through a queued call
      QTest::keyClick(w->list(), Qt::Key_Escape);
    });
    QTest::mouseClick(form->cmdcont, Qt::LeftButton);
    EXPECT_EQ(heading, c.field) << c.screen;
    EXPECT_EQ(site.notifier.texts(), c.told) << c.screen << " " << c.field << " " << c.typed.toStdString();
    // Read through the cursor, so this is the buffered value, not yet the one on disk. Numbers are
    // turned into text and padding is trimmed to compare both kinds in one way.
    const Value v = t.get(c.field);
    EXPECT_EQ(QString::fromStdString(v.type() == Value::Type::Character ? v.str() : v.toText()).trimmed(),
              QString::fromLatin1(c.kept))
        << c.screen << " " << c.field;
    // Drops the buffered edits of the whole table, so the next case on it starts from the row as
    // created.
    t.tableRevert(true);
  }

  // Read-only: the cost table's type and code always, and every column without "Yes".
  for (const char* edit : {"No", "Yes"}) {
    // The first pass opens the table and the second finds it open.
    if (!site.session.defaultData().find("mtable")) openTable("mtable");
    open("brsmtab");
    type({"brsm1", edit});
    std::vector<bool> editable;
    whenBrowsing([&editable](formclasses::BrowseWindow* w) {
      for (int col = 0; col < w->model()->columnCount(); ++col)
        editable.push_back(bool(w->model()->flags(w->model()->index(0, col)) & Qt::ItemIsEditable));
      QTest::keyClick(w->list(), Qt::Key_Escape);
    });
    QTest::mouseClick(form->cmdcont, Qt::LeftButton);
    const bool yes = std::string(edit) == "Yes";
    // Comparing the whole list fixes the number of columns at ten as well. With "Yes" the columns
    // at 0, 1 and 8 stay read-only; with "No" all ten do.
    EXPECT_EQ(editable, (std::vector<bool>{false, false, yes, yes, yes, yes, yes, yes, false, yes})) << edit;
  }
}

// The dispatchers choose by the characters at their positions, the first case winning.
TEST(BrowseDispatchers, CharactersAtPositionsChooseThePicker) {
  testutil::TempDir dir;
  runtime::RecordingNotifier notifier;
  runtime::Session session{notifier, dir.path()};
  using lookups::Outcome;
  const Outcome none{Outcome::Kind::Notice, "Popup selection is not available for this field"};
  auto picker = [](const char* p) { return Outcome{Outcome::Kind::Picker, p}; };
  // Order matters among these names: "srouteb2" and "eroute7" both hold "route" from their second
  // character on, yet the first must reach the snow routes, so that case has to be tried before
  // the plain route. The capitals of "BROUTE7" match nothing, as the comparison is exact about
  // case.
  const std::pair<const char*, Outcome> road[] = {
      {"srouteb2", picker("getsnrte")},  {"bsnroute7", picker("getsnrte")}, {"unite2", picker("gettwp")},
      {"routee2", picker("getroute")},   {"roadnameb2", picker("getroad")}, {"eroute7", picker("getroute")},
      {"brdname7", picker("getroad")},   {"etwp7", picker("gettwp")},       {"loccode2", picker("getrdsec")},
      {"bloc7", picker("getrdsec")},     {"typeb2", picker("gettype")},     {"classe2", picker("getclass")},
      {"bdistrct7", none},               {"edir7", none},                   {"bindate7", none},
      {"BROUTE7", none},
  };
  for (const auto& [name, want] : road)
    EXPECT_EQ(lookups::resolve(roads::roadBrowseDispatcher(), name, session), want) << name;
  // "bempnor6" and "eempr6" share "emp" at the same positions and part only at the letter after
  // it, so a test of those three letters alone could not choose between number and ID.
  const std::pair<const char*, Outcome> employee[] = {
      {"bempnor6", picker("getempno")}, {"eempr6", picker("getempid")}, {"bnamer6", picker("getempn2")},
      {"ecrew6", picker("getcrew")},    {"rptsrtr6", none},             {"incactr6", none},
  };
  for (const auto& [name, want] : employee)
    EXPECT_EQ(lookups::resolve(roads::employeeBrowseDispatcher(), name, session), want) << name;
}

// The lookup key: the road master and employee browses want a text box; the cost table's
// lists go to its dispatcher, which has no picker for them.
TEST_F(Screens, TheLookupKeyOnTheScreens) {
  site.table("rdmast");
  site.table("mtable");
  site.table("dwsfmast");
  openTable("rdmast");
  openTable("mtable");
  openTable("dwsfmast");
  std::vector<std::string> asked;
  // Stands in for the real snow route picker: it notes the field it was asked for and writes a
  // value to the session variable of that name, so no dialog opens.
  lookupSet.addPickerProgram("getsnrte", [&](const lookups::LookupContext& ctx, const std::string& popfield) {
    asked.push_back(popfield);
    ctx.session->setText(popfield, "S9");
  });
  // Two refusals are told apart. On a list of the road or employee browse the key asks for a text
  // box; on "edistrct7", which is one, the dispatcher is reached and finds no picker. An empty
  // list means that the picker ran without a message.
  struct Case {
    const char *screen, *control;
    std::vector<std::string> told;
  } cases[] = {
      {"brsroad", "rpt_srt7", {"Place cursor in textbox first"}},
      {"brsroad", "brsrd1", {"Place cursor in textbox first"}},
      {"brsroad", "edistrct7", {"Popup selection is not available for this field"}},
      {"brsroad", "bsnroute7", {}},
      {"brsdwsem", "incactr6", {"Place cursor in textbox first"}},
      {"brsmtab", "cdtypeo1", {"Popup selection is not available for this field"}},
  };
  for (const Case& c : cases) {
    site.notifier.clear();
    open(c.screen);
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(w, nullptr) << c.control;
    w->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w, Qt::Key_F5);
    EXPECT_EQ(site.notifier.texts(), c.told) << c.screen << " " << c.control;
    QTest::mouseClick(form->cmdexit, Qt::LeftButton);
  }
  // Of all the controls tried, one reached the picker program; the others were turned away before
  // it.
  EXPECT_EQ(asked, std::vector<std::string>{"bsnroute7"});

  // A right click in a range with a picker types the lookup key there.
  open("brsroad");
  auto* snow = form->findChild<QLineEdit*>(QStringLiteral("esnroute7"));
  snow->setFocus();
  QTest::mouseClick(snow, Qt::RightButton);
  EXPECT_EQ(asked, (std::vector<std::string>{"bsnroute7", "esnroute7"}));
  // The picker wrote only to the session variable, so finding S9 in the box shows that the screen
  // refreshed it from there.
  EXPECT_EQ(snow->text().trimmed(), QStringLiteral("S9"));
}

// With maxk.fxp in the program folder the road master and employee browses open maximised and
// the other two at their normal size.
TEST_F(Screens, MaximisedWhereTheMarkerSaysSo) {
  for (const char* t : {"rdmast", "mtable", "dwsfmast", "moptab"}) {
    site.table(t);
    openTable(t);
  }
  // The file is empty: its presence is what counts, not its content.
  testutil::writeFile(site.session.programFolder() + "/maxk.fxp", "");
  const std::pair<const char*, bool> cases[] = {
      {"brsroad", true}, {"brsdwsem", true}, {"brsmtab", false}, {"brsmoptb", false}};
  for (const auto& [name, maximised] : cases) {
    // Starts as the opposite of what is expected, so the check fails if the callback never runs.
    bool was = !maximised;
    whenModal<BrowseScreen>([&was](BrowseScreen* s) {
      was = s->isMaximized();
      QTest::mouseClick(s->cmdexit, Qt::LeftButton);
    });
    formclasses::openBrowseScreen(site.session, name, "Caption", site.session.defaultData());
    EXPECT_EQ(was, maximised) << name;
  }
}

// For each screen this checks the title, the sort list with its first choice and length, and the
// buttons, then hands the screen to the layout check. The tables are opened first, though empty,
// because each screen is made over its caller's master.
TEST_F(Screens, TextsAndLayouts) {
  for (const char* t : {"rdmast", "mtable", "dwsfmast", "moptab"}) {
    site.table(t);
    openTable(t);
  }
  struct Case {
    const char *screen, *title, *sortVar, *initial;
    int sorts;
  } cases[] = {
      {"brsroad", "Road Master File Browse", "rpt_srt7", "Road Name", 5},
      {"brsmtab", "DWS Cost Table File Browse", "cdsrto1", "Product Code", 2},
      {"brsdwsem", "Employee Rates File Browse", "rptsrtr6", "Employee Name", 3},
      {"brsmoptb", "Work Code Table File Browse", "cdsrto2", "Work Code", 2},
  };
  for (const Case& c : cases) {
    open(c.screen);
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(c.title));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Browse Form Selection Screen"));
    auto* sort = form->findChild<QComboBox*>(QString::fromLatin1(c.sortVar));
    ASSERT_NE(sort, nullptr) << c.screen;
    EXPECT_EQ(sort->currentText(), QString::fromLatin1(c.initial)) << c.screen;
    EXPECT_EQ(sort->count(), c.sorts) << c.screen;
    const QStringList buttons = {form->cmdcont->text(), form->cmdexit->text(), form->Command1->text(),
                                 form->Command2->text()};
    EXPECT_EQ(buttons, (QStringList{"Browse/New Filter", "&Exit", "Browse/Previous Filter", "Browse/Clear Filter"}));
    // The screen is destroyed first, as the layout check makes its own from the function passed to
    // it.
    form.reset();
    layoutcheck::expectWhole(c.screen, [&]() -> std::unique_ptr<QWidget> {
      return std::unique_ptr<QWidget>(
          dynamic_cast<QWidget*>(registry.form(c.screen)->make(site.env(&site.session.defaultData()))));
    });
  }
  open("brsroad");
  // The two spaces after F10 belong to this prompt, while the township prompt has one. The texts
  // are compared exactly, so evening them out here would make the check fail.
  EXPECT_EQ(form->findChild<QLineEdit*>("bloc7")->statusTip(),
            QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections"));
  EXPECT_EQ(form->findChild<QLineEdit*>("etwp7")->statusTip(),
            QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships"));
}

}  // namespace
