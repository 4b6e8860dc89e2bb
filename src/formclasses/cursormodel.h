// A Qt table model over an engine cursor: the rows the cursor shows, in its order and under
// its filter (and, for a grid linked to a parent row, only the rows a test accepts), with the
// buffered changes of the session.
//
// Rows are found lazily: the model knows the rows it has walked to so far and walks on in
// batches when the view scrolls towards the end (canFetchMore/fetchMore), so a grid over a
// table of 100,000 rows opens after reading one batch. It keeps a map from record number to
// row. Field values are read a segment of rows at a time and kept in a cache of a bounded
// number of segments. Walking and reading put the cursor's pointer back where it stood;
// committed rows without a pending change are read straight from the table without moving it.
//
// A row the engine cannot read (a damaged field, a row cut off the end of the file, a row its
// test fails on) stays in the grid, marked: its first cell says it cannot be read, its tool tip
// gives the engine's message, and rowProblem() tells it. The walk goes on past it in record
// order; in an index order a row that stops the walk ends the list there.
//
// The model does not watch the cursor: its owner calls reload() after the rows, the order or
// the filter changed, and refreshRows() after values changed in place.
#pragma once

#include <QAbstractTableModel>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formclasses/masks.h"
#include "xbase/cursor.h"

namespace formclasses {

class CursorTableModel : public QAbstractTableModel {
 public:
  struct Column {
    std::string field;
    QString heading;
    bool editable = false;
    int shownChars = 0;  // only the first this many characters are shown (0: all)
  };
  using RowTest = std::function<bool(const xbase::Cursor&)>;

  static constexpr int kBatch = 256;
  static constexpr int kSegment = 64;            // rows whose values are read together
  static constexpr size_t kCacheSegments = 64;

  explicit CursorTableModel(QObject* parent = nullptr);

  void setSource(xbase::Cursor* cursor, std::vector<Column> columns);
  xbase::Cursor* cursor() const { return cursor_; }
  const std::vector<Column>& columns() const { return columns_; }
  // Only rows the test accepts are shown (empty: every row of the cursor).
  void setRowTest(RowTest t) { test_ = std::move(t); }
  // For a grid linked to a parent row whose rows stand together in an index order (the lines
  // of one header in the order of the header's number): while the cursor is in `order`, the
  // walk seeks `key()` instead of starting at the top and ends at the first row past those the
  // test accepts, so it reads only the parent's rows whatever the size of the table. No key
  // (nullopt) shows no rows.
  struct Range {
    std::string order;  // the tag's name, lower case
    std::function<std::optional<xbase::Value>()> key;
  };
  void setRange(Range r) { range_ = std::move(r); }

  void reload();
  void refreshRows();

  // The record number shown in `row`; 0 when there is none.
  int64_t recnoAt(int row) const;
  // The row showing `recno`, walking on as far as needed; -1 when it is not shown.
  int rowOf(int64_t recno);
  // Why the row cannot be read (UTF-8); empty for a row that reads.
  std::string rowProblem(int row) const;
  // Whether every row has been walked to.
  bool complete() const { return complete_; }
  // Walks to the end (a count of every row).
  void fetchAll();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Found {
    int64_t recno = 0;
    std::string problem;  // why it cannot be read; empty when it can
  };
  struct RowValues {
    std::vector<xbase::Value> values;
    std::string problem;
  };
  using Segment = std::vector<RowValues>;

  std::vector<Found> walk(int64_t after, int count);
  // In record order, from `from` on: rows that do not read are taken as such until one reads
  // (the cursor is left on it) or the table ends.
  bool recoverFrom(int64_t from, std::vector<Found>& out, int count);
  void append(std::vector<Found> more);
  const RowValues& rowValues(int row) const;
  RowValues read(int64_t recno) const;
  void dropCache();

  xbase::Cursor* cursor_ = nullptr;
  std::vector<Column> columns_;
  std::vector<int> fieldIndex_;
  RowTest test_;
  Range range_;
  std::vector<int64_t> rows_;
  std::unordered_map<int64_t, int> rowOf_;          // record number -> row
  std::unordered_map<int64_t, std::string> walkProblems_;  // rows the walk could not read
  bool complete_ = true;
  mutable std::unordered_map<int, Segment> cache_;  // by segment number
  mutable std::deque<int> cacheOrder_;
};

}  // namespace formclasses
