// Subtotals and grand totals over a work table that repeats a work order's header amounts on
// each of its rows: amounts counted once per work order, groups on keys the program computes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/report/engine.h"
#include "report_test_util.h"

using report::Aggregate;
using report::Element;
using report::SheetRow;
using rtest::chr;
using rtest::num;

namespace {

struct Line {
  const char* emp;
  int recnum;
  const char* headerAmount;  // the work order's allemptot, repeated on each of its rows
  const char* lineAmount;
};

// begfile.dbf in the order given.
xbase::Cursor& workTable(xbase::DataSession& s, const QString& folder, const std::vector<Line>& lines) {
  using xbase::FieldDef;
  std::string path = folder.toStdString() + "/begfile.dbf";
  {
    auto t = xbase::Table::create(path, {FieldDef::C("emp1", 5), FieldDef::N("recnum", 10),
                                         FieldDef::N("allemptot", 12, 2), FieldDef::N("amount", 12, 2)});
    for (const Line& l : lines) {
      auto r = t->blankRecord();
      t->set(r, 0, chr(l.emp));
      t->set(r, 1, xbase::Value::number(l.recnum));
      t->set(r, 2, num(l.headerAmount));
      t->set(r, 3, num(l.lineAmount));
      t->append(r);
    }
  }
  return s.open(path);
}

// Subtotals by employee crew (the letters of the employee code, a key computed by the program),
// each with the work orders' amount once per estimate, the lines' amount on every row and the
// number of work orders; the same three in the grand total.
report::Layout crewTotals() {
  report::Layout l;
  l.name = "crewtotals";
  l.detail.height = 12;
  l.detail.elements = {Element::field("emp1", 0, 0, 60), Element::field("allemptot", 100, 0, 80),
                       Element::field("amount", 200, 0, 80), Element::field("recnum", 300, 0, 40)};
  auto totals = [](std::vector<Element>& into) {
    into.push_back(Element::field("allemptot", 100, 0, 80).total(Aggregate::Sum).oncePer("recnum").heading("Header"));
    into.push_back(Element::field("amount", 200, 0, 80).total(Aggregate::Sum).heading("Lines"));
    into.push_back(Element::field("", 300, 0, 40).total(Aggregate::Count).oncePer("recnum").heading("Orders"));
  };
  report::Group crew;
  crew.name = "crew";
  crew.key = [](xbase::DataSession&, xbase::Cursor& c) {
    std::string code = c.get("emp1").str();
    return xbase::Value::character(code.substr(0, code.find_first_of("0123456789")));
  };
  crew.footer.height = 12;
  crew.footer.elements.push_back(Element::label("Subtotal", 0, 0, 60));
  totals(crew.footer.elements);
  l.groups.push_back(crew);
  l.summary.height = 12;
  l.summary.elements.push_back(Element::label("Total", 0, 0, 60));
  totals(l.summary.elements);
  return l;
}

// "Header / Lines / Orders" of every subtotal row and then of the grand-total row.
std::vector<std::string> totalRows(const report::Document& doc) {
  std::vector<std::string> out;
  for (const SheetRow& r : doc.rows) {
    if (r.kind != SheetRow::Kind::GroupFooter && r.kind != SheetRow::Kind::Summary) continue;
    std::string line;
    for (const report::SheetCell& c : r.cells)
      if (c.kind == report::SheetCell::Kind::Number) line += (line.empty() ? "" : " / ") + c.number.toString();
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(ReportTotals, AWorkOrdersAmountCountsOncePerEstimateInEverySubtotalAndTheTotal) {
  QTemporaryDir dir;
  xbase::DataSession s;
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::string> totals;
  } cases[] = {
      // Three rows of one work order count its amount once.
      {"one work order", {{"AB1", 7, "100.00", "10.00"}, {"AB2", 7, "100.00", "20.00"}, {"AB3", 7, "100.00", "30.00"}},
       {"100 / 60 / 1", "100 / 60 / 1"}},
      // A work order under two crews counts in each subtotal, and once in the grand total.
      {"split over two crews",
       {{"AB1", 7, "100.00", "10.00"}, {"AB2", 8, "50.00", "5.00"}, {"AB3", 7, "100.00", "1.00"},
        {"CD1", 7, "100.00", "2.00"}},
       {"150 / 16 / 2", "100 / 2 / 1", "150 / 18 / 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xbase::Cursor& rows = workTable(s, dir.path(), c.lines);
    report::Document doc = report::render(crewTotals(), s, rows);
    EXPECT_EQ(totalRows(doc), c.totals);
    s.close("begfile");
  }
}

TEST(ReportTotals, ABadOncePerKeyNamesTheElement) {
  QTemporaryDir dir;
  xbase::DataSession s;
  xbase::Cursor& rows = workTable(s, dir.path(), {{"AB1", 7, "1.00", "1.00"}});
  report::Layout l = crewTotals();
  l.summary.elements[1].oncePer("nosuchfield");
  try {
    report::render(l, s, rows);
    FAIL() << "rendered";
  } catch (const report::Error& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("element 2 of the summary band"), std::string::npos) << m;
    EXPECT_NE(m.find("nosuchfield"), std::string::npos) << m;
  }
}
