// The report laid out a page at a time: the pages and the count are those render() gives, for
// every kind of layout; the cursor's pointer comes back when the stream completes, fails or goes;
// a failure names the layout and ends the stream.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "platform/report/engine.h"
#include "report_test_util.h"

using report::Element;
using rtest::day;

namespace {

using Items = rtest::ItemSite;

report::Layout plain() {
  report::Layout l;
  l.name = "Plain";
  l.pageHeader.height = 20;
  l.pageHeader.elements = {Element::label("Listing page {page}", 0, 0, 300)};
  l.detail.height = 14;
  l.detail.elements = {Element::field("descr", 0, 0, 200), Element::field("qty", 220, 0, 80).right()};
  return l;
}

report::Layout memos() {
  report::Layout l = plain();
  l.name = "Memos";
  l.detail.elements.push_back(Element::memo("notes", 320, 0, 200, 14));
  l.detail.elements.push_back(Element::box(315, 0, 210, 14).stretching());
  return l;
}

report::Layout countInFooter() {
  report::Layout l = plain();
  l.name = "Footer";
  l.pageFooter.height = 14;
  l.pageFooter.elements = {Element::label("Page {page} of {pages}", 0, 0, 200)};
  l.summary.height = 16;
  l.summary.elements = {Element::field("qty", 220, 0, 80).right().total(report::Aggregate::Sum)};
  return l;
}

}  // namespace

TEST(ReportPageStream, GivesThePagesAndTheCountOfRender) {
  struct Case {
    const char* name;
    int rows;
    bool memos;
    std::function<report::Layout()> layout;
  } cases[] = {
      {"plain", 150, false, plain},
      {"groups with footers and the count in the header", 200, false, rtest::itemLayout},
      {"stretching text over page breaks", 120, true, memos},
      {"the count in the footer", 150, false, countInFooter},
      {"an empty cursor", 0, false, rtest::itemLayout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items fx(c.rows, c.memos);
    report::Layout l = c.layout();
    const int64_t start = c.rows > 0 ? 5 : fx.items->recno();
    if (c.rows > 0) fx.items->go(start);
    report::Document doc = report::render(l, fx.session, *fx.items);
    ASSERT_FALSE(doc.pages.empty());

    report::PageStream stream(l, fx.session, *fx.items);
    const report::Document& head = stream.start();
    EXPECT_EQ(head.layoutName, l.name);
    EXPECT_TRUE(head.pages.empty());
    std::vector<report::Page> pages;
    while (std::optional<report::Page> page = stream.nextPage()) {
      ASSERT_LE(pages.size(), doc.pages.size()) << "more pages than render() gives";
      EXPECT_EQ(stream.pageCount(), stream.complete() ? int(doc.pages.size()) : 0);
      pages.push_back(std::move(*page));
      // Moved by someone else between pages: the layout goes on where it was.
      if (c.rows > 0 && !stream.finished()) fx.items->go(2);
      if (pages.size() == 1 && doc.pages.size() > 2) {
        EXPECT_FALSE(stream.complete());  // laid out no further than asked
      }
    }
    EXPECT_TRUE(stream.finished());
    EXPECT_TRUE(stream.complete());
    EXPECT_EQ(stream.pageCount(), int(doc.pages.size()));
    EXPECT_EQ(stream.pagesGiven(), int(doc.pages.size()));
    EXPECT_EQ(fx.items->recno(), start);  // back where it stood once the layout is done
    ASSERT_EQ(pages.size(), doc.pages.size());
    const QString count = QString::number(doc.pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      report::fillPageCount(pages[i], count);
      EXPECT_EQ(rtest::describe(pages[i]), rtest::describe(doc.pages[i])) << "page " << i + 1;
    }
  }
}

TEST(ReportPageStream, StoppedFailedOrGonePutsThePointerBack) {
  Items fx(600);
  report::Layout l = plain();
  fx.items->go(9);
  {  // gone half way
    report::PageStream stream(l, fx.session, *fx.items);
    ASSERT_TRUE(stream.nextPage());
    ASSERT_TRUE(stream.nextPage());
    EXPECT_FALSE(stream.finished());
    EXPECT_NE(fx.items->recno(), 9);  // the layout stands further on meanwhile
  }
  EXPECT_EQ(fx.items->recno(), 9);
  {  // stopped: nothing more comes
    report::PageStream stream(l, fx.session, *fx.items);
    ASSERT_TRUE(stream.nextPage());
    stream.stop();
    EXPECT_EQ(fx.items->recno(), 9);
    EXPECT_TRUE(stream.finished());
    EXPECT_FALSE(stream.complete());
    EXPECT_FALSE(stream.nextPage());
  }

  // The type C rows divide by zero, after several pages of A and B.
  l.detail.elements.push_back(Element::field("qty / (3 - kind)", 480, 0, 60).named("ratio"));
  report::PageStream stream(l, fx.session, *fx.items);
  int pages = 0;
  std::string message;
  try {
    while (stream.nextPage()) ++pages;
  } catch (const report::Error& e) {
    message = e.what();
  }
  EXPECT_GT(pages, 3);
  EXPECT_NE(message.find("'Plain'"), std::string::npos) << message;
  EXPECT_NE(message.find("'ratio'"), std::string::npos) << message;
  EXPECT_EQ(fx.items->recno(), 9);
  EXPECT_TRUE(stream.finished());
  EXPECT_FALSE(stream.complete());
  EXPECT_FALSE(stream.nextPage());

  // A field that names nothing fails on the first page, and the pointer stays.
  report::Layout bad = plain();
  bad.detail.elements.push_back(Element::field("nosuch", 480, 0, 60).named("bad"));
  report::PageStream broken(bad, fx.session, *fx.items);
  EXPECT_THROW(
      {
        broken.start();
        broken.nextPage();
      },
      report::Error);
  EXPECT_EQ(fx.items->recno(), 9);
}
