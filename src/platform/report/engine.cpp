#include "platform/report/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <deque>
#include <optional>

#include "platform/report/compiled.h"
#include "platform/report/measure.h"
#include "platform/report/sheetmap.h"
#include "xbase/pointer_guard.h"
#include "xbase/session.h"

namespace report {

namespace {

constexpr double kEps = 0.01;
// Stands for the page count until every page is laid out.
const QString kPagesMark = QStringLiteral("\x01PAGES\x01");

// A band evaluated for one place in the report, before it is put on a page. Item positions are
// relative to the band's top.
struct Instance {
  std::vector<Primitive> items;
  double height = 0;
  bool splittable = false;  // holds stretching text, so it may break between lines
};

double top(const Primitive& p) {
  return p.kind == Primitive::Kind::Line ? std::min(p.rect.top(), p.rect.bottom()) : p.rect.top();
}
double bottom(const Primitive& p) {
  return p.kind == Primitive::Kind::Line ? std::max(p.rect.top(), p.rect.bottom()) : p.rect.bottom();
}
bool atomic(const Primitive& p) { return p.kind == Primitive::Kind::Text || p.kind == Primitive::Kind::Image; }

// Where an instance can break at or above `limit` without cutting a line of text or a picture.
double splitPoint(const Instance& inst, double limit) {
  double s = limit;
  for (bool moved = true; moved;) {
    moved = false;
    for (const Primitive& p : inst.items)
      if (atomic(p) && top(p) < s - kEps && bottom(p) > s + kEps) {
        s = top(p);
        moved = true;
      }
  }
  return s;
}

// Takes what lies above `s` out of the instance; the rest moves up by s. Boxes and lines that
// cross s are drawn on both sides.
Instance cut(Instance& inst, double s) {
  Instance first;
  first.height = s;
  std::vector<Primitive> rest;
  for (Primitive& p : inst.items) {
    double t = top(p), b = bottom(p);
    if (t < s - kEps && (atomic(p) || b <= s + kEps)) {
      first.items.push_back(std::move(p));
    } else if (t >= s - kEps) {
      p.rect.translate(0, -s);
      rest.push_back(std::move(p));
    } else {
      Primitive upper = p, lower = p;
      if (p.kind == Primitive::Kind::Line) {
        bool down = p.rect.top() <= p.rect.bottom();
        QPointF a = down ? p.rect.topLeft() : p.rect.bottomRight();
        QPointF z = down ? p.rect.bottomRight() : p.rect.topLeft();
        double f = (s - a.y()) / (z.y() - a.y());
        QPointF m(a.x() + (z.x() - a.x()) * f, s);
        upper.rect = QRectF(a, m);
        lower.rect = QRectF(QPointF(m.x(), 0), QPointF(z.x(), z.y() - s));
      } else {
        upper.rect.setBottom(s);
        lower.rect = QRectF(p.rect.left(), 0, p.rect.width(), b - s);
      }
      first.items.push_back(std::move(upper));
      rest.push_back(std::move(lower));
    }
  }
  inst.items = std::move(rest);
  inst.height = std::max(0.0, inst.height - s);
  return first;
}

QString replaceAll(QString s, const QString& token, const QString& by) { return s.replace(token, by); }

class Run {
 public:
  // `pageCount` is the "{pages}" text when the count is known before the pages go out; empty,
  // the pages keep the mark and the caller fills it in.
  Run(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const RunOptions& options,
      Sink& sink, QString pageCount = {})
      : layout_(layout),
        cursor_(cursor),
        options_(options),
        compiled_(layout, session, cursor),
        format_(session),
        sheet_(layout),
        sink_(sink),
        keepPages_(sink.wantsPages()),
        keepRows_(sink.wantsRows()),
        pageCount_(std::move(pageCount)) {
    title_ = QString::fromStdString(options.title.empty() ? layout.title : options.title);
    int32_t day = options.workingDate != 0 ? options.workingDate : session.today();
    date_ = QString::fromStdString(displayText(format_.dtoc(day), compiled_.codePage()));
    doc_.layoutName = layout.name;
    doc_.title = title_.toStdString();
    doc_.setup = layout.page;
    doc_.size = pageSize(layout.page);
    doc_.columns = std::max(1, sheet_.columns());
    footerTop_ = doc_.size.height - layout.page.marginBottom - layout.pageFooter.height;
  }

