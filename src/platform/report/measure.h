// Text measurement in points for the report engine: the DejaVu Sans fonts measured on a
// 1200-dpi device, so the layout of a page does not depend on the screen the program runs on.
// Needs a QGuiApplication (the font database).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/report/layout.h"

namespace report {

// The font of an element, as painted and as measured.
QFont makeFont(const FontSpec& spec);

class Measurer {
 public:
  Measurer();
  // Height of one line of the font.
  double lineHeight(const FontSpec& font);
  // Width of the text on one line.
  double width(const QString& text, const FontSpec& font);
  // The text broken into lines no wider than `width`: at line breaks in the text, at word
  // boundaries, and inside a word that is wider than a line.
  std::vector<QString> wrap(const QString& text, const FontSpec& font, double width);

 private:
  // A font's metrics on the device, with the advances of the Latin-1 letters as measured.
  struct Metrics {
    QFont font;
    QFontMetricsF metrics;
    std::array<double, 256> advance;  // device pixels; < 0 until measured
    Metrics(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device) { advance.fill(-1); }
  };
  Metrics& metricsOf(const FontSpec& font);
  // The width of a line of Latin-1 text in device pixels as the sum of its letters' advances;
  // nullopt when it holds another letter.
  std::optional<double> latinWidth(Metrics& m, const QString& text);

  static constexpr double kDpi = 1200;
  QImage device_;
  std::map<std::tuple<double, bool, bool>, double> lineHeights_;
  std::map<std::tuple<double, bool, bool>, std::unique_ptr<Metrics>> metrics_;
};

}  // namespace report
