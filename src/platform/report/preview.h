// The preview window of a report (the Screen output). It shows the first page as soon as it is
// laid out and lays the rest out in short slices while the user reads, so a report of tens of
// thousands of pages opens as fast as one of a single page. Each finished page is kept
// compressed; only the page on screen is unpacked. Until the count is known, "{pages}" shows as
// "…"; the page on screen is painted again with the count once the layout completes.
//
// A layout error in a later slice stops the layout and is said in the status line; the pages
// laid out stay viewable and outcome() gives the failure. Closing the window stops the layout
// at once and puts the cursor back.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/engine.h"
#include "platform/report/output.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QTimer;
class QToolButton;

namespace report {

// A page packed into a few bytes, and back.
QByteArray packPage(const Page& page);
Page unpackPage(const QByteArray& packed);

class PreviewWindow : public QDialog {
 public:
  // Over a stream already started, whose first page is given; the window lays out the rest.
  PreviewWindow(PageStream& stream, Page first, QWidget* parent = nullptr);
  // Over a document already made.
  PreviewWindow(const Document& doc, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  enum class Zoom { FitPage, FitWidth, Factor };

  int currentPage() const { return current_ + 1; }  // from 1
  int pagesLaidOut() const { return int(pages_.size()); }
  bool layingOut() const;
  // The pages in all, once the layout is complete; 0 before.
  int pageCount() const;
  Outcome outcome() const { return outcome_; }
  QString pageText() const;  // the texts of the page on screen, one line each, as painted

  void goToPage(int n);  // from 1; past the pages laid out so far, it waits for them
  void setZoom(Zoom zoom);
  void zoomBy(double factor);
  double scale() const { return scale_; }  // device pixels per point of the page

  // Every page on a printer already chosen (within its page range), after the layout has
  // completed; false when it has not.
  Outcome printTo(QPrinter& printer);
  // The Print button: finishes the layout first (showing its progress; cancelling there stops
  // only the print), then the printer dialog, then the pages.
  void print();

  // Called each time a page has been painted on the screen, with its number.
  std::function<void(int)> onPageShown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  class View;

  void build();
  void slice();
  void stopLayout();
  void showPage(int index);
  void refresh();
  void fitScale();
  Page pageAt(int index) const;
  QString countText() const;

  const Document* doc_ = nullptr;  // a document made already: its pages are shown as they are
  PageStream* stream_ = nullptr;
  Document head_;
  std::vector<QByteArray> pages_;
  Outcome outcome_ = Outcome::success();
  int current_ = 0;
  std::optional<int> waitFor_;  // a page asked for beyond those laid out; INT_MAX: the last
  Zoom zoom_ = Zoom::FitWidth;
  double scale_ = 1;

  QTimer* timer_ = nullptr;
  QEventLoop* waiting_ = nullptr;  // the print waiting for the layout to end
  View* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLineEdit* pageBox_ = nullptr;
  QLabel* ofLabel_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

}  // namespace report
