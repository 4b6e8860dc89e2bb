#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/report/output.h"
#include "platform/report/paint.h"

namespace report {

namespace {

// The writer embeds only the glyphs a document uses and tags the subset's name in its font
// descriptor ("QSAAAA+DejaVuSans"), but names the fonts themselves untagged, so readers take
// them for whole fonts. The font dictionaries get the tagged name, and the cross-reference
// table the offsets moved by it. Anything not laid out as expected is left as it was.
//
// The fonts, their descriptors and the cross-reference table are written after the last page,
// so only the file's tail from the first font name on is read: `tail` starts at offset `base`
// of the file. Returns the new tail, or `tail` itself when nothing changes.
QByteArray tagSubsetFonts(const QByteArray& tail, qsizetype base) {
  const QByteArray& pdf = tail;
  // Untagged name -> tagged name, from the descriptors.
  std::vector<std::pair<QByteArray, QByteArray>> names;
  const QByteArray fontName("/FontName /");
  for (qsizetype at = pdf.indexOf(fontName); at >= 0; at = pdf.indexOf(fontName, at + 1)) {
    qsizetype start = at + fontName.size(), end = start;
    while (end < pdf.size() && !QByteArrayView(" \r\n/<>[]()").contains(pdf.at(end))) ++end;
    QByteArray tagged = pdf.mid(start, end - start);
    if (tagged.size() > 7 && tagged.at(6) == '+') names.emplace_back(tagged.mid(7), tagged);
  }
  if (names.empty()) return pdf;

  // Each "/BaseFont /Name" of a tagged font gets the tag; `moved` holds where (in the file) and
  // by how much.
  QByteArray out;
  std::vector<std::pair<qsizetype, qsizetype>> moved;  // offset in the original file, bytes added
  const QByteArray baseFont("/BaseFont /");
  qsizetype copied = 0;
  for (qsizetype at = pdf.indexOf(baseFont); at >= 0; at = pdf.indexOf(baseFont, at + 1)) {
    qsizetype start = at + baseFont.size(), end = start;
    while (end < pdf.size() && !QByteArrayView(" \r\n/<>[]()").contains(pdf.at(end))) ++end;
    const QByteArray name = pdf.mid(start, end - start);
    for (const auto& [plain, tagged] : names) {
      if (name != plain) continue;
      out += pdf.mid(copied, start - copied);
      out += tagged;
      copied = end;
      moved.emplace_back(base + start, tagged.size() - plain.size());
      break;
    }
  }
  if (moved.empty()) return pdf;
  out += pdf.mid(copied);
  auto shift = [&](qsizetype offset) {
    qsizetype d = 0;
    for (const auto& [where, by] : moved)
      if (where < offset) d += by;
    return d;
  };

  // One cross-reference table of fixed-width entries, found through startxref.
  const qsizetype sx = out.lastIndexOf("startxref");
  if (sx < 0) return pdf;
  qsizetype p = sx + 9;
  while (p < out.size() && (out.at(p) == '\r' || out.at(p) == '\n' || out.at(p) == ' ')) ++p;
  qsizetype q = p;
  while (q < out.size() && out.at(q) >= '0' && out.at(q) <= '9') ++q;
  bool ok = false;
  const qsizetype xref = out.mid(p, q - p).toLongLong(&ok);
  if (!ok || xref < base || xref >= base + pdf.size()) return pdf;
  const qsizetype newXref = xref + shift(xref);
  if (out.mid(newXref - base, 4) != "xref") return pdf;
  qsizetype line = out.indexOf('\n', newXref - base) + 1;
  const qsizetype header = out.indexOf('\n', line);
  if (line <= 0 || header < 0) return pdf;
  const QList<QByteArray> counts = out.mid(line, header - line).trimmed().split(' ');
  if (counts.size() != 2) return pdf;
  const qsizetype entries = counts[1].toLongLong(&ok);
  if (!ok) return pdf;
  for (qsizetype i = 0, e = header + 1; i < entries; ++i, e += 20) {
    if (e + 18 > out.size() || out.at(e + 10) != ' ') return pdf;
    if (out.at(e + 17) != 'n') continue;
    const qsizetype offset = out.mid(e, 10).toLongLong(&ok);
    if (!ok) return pdf;
    out.replace(e, 10, QByteArray::number(offset + shift(offset)).rightJustified(10, '0'));
  }
  out.replace(p, q - p, QByteArray::number(newXref));
  return out;
}

// Where the first font name of the file starts (the fonts' part of the file), or -1.
qsizetype fontsStart(QFile& file) {
  static const QByteArray marks[] = {QByteArray("/FontName /"), QByteArray("/BaseFont /")};
  constexpr qsizetype kChunk = 1 << 20, kOverlap = 16;
  if (!file.seek(0)) return -1;
  qsizetype at = 0;
  QByteArray buf;
  for (;;) {
    QByteArray more = file.read(kChunk);
    if (more.isEmpty()) return -1;
    buf += more;
    qsizetype found = -1;
    for (const QByteArray& m : marks) {
      qsizetype i = buf.indexOf(m);
      if (i >= 0 && (found < 0 || i < found)) found = i;
    }
    if (found >= 0) return at + found;
    qsizetype keep = std::min<qsizetype>(kOverlap, buf.size());
    at += buf.size() - keep;
    buf = buf.right(keep);
  }
}

// A PDF file written a page at a time: the pages go straight to a file beside the target, which
// replaces the target only when it is complete. Failures throw Error naming the file.
class PdfFile : public Sink {
 public:
  explicit PdfFile(std::string target) : target_(std::move(target)) {}
  ~PdfFile() override {
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    if (file_.isOpen()) file_.close();
    if (!done_ && !file_.fileName().isEmpty()) file_.remove();
  }
  bool wantsRows() const override { return false; }