  // Lays the report out into the sink; returns the number of pages.
  int run() {
    begin();
    while (step()) {
    }
    return pageNo_;
  }

  // The same a piece at a time: begin() starts the first page, each step() lays out one row
  // (or, after the last, the ending) and says whether more is to come.
  void begin();
  bool step();
  bool complete() const { return complete_; }
  int pages() const { return pageNo_; }

 private:
  Instance build(CompiledBand& band, std::vector<Evaluated>* values);
  void putBand(CompiledBand& band, SheetRow::Kind kind, int level);
  void place(Instance inst);
  void append(const Instance& inst, double at);
  void startPage();
  void endPage();
  void newPage() {
    endPage();
    startPage();
  }
  void emitRow(SheetRow row) {
    if (keepRows_) sink_.row(std::move(row));
  }
  void groupHeaders(size_t from);
  void groupFooters(size_t from);
  QString labelText(const std::string& text) const;
  QImage picture(const std::string& file, QRectF& rect) const;

  const Layout& layout_;
  xbase::Cursor& cursor_;
  RunOptions options_;
  CompiledLayout compiled_;
  Formatter format_;
  Measurer measure_;
  SheetMap sheet_;
  Document doc_;  // the set-up only: pages and rows go to the sink
  QString title_, date_;
  Sink& sink_;
  bool keepPages_, keepRows_;
  QString pageCount_;
  Page page_;  // the page being laid out
  int pageNo_ = 0;

  // Where the row loop stands between steps.
  std::vector<xbase::Value> keys_;  // the group values of the previous row
  bool firstRow_ = true, complete_ = false;
  int64_t previous_ = 0;

