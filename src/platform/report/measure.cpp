#include "platform/report/measure.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QTextLayout>
#include <QTextOption>

namespace report {

QFont makeFont(const FontSpec& spec) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(spec.size > 0 ? spec.size : 9);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  // Letter by letter: no ligature glyphs ("fi" as one), whose text a PDF reader gives back as
  // U+FB01 and a search then misses. Measured and painted alike.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

Measurer::Measurer() : device_(1, 1, QImage::Format_RGB32) {
  int dpm = int(kDpi / 0.0254 + 0.5);
  device_.setDotsPerMeterX(dpm);
  device_.setDotsPerMeterY(dpm);
}

double Measurer::lineHeight(const FontSpec& font) {
  auto key = std::make_tuple(font.size, font.bold, font.italic);
  auto it = lineHeights_.find(key);
  if (it != lineHeights_.end()) return it->second;
  QFontMetricsF fm(makeFont(font), &device_);
  double h = fm.lineSpacing() * 72.0 / kDpi;
  lineHeights_.emplace(key, h);
  return h;
}

Measurer::Metrics& Measurer::metricsOf(const FontSpec& font) {
  auto key = std::make_tuple(font.size, font.bold, font.italic);
  auto it = metrics_.find(key);
  if (it == metrics_.end()) it = metrics_.emplace(key, std::make_unique<Metrics>(makeFont(font), &device_)).first;
  return *it->second;
}

std::optional<double> Measurer::latinWidth(Metrics& m, const QString& text) {
  double w = 0;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 256) return std::nullopt;
    double& a = m.advance[u];
    if (a < 0) a = m.metrics.horizontalAdvance(c);
    w += a;
  }
  return w;
}

double Measurer::width(const QString& text, const FontSpec& font) {
  return metricsOf(font).metrics.horizontalAdvance(text) * 72.0 / kDpi;
}

std::vector<QString> Measurer::wrap(const QString& text, const FontSpec& font, double width) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  t.replace(QLatin1Char('\t'), QStringLiteral("    "));
  while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char(' '))) t.chop(1);

  std::vector<QString> lines;
  if (t.isEmpty()) return lines;
  Metrics& m = metricsOf(font);
  double px = std::max(1.0, width * kDpi / 72.0);
  // Most values are one line well inside their box: the sum of the letters' advances tells so
  // without laying the text out (the fonts are neither kerned nor shaped). Text near the edge of
  // its box is laid out as below, so the margin never changes where a line breaks.
  if (!t.contains(QLatin1Char('\n'))) {
    if (std::optional<double> w = latinWidth(m, t); w && *w < px * 0.98) {
      lines.push_back(t);
      return lines;
    }
  }
  const QFont& f = m.font;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
    if (paragraph.trimmed().isEmpty()) {
      lines.emplace_back();
      continue;
    }
    QTextLayout layout(paragraph, f, &device_);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(px);
      QString piece = paragraph.mid(line.textStart(), line.textLength());
      while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
      lines.push_back(piece);
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace report
