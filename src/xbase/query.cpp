#include "query.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "error.h"
#include "session.h"

namespace xbase {

int compareValues(const Value& a, const Value& b) {
  using T = Value::Type;
  if (a.isNull() || b.isNull()) return int(!a.isNull()) - int(!b.isNull());
  if (a.isNumeric() && b.isNumeric()) {
    if (a.isBlank() || b.isBlank()) {
      Decimal x = a.isBlank() ? Decimal() : a.asDecimal(), y = b.isBlank() ? Decimal() : b.asDecimal();
      return compare(x, y);
    }
    return compare(a.asDecimal(), b.asDecimal());
  }
  if (a.type() == T::Character && b.type() == T::Character) {
    int c = a.str().compare(b.str());
    return c < 0 ? -1 : c > 0;
  }
  if ((a.type() == T::Date || a.type() == T::DateTime) && (b.type() == T::Date || b.type() == T::DateTime)) {
    int64_t x = int64_t(a.julian()) * 86400000 + (a.type() == T::DateTime ? a.milliseconds() : 0);
    int64_t y = int64_t(b.julian()) * 86400000 + (b.type() == T::DateTime ? b.milliseconds() : 0);
    return x < y ? -1 : x > y;
  }
  if (a.type() == T::Logical && b.type() == T::Logical) return int(a.asLogical()) - int(b.asLogical());
  throw error(errc::type_mismatch, "values of different types cannot be compared");
}

namespace {

// A join key as text: trailing blanks of character keys do not count.
std::string keyText(const Value& v) {
  if (v.isNull()) return "\x01null";
  if (v.type() == Value::Type::Character) {
    std::string s = v.str();
    s.erase(s.find_last_not_of(' ') + 1);
    return "c" + s;
  }
  if (v.isNumeric()) return "n" + (v.isBlank() ? std::string("0") : v.asDecimal().toString());
  return "o" + v.toText();
}

}  // namespace

Query& Query::join(Cursor& other, KeyFn fromKey, KeyFn otherKey) {
  joins_.push_back(JoinSpec{&other, std::move(fromKey), std::move(otherKey), false});
  return *this;
}

Query& Query::antiJoin(Cursor& other, KeyFn fromKey, KeyFn otherKey) {
  joins_.push_back(JoinSpec{&other, std::move(fromKey), std::move(otherKey), true});
  return *this;
}

Query& Query::where(Cursor::Predicate p) {
  where_ = std::move(p);
  return *this;
}

Query& Query::column(FieldDef def, ValueFn value, Aggregate agg) {
  if (agg == Count) def = FieldDef::N(def.name, def.length > 1 ? def.length : 10);
  def.name = upperAscii(def.name);
  columns_.push_back(Column{std::move(def), std::move(value), agg});
  return *this;
}

Query& Query::field(Cursor& c, const std::string& name, const std::string& as) {
  int i = c.fieldIndex(name);
  if (i < 0) throw error(errc::invalid, c.alias() + ": no field named " + name);
  FieldDef def = c.table().field(i);
  def.offset = 0;
  def.nullBit = def.varLengthBit = -1;
  def.flags = uint8_t(def.flags & ~FieldDef::AutoInc);
  if (!as.empty()) def.name = upperAscii(as);
  Cursor* cp = &c;
  return column(def, [cp, i] { return cp->get(i); });
}

int Query::columnIndex(const std::string& name) const {
  std::string u = upperAscii(name);
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].def.name == u) return int(i);
  throw error(errc::invalid, "the query has no column " + name);
}

Query& Query::groupBy(std::vector<std::string> columns) {
  groupBy_.clear();
  for (const auto& c : columns) groupBy_.push_back(columnIndex(c));
  return *this;
}

Query& Query::orderBy(const std::string& column, bool descending) {
  orderBy_.emplace_back(columnIndex(column), descending);
  return *this;
}

std::vector<FieldDef> Query::fields() const {
  std::vector<FieldDef> f;
  for (const auto& c : columns_) f.push_back(c.def);
  return f;
}

std::vector<std::vector<Value>> Query::rows(const std::function<void(uint64_t)>& progress) {
  std::vector<Cursor*> used{&from_};
  for (const JoinSpec& j : joins_) used.push_back(j.other);
  SessionBatch batch(used);  // one index lock per span over the whole query
  // Index every joined cursor by its key once.
  std::vector<std::unordered_map<std::string, std::vector<int64_t>>> index(joins_.size());
  for (size_t j = 0; j < joins_.size(); ++j) {
    Cursor& o = *joins_[j].other;
    for (o.goTop(); !o.eof(); o.skip(1)) index[j][keyText(joins_[j].otherKey(o))].push_back(o.recno());
  }
  std::vector<std::vector<Value>> out;
  std::map<std::vector<std::string>, size_t> groups;
  uint64_t read = 0;

  auto emit = [&]() {
    if (where_ && !where_(from_)) return;
    std::vector<Value> row;
    row.reserve(columns_.size());
    for (const auto& c : columns_) {
      if (c.agg == Count) row.push_back(Value::number(1));
      else row.push_back(c.value());
    }
    if (groupBy_.empty() && std::none_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.agg != None; })) {
      out.push_back(std::move(row));
      return;
    }
    std::vector<std::string> key;
    for (int g : groupBy_) key.push_back(keyText(row[size_t(g)]));
    auto it = groups.find(key);
    if (it == groups.end()) {
      groups.emplace(key, out.size());
      out.push_back(std::move(row));
      return;
    }
    auto& acc = out[it->second];
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].agg == None) continue;
      const Value& v = row[i];
      if (v.isNull() || v.isBlank()) continue;
      Decimal base = acc[i].isNull() || acc[i].isBlank() ? Decimal() : acc[i].asDecimal();
      acc[i] = Value::number(base + v.asDecimal());
    }
  };

  // Produces the rows for every combination of matches of joins j, j+1, ...
  std::function<void(size_t)> descend = [&](size_t j) {
    if (j == joins_.size()) {
      emit();
      return;
    }
    auto it = index[j].find(keyText(joins_[j].fromKey(from_)));
    bool any = it != index[j].end() && !it->second.empty();
    if (joins_[j].anti) {
      if (!any) descend(j + 1);
      return;
    }
    if (!any) return;
    for (int64_t r : it->second) {
      joins_[j].other->go(r);
      descend(j + 1);
    }
  };

  for (from_.goTop(); !from_.eof(); from_.skip(1)) {
    descend(0);
    if (progress && (++read % 1000) == 0) progress(read);
  }
  if (!orderBy_.empty()) {
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      for (auto [col, desc] : orderBy_) {
        int c = compareValues(a[size_t(col)], b[size_t(col)]);
        if (c != 0) return desc ? c > 0 : c < 0;
      }
      return false;
    });
  }
  return out;
}

void Query::write(Table& t) {
  auto result = rows();
  for (const auto& row : result) {
    Table::Record r = t.blankRecord();
    for (size_t i = 0; i < row.size(); ++i) t.set(r, int(i), row[i]);
    t.append(r);
  }
  t.flush();
}

void Query::intoTable(const std::string& path) {
  auto t = Table::create(path, fields());
  write(*t);
}

WorkTable Query::intoWorkTable(const std::string& folder) {
  WorkTable w(folder, fields());
  write(w.table());
  return w;
}

}  // namespace xbase