  double y_ = 0, bodyTop_ = 0, footerTop_ = 0;
  bool bodyEmpty_ = true;
  size_t repeatDepth_ = 0;  // groups in effect, whose headers a continued page repeats
};

QString Run::labelText(const std::string& text) const {
  QString s = QString::fromStdString(text);
  if (!s.contains(QLatin1Char('{'))) return s;
  s = replaceAll(s, QStringLiteral("{pages}"), kPagesMark);
  s = replaceAll(s, QStringLiteral("{page}"), QString::number(pageNo_));
  s = replaceAll(s, QStringLiteral("{date}"), date_);
  s = replaceAll(s, QStringLiteral("{title}"), title_);
  return s;
}

// The picture of a file, fitted into `rect` with its proportions kept; a file that is missing
// or not a picture leaves the space blank.
QImage Run::picture(const std::string& file, QRectF& rect) const {
  QString path = QString::fromStdString(file).trimmed();
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.isEmpty()) return {};
  if (QFileInfo(path).isRelative()) {
    QString base = options_.pictureFolder.empty() ? QDir::currentPath() : QString::fromStdString(options_.pictureFolder);
    path = QDir(base).filePath(path);
  }
  QImage img(QDir::cleanPath(path));
  if (img.isNull() || rect.width() <= 0 || rect.height() <= 0) return {};
  double scale = std::min(rect.width() / img.width(), rect.height() / img.height());
  QSizeF size(img.width() * scale, img.height() * scale);
  QRectF fitted(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2,
                size.width(), size.height());
  rect = fitted;
  // More than 300 dots per inch of the printed size adds nothing but bytes.
  QSize most(int(size.width() * 300 / 72) + 1, int(size.height() * 300 / 72) + 1);
  if (img.width() > most.width() || img.height() > most.height())
    img = img.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return img;
}

Instance Run::build(CompiledBand& band, std::vector<Evaluated>* values) {
  Instance inst;
  const Band& b = *band.band;
  if (b.empty() || !compiled_.printed(band)) return inst;
  inst.height = b.height;

  // First every element's value, so that stretching text knows how much it grows.
  struct Work {
    Evaluated v;
    std::vector<QString> lines;
    double lineHeight = 0, growth = 0;
  };
  std::vector<Work> work(band.elements.size());
  for (size_t i = 0; i < band.elements.size(); ++i) {
    CompiledElement& ce = band.elements[i];
    const Element& e = *ce.element;
    Work& w = work[i];
    w.v.printed = compiled_.printed(ce);
    if (!w.v.printed) continue;
    if (e.kind == Element::Kind::Text) {
      w.v.text = labelText(e.text);
    } else if (e.kind == Element::Kind::Field) {
      w.v.raw = compiled_.value(ce);
      std::string bytes;
      try {
        bytes = format_.transform(w.v.raw, ce.picture);
      } catch (const std::exception& ex) {
        compiled_.fail(ce.where + " (picture '" + e.picture + "')", e.expression, ex);
      }
      w.v.text = QString::fromStdString(displayText(bytes, compiled_.codePage()));
      bool date = w.v.raw.type() == xbase::Value::Type::Date || w.v.raw.type() == xbase::Value::Type::DateTime;
      if (date && w.v.raw.julian() == 0 && e.picture.empty()) w.v.text.clear();  // no "  /  /" for no date
    }
    if (e.kind == Element::Kind::Text || e.kind == Element::Kind::Field) {
      w.lineHeight = measure_.lineHeight(e.font);
      if (e.stretch) {
        w.lines = measure_.wrap(w.v.text, e.font, e.width);
        double h = w.lineHeight * double(w.lines.size());
        w.growth = std::max(0.0, h - std::max(e.height, w.lineHeight));  // height 0 is one line
        inst.splittable = true;
      }
    }
  }

  // Then the items; an element below a stretching one moves down with it.
  double growth = 0;
  std::vector<std::pair<size_t, double>> followers;  // boxes and lines that grow with the band
  for (size_t i = 0; i < band.elements.size(); ++i) {
    const Element& e = *band.elements[i].element;
    Work& w = work[i];
    if (!w.v.printed) continue;
    double shift = 0;
    for (size_t k = 0; k < band.elements.size(); ++k) {
      const Element& s = *band.elements[k].element;
      double below = s.y + std::max(s.height, work[k].lineHeight);
      if (k != i && work[k].growth > 0 && e.y >= below - kEps) shift = std::max(shift, work[k].growth);
    }
    double y = e.y + shift;
    Primitive p;
    p.font = e.font;
    p.align = e.align;
    p.pen = e.pen;
    switch (e.kind) {
      case Element::Kind::Text:
      case Element::Kind::Field:
        p.kind = Primitive::Kind::Text;
        if (e.stretch) {
          for (size_t n = 0; n < w.lines.size(); ++n) {
            p.rect = QRectF(e.x, y + w.lineHeight * double(n), e.width, w.lineHeight);
            p.text = w.lines[n];
            if (!p.text.isEmpty()) inst.items.push_back(p);
          }
        } else if (!w.v.text.isEmpty()) {
          p.rect = QRectF(e.x, y, e.width, std::max(e.height, w.lineHeight));
          p.text = w.v.text;
          inst.items.push_back(p);
        }
        growth = std::max(growth, shift + w.growth);
        break;
      case Element::Kind::Line:
        p.kind = Primitive::Kind::Line;
        p.rect = QRectF(QPointF(e.x, y), QPointF(e.x + e.width, y + e.height));
        if (e.stretch && e.height > 0) followers.emplace_back(inst.items.size(), shift);
        inst.items.push_back(p);
        break;
      case Element::Kind::Box:
        p.kind = Primitive::Kind::Rect;
        p.rect = QRectF(e.x, y, e.width, e.height);
        if (e.stretch) followers.emplace_back(inst.items.size(), shift);
        inst.items.push_back(p);
        break;
      case Element::Kind::Picture: {
        CompiledElement& ce = band.elements[i];
        std::string file = e.text;
        if (ce.value) file = displayText(compiled_.value(ce).str(), compiled_.codePage());
        p.kind = Primitive::Kind::Image;
        p.rect = QRectF(e.x, y, e.width, e.height);
        p.image = picture(file, p.rect);
        if (!p.image.isNull()) inst.items.push_back(p);
        break;
      }
    }
    growth = std::max(growth, shift);
  }
  inst.height += growth;
  for (auto [item, shift] : followers) {
    QRectF& r = inst.items[item].rect;
    r.setBottom(r.bottom() + std::max(0.0, growth - shift));
  }
  if (values) {
    values->resize(work.size());
    for (size_t i = 0; i < work.size(); ++i) (*values)[i] = std::move(work[i].v);
  }
  return inst;
}

void Run::append(const Instance& inst, double at) {
  if (!keepPages_) return;
  for (const Primitive& p : inst.items) {
    page_.items.push_back(p);
    page_.items.back().rect.translate(layout_.page.marginLeft, at);
  }
}

void Run::startPage() {
  ++pageNo_;
  page_ = Page{};
  Instance header = build(compiled_.pageHeader, nullptr);
  append(header, layout_.page.marginTop);
  y_ = layout_.page.marginTop + std::max(header.height, layout_.pageHeader.height);
  for (size_t i = 0; i < repeatDepth_ && i < compiled_.groups.size(); ++i) {
    if (!compiled_.groups[i].group->repeatHeader) continue;
    Instance h = build(compiled_.groups[i].header, nullptr);
    append(h, y_);
    y_ += h.height;
  }
  bodyTop_ = y_;
  bodyEmpty_ = true;
}

void Run::endPage() {
  Instance footer = build(compiled_.pageFooter, nullptr);
  append(footer, footerTop_);
  if (options_.onPage) options_.onPage(pageNo_, !keepPages_ && !keepRows_);
  if (!keepPages_) return;
  if (!pageCount_.isEmpty())
    for (Primitive& p : page_.items)
      if (p.kind == Primitive::Kind::Text && p.text.contains(kPagesMark)) p.text.replace(kPagesMark, pageCount_);
  sink_.page(std::move(page_));
  page_ = Page{};
}

void Run::place(Instance inst) {
  if (inst.height <= kEps && inst.items.empty()) return;
  for (;;) {
    double avail = footerTop_ - y_;
    if (inst.height <= avail + kEps) {
      append(inst, y_);
      y_ += inst.height;
      bodyEmpty_ = false;
      return;
    }
    if (!bodyEmpty_ && !inst.splittable && inst.height <= footerTop_ - bodyTop_ + kEps) {
      newPage();
      continue;
    }
    double s = avail > kEps ? splitPoint(inst, avail) : 0;
    if (s <= kEps) {
      if (!bodyEmpty_) {
        newPage();
        continue;
      }
      s = avail;  // not even one line fits on an empty page: cut where the page ends
    }
    if (s <= kEps) {  // the page has no room at all: print it over the footer, once
      append(inst, y_);
      y_ += inst.height;
      bodyEmpty_ = false;
      return;
    }
    Instance first = cut(inst, s);
    append(first, y_);
    bodyEmpty_ = false;
    newPage();
  }
}

void Run::putBand(CompiledBand& band, SheetRow::Kind kind, int level) {
  std::vector<Evaluated> values;
  Instance inst = build(band, &values);
  if (keepRows_ && !values.empty()) {
    SheetRow row = sheet_.row(*band.band, values, kind, level);
    bool any = std::any_of(row.cells.begin(), row.cells.end(),
                           [](const SheetCell& c) { return c.kind != SheetCell::Kind::Empty; });
    if (any || kind == SheetRow::Kind::Detail) emitRow(std::move(row));
  }
  place(std::move(inst));
}

void Run::groupHeaders(size_t from) {
  for (size_t i = from; i < compiled_.groups.size(); ++i) {
    CompiledGroup& g = compiled_.groups[i];
    repeatDepth_ = i;
    if (g.group->newPage && !bodyEmpty_) newPage();
    std::vector<Evaluated> values;
    Instance inst = build(g.header, &values);
    // A header is not left alone at the foot of a page.
    if (!bodyEmpty_ && inst.height + layout_.detail.height > footerTop_ - y_ + kEps) newPage();
    if (keepRows_ && !values.empty()) {
      SheetRow row = sheet_.row(*g.header.band, values, SheetRow::Kind::GroupHeader, int(i));
      if (std::any_of(row.cells.begin(), row.cells.end(),
                      [](const SheetCell& c) { return c.kind != SheetCell::Kind::Empty; }))
        emitRow(std::move(row));
    }
    place(std::move(inst));
  }
  repeatDepth_ = compiled_.groups.size();
}

void Run::groupFooters(size_t from) {
  for (size_t i = compiled_.groups.size(); i-- > from;) {
    repeatDepth_ = i + 1;
    putBand(compiled_.groups[i].footer, SheetRow::Kind::GroupFooter, int(i));
  }
  repeatDepth_ = from;
  compiled_.resetTotals(from);
}

void Run::begin() {
  sink_.start(doc_);
  if (keepRows_) emitRow(sheet_.heading());
  cursor_.goTop();  // the first page header sees the first row
  startPage();
  keys_.assign(compiled_.groups.size(), xbase::Value());
  firstRow_ = true;
  complete_ = false;
}

bool Run::step() {
  if (complete_) return false;
  size_t levels = compiled_.groups.size();
  if (!cursor_.eof()) {
    int64_t current = cursor_.recno();
    std::vector<xbase::Value> now(levels);
    for (size_t i = 0; i < levels; ++i) now[i] = compiled_.groupKey(i);
    size_t changed = 0;
    if (!firstRow_) {
      changed = levels;
      for (size_t i = 0; i < levels; ++i)
        if (!(now[i] == keys_[i])) {
          changed = i;
          break;
        }
      if (changed < levels) {
        cursor_.go(previous_);  // footers show the last row of their group
        groupFooters(changed);
        cursor_.go(current);
      }
    }
    if (firstRow_ || changed < levels) groupHeaders(changed);
    keys_ = std::move(now);
    firstRow_ = false;
    compiled_.accumulate();
    putBand(compiled_.detail, SheetRow::Kind::Detail, -1);
    previous_ = current;
    cursor_.skip();
    return true;
  }
  if (!firstRow_) {
    cursor_.go(previous_);
    groupFooters(0);
  }
  repeatDepth_ = 0;
  if (layout_.summaryNewPage && !bodyEmpty_) newPage();
  putBand(compiled_.summary, SheetRow::Kind::Summary, -1);
  endPage();
  complete_ = true;
  return false;
}

// Keeps everything: the Document of render().
class Collect : public Sink {
 public:
  explicit Collect(Document& doc) : doc_(doc) {}
  void start(const Document& head) override { doc_ = head; }
  void page(Page page) override { doc_.pages.push_back(std::move(page)); }
  void row(SheetRow row) override { doc_.rows.push_back(std::move(row)); }

