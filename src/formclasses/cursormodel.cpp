/*
 * Shows an engine cursor as table rows in two stages: a walk collects record numbers into rows_,
 * and data() later turns them into text through a cache of values. reload() starts both over, and
 * fetchMore() resumes the walk behind the last number in rows_. complete_ ends the fetching loops,
 * so a walk that can go no further must set it. The row test and the range are consulted while
 * walking, so rows already found stay until reload().
 */
#include "formclasses/cursormodel.h"

#include <QColor>
#include <algorithm>

#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/pointer_guard.h"

namespace formclasses {

CursorTableModel::CursorTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The cursor is not owned, so it must outlive the model or be replaced here, with null if need be.
// A negative field index marks a column without a field: its cells keep a default value and
// setData() refuses them.
void CursorTableModel::setSource(xbase::Cursor* cursor, std::vector<Column> columns) {
  cursor_ = cursor;
  columns_ = std::move(columns);
  fieldIndex_.clear();
  for (const Column& c : columns_) fieldIndex_.push_back(cursor_ ? cursor_->fieldIndex(c.field) : -1);
  reload();
}

void CursorTableModel::reload() {
  beginResetModel();
  rows_.clear();
  rowOf_.clear();
  walkProblems_.clear();
  dropCache();
  complete_ = cursor_ == nullptr;
  if (cursor_) append(walk(0, kBatch));
  endResetModel();
}

void CursorTableModel::dropCache() {
  cache_.clear();
  cacheOrder_.clear();
}

// Keeps the rows and their order. A row that failed during the walk also keeps its mark, since
// walkProblems_ is emptied in reload() alone.
void CursorTableModel::refreshRows() {
  dropCache();
  if (!rows_.empty() && !columns_.empty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1));
}

void CursorTableModel::append(std::vector<Found> more) {
  for (Found& f : more) {
    rowOf_.emplace(f.recno, int(rows_.size()));
    rows_.push_back(f.recno);
    if (!f.problem.empty()) walkProblems_[f.recno] = std::move(f.problem);
  }
}

// True means the caller can carry on: the cursor stands on a visible row, or the batch is full. If
// records 5 and 6 throw and 7 reads, a call from 5 adds 5 and 6 with their messages and leaves the
// cursor on 7. False means an index order, a failed move or the end of the table.
bool CursorTableModel::recoverFrom(int64_t from, std::vector<Found>& out, int count) {
  if (cursor_->order()) return false;  // an index gives no next row past one it cannot place
  for (int64_t r = std::max<int64_t>(from, 1); r <= int64_t(cursor_->table().recordCount()); ++r) {
    if (int(out.size()) >= count) return true;
    try {
      if (!cursor_->go(r)) return false;
      if (cursor_->rowVisible()) return true;
    } catch (const xbase::error& e) {
      out.push_back({r, e.what()});
    }
  }
  return false;
}

std::vector<CursorTableModel::Found> CursorTableModel::walk(int64_t after, int count) {
  std::vector<Found> out;
  // Since the pointer goes back after each batch, the walk resumes from a record number and not
  // from the cursor's position.
  xbase::PointerGuard keep(*cursor_);
  bool placed = false;
  const bool ranged = range_.key && cursor_->order() && xbase::lowerAscii(cursor_->orderName()) == range_.order;
  try {
    if (after == 0 && ranged) {
      std::optional<xbase::Value> key = range_.key();
      if (!key || !cursor_->seek(*key)) {
        complete_ = true;
        return out;
      }
      placed = true;
    } else if (after == 0) {
      cursor_->goTop();
      placed = true;
    } else if (cursor_->go(after)) {
      cursor_->skip(1);
      placed = true;
    } else {
      complete_ = true;
      return out;
    }
  } catch (const xbase::error&) {
    // Also reached when the last row of the previous batch is itself unreadable: going back to it
    // can throw, and the walk then continues at the next record.
    placed = recoverFrom(after + 1, out, count);
  }
  if (!placed) {
    complete_ = true;
    return out;
  }
  while (!cursor_->eof() && int(out.size()) < count) {
    int64_t r = cursor_->recno();
    try {
      // Without a range a refused row is just passed over. With one it ends the list, which relies
      // on the accepted rows standing together: for keys 7, 7, 8 and a test for 7, the third row
      // stops the walk.
      if (!test_ || test_(*cursor_)) {
        out.push_back({r, {}});
      } else if (ranged) {
        complete_ = true;  // past the parent's rows
        return out;
      }
    } catch (const xbase::error& e) {
      out.push_back({r, e.what()});
    }
    try {
      cursor_->skip(1);
    } catch (const xbase::error&) {
      if (!recoverFrom(r + 1, out, count)) {
        complete_ = true;
        return out;
      }
    }
  }
  // A full batch leaves the flag down even at the end of the table. With exactly 256 rows, the
  // next walk finds none and raises it.
  complete_ = int(out.size()) < count && cursor_->eof();
  return out;
}

