// Report layouts as data.
//
// A layout is a page set-up and a set of bands: the page header and footer (printed on every
// page), one header and footer per group level, the detail band (once per row of the cursor)
// and the summary band (once, after the last row). Bands hold elements placed in points
// (1/72 inch) from the band's top left corner: constant text, field expressions, lines, boxes
// and pictures. Expressions are xBase expressions compiled over the data session the report
// runs in, so a field of the report's cursor, `alias.field` of a related cursor and the
// program's memory variables are all at hand.
//
// Constant texts may hold the tokens {page}, {pages}, {date} (the working date the caller
// gives, as DTOC writes it) and {title}. A field element with a total (sum, count, average,
// minimum, maximum) shows the total over the detail rows since the start of its group (in a
// group band) or of the report (elsewhere); in a group or report footer that is the group's
// total, in other bands the running total.
//
// Layouts are registered by name in a LayoutRegistry (the program keeps one in its session's
// registry); names are found without regard to case.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Cursor;
class DataSession;
class Value;
}  // namespace xbase

namespace report {

// What the report engine reports: the message names the layout, the element and the expression
// or the file concerned.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

enum class Orientation { Portrait, Landscape };
enum class Paper { Letter, Legal, A4 };
enum class Align { Left, Center, Right };
enum class Aggregate { None, Sum, Count, Average, Minimum, Maximum };

struct FontSpec {
  double size = 9;  // points; the family is always DejaVu Sans
  bool bold = false;
  bool italic = false;
};

struct Element {
  enum class Kind { Text, Field, Line, Box, Picture };

  Kind kind = Kind::Text;
  std::string name;  // for messages; empty: described by kind and position
  double x = 0, y = 0, width = 0, height = 0;  // points; height 0 = one line of the font
  std::string text;        // Text: the constant; Picture: the file (when no expression)
  std::string expression;  // Field: the value; Picture: an expression giving the file
  std::string picture;     // Field: a TRANSFORM picture ("999,999.99", "@!"); empty: plain
  std::string printWhen;   // a logical expression; empty: always printed
  Align align = Align::Left;
  FontSpec font;
  // Field: wraps within its width and grows the band (memo text). Box and vertical Line:
  // grow with the band, so a frame keeps around stretching text.
  bool stretch = false;
  Aggregate aggregate = Aggregate::None;
  std::string resetGroup;  // a total's group by name; empty: the band's own group, else report
  std::string caption;     // the spreadsheet column heading of a detail field
  std::string onceKey;     // a total's key expression: each value of it counts once
  double pen = 0.5;        // Line, Box: line width in points

  static Element label(std::string text, double x, double y, double width, double height = 0);
  static Element field(std::string expression, double x, double y, double width, double height = 0);
  // A field that wraps and stretches: memo text.
  static Element memo(std::string expression, double x, double y, double width, double height = 0);
  static Element line(double x1, double y1, double x2, double y2);
  static Element box(double x, double y, double width, double height);
  static Element image(std::string file, double x, double y, double width, double height);
  static Element imageFrom(std::string expression, double x, double y, double width, double height);

  Element& right() { return align = Align::Right, *this; }
  Element& center() { return align = Align::Center, *this; }
  Element& bold(bool on = true) { return font.bold = on, *this; }
  Element& italic(bool on = true) { return font.italic = on, *this; }
  Element& points(double size) { return font.size = size, *this; }
  Element& format(std::string pic) { return picture = std::move(pic), *this; }
  Element& when(std::string condition) { return printWhen = std::move(condition), *this; }
  Element& total(Aggregate a, std::string group = {}) {
    aggregate = a;
    resetGroup = std::move(group);
    return *this;
  }
  // The total counts the value once for each value of `keyExpression` ("recnum").
  Element& oncePer(std::string keyExpression) { return onceKey = std::move(keyExpression), *this; }
  Element& heading(std::string columnCaption) { return caption = std::move(columnCaption), *this; }
  Element& named(std::string n) { return name = std::move(n), *this; }
  Element& lineWidth(double points) { return pen = points, *this; }
  Element& stretching(bool on = true) { return stretch = on, *this; }
};

struct Band {
  double height = 0;  // points; stretching elements make an instance taller
  std::vector<Element> elements;
  std::string printWhen;  // the whole band; empty: always

  bool empty() const { return height <= 0 && elements.empty(); }
};

// A group key worked out by the program on the cursor's current row.
using GroupKey = std::function<xbase::Value(xbase::DataSession&, xbase::Cursor&)>;

struct Group {
  std::string name;
  std::string expression;  // a new group starts where its value changes
  GroupKey key;            // used in place of the expression when given
  Band header, footer;
  bool newPage = false;       // each group starts on a new page
  bool repeatHeader = false;  // its header is printed again at the top of a continued page
};

struct PageSetup {
  Paper paper = Paper::Letter;
  Orientation orientation = Orientation::Portrait;
  double marginLeft = 36, marginRight = 36, marginTop = 36, marginBottom = 36;  // points
};

struct Layout {
  std::string name;
  std::string title;  // the {title} token, unless the run gives one
  PageSetup page;
  Band pageHeader, pageFooter;
  std::vector<Group> groups;  // outermost first
  Band detail;
  Band summary;
  bool summaryNewPage = false;
};

// Page size in points for the set-up, orientation applied.
struct PageSize {
  double width = 0, height = 0;
};
PageSize pageSize(const PageSetup& page);

// Lower-case ASCII, for names compared without regard to case.
std::string foldCase(std::string_view s);

class LayoutRegistry {
 public:
  // Adds the layout, replacing one of the same name. Throws Error for an empty name.
  void add(Layout layout);
  const Layout* find(std::string_view name) const;
  // As find; throws Error "Report layout 'x' is not defined" when absent.
  const Layout& get(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;  // as registered, in name order

 private:
  std::map<std::string, Layout, std::less<>> byName_;  // folded name -> layout
};

}  // namespace report