 private:
  Document& doc_;
};

// Keeps nothing: the pass that only counts the pages. Keeps the set-up when asked.
class Discard : public Sink {
 public:
  explicit Discard(Document* head = nullptr) : head_(head) {}
  bool wantsPages() const override { return false; }
  bool wantsRows() const override { return false; }
  void start(const Document& head) override {
    if (head_) *head_ = head;
  }

 private:
  Document* head_;
};

bool usesPageCount(const Band& band) {
  return std::any_of(band.elements.begin(), band.elements.end(), [](const Element& e) {
    return e.kind == Element::Kind::Text && e.text.find("{pages}") != std::string::npos;
  });
}

bool usesPageCount(const Layout& layout) {
  if (usesPageCount(layout.pageHeader) || usesPageCount(layout.pageFooter) || usesPageCount(layout.detail) ||
      usesPageCount(layout.summary))
    return true;
  return std::any_of(layout.groups.begin(), layout.groups.end(),
                     [](const Group& g) { return usesPageCount(g.header) || usesPageCount(g.footer); });
}

void needApplication(const Layout& layout) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw Error("Report layout '" + layout.name + "' cannot be laid out without the application's display");
}

// Runs `body`, giving its failures as Errors that name the layout.
template <typename Body>
void named(const Layout& layout, Body body) {
  try {
    body();
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error("Report layout '" + layout.name + "': " + e.what());
  }
}

