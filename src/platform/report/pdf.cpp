#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <vector>

#include "platform/report/output.h"
#include "platform/report/paint.h"

namespace report {

namespace {

// The writer embeds only the glyphs a document uses and tags the subset's name in its font
// descriptor ("QSAAAA+DejaVuSans"), but names the fonts themselves untagged, so readers take
// them for whole fonts. The font dictionaries get the tagged name, and the cross-reference
// table the offsets moved by it. Anything not laid out as expected is left as it was.
QByteArray tagSubsetFonts(const QByteArray& pdf) {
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

  // Each "/BaseFont /Name" of a tagged font gets the tag; `moved` holds where and by how much.
  QByteArray out;
  std::vector<std::pair<qsizetype, qsizetype>> moved;  // offset in the original, bytes added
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
      moved.emplace_back(start, tagged.size() - plain.size());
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
  if (!ok || xref <= 0 || xref >= pdf.size()) return pdf;
  const qsizetype newXref = xref + shift(xref);
  if (out.mid(newXref, 4) != "xref") return pdf;
  qsizetype line = out.indexOf('\n', newXref) + 1;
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

}  // namespace

Outcome writePdf(const Document& doc, const std::string& path) {
  std::string target;
  Outcome ok = prepareTarget(path, "PDF file", &target);
  if (!ok) return ok;
  auto failed = [&](const QString& reason) {
    return Outcome::failure("The PDF file " + target + " could not be written: " + reason.toStdString());
  };

  QBuffer made;
  made.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&made);
    writer.setResolution(1200);
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setCreator(QStringLiteral("ROADWORK"));
    writer.setPageLayout(pageLayout(doc));
    QPainter painter;
    if (!painter.begin(&writer)) return failed(QStringLiteral("the PDF writer did not start"));
    for (size_t i = 0; i < doc.pages.size(); ++i) {
      if (i > 0 && !writer.newPage()) {
        painter.end();
        return failed(QStringLiteral("a new page could not be started"));
      }
      paintPage(painter, doc, doc.pages[i]);
    }
    painter.end();
  }

  QSaveFile file(QString::fromStdString(target));
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
  file.write(tagSubsetFonts(made.data()));
  if (file.error() != QFileDevice::NoError) {
    QString reason = file.errorString();
    file.cancelWriting();
    return failed(reason);
  }
  if (!file.commit()) return failed(file.errorString());
  return Outcome::success();
}

Outcome makePdf(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const std::string& path,
                const RunOptions& options) {
  Outcome ok = prepareTarget(path, "PDF file");
  if (!ok) return ok;
  try {
    return writePdf(render(layout, session, cursor, options), path);
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
}

}  // namespace report
