#include "reports/columnar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <numeric>

#include "data/catalog.h"
#include "platform/report/measure.h"

namespace reports {

namespace {

using report::Element;
using report::FontSpec;

constexpr double kGap = 6;           // points between columns
constexpr double kSizes[] = {9, 8, 7};  // the type sizes tried, largest first

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

// The width in characters of the value a column shows.
int valueChars(const Column& c) {
  if (c.chars > 0) return c.chars;
  if (!c.picture.empty()) return int(c.picture.size());
  size_t dot = c.expression.find('.');
  if (dot != std::string::npos) {
    if (const data::TableDef* t = data::findTable(c.expression.substr(0, dot))) {
      std::string_view field = std::string_view(c.expression).substr(dot + 1);
      for (const xbase::FieldDef& f : t->fields) {
        if (!sameName(f.name, field)) continue;
        switch (f.type) {
          case 'D': return 10;
          case 'T': return 22;
          case 'L': return 1;
          case 'M': return 40;
          case 'I': return 11;
          case 'B': case 'Y': return 20;
          default: return std::max<int>(1, f.length);
        }
      }
    }
  }
  return 20;
}

// Text widths at one type size; without a display the widths are estimated.
class Widths {
 public:
  explicit Widths(double size) : size_(size), measured_(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {}

  double text(const std::string& s, bool bold) {
    FontSpec f{size_, bold, false};
    QString q = QString::fromStdString(s);
    return measured_ ? measure_.width(q, f) + 1 : double(q.size()) * size_ * (bold ? 0.68 : 0.6);
  }
  // A value of `chars` characters: digits for numbers, mixed text for the rest.
  double value(int chars, bool number) {
    static const std::string digits = "0123456789";
    static const std::string mixed = "Main Garage, 1250 County Road 14 North";
    const std::string& sample = number ? digits : mixed;
    return text(sample, false) * chars / double(sample.size());
  }

 private:
  double size_;
  bool measured_;
  report::Measurer measure_;
};

struct Fit {
  double size = 9;
  std::vector<double> widths;
};

double total(const std::vector<double>& w) { return std::accumulate(w.begin(), w.end(), 0.0) + kGap * double(w.size() - 1); }

// The widths at `size` when they fit into `room`: natural widths when they fit, else (when
// `narrow`) the text columns narrowed towards their headings, in proportion to what each can
// give. False when the columns do not fit (then narrowed as far as they go, when `narrow`).
bool fitAt(const std::vector<Column>& columns, double size, double room, bool narrow, Fit& out) {
  Widths w(size);
  std::vector<double> natural, least;
  for (const Column& c : columns) {
    double heading = w.text(c.heading, true);
    double value = w.value(valueChars(c), c.right);
    natural.push_back(std::max(heading, value));
    least.push_back(c.right ? natural.back() : std::max(heading, std::min(value, w.value(8, false))));
  }
  out = Fit{size, natural};
  double excess = total(natural) - room;
  if (excess <= 0.01) return true;
  if (!narrow) return false;
  double give = 0;
  for (size_t i = 0; i < columns.size(); ++i) give += natural[i] - least[i];
  if (give + 0.01 < excess) {
    out.widths = least;  // as narrow as it goes, still too wide
    return false;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    double share = natural[i] - least[i];
    if (share <= 0) continue;
    out.widths[i] = natural[i] - excess * share / give;
  }
  return true;
}

}  // namespace

report::Layout columnarLayout(const std::string& name, const std::string& title, const std::vector<Column>& columns,
                              report::Orientation orientation) {
  report::Layout l;
  l.name = name;
  l.title = title;
  auto room = [&](report::Orientation o) {
    report::PageSetup p = l.page;
    p.orientation = o;
    return report::pageSize(p).width - p.marginLeft - p.marginRight;
  };
  // The set-ups tried, in order: the layout's own orientation in its type or one point
  // smaller, then landscape down to the smallest type, then landscape with text columns narrowed.
  const report::Orientation wide = report::Orientation::Landscape;
  struct Try {
    report::Orientation orientation;
    double size;
    bool narrow;
  };
  std::vector<Try> tries = {{orientation, kSizes[0], false}, {orientation, kSizes[1], false}};
  for (double size : kSizes) tries.push_back({wide, size, false});
  tries.push_back({wide, kSizes[1], true});
  Fit fit;
  bool fitted = false;
  for (const Try& t : tries) {
    if (fitAt(columns, t.size, room(t.orientation), t.narrow, fit)) {
      l.page.orientation = t.orientation;
      fitted = true;
      break;
    }
  }
  if (!fitted) {  // as narrow as the headings allow, on the widest page, in the smallest type
    l.page.orientation = wide;
    fitAt(columns, kSizes[2], room(wide), true, fit);
  }

  const double width = room(l.page.orientation);
  l.pageHeader.height = 58;
  l.pageHeader.elements.push_back(Element::label("{date}", 0, 0, 100));
  l.pageHeader.elements.push_back(Element::label("{title}", 100, 0, width - 200).center().bold().points(12));
  l.pageHeader.elements.push_back(Element::label("Page {page} of {pages}", width - 100, 0, 100).right());
  l.detail.height = fit.size + 5;
  double x = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    double cw = fit.widths[i];
    Element h = Element::label(c.heading, x, 36, cw).bold().points(fit.size);
    // A text longer than the column (or than its estimate) wraps rather than being cut.
    Element f = (c.right ? Element::field(c.expression, x, 0, cw) : Element::memo(c.expression, x, 0, cw))
                    .format(c.picture)
                    .heading(c.heading)
                    .points(fit.size);
    if (c.right) {
      h.right();
      f.right();
    }
    l.pageHeader.elements.push_back(h);
    l.detail.elements.push_back(f);
    x += cw + kGap;
  }
  l.pageHeader.elements.push_back(Element::line(0, 54, width, 54));
  l.summary.height = 24;
  l.summary.elements.push_back(Element::label("Number of records:", 0, 8, 110).bold());
  l.summary.elements.push_back(Element::field("1", 110, 8, 60).total(report::Aggregate::Count).format("99999"));
  return l;
}

}  // namespace reports
