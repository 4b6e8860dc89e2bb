#include "formclasses/cursormodel.h"

#include <algorithm>

#include "xbase/pointer_guard.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace formclasses {

CursorTableModel::CursorTableModel(QObject* parent) : QAbstractTableModel(parent) {}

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
  cache_.clear();
  cacheOrder_.clear();
  complete_ = cursor_ == nullptr;
  if (cursor_) {
    rows_ = walk(0, kBatch);
  }
  endResetModel();
}

void CursorTableModel::refreshRows() {
  cache_.clear();
  cacheOrder_.clear();
  if (!rows_.empty() && !columns_.empty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1));
}

std::vector<int64_t> CursorTableModel::walk(int64_t after, int count) {
  std::vector<int64_t> out;
  try {
    xbase::PointerGuard keep(*cursor_);
    if (after == 0) {
      cursor_->goTop();
    } else {
      if (!cursor_->go(after)) {
        complete_ = true;
        return out;
      }
      cursor_->skip(1);
    }
    while (!cursor_->eof() && int(out.size()) < count) {
      if (!test_ || test_(*cursor_)) out.push_back(cursor_->recno());
      cursor_->skip(1);
    }
    complete_ = cursor_->eof();
  } catch (const xbase::error&) {
    complete_ = true;  // a row that cannot be read ends the list
  }
  return out;
}

bool CursorTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void CursorTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || complete_ || !cursor_) return;
  std::vector<int64_t> more = walk(rows_.empty() ? 0 : rows_.back(), kBatch);
  if (more.empty()) return;
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  rows_.insert(rows_.end(), more.begin(), more.end());
  endInsertRows();
}

void CursorTableModel::fetchAll() {
  while (!complete_) fetchMore({});
}

int64_t CursorTableModel::recnoAt(int row) const {
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : 0;
}

int CursorTableModel::rowOf(int64_t recno) {
  for (;;) {
    auto it = std::find(rows_.begin(), rows_.end(), recno);
    if (it != rows_.end()) return int(it - rows_.begin());
    if (complete_) return -1;
    size_t before = rows_.size();
    fetchMore({});
    if (rows_.size() == before) return -1;
  }
}

int CursorTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CursorTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

const std::vector<xbase::Value>& CursorTableModel::values(int64_t recno) const {
  auto it = cache_.find(recno);
  if (it != cache_.end()) return it->second;
  std::vector<xbase::Value> row(columns_.size());
  try {
    std::vector<int64_t> pending = cursor_->pendingRows();
    bool direct = recno > 0 && recno != cursor_->recno() &&
                  std::find(pending.begin(), pending.end(), recno) == pending.end();
    if (direct) {
      xbase::Table::Record r = cursor_->table().read(uint32_t(recno));
      for (size_t i = 0; i < columns_.size(); ++i)
        if (fieldIndex_[i] >= 0) row[i] = cursor_->table().get(r, fieldIndex_[i]);
    } else if (recno == cursor_->recno() && !cursor_->eof()) {
      for (size_t i = 0; i < columns_.size(); ++i)
        if (fieldIndex_[i] >= 0) row[i] = cursor_->get(fieldIndex_[i]);
    } else {
      xbase::PointerGuard keep(*cursor_);
      if (cursor_->go(recno))
        for (size_t i = 0; i < columns_.size(); ++i)
          if (fieldIndex_[i] >= 0) row[i] = cursor_->get(fieldIndex_[i]);
    }
  } catch (const xbase::error&) {
    // A row that cannot be read shows blank.
  }
  if (cacheOrder_.size() >= kCacheRows) {
    cache_.erase(cacheOrder_.front());
    cacheOrder_.pop_front();
  }
  cacheOrder_.push_back(recno);
  return cache_.emplace(recno, std::move(row)).first->second;
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
  if (!cursor_ || !index.isValid() || size_t(index.row()) >= rows_.size()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole) return {};
  size_t col = size_t(index.column());
  const xbase::FieldDef* f = fieldIndex_[col] >= 0 ? &cursor_->table().field(fieldIndex_[col]) : nullptr;
  if (role == Qt::TextAlignmentRole) {
    bool number = f && (f->type == 'N' || f->type == 'F' || f->type == 'B' || f->type == 'I' || f->type == 'Y');
    return QVariant(int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  const xbase::Value& v = values(rows_[size_t(index.row())])[col];
  QString text = runtime::displayText(v, f);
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
  if (columns_[size_t(index.column())].editable) f |= Qt::ItemIsEditable;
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
  cache_.erase(recno);
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(int(columns_.size()) - 1));
  return true;
}

}  // namespace formclasses
