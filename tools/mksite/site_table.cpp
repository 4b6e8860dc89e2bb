#include "site_table.h"

#include <stdexcept>

#include "site.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace site {

using xbase::Value;

namespace {

xbase::TagSpec specOf(const data::TagDef& t) {
  xbase::TagSpec s;
  s.name = t.name;
  s.key = t.key;
  s.forExpr = t.forExpr;
  s.descending = t.descending;
  s.unique = t.unique;
  s.candidate = t.candidate;
  return s;
}

// A start row's value text as a value of the field's type.
Value startValue(const data::TableDef& def, const xbase::FieldDef& f, const std::string& text) {
  switch (f.type) {
    case 'N':
    case 'F': {
      auto d = xbase::Decimal::parse(text);
      if (!d) throw std::logic_error("catalogue: " + def.name + "." + f.name + " starts as " + text);
      return Value::number(*d);
    }
    case 'I': return Value::integer(int32_t(std::stol(text)));
    case 'D': return Value::date(xbase::julianFromDtos(text));
    case 'L': return Value::logical(text == "T" || text == "Y");
    default: return Value::character(text);
  }
}

}  // namespace

SiteTable::SiteTable(const data::TableDef& def, std::string path, Layout layout)
    : def_(def), path_(std::move(path)), layout_(layout) {
  xbase::CreateOptions options;
  options.version = 0x03;  // FoxPro 2.x; 0xF5 when the table has memo fields
  table_ = xbase::Table::create(path_, def.fields, options);
  for (int i = 0; i < table_->fieldCount(); ++i) byName_[xbase::lowerAscii(table_->field(i).name)] = i;
  blank_ = table_->blankRecord();
}

SiteTable::~SiteTable() = default;

SiteTable& table(Tables& tables, std::string_view name) {
  auto it = tables.find(name);
  if (it == tables.end()) throw std::logic_error("the site has no table " + std::string(name));
  return *it->second;
}

int SiteTable::field(std::string_view name) const {
  auto it = byName_.find(xbase::lowerAscii(name));
  if (it == byName_.end()) throw std::logic_error(def_.name + " has no field " + std::string(name));
  return it->second;
}

SiteTable& SiteTable::begin() {
  row_ = blank_;
  return *this;
}

SiteTable& SiteTable::set(int f, const Value& v) {
  table_->set(row_, f, v);
  return *this;
}

SiteTable& SiteTable::text(int f, std::string_view s) {
  const xbase::FieldDef& d = table_->field(f);
  if (d.type == 'C' && s.size() > d.length) s = s.substr(0, d.length);
  return set(f, Value::character(std::string(s)));
}

void SiteTable::append() {
  checkStop();
  table_->append(row_);
  ++rows_;
}

void SiteTable::appendStartRows() {
  for (const data::StartRow& r : def_.startRows) {
    begin();
    for (const auto& [name, text] : r.values) {
      int f = field(name);
      set(f, startValue(def_, table_->field(f), text));
    }
    append();
  }
}

void SiteTable::finish() {
  table_->flush();
  if (layout_ == Layout::Live && !def_.tags.empty()) {
    // The rows went in without an index; each tag is now built by one sort of its keys.
    auto& index = table_->index();
    for (const data::TagDef& t : def_.tags) index.createTag(specOf(t));
    index.flush();
  }
  table_->close();
  table_.reset();
}

}  // namespace site