template <typename Body>
void guarded(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, Body body) {
  needApplication(layout);
  xbase::PointerGuard guard(cursor);
  named(layout, [&] {
    xbase::SessionBatch batch(session);  // the walk and its relations: one index lock per span
    body();
  });
}

// Keeps the pages a step lays out until the stream gives them.
class Queue : public Sink {
 public:
  bool wantsRows() const override { return false; }
  void start(const Document& head) override { head_ = head; }
  void page(Page page) override { pages_.push_back(std::move(page)); }

  Document head_;
  std::deque<Page> pages_;
};

}  // namespace

Document render(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const RunOptions& options) {
  Document doc;
  guarded(layout, session, cursor, [&] {
    Collect collect(doc);
    Run(layout, session, cursor, options, collect).run();
    // One pass: the count goes into the pages kept.
    QString count = QString::number(doc.pages.size());
    for (Page& page : doc.pages) fillPageCount(page, count);
  });
  return doc;
}

void render(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, Sink& sink,
            const RunOptions& options, int knownPages) {
  guarded(layout, session, cursor, [&] {
    QString count;
    if (sink.wantsPages() && usesPageCount(layout)) {
      if (knownPages <= 0) {
        Discard counting;
        knownPages = Run(layout, session, cursor, options, counting).run();
      }
      count = QString::number(knownPages);
    }
    Run(layout, session, cursor, options, sink, count).run();
  });
}

