// One table of a site being made: created from its catalogue entry, filled row by row through an
// exclusive handle, and given its index tags once at the end.
//
// Every table is written in the older FoxPro 2.x layout (version 0x03, or 0xF5 with memo fields,
// whose pointers take 10 bytes there), the layout System Update writes: so a live table and its
// shipped copy have the same record length and an update of a new site migrates nothing, and
// sibling programs of that generation can open them. Live tables carry every tag of the
// catalogue in their structural index, made when the table is finished, each by one sort over
// all its rows: the rows are appended with no index, so that appending a million rows does not
// update a dozen trees row by row. Shipped tables (the update folder's) have no index.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/catalog.h"
#include "xbase/table.h"
#include "xbase/value.h"

namespace site {

enum class Layout { Live, Shipped };

class SiteTable {
 public:
  SiteTable(const data::TableDef& def, std::string path, Layout layout);
  ~SiteTable();
  SiteTable(const SiteTable&) = delete;
  SiteTable& operator=(const SiteTable&) = delete;

  const data::TableDef& def() const { return def_; }
  const std::string& path() const { return path_; }
  uint32_t rows() const { return rows_; }

  // The field's position; a name the table lacks is a fault of the caller (std::logic_error).
  int field(std::string_view name) const;

  // Row building: begin() starts a blank row, the setters fill it, append() adds it. Texts
  // longer than a character field are cut to its width.
  SiteTable& begin();
  SiteTable& set(int field, const xbase::Value& v);
  SiteTable& text(int field, std::string_view s);
  SiteTable& number(int field, const xbase::Decimal& d) { return set(field, xbase::Value::number(d)); }
  SiteTable& date(int field, int32_t julian) { return set(field, xbase::Value::date(julian)); }
  SiteTable& text(std::string_view name, std::string_view s) { return text(field(name), s); }
  SiteTable& number(std::string_view name, const xbase::Decimal& d) { return number(field(name), d); }
  SiteTable& date(std::string_view name, int32_t julian) { return date(field(name), julian); }
  void append();

  // Appends the rows the catalogue ships the table with.
  void appendStartRows();

  // Writes what is pending, builds the tags over every row and closes the table.
  void finish();

 private:
  const data::TableDef& def_;
  std::string path_;
  Layout layout_;
  std::unique_ptr<xbase::Table> table_;
  std::unordered_map<std::string, int> byName_;
  xbase::Table::Record blank_, row_;
  uint32_t rows_ = 0;
};

// The tables of a site being made, by catalogue name.
using Tables = std::map<std::string, std::unique_ptr<SiteTable>, std::less<>>;
// A fault of the caller (std::logic_error) when the site has no such table.
SiteTable& table(Tables& tables, std::string_view name);

}  // namespace site
