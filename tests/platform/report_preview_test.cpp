// The preview window: the first page on screen before the layout is done, "{pages}" shown as
// "…" until the count is known, moving between pages with the keys, the buttons and the page
// box, printing every page (after the layout ends), a layout error in a later slice, closing
// mid-layout, and the window whole at 96 and 192 dots per inch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>

#include "formclasses/layoutcheck.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "platform/report/printing.h"
#include "report_test_util.h"

using report::Element;
using report::PreviewWindow;
using rtest::day;

namespace {

using Items = rtest::ItemSite;

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(5);
  return done();
}

// Runs `body` on the preview window once it is open; the body closes it.
void onWindow(const std::function<void(PreviewWindow&)>& body) {
  QTimer::singleShot(0, [body] {
    auto* w = dynamic_cast<PreviewWindow*>(QApplication::activeModalWidget());
    if (!w) {
      ADD_FAILURE() << "no preview window";
      return;
    }
    body(*w);
    if (w->isVisible()) w->reject();
  });
}

QString ofText(PreviewWindow& w) { return w.findChild<QLabel*>("of")->text(); }

// Presses a key where the user's keys go.
void key(PreviewWindow& w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, k, m);
}

}  // namespace

TEST(ReportPreview, FirstPageComesBeforeTheLayoutEndsAndTheKeysMoveThroughThePages) {
  Items fx(3000);
  const int pages = report::countPages(rtest::itemLayout(), fx.session, *fx.items);
  ASSERT_GT(pages, 50);
  fx.items->go(7);

  int shownAt = 0, laidOutAt = 0;
  bool layingOutAt = false;
  QString ofEarly, textEarly;
  onWindow([&](PreviewWindow& w) {
    shownAt = w.currentPage();
    layingOutAt = w.layingOut();
    laidOutAt = w.pagesLaidOut();
    ofEarly = ofText(w);
    textEarly = w.pageText();
    layoutcheck::shot("report preview laying out", &w);
    EXPECT_EQ(w.windowTitle(), "Item Listing");

    // A page past those laid out waits for them.
    auto* box = w.findChild<QLineEdit*>("page");
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QString::number(pages - 1));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !w.layingOut(); }));
    EXPECT_EQ(w.currentPage(), pages - 1);
    EXPECT_EQ(w.pageCount(), pages);
    EXPECT_EQ(ofText(w).toStdString(), "of " + std::to_string(pages));

    struct Step {
      Qt::Key key;
      int page;
    } steps[] = {{Qt::Key_Home, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                 {Qt::Key_End, pages}, {Qt::Key_PageDown, pages}, {Qt::Key_Home, 1}, {Qt::Key_PageUp, 1}};
    for (const Step& s : steps) {
      key(w, s.key);
      EXPECT_EQ(w.currentPage(), s.page) << QTest::toString(QKeySequence(s.key));
      EXPECT_EQ(w.findChild<QLineEdit*>("page")->text().toInt(), s.page);
    }
    // The page on screen now carries the count.
    EXPECT_NE(w.pageText().indexOf(QStringLiteral("Page 1 of %1").arg(pages)), -1) << w.pageText().toStdString();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), 12);
    EXPECT_NE(w.pageText().indexOf(QStringLiteral("Page 12 of %1").arg(pages)), -1);
    key(w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  report::Outcome o = report::previewReport(rtest::itemLayout(), fx.session, *fx.items);
  EXPECT_TRUE(o.ok) << o.message;
  EXPECT_TRUE(layingOutAt);
  EXPECT_LT(laidOutAt, pages);
  EXPECT_EQ(shownAt, 1);
  EXPECT_TRUE(ofEarly.endsWith(QStringLiteral("\u2026"))) << ofEarly.toStdString();
  EXPECT_NE(textEarly.indexOf(QStringLiteral("Page 1 of \u2026")), -1) << textEarly.toStdString();
  EXPECT_EQ(fx.items->recno(), 7);
}

TEST(ReportPreview, ClosingMidLayoutStopsItAndPutsTheCursorBack) {
  Items fx(3000);
  fx.items->go(11);
  bool wasLayingOut = false;
  onWindow([&](PreviewWindow& w) {
    wasLayingOut = w.layingOut();
    w.findChild<QToolButton*>("close")->click();
    EXPECT_FALSE(w.layingOut());
  });
  report::Outcome o = report::previewReport(rtest::itemLayout(), fx.session, *fx.items);
  EXPECT_TRUE(o.ok) << o.message;
  EXPECT_TRUE(wasLayingOut);
  EXPECT_EQ(fx.items->recno(), 11);
}

