#include "platform/report/layout.h"

#include <utility>

namespace report {

namespace {

Element make(Element::Kind kind, double x, double y, double width, double height) {
  Element e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.width = width;
  e.height = height;
  return e;
}

}  // namespace

Element Element::label(std::string text, double x, double y, double width, double height) {
  Element e = make(Kind::Text, x, y, width, height);
  e.text = std::move(text);
  return e;
}

Element Element::field(std::string expression, double x, double y, double width, double height) {
  Element e = make(Kind::Field, x, y, width, height);
  e.expression = std::move(expression);
  return e;
}

Element Element::memo(std::string expression, double x, double y, double width, double height) {
  Element e = field(std::move(expression), x, y, width, height);
  e.stretch = true;
  return e;
}

Element Element::line(double x1, double y1, double x2, double y2) {
  return make(Kind::Line, x1, y1, x2 - x1, y2 - y1);
}

Element Element::box(double x, double y, double width, double height) {
  return make(Kind::Box, x, y, width, height);
}

Element Element::image(std::string file, double x, double y, double width, double height) {
  Element e = make(Kind::Picture, x, y, width, height);
  e.text = std::move(file);
  return e;
}

Element Element::imageFrom(std::string expression, double x, double y, double width, double height) {
  Element e = make(Kind::Picture, x, y, width, height);
  e.expression = std::move(expression);
  return e;
}

PageSize pageSize(const PageSetup& page) {
  PageSize s;
  switch (page.paper) {
    case Paper::Letter: s = {612, 792}; break;
    case Paper::Legal: s = {612, 1008}; break;
    case Paper::A4: s = {595.28, 841.89}; break;
  }
  if (page.orientation == Orientation::Landscape) std::swap(s.width, s.height);
  return s;
}

std::string foldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void LayoutRegistry::add(Layout layout) {
  if (layout.name.empty()) throw Error("A report layout needs a name");
  std::string key = foldCase(layout.name);
  byName_.insert_or_assign(std::move(key), std::move(layout));
}

const Layout* LayoutRegistry::find(std::string_view name) const {
  auto it = byName_.find(foldCase(name));
  return it == byName_.end() ? nullptr : &it->second;
}

const Layout& LayoutRegistry::get(std::string_view name) const {
  if (const Layout* l = find(name)) return *l;
  throw Error("Report layout '" + std::string(name) + "' is not defined");
}

std::vector<std::string> LayoutRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(byName_.size());
  for (const auto& [key, layout] : byName_) out.push_back(layout.name);
  return out;
}

}  // namespace report