bool CursorTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void CursorTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || complete_ || !cursor_) return;
  std::vector<Found> more = walk(rows_.empty() ? 0 : rows_.back(), kBatch);
  if (more.empty()) return;
  // Qt wants the exact range before rows_ changes, hence the walk comes first. With 256 rows known
  // and 10 more found, the range is 256 to 265.
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  append(std::move(more));
  endInsertRows();
}

void CursorTableModel::fetchAll() {
  while (!complete_) {
    size_t before = rows_.size();
    fetchMore({});
    if (rows_.size() == before) break;
  }
}

int64_t CursorTableModel::recnoAt(int row) const {
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : 0;
}

// A record the filter hides costs a walk over all remaining rows before -1 comes back. New rows
// are announced to attached views on the way.
int CursorTableModel::rowOf(int64_t recno) {
  for (;;) {
    auto it = rowOf_.find(recno);
    if (it != rowOf_.end()) return it->second;
    if (complete_) return -1;
    size_t before = rows_.size();
    fetchMore({});
    if (rows_.size() == before) return -1;
  }
}

std::string CursorTableModel::rowProblem(int row) const {
  if (!cursor_ || row < 0 || size_t(row) >= rows_.size()) return {};
  return rowValues(row).problem;
}

int CursorTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CursorTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

CursorTableModel::RowValues CursorTableModel::read(int64_t recno) const {
  RowValues row;
  row.values.resize(columns_.size());
  auto known = walkProblems_.find(recno);
  if (known != walkProblems_.end()) {
    row.problem = known->second;
    return row;
  }
  try {
    std::vector<int64_t> pending = cursor_->pendingRows();
    // The table holds stored values, so a row with a pending change has to come through the
    // cursor. So does the current row, which needs no move.
    bool direct = recno > 0 && recno != cursor_->recno() &&
                  std::find(pending.begin(), pending.end(), recno) == pending.end();
    if (direct) {
      xbase::Table::Record r = cursor_->table().read(uint32_t(recno));
      for (size_t i = 0; i < columns_.size(); ++i)
        if (fieldIndex_[i] >= 0) row.values[i] = cursor_->table().get(r, fieldIndex_[i]);
    } else if (recno == cursor_->recno() && !cursor_->eof()) {
      for (size_t i = 0; i < columns_.size(); ++i)
        if (fieldIndex_[i] >= 0) row.values[i] = cursor_->get(fieldIndex_[i]);
    } else {
      xbase::PointerGuard keep(*cursor_);
      if (cursor_->go(recno))
        for (size_t i = 0; i < columns_.size(); ++i)
          if (fieldIndex_[i] >= 0) row.values[i] = cursor_->get(fieldIndex_[i]);
    }
  } catch (const xbase::error& e) {
    row.values.assign(columns_.size(), xbase::Value());
    row.problem = e.what();
  }
  return row;
}

