#include "platform/report/printing.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/report/paint.h"
#include "platform/report/preview.h"

namespace report {

namespace {

void setUp(QPrinter& printer, const Document& doc) {
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout(doc));
  printer.setDocName(QString::fromStdString(doc.title.empty() ? doc.layoutName : doc.title));
}

}  // namespace

Outcome printTo(const Document& doc, QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer))
    return Outcome::failure("The report " + doc.layoutName + " could not be sent to the printer " +
                            printer.printerName().toStdString());
  // The dialog's page range, when one was chosen; pages count from 1.
  int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  int to = printer.toPage() > 0 ? std::min<int>(printer.toPage(), int(doc.pages.size())) : int(doc.pages.size());
  bool firstPage = true;
  for (int n = from; n <= to; ++n) {
    if (!firstPage && !printer.newPage()) {
      painter.end();
      return Outcome::failure("The printer " + printer.printerName().toStdString() + " did not take page " +
                              std::to_string(n) + " of the report " + doc.layoutName);
    }
    firstPage = false;
    paintPage(painter, doc, doc.pages[size_t(n - 1)]);
  }
  if (!painter.end())
    return Outcome::failure("The report " + doc.layoutName + " could not be finished on the printer " +
                            printer.printerName().toStdString());
  return Outcome::success();
}

Outcome printDocument(const Document& doc, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  setUp(printer, doc);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setMinMax(1, std::max(1, int(doc.pages.size())));
  if (dialog.exec() != QDialog::Accepted) return Outcome::cancel();
  return printTo(doc, printer);
}

Outcome previewDocument(const Document& doc, QWidget* parent) {
  PreviewWindow window(doc, parent);
  window.exec();
  return window.outcome();
}

namespace {

// Paints the pages within the printer's range as they come.
class PrinterPages : public Sink {
 public:
  explicit PrinterPages(QPrinter& printer) : printer_(printer) {}
  ~PrinterPages() override {
    if (painter_.isActive()) painter_.end();
  }
  bool wantsRows() const override { return false; }

  void start(const Document& head) override {
    head_ = head;
    from_ = printer_.fromPage() > 0 ? printer_.fromPage() : 1;
    to_ = printer_.toPage() > 0 ? printer_.toPage() : std::numeric_limits<int>::max();
    if (!painter_.begin(&printer_))
      throw Error("The report " + head.layoutName + " could not be sent to the printer " +
                  printer_.printerName().toStdString());
  }

  void page(Page page) override {
    int n = ++seen_;
    if (n < from_ || n > to_) return;
    if (painted_ > 0 && !printer_.newPage())
      throw Error("The printer " + printer_.printerName().toStdString() + " did not take page " + std::to_string(n) +
                  " of the report " + head_.layoutName);
    paintPage(painter_, head_, page);
    ++painted_;
  }

  Outcome finish() {
    if (!painter_.end())
      return Outcome::failure("The report " + head_.layoutName + " could not be finished on the printer " +
                              printer_.printerName().toStdString());
    return Outcome::success();
  }

 private:
  QPrinter& printer_;
  Document head_;
  QPainter painter_;
  int from_ = 1, to_ = 0, seen_ = 0, painted_ = 0;
};

}  // namespace

Outcome printReportTo(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, QPrinter& printer,
                      const RunOptions& options, int knownPages) {
  try {
    PrinterPages pages(printer);
    render(layout, session, cursor, pages, options, knownPages);
    return pages.finish();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
}

Outcome printReport(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                    const RunOptions& options, QWidget* parent) {
  Document head;
  int pages = 0;
  try {
    pages = countPages(layout, session, cursor, options, &head);
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  QPrinter printer(QPrinter::HighResolution);
  setUp(printer, head);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setMinMax(1, std::max(1, pages));
  if (dialog.exec() != QDialog::Accepted) return Outcome::cancel();
  return printReportTo(layout, session, cursor, printer, options, pages);
}

Outcome previewReport(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                      const RunOptions& options, QWidget* parent) {
  // The window lays the pages out from its own timer while the user reads; a progress call
  // there could run the event loop inside a slice.
  RunOptions quiet = options;
  quiet.onPage = nullptr;
  PageStream stream(layout, session, cursor, quiet);
  std::optional<Page> first;
  try {
    stream.start();
    first = stream.nextPage();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  if (!first) return Outcome::failure("The report " + layout.name + " gave no page");
  PreviewWindow window(stream, std::move(*first), parent);
  window.exec();
  return window.outcome();
}

}  // namespace report
