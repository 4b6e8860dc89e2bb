#include "platform/report/preview.h"

#include <QDataStream>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/report/paint.h"

namespace report {

namespace {

// How long one slice of layout may take before the window gets its events again.
constexpr qint64 kSliceMs = 30;
const QString kUnknownCount = QStringLiteral("\u2026");

enum : quint8 { kBold = 0x10, kItalic = 0x20, kKindMask = 0x0f };

}  // namespace

QByteArray packPage(const Page& page) {
  QByteArray raw;
  {
    QDataStream out(&raw, QIODevice::WriteOnly);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);  // points to 1/100 are plenty
    out << quint32(page.items.size());
    for (const Primitive& p : page.items) {
      quint8 flags = quint8(p.kind) | (p.font.bold ? kBold : 0) | (p.font.italic ? kItalic : 0);
      out << flags << p.rect;
      switch (p.kind) {
        case Primitive::Kind::Text: out << p.text.toUtf8() << p.font.size << quint8(p.align); break;
        case Primitive::Kind::Line:
        case Primitive::Kind::Rect: out << p.pen; break;
        case Primitive::Kind::Image: out << p.image; break;
      }
    }
  }
  return qCompress(raw, 1);
}

Page unpackPage(const QByteArray& packed) {
  Page page;
  QByteArray raw = qUncompress(packed);
  QDataStream in(raw);
  in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  quint32 n = 0;
  in >> n;
  page.items.reserve(std::min<quint32>(n, 100000));
  for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    Primitive p;
    quint8 flags = 0;
    in >> flags >> p.rect;
    p.kind = Primitive::Kind(flags & kKindMask);
    p.font.bold = flags & kBold;
    p.font.italic = flags & kItalic;
    switch (p.kind) {
      case Primitive::Kind::Text: {
        QByteArray text;
        quint8 align = 0;
        in >> text >> p.font.size >> align;
        p.text = QString::fromUtf8(text);
        p.align = Align(align);
        break;
      }
      case Primitive::Kind::Line:
      case Primitive::Kind::Rect: in >> p.pen; break;
      case Primitive::Kind::Image: in >> p.image; break;
    }
    page.items.push_back(std::move(p));
  }
  return page;
}

// The paper: exactly the page's size at the window's scale, white, with the page painted on it.
class PreviewWindow::View : public QWidget {
 public:
  explicit View(PreviewWindow& window) : QWidget(nullptr), window_(window) {}

  void setPage(Page page, const Document& head, double scale) {
    page_ = std::move(page);
    head_ = &head;
    resize(std::max(1, int(std::lround(head.size.width * scale))),
           std::max(1, int(std::lround(head.size.height * scale))));
    update();
  }
  const Page& page() const { return page_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (head_) paintPage(painter, *head_, page_);
    if (window_.onPageShown) window_.onPageShown(window_.currentPage());
  }

 private:
  PreviewWindow& window_;
  Page page_;
  const Document* head_ = nullptr;
};

PreviewWindow::PreviewWindow(PageStream& stream, Page first, QWidget* parent)
    : QDialog(parent), stream_(&stream), head_(stream.start()) {
  pages_.push_back(packPage(first));
  build();
  timer_ = new QTimer(this);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &PreviewWindow::slice);
  if (stream_->finished()) {
    stopLayout();
  } else {
    timer_->start();
  }
  showPage(0);
}

PreviewWindow::PreviewWindow(const Document& doc, QWidget* parent)
    : QDialog(parent), doc_(&doc), head_(headOf(doc)) {
  build();
  showPage(0);
}

PreviewWindow::~PreviewWindow() {
  if (stream_) stream_->stop();
}