TEST(ReportPreview, AnErrorInALaterSliceStopsTheLayoutAndIsTheOutcome) {
  Items fx(600);
  report::Layout l = rtest::itemLayout();
  l.detail.elements.push_back(Element::field("qty / (3 - kind)", 480, 0, 60).named("ratio"));  // type C: 1/0
  fx.items->go(3);
  std::string status;
  int laidOut = 0;
  onWindow([&](PreviewWindow& w) {
    // The user reads the foot of page 1 meanwhile; the end of the layout leaves it there.
    QScrollBar* bar = w.findChild<QScrollArea*>("pages")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(w.layingOut());
    ASSERT_TRUE(waitFor([&] { return !w.layingOut(); }));
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    status = w.findChild<QLabel*>("status")->text().toStdString();
    laidOut = w.pagesLaidOut();
    key(w, Qt::Key_End);  // the pages laid out stay viewable
    EXPECT_EQ(w.currentPage(), laidOut);
  });
  report::Outcome o = report::previewReport(l, fx.session, *fx.items);
  EXPECT_FALSE(o.ok);
  EXPECT_FALSE(o.cancelled);
  EXPECT_NE(o.message.find("'ItemList'"), std::string::npos) << o.message;
  EXPECT_NE(o.message.find("'ratio'"), std::string::npos) << o.message;
  EXPECT_EQ(status, o.message);
  EXPECT_GT(laidOut, 2);
  EXPECT_EQ(fx.items->recno(), 3);

  // An error on the first page opens no window.
  l.detail.elements.push_back(Element::field("nosuch", 540, 0, 60).named("bad"));
  bool opened = false;
  QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
  report::Outcome first = report::previewReport(l, fx.session, *fx.items);
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_NE(first.message.find("'bad'"), std::string::npos) << first.message;
}

TEST(ReportPreview, PrintFinishesTheLayoutFirstAndPrintsEveryPage) {
  Items fx(3000);
  const std::string direct = fx.path("direct.pdf");
  ASSERT_TRUE(report::makePdf(rtest::itemLayout(), fx.session, *fx.items, direct).ok);
  const std::vector<std::string> all = rtest::pdfPages(direct);

  bool dialogWhileLayingOut = false;
  int asked = 0;
  report::Outcome printed;
  onWindow([&](PreviewWindow& w) {
    // The printer dialog comes once the layout is done; cancelled, it prints nothing.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        ++asked;
        dialogWhileLayingOut = dialogWhileLayingOut || w.layingOut();
        d->reject();
      }
    });
    poll.start(5);
    ASSERT_TRUE(w.layingOut());
    w.findChild<QToolButton*>("print")->click();
    EXPECT_EQ(asked, 1);
    // Ctrl+P asks again, once the window is active (its keys go to the active window).
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    key(w, Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_TRUE(w.outcome().ok);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(fx.path("printed.pdf")));
    printer.setFullPage(true);
    printed = w.printTo(printer);
  });
  report::Outcome o = report::previewReport(rtest::itemLayout(), fx.session, *fx.items);
  EXPECT_TRUE(o.ok) << o.message;
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(dialogWhileLayingOut);
  ASSERT_TRUE(printed.ok) << printed.message;
  EXPECT_EQ(rtest::pdfPages(fx.path("printed.pdf")), all);
}

TEST(ReportPreview, WindowIsWholeAt96And192Dpi) {
  Items fx(40);
  report::Document doc = report::render(rtest::itemLayout(), fx.session, *fx.items);
  layoutcheck::expectWhole("report preview", [&] { return std::make_unique<PreviewWindow>(doc); });
  // Pages are packed and unpacked without loss.
  for (const report::Page& page : doc.pages) {
    report::Page back = report::unpackPage(report::packPage(page));
    ASSERT_EQ(back.items.size(), page.items.size());
    for (size_t i = 0; i < page.items.size(); ++i) {
      const report::Primitive &a = page.items[i], &b = back.items[i];
      EXPECT_EQ(int(a.kind), int(b.kind));
      EXPECT_EQ(a.text, b.text);
      EXPECT_NEAR(a.rect.x(), b.rect.x(), 0.01);
      EXPECT_NEAR(a.rect.bottom(), b.rect.bottom(), 0.01);
      EXPECT_EQ(a.font.bold, b.font.bold);
      EXPECT_EQ(int(a.align), int(b.align));
    }
  }
}