// Row 130 falls in segment 2, which covers rows 128 to 191, at place 2. With 64 segments held, the
// one read longest ago goes, however recently it was used. The reference lasts until its segment
// is dropped, so use it before asking for another row.
const CursorTableModel::RowValues& CursorTableModel::rowValues(int row) const {
  const int number = row / kSegment;
  auto it = cache_.find(number);
  if (it == cache_.end()) {
    if (cacheOrder_.size() >= kCacheSegments) {
      cache_.erase(cacheOrder_.front());
      cacheOrder_.pop_front();
    }
    Segment segment;
    const size_t first = size_t(number) * kSegment;
    const size_t last = std::min(rows_.size(), first + kSegment);
    segment.reserve(last - first);
    for (size_t r = first; r < last; ++r) segment.push_back(read(rows_[r]));
    cacheOrder_.push_back(number);
    it = cache_.emplace(number, std::move(segment)).first;
  }
  const Segment& segment = it->second;
  const size_t at = size_t(row % kSegment);
  // The second read covers the present rows_, so the recursion ends provided row is below
  // rows_.size(), which callers check beforehand.
  if (at >= segment.size()) {  // rows walked to after the segment was read
    cache_.erase(it);
    cacheOrder_.erase(std::find(cacheOrder_.begin(), cacheOrder_.end(), number));
    return rowValues(row);
  }
  return segment[at];
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
  if (!cursor_ || !index.isValid() || size_t(index.row()) >= rows_.size()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole && role != Qt::ToolTipRole &&
      role != Qt::ForegroundRole)
    return {};
  size_t col = size_t(index.column());
  const RowValues& row = rowValues(index.row());
  if (!row.problem.empty()) {
    if (role == Qt::ToolTipRole) return QString::fromStdString(row.problem);
    if (role == Qt::ForegroundRole) return QColor(Qt::red);
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::EditRole) return QString();
    return col == 0 ? QStringLiteral("Record %1 cannot be read").arg(rows_[size_t(index.row())]) : QString();
  }
  if (role == Qt::ToolTipRole || role == Qt::ForegroundRole) return {};
  const xbase::FieldDef* f = fieldIndex_[col] >= 0 ? &cursor_->table().field(fieldIndex_[col]) : nullptr;
  if (role == Qt::TextAlignmentRole) {
    bool number = f && (f->type == 'N' || f->type == 'F' || f->type == 'B' || f->type == 'I' || f->type == 'Y');
    return QVariant(int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  const xbase::Value& v = row.values[col];
  QString text = runtime::displayText(v, f);
  // Shortened for display alone: the editor must get the full text, or committing it unchanged
  // would store the cut one.
  if (const int n = columns_[col].shownChars; n > 0 && role == Qt::DisplayRole) text.truncate(n);
  if (f && f->isMemo() && role == Qt::DisplayRole) text = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
  return text;
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return section >= 0 && size_t(section) < columns_.size() ? columns_[size_t(section)].heading : QVariant();
  return {};
}

Qt::ItemFlags CursorTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (columns_[size_t(index.column())].editable && rowProblem(index.row()).empty()) f |= Qt::ItemIsEditable;
  return f;
}

bool CursorTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!cursor_ || !index.isValid() || role != Qt::EditRole) return false;
  int field = fieldIndex_[size_t(index.column())];
  int64_t recno = recnoAt(index.row());
  if (field < 0 || recno == 0) return false;
  std::optional<xbase::Value> v = runtime::parseEntry(value.toString(), cursor_->table().field(field));
  if (!v) return false;
  try {
    // Typing into a cell moves the grid's table onto that row, as a grid does.
    if (cursor_->recno() != recno && !cursor_->go(recno)) return false;
    cursor_->replace(field, *v);
  } catch (const xbase::error&) {
    return false;
  }
  // The cache and its order list must lose the same number, as eviction relies on the list's
  // length and front. The row keeps its place until reload(), even if the new value no longer fits
  // the filter or order.
  cache_.erase(index.row() / kSegment);
  cacheOrder_.erase(std::remove(cacheOrder_.begin(), cacheOrder_.end(), index.row() / kSegment), cacheOrder_.end());
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(int(columns_.size()) - 1));
  return true;
}

}  // namespace formclasses