void PreviewWindow::build() {
  setWindowTitle(QString::fromStdString(head_.title.empty() ? head_.layoutName : head_.title));
  auto button = [this](const QString& text, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);  // the keys stay with the page
    return b;
  };
  first_ = button(tr("First"), tr("First page (Home)"));
  previous_ = button(tr("Previous"), tr("Previous page (PgUp)"));
  next_ = button(tr("Next"), tr("Next page (PgDn)"));
  last_ = button(tr("Last"), tr("Last page (End)"));
  pageBox_ = new QLineEdit(this);
  pageBox_->setObjectName(QStringLiteral("page"));
  pageBox_->setValidator(new QIntValidator(1, INT_MAX, pageBox_));
  pageBox_->setAlignment(Qt::AlignRight);
  pageBox_->setFixedWidth(pageBox_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  ofLabel_ = new QLabel(this);
  ofLabel_->setObjectName(QStringLiteral("of"));
  ofLabel_->setMinimumWidth(ofLabel_->fontMetrics().horizontalAdvance(QStringLiteral("of 0,000,000\u2026")));
  QToolButton* fitPage = button(tr("Fit Page"), tr("The whole page in the window"));
  QToolButton* fitWidth = button(tr("Fit Width"), tr("The page as wide as the window"));
  QToolButton* zoomIn = button(tr("Zoom In"), tr("Larger"));
  QToolButton* zoomOut = button(tr("Zoom Out"), tr("Smaller"));
  QToolButton* printer = button(tr("Print"), tr("Print the report (Ctrl+P)"));
  QToolButton* close = button(tr("Close"), tr("Close the preview (Esc)"));
  printer->setObjectName(QStringLiteral("print"));
  close->setObjectName(QStringLiteral("close"));

  auto* bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, pageBox_, ofLabel_, next_, last_})
    bar->addWidget(w);
  bar->addSpacing(12);
  for (QWidget* w : {fitPage, fitWidth, zoomIn, zoomOut}) bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(printer);
  bar->addWidget(close);

  view_ = new View(*this);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pages"));
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setWidget(view_);
  scroll_->setFocusPolicy(Qt::StrongFocus);
  scroll_->installEventFilter(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);

  auto* box = new QVBoxLayout(this);
  box->addLayout(bar);
  box->addWidget(scroll_, 1);
  box->addWidget(status_);

  connect(first_, &QToolButton::clicked, this, [this] { goToPage(1); });
  connect(previous_, &QToolButton::clicked, this, [this] { goToPage(current_); });
  connect(next_, &QToolButton::clicked, this, [this] { goToPage(current_ + 2); });
  connect(last_, &QToolButton::clicked, this, [this] { goToPage(INT_MAX); });
  connect(pageBox_, &QLineEdit::returnPressed, this, [this] {
    bool ok = false;
    int n = pageBox_->text().toInt(&ok);
    if (ok) goToPage(n);
    scroll_->setFocus();
  });
  connect(fitPage, &QToolButton::clicked, this, [this] { setZoom(Zoom::FitPage); });
  connect(fitWidth, &QToolButton::clicked, this, [this] { setZoom(Zoom::FitWidth); });
  connect(zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
  connect(zoomOut, &QToolButton::clicked, this, [this] { zoomBy(1 / 1.25); });
  connect(printer, &QToolButton::clicked, this, &PreviewWindow::print);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  auto key = [this](QKeySequence seq, auto slot) {
    auto* s = new QShortcut(seq, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  key(QKeySequence(Qt::Key_PageDown), [this] { goToPage(current_ + 2); });
  key(QKeySequence(Qt::Key_PageUp), [this] { goToPage(current_); });
  key(QKeySequence(Qt::Key_Home), [this] { goToPage(1); });
  key(QKeySequence(Qt::Key_End), [this] { goToPage(INT_MAX); });
  key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });

  // Big enough to read a page: most of the screen, and never less than the controls need.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  QSize size = screen ? screen->availableGeometry().size() * 0.8 : QSize(800, 600);
  resize(size.expandedTo(minimumSizeHint()));
  scroll_->setFocus();
  fitScale();
}

bool PreviewWindow::layingOut() const { return stream_ && timer_ && timer_->isActive(); }

int PreviewWindow::pageCount() const {
  if (doc_) return int(doc_->pages.size());
  return stream_ && stream_->complete() ? stream_->pageCount() : 0;
}

QString PreviewWindow::countText() const {
  int count = pageCount();
  return count > 0 ? QString::number(count) : kUnknownCount;
}

Page PreviewWindow::pageAt(int index) const {
  if (doc_) return doc_->pages[size_t(index)];
  Page page = unpackPage(pages_[size_t(index)]);
  fillPageCount(page, countText());
  return page;
}

QString PreviewWindow::pageText() const {
  QStringList lines;
  for (const Primitive& p : view_->page().items)
    if (p.kind == Primitive::Kind::Text) lines << p.text;
  return lines.join(QLatin1Char('\n'));
}

