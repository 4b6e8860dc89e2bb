// Reports streamed page by page: the pages and rows a sink receives are those of the whole
// Document, the first page goes out before the last rows are read, "Page n of m" carries the
// final count, a printer takes only the pages of its range, and a run that fails half way
// leaves the earlier file and nothing beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>
#include <deque>

#include "platform/report/engine.h"
#include "platform/report/output.h"
#include "platform/report/printing.h"
#include "report_test_util.h"

using report::Element;
using rtest::day;

namespace {

// 90 rows of type A, 90 of B and 20 of C: seven landscape pages of the item listing.
struct ManyItems : rtest::ItemSite {
  ManyItems() : ItemSite(200, false, 90, 180) {}
};

std::string describe(const report::SheetRow& row) {
  std::string out = std::to_string(int(row.kind)) + "/" + std::to_string(row.level);
  for (const report::SheetCell& c : row.cells)
    out += "|" + std::to_string(int(c.kind)) + ":" + c.text + ":" + c.number.toFixed(c.decimals) + ":" +
           std::to_string(c.julian);
  return out;
}

struct Recorder : report::Sink {
  bool started = false;
  std::vector<std::string> pages, rows;
  size_t rowsAtFirstPage = 0;
  void start(const report::Document& head) override {
    started = head.pages.empty() && head.rows.empty() && head.layoutName == "ItemList";
  }
  void page(report::Page page) override {
    if (pages.empty()) rowsAtFirstPage = rows.size();
    pages.push_back(rtest::describe(page));
  }
  void row(report::SheetRow row) override { rows.push_back(describe(row)); }
};

std::string readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

}  // namespace

TEST(ReportStream, PagesAndRowsAreThoseOfTheDocumentAndGoOutAsMade) {
  ManyItems fx;
  fx.items->go(5);
  report::Document doc = report::render(rtest::itemLayout(), fx.session, *fx.items);
  ASSERT_GE(doc.pages.size(), 5u);

  Recorder sink;
  report::render(rtest::itemLayout(), fx.session, *fx.items, sink);
  EXPECT_TRUE(sink.started);
  EXPECT_EQ(fx.items->recno(), 5);  // both passes put the pointer back
  ASSERT_EQ(sink.pages.size(), doc.pages.size());
  for (size_t i = 0; i < doc.pages.size(); ++i)
    EXPECT_EQ(sink.pages[i], rtest::describe(doc.pages[i])) << "page " << i + 1;
  ASSERT_EQ(sink.rows.size(), doc.rows.size());
  for (size_t i = 0; i < doc.rows.size(); ++i) EXPECT_EQ(sink.rows[i], describe(doc.rows[i])) << "row " << i;
  EXPECT_LT(sink.rowsAtFirstPage, doc.rows.size() / 4);  // not held back to the end

  // The PDF written page by page reads without repairs, with the final count on every page.
  const std::string pdf = fx.path("items.pdf");
  report::Outcome made = report::makePdf(rtest::itemLayout(), fx.session, *fx.items, pdf);
  ASSERT_TRUE(made.ok) << made.message;
  EXPECT_EQ(testout::run("pdfinfo " + testout::shellQuoted(pdf) + " 2>&1 >/dev/null"), "");
  EXPECT_EQ(rtest::pdfInfo(pdf, "Pages"), std::to_string(doc.pages.size()));
  std::vector<std::string> pages = rtest::pdfPages(pdf);
  ASSERT_EQ(pages.size(), doc.pages.size());
  const std::string of = " of " + std::to_string(doc.pages.size());
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + of), std::string::npos) << pages[i];
  const std::string fonts = testout::run("pdffonts " + testout::shellQuoted(pdf) + " 2>/dev/null");
  EXPECT_NE(fonts.find("+DejaVuSans"), std::string::npos) << fonts;
}