  void start(const Document& head) override {
    head_ = head;
    QFileInfo info(QString::fromStdString(target_));
    file_.setFileName(info.absoluteDir().filePath(QStringLiteral(".~") +
                                                  QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                                  QStringLiteral(".pdf")));
    if (!file_.open(QIODevice::ReadWrite | QIODevice::NewOnly)) fail(file_.errorString());
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(1200);
    writer_->setTitle(QString::fromStdString(head.title));
    writer_->setCreator(QStringLiteral("ROADWORK"));
    writer_->setPageLayout(pageLayout(head));
    if (!painter_.begin(writer_.get())) fail(QStringLiteral("the PDF writer did not start"));
  }

  void page(Page page) override {
    if (pages_ > 0 && !writer_->newPage()) fail(QStringLiteral("a new page could not be started"));
    paintPage(painter_, head_, page);
    ++pages_;
    if (file_.error() != QFileDevice::NoError) fail(file_.errorString());
  }

  // Ends the file and puts it in the target's place.
  void finish() {
    painter_.end();
    writer_.reset();
    if (file_.error() != QFileDevice::NoError) fail(file_.errorString());
    file_.flush();
    qsizetype base = fontsStart(file_);
    if (base >= 0 && file_.seek(base)) {
      QByteArray tail = file_.readAll();
      QByteArray tagged = tagSubsetFonts(tail, base);
      if (tagged.size() != tail.size() || tagged != tail) {
        if (!file_.seek(base) || file_.write(tagged) != tagged.size() || !file_.resize(base + tagged.size()))
          fail(file_.errorString());
      }
    }
    if (!file_.flush()) fail(file_.errorString());
    file_.close();
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(file_.fileName()).toStdString(),
                            QFile::encodeName(QString::fromStdString(target_)).toStdString(), ec);
    if (ec) fail(QString::fromStdString(ec.message()));
    done_ = true;
  }

 private:
  [[noreturn]] void fail(const QString& reason) {
    throw Error("The PDF file " + target_ + " could not be written: " + reason.toStdString());
  }

  std::string target_;
  Document head_;
  QFile file_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  int pages_ = 0;
  bool done_ = false;
};

}  // namespace

Outcome writePdf(const Document& doc, const std::string& path) {
  std::string target;
  Outcome ok = prepareTarget(path, "PDF file", &target);
  if (!ok) return ok;
  try {
    PdfFile file(target);
    file.start(headOf(doc));
    for (const Page& page : doc.pages) file.page(page);
    file.finish();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  return Outcome::success();
}

Outcome makePdf(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const std::string& path,
                const RunOptions& options) {
  std::string target;
  Outcome ok = prepareTarget(path, "PDF file", &target);
  if (!ok) return ok;
  try {
    PdfFile file(target);
    render(layout, session, cursor, file, options);
    file.finish();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  return Outcome::success();
}

}  // namespace report
