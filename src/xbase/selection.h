// A selection: the rows of a table that pass a test, in a stable order of some of their fields,
// kept as an order a cursor walks (the cursor then shows those rows only, in that order). It is
// what a report's result set is when its rows are the table's own rows, unchanged: the table is
// read once in large blocks, the test reads each row's bytes without building values, and only
// the sort keys and record numbers are kept, so a million rows are chosen and ordered in well
// under a second, where copying them into a work table takes many.
//
// The rows are read as they stand when the selection is made; a cursor walking it reads each row
// afresh, so a row another user changes afterwards shows its new values in its old place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.h"
#include "order.h"
#include "table.h"

namespace xbase {

// One row as a selection's test sees it: straight from its bytes.
class RowView {
 public:
  RowView(const Table& table, const char* row, uint32_t recno) : table_(table), row_(row), recno_(recno) {}
  // A character field's stored bytes (trailing blanks included).
  std::string_view text(int field) const { return table_.text(row_, field); }
  // A date's Julian day, 0 when empty.
  int32_t julian(int field) const { return table_.julian(row_, field); }
  std::optional<Decimal> number(int field) const { return table_.number(row_, field); }
  Value get(int field) const { return table_.get(row_, field); }
  bool deleted() const { return row_[0] == '*'; }
  uint32_t recno() const { return recno_; }
  const Table& table() const { return table_; }

 private:
  const Table& table_;
  const char* row_;
  uint32_t recno_;
};

using RowTest = std::function<bool(const RowView&)>;

class Selection : public KeyOrder {
 public:
  struct Options {
    bool skipDeleted = true;  // SET DELETED ON: rows marked deleted are not chosen
    // Called now and then with the rows read so far.
    std::function<void(uint32_t)> progress;
  };

  // Chooses the committed rows of `table` passing `test` (every row when empty) and orders them
  // by the fields `orderBy` (ascending; texts by their bytes, numbers and dates by value, an
  // empty date or number first among its kind; equal keys keep their record order). A memo or
  // general field cannot order rows: errc::invalid.
  Selection(const Table& table, const RowTest& test, const std::vector<int>& orderBy, const Options& options);
  Selection(const Table& table, const RowTest& test, const std::vector<int>& orderBy)
      : Selection(table, test, orderBy, Options{}) {}

  // The rows chosen, in order.
  size_t size() const { return rows_.size(); }
  const std::vector<uint32_t>& rows() const { return rows_; }

  std::string name() const override { return "selection"; }
  bool descending() const override { return false; }
  std::optional<OrderEntry> first() override;
  std::optional<OrderEntry> last() override;
  std::optional<OrderEntry> after(const OrderEntry& at) override;
  std::optional<OrderEntry> before(const OrderEntry& at) override;
  std::optional<OrderEntry> lowerBound(const std::string& key) override;
  // A row's place in the selection; nullopt for a row not chosen.
  std::optional<std::string> keyOf(const char* row, uint32_t recno) override;
  // A selection has no search key: SEEK on it is refused (errc::invalid).
  std::string seekKey(const Value& v) override;

 private:
  std::optional<OrderEntry> entryAt(size_t rank) const;
  static std::string rankKey(uint32_t rank);
  static std::optional<size_t> rankOf(const std::string& key);

  std::vector<uint32_t> rows_;   // record numbers in order
  std::vector<uint32_t> place_;  // by record number: 1 + rank, 0 when not chosen
};

// Opens another handle of `from`'s table, read-only, as `alias` in `session`, ordered by
// `selection`: the cursor shows the chosen rows in their order (its relations and settings are
// its own). The handle sees the table as another user would; closing it closes only it.
class Cursor;
class DataSession;
Cursor& openSelection(DataSession& session, const Cursor& from, std::shared_ptr<Selection> selection,
                      const std::string& alias);

}  // namespace xbase
