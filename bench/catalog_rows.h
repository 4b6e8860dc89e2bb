// Generated rows of a catalogue table, for the benchmarks that use the system's own table
// structures (src/data): the table with every tag of the catalogue in the table engine, and the
// same columns with an index per tag in SQLite.
//
// Field f of row i is a function of (seed, i, f) alone, so both engines get the same values
// and no row is held in memory: texts come from a pool of plausible lengths per field, numbers
// fill about half their width, dates fall in 2000-2024, memo fields stay empty. A field can be
// given its own values (the numbers that join two tables).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalog.h"
#include "xbase/table.h"
#include "xbase/value.h"

namespace bench {

class CatalogRows {
 public:
  CatalogRows(const data::TableDef& def, uint64_t seed);

  const data::TableDef& def() const { return def_; }
  int field(std::string_view name) const;  // std::logic_error when the table has no such field
  // Row i's value of a numeric field is number(i) (a whole number).
  void setNumbers(std::string_view name, std::function<int64_t(uint32_t row)> number);

  xbase::Value value(uint32_t row, int field) const;
  // Binds row i to an INSERT of every column (insertSql), as SQLite stores it: texts without
  // their trailing blanks, whole numbers as integers, others as reals, dates as Julian day
  // numbers, empty dates and memos as NULL.
  void bind(sqlite3_stmt* s, uint32_t row) const;

  std::string createSql() const;
  std::string insertSql() const;
  // One CREATE INDEX per tag, on the fields its key names, in the order it names them.
  std::vector<std::string> indexSql() const;

 private:
  uint64_t hash(uint32_t row, int field) const;

  const data::TableDef& def_;
  uint64_t seed_;
  std::vector<std::vector<std::string>> pools_;  // per field: the texts of a character field
  std::vector<std::function<int64_t(uint32_t)>> numbers_;
};

// Loads rows [0, n) into a new table in the site layout (FoxPro 2.x) and builds every tag of the
// catalogue after the rows; into a new SQLite table in one transaction, then its indexes.
void loadOurs(const CatalogRows& rows, const std::string& dbf, uint32_t n);
void loadSqlite(const CatalogRows& rows, const std::string& db, uint32_t n);

}  // namespace bench