void PreviewWindow::slice() {
  if (!stream_ || stream_->finished()) {
    stopLayout();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  try {
    do {
      std::optional<Page> page = stream_->nextPage();
      if (!page) break;
      pages_.push_back(packPage(*page));
    } while (clock.elapsed() < kSliceMs);
  } catch (const std::exception& e) {
    outcome_ = Outcome::failure(e.what());
  }
  if (stream_->finished()) {
    stopLayout();
  } else {
    refresh();
  }
}

void PreviewWindow::stopLayout() {
  bool was = timer_ && timer_->isActive();
  if (timer_) timer_->stop();
  if (stream_ && !stream_->finished()) stream_->stop();
  if (waitFor_) {
    int n = std::min(*waitFor_, int(pages_.size()));
    waitFor_.reset();
    showPage(n - 1);
  } else if (!pages_.empty()) {
    view_->setPage(pageAt(current_), head_, scale_);  // again with the count, where the user reads
    refresh();
  }
  if (waiting_ && was) waiting_->quit();
}

void PreviewWindow::goToPage(int n) {
  int laid = doc_ ? int(doc_->pages.size()) : int(pages_.size());
  bool more = layingOut();
  if (n == INT_MAX && !more) n = laid;
  if (n > laid && more) {
    waitFor_ = n;
    refresh();
    return;
  }
  waitFor_.reset();
  showPage(std::clamp(n, 1, std::max(1, laid)) - 1);
}

void PreviewWindow::showPage(int index) {
  int laid = doc_ ? int(doc_->pages.size()) : int(pages_.size());
  if (laid == 0) return;
  current_ = std::clamp(index, 0, laid - 1);
  view_->setPage(pageAt(current_), head_, scale_);
  scroll_->verticalScrollBar()->setValue(0);
  refresh();
}

void PreviewWindow::refresh() {
  int laid = doc_ ? int(doc_->pages.size()) : int(pages_.size());
  bool more = layingOut();
  if (waitFor_ && *waitFor_ <= laid) {
    int n = *waitFor_;
    waitFor_.reset();
    showPage(n - 1);
    return;
  }
  if (!pageBox_->hasFocus()) pageBox_->setText(QString::number(current_ + 1));
  ofLabel_->setText(more ? tr("of %1\u2026").arg(laid) : tr("of %1").arg(laid));
  first_->setEnabled(current_ > 0);
  previous_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < laid || more);
  last_->setEnabled(current_ + 1 < laid || more);
  if (!outcome_.ok)
    status_->setText(QString::fromStdString(outcome_.message));
  else if (waitFor_)
    status_->setText(*waitFor_ == INT_MAX ? tr("Laying out the report to its last page\u2026")
                                          : tr("Laying out the report to page %1\u2026").arg(*waitFor_));
  else if (more)
    status_->setText(laid == 1 ? tr("Laying out the report: 1 page so far\u2026")
                               : tr("Laying out the report: %1 pages so far\u2026").arg(laid));
  else
    status_->clear();
}

void PreviewWindow::fitScale() {
  if (zoom_ == Zoom::Factor) return;
  // The room inside the frame, whether the scroll bars show or not, so that they do not
  // change the fit when they come and go.
  QSize room = scroll_->contentsRect().size() - QSize(16, 16);
  if (zoom_ == Zoom::FitWidth) room.rwidth() -= scroll_->verticalScrollBar()->sizeHint().width();
  double w = std::max(1, room.width()) / head_.size.width;
  double h = std::max(1, room.height()) / head_.size.height;
  scale_ = std::max(0.05, zoom_ == Zoom::FitPage ? std::min(w, h) : w);
}

void PreviewWindow::setZoom(Zoom zoom) {
  zoom_ = zoom;
  fitScale();
  view_->setPage(view_->page(), head_, scale_);
}

void PreviewWindow::zoomBy(double factor) {
  zoom_ = Zoom::Factor;
  scale_ = std::clamp(scale_ * factor, 0.1, 8.0);
  view_->setPage(view_->page(), head_, scale_);
}

// A fitted page follows the size of the room it has.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::Resize && zoom_ != Zoom::Factor) setZoom(zoom_);
  return QDialog::eventFilter(watched, event);
}

void PreviewWindow::done(int result) {
  if (timer_) timer_->stop();
  if (stream_) stream_->stop();  // closing stops the layout at once and puts the cursor back
  QDialog::done(result);
}

Outcome PreviewWindow::printTo(QPrinter& printer) {
  if (layingOut() || (stream_ && !stream_->complete()))
    return Outcome::failure("The report " + head_.layoutName + " is not laid out to its end");
  QPainter painter;
  if (!painter.begin(&printer))
    return Outcome::failure("The report " + head_.layoutName + " could not be sent to the printer " +
                            printer.printerName().toStdString());
  int count = doc_ ? int(doc_->pages.size()) : int(pages_.size());
  int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  int to = printer.toPage() > 0 ? std::min(printer.toPage(), count) : count;
  for (int n = from; n <= to; ++n) {
    if (n > from && !printer.newPage()) {
      painter.end();
      return Outcome::failure("The printer " + printer.printerName().toStdString() + " did not take page " +
                              std::to_string(n) + " of the report " + head_.layoutName);
    }
    paintPage(painter, head_, pageAt(n - 1));
  }
  if (!painter.end())
    return Outcome::failure("The report " + head_.layoutName + " could not be finished on the printer " +
                            printer.printerName().toStdString());
  return Outcome::success();
}

void PreviewWindow::print() {
  if (layingOut()) {
    QProgressDialog progress(tr("Laying out the report for the printer\u2026"), tr("Cancel"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumDuration(0);
    QEventLoop wait;
    waiting_ = &wait;
    connect(&progress, &QProgressDialog::canceled, &wait, &QEventLoop::quit);
    QTimer tick;
    connect(&tick, &QTimer::timeout, &progress, [&] {
      progress.setLabelText(tr("Laying out the report for the printer: page %1\u2026").arg(pages_.size()));
    });
    tick.start(200);
    progress.show();
    wait.exec();
    waiting_ = nullptr;
    if (progress.wasCanceled() || layingOut()) return;  // the layout goes on; only the print stops
  }
  if (stream_ && !stream_->complete()) return;  // the layout failed: the status line says why
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout(head_));
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setMinMax(1, std::max(1, pageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  Outcome printed = printTo(printer);
  if (!printed) {
    outcome_ = printed;
    refresh();
  }
}

}  // namespace report
