#include "platform/report/paint.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/report/measure.h"

namespace report {

QPageLayout pageLayout(const Document& doc) {
  QPageSize::PageSizeId id = QPageSize::Letter;
  switch (doc.setup.paper) {
    case Paper::Letter: id = QPageSize::Letter; break;
    case Paper::Legal: id = QPageSize::Legal; break;
    case Paper::A4: id = QPageSize::A4; break;
  }
  QPageLayout::Orientation o =
      doc.setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  return QPageLayout(QPageSize(id), o, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

namespace {

int alignFlags(Align a) {
  switch (a) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

QRectF scaled(const QRectF& r, double k) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); }

}  // namespace

void paintPage(QPainter& painter, const Document& doc, const Page& page) {
  QPaintDevice* dev = painter.device();
  // Device units per point at the device's resolution, where fonts given in points come out
  // right; a page that does not fit the device's paper is scaled down as a whole.
  double natural = dev->logicalDpiX() / 72.0;
  double fit = std::min(dev->width() / doc.size.width, dev->height() / doc.size.height);
  painter.save();
  if (fit > 0 && std::abs(fit / natural - 1) > 1e-3) painter.scale(fit / natural, fit / natural);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // The fonts of the page with their metrics on the device, made once each.
  struct Font {
    FontSpec spec;
    QFont font;
    QFontMetricsF metrics;
  };
  std::deque<Font> fonts;  // stays where it is as it grows
  auto fontOf = [&](const FontSpec& spec) -> const Font& {
    for (const Font& f : fonts)
      if (f.spec.size == spec.size && f.spec.bold == spec.bold && f.spec.italic == spec.italic) return f;
    QFont font = makeFont(spec);
    fonts.push_back(Font{spec, font, QFontMetricsF(font, dev)});
    return fonts.back();
  };
  const Font* current = nullptr;
  painter.setPen(Qt::black);
  for (const Primitive& p : page.items) {
    switch (p.kind) {
      case Primitive::Kind::Text: {
        const Font& f = fontOf(p.font);
        if (current != &f) {
          painter.setFont(f.font);
          current = &f;
        }
        painter.setPen(Qt::black);
        const QRectF box = scaled(p.rect, natural);
        // A line that fits its box is drawn at its baseline straight away; one that does not is
        // clipped to the box by the text layout.
        const double advance = f.metrics.horizontalAdvance(p.text);
        if (advance <= box.width() && f.metrics.height() <= box.height() + 0.5) {
          double x = box.left();
          if (p.align == Align::Right) x = box.right() - advance;
          else if (p.align == Align::Center) x = box.left() + (box.width() - advance) / 2;
          painter.drawText(QPointF(x, box.top() + f.metrics.ascent()), p.text);
        } else {
          painter.drawText(box, Qt::AlignTop | Qt::TextSingleLine | alignFlags(p.align), p.text);
        }
        break;
      }
      case Primitive::Kind::Line: {
        QPen pen(Qt::black, std::max(0.1, p.pen) * natural, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(p.rect.topLeft() * natural, p.rect.bottomRight() * natural);
        break;
      }
      case Primitive::Kind::Rect: {
        QPen pen(Qt::black, std::max(0.1, p.pen) * natural);
        painter.setPen(pen);
        painter.drawRect(scaled(p.rect, natural));
        break;
      }
      case Primitive::Kind::Image:
        painter.drawImage(scaled(p.rect, natural), p.image);
        break;
    }
  }
  painter.restore();
}

}  // namespace report