// The progress of an output: each page as it is laid out, first in the pass that counts the
// pages (only when a count is printed and pages are written), then in the pass that writes them.
TEST(ReportStream, EachPassTellsItsPagesAsTheyAreLaidOut) {
  ManyItems fx;
  const int pages = int(report::render(rtest::itemLayout(), fx.session, *fx.items).pages.size());
  std::string calls;
  report::RunOptions o;
  o.onPage = [&calls](int page, bool counting) { calls += (counting ? "c" : "w") + std::to_string(page) + " "; };
  auto expected = [pages](bool counted) {
    std::string want;
    for (const char* pass : {"c", "w"}) {
      if (*pass == 'c' && !counted) continue;
      for (int n = 1; n <= pages; ++n) want += pass + std::to_string(n) + " ";
    }
    return want;
  };
  ASSERT_TRUE(report::makePdf(rtest::itemLayout(), fx.session, *fx.items, fx.path("p.pdf"), o).ok);
  EXPECT_EQ(calls, expected(true));
  calls.clear();
  ASSERT_TRUE(report::makeXlsx(rtest::itemLayout(), fx.session, *fx.items, fx.path("p.xlsx"), "Items", o).ok);
  EXPECT_EQ(calls, expected(false));
}

TEST(ReportStream, AFailureHalfWayLeavesTheEarlierFileAndNothingBeside) {
  ManyItems fx;
  report::Layout l = rtest::itemLayout();
  // Without the page count the pages go out in one pass (a count pass would meet the error
  // before anything is written); the run fails on the first row of type C, after the pages and
  // rows of A and B are out.
  for (Element& e : l.pageHeader.elements)
    if (e.text == "Page {page} of {pages}") e.text = "Page {page}";
  l.detail.elements.push_back(Element::field("qty / (3 - kind)", 480, 0, 60).named("ratio"));
  struct Case {
    const char* file;
    bool pdf;
  } cases[] = {{"report.pdf", true}, {"report.xlsx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string target = fx.path(c.file);
    {
      QFile f(QString::fromStdString(target));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the earlier file");
    }
    report::Outcome made = c.pdf ? report::makePdf(l, fx.session, *fx.items, target)
                                 : report::makeXlsx(l, fx.session, *fx.items, target, "Items");
    EXPECT_FALSE(made.ok);
    EXPECT_NE(made.message.find("'ItemList'"), std::string::npos) << made.message;
    EXPECT_NE(made.message.find("'ratio'"), std::string::npos) << made.message;
    EXPECT_EQ(readAll(target), "the earlier file");
  }
  QStringList left = QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left.join(' ').toStdString(), "items.dbf items.fpt report.pdf report.xlsx types.dbf");
}

TEST(ReportStream, PrinterTakesThePagesOfItsRangeAsTheyAreLaidOut) {
  ManyItems fx;
  const std::string direct = fx.path("direct.pdf");
  ASSERT_TRUE(report::makePdf(rtest::itemLayout(), fx.session, *fx.items, direct).ok);
  std::vector<std::string> all = rtest::pdfPages(direct);
  ASSERT_GE(all.size(), 4u);
  report::Document head;
  EXPECT_EQ(report::countPages(rtest::itemLayout(), fx.session, *fx.items, {}, &head), int(all.size()));
  EXPECT_EQ(head.layoutName, "ItemList");

  struct Case {
    int from, to;  // 0: the printer's whole range
    size_t first, count;
  } cases[] = {{0, 0, 0, all.size()}, {2, 3, 1, 2}, {int(all.size()), int(all.size()) + 5, all.size() - 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const std::string printed = fx.path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    printer.setFullPage(true);
    if (c.from > 0) printer.setFromTo(c.from, c.to);
    report::Outcome made = report::printReportTo(rtest::itemLayout(), fx.session, *fx.items, printer);
    ASSERT_TRUE(made.ok) << made.message;
    std::vector<std::string> got = rtest::pdfPages(printed);
    ASSERT_EQ(got.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(got[i], all[c.first + i]) << "page " << c.first + i + 1;
  }

  // Through the dialog: a layout error is told before it opens; a cancelled dialog prints nothing.
  bool asked = false;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      asked = true;
      dialog->reject();
    }
  });
  report::Layout broken = rtest::itemLayout();
  broken.detail.elements.push_back(Element::field("nosuch", 480, 0, 60).named("bad"));
  report::Outcome failed = report::printReport(broken, fx.session, *fx.items);
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.cancelled);
  EXPECT_NE(failed.message.find("'bad'"), std::string::npos) << failed.message;
  QCoreApplication::processEvents();  // the timer finds no dialog
  EXPECT_FALSE(asked);
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      asked = true;
      dialog->reject();
    }
  });
  report::Outcome cancelled = report::printReport(rtest::itemLayout(), fx.session, *fx.items);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(cancelled.cancelled);
}