int countPages(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const RunOptions& options,
               Document* head) {
  int pages = 0;
  guarded(layout, session, cursor, [&] {
    Discard counting(head);
    pages = Run(layout, session, cursor, options, counting).run();
  });
  return pages;
}

void fillPageCount(Page& page, const QString& count) {
  for (Primitive& p : page.items)
    if (p.kind == Primitive::Kind::Text && p.text.contains(kPagesMark)) p.text.replace(kPagesMark, count);
}

struct PageStream::State {
  State(const Layout& l, xbase::DataSession& s, xbase::Cursor& c, const RunOptions& o)
      : layout(l), session(s), cursor(c), options(o) {}

  const Layout& layout;
  xbase::DataSession& session;
  xbase::Cursor& cursor;
  RunOptions options;
  std::optional<xbase::PointerGuard> guard;  // held while the layout runs
  Queue queue;
  std::unique_ptr<Run> run;
  bool started = false, complete = false;
  int count = 0, given = 0;
  // Where the layout left the pointer at the end of a call; a window that moved it between
  // calls does not make the next one skip or repeat rows.
  int64_t at = 0;
  bool atEnd = false;

  void keepPlace() {
    atEnd = cursor.eof();
    at = atEnd ? 0 : cursor.recno();
  }
  void backToPlace() {
    if (atEnd ? cursor.eof() : !cursor.eof() && cursor.recno() == at) return;
    if (!atEnd) {
      cursor.go(at);
      return;
    }
    cursor.goBottom();
    if (!cursor.eof()) cursor.skip(1);
  }

  // The layout is over, completed or not: the run goes and the cursor is put back.
  void close() {
    run.reset();
    guard.reset();
  }
};

PageStream::PageStream(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                       const RunOptions& options)
    : s_(std::make_unique<State>(layout, session, cursor, options)) {}

PageStream::~PageStream() { s_->close(); }

const Document& PageStream::start() {
  if (s_->started) return s_->queue.head_;
  needApplication(s_->layout);
  s_->started = true;
  s_->guard.emplace(s_->cursor);
  try {
    named(s_->layout, [&] {
      xbase::SessionBatch batch(s_->session);
      s_->run = std::make_unique<Run>(s_->layout, s_->session, s_->cursor, s_->options, s_->queue);
      s_->run->begin();
      s_->keepPlace();
    });
  } catch (...) {
    s_->close();
    throw;
  }
  return s_->queue.head_;
}

std::optional<Page> PageStream::nextPage() {
  if (!s_->started) start();
  if (s_->queue.pages_.empty() && s_->run) {
    try {
      named(s_->layout, [&] {
        xbase::SessionBatch batch(s_->session);  // for this slice only: others get in between
        s_->backToPlace();
        while (s_->queue.pages_.empty() && s_->run->step()) {
        }
        if (s_->run->complete()) {
          s_->complete = true;
          s_->count = s_->run->pages();
        } else {
          s_->keepPlace();
        }
      });
    } catch (...) {
      s_->close();
      throw;
    }
    if (s_->complete) s_->close();
  }
  if (s_->queue.pages_.empty()) return std::nullopt;
  Page page = std::move(s_->queue.pages_.front());
  s_->queue.pages_.pop_front();
  ++s_->given;
  return page;
}

void PageStream::stop() {
  s_->close();
  s_->queue.pages_.clear();
}

bool PageStream::finished() const { return s_->started && !s_->run && s_->queue.pages_.empty(); }
bool PageStream::complete() const { return s_->complete; }
int PageStream::pageCount() const { return s_->count; }
int PageStream::pagesGiven() const { return s_->given; }

}  // namespace report
