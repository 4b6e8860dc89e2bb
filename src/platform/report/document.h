// A rendered report: device-independent pages of primitives, and the same rows as a table for
// the spreadsheet. Every output (PDF, printer, preview, spreadsheet) is made from one Document,
// so they all show the same pages and rows.
//
// Coordinates are points (1/72 inch) from the top left corner of the paper.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "xbase/decimal.h"

namespace report {

struct Primitive {
  enum class Kind { Text, Line, Rect, Image };

  Kind kind = Kind::Text;
  QRectF rect;     // Text, Rect, Image: the box; Line: from topLeft to bottomRight
  QString text;    // Text: one line, UTF-8 decoded
  FontSpec font;   // Text
  Align align = Align::Left;
  double pen = 0.5;  // Line, Rect
  QImage image;      // Image, already scaled into rect's proportions
};

struct Page {
  std::vector<Primitive> items;
};

// One cell of the spreadsheet: typed, so numbers and dates stay numbers and dates there.
struct SheetCell {
  enum class Kind { Empty, Text, Number, Date, DateTime, Logical };

  Kind kind = Kind::Empty;
  std::string text;  // UTF-8; Text
  xbase::Decimal number;
  int decimals = 0;     // Number: decimals shown
  int32_t julian = 0;   // Date, DateTime (0 = empty)
  int32_t ms = 0;       // DateTime
  bool flag = false;    // Logical
};

struct SheetRow {
  enum class Kind { Heading, GroupHeader, Detail, GroupFooter, Summary };

  Kind kind = Kind::Detail;
  int level = 0;  // group level of a group header or footer
  std::vector<SheetCell> cells;
};

struct Document {
  std::string layoutName;
  std::string title;
  PageSetup setup;
  PageSize size;  // points, orientation applied
  std::vector<Page> pages;
  std::vector<SheetRow> rows;  // the heading row first, then the bands in print order
  int columns = 0;
};

// The document's set-up and title without its pages and rows.
inline Document headOf(const Document& doc) {
  Document head;
  head.layoutName = doc.layoutName;
  head.title = doc.title;
  head.setup = doc.setup;
  head.size = doc.size;
  head.columns = doc.columns;
  return head;
}

}  // namespace report
