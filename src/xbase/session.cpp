#include "session.h"

#include <ctime>
#include <optional>

#include "error.h"

namespace xbase {

std::string defaultAlias(const std::string& path) {
  std::string p = normalizeSeparators(path);
  size_t slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return lowerAscii(base);
}

int32_t DataSession::today() const {
  if (today_) return today_;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Cursor& DataSession::open(const std::string& path, std::string alias, bool exclusive, int area) {
  Table::Options o;
  o.exclusive = exclusive || settings_.exclusive;
  auto t = Table::open(path, o);
  if (alias.empty()) alias = defaultAlias(path);
  return adopt(std::move(t), std::move(alias), area);
}

Cursor& DataSession::adopt(std::unique_ptr<Table> table, std::string alias, int area) {
  alias = lowerAscii(alias);
  if (used(alias)) close(alias);
  if (area <= 0) area = lowestFreeArea();
  if (size_t(area) > areas_.size()) areas_.resize(size_t(area));
  areas_[size_t(area) - 1] = std::make_unique<Cursor>(std::move(table), alias, &settings_);
  selected_ = area;
  ++generation_;
  return *areas_[size_t(area) - 1];
}

Cursor* DataSession::find(std::string_view alias) const {
  std::string a = lowerAscii(alias);
  for (const auto& c : areas_)
    if (c && c->alias() == a) return c.get();
  return nullptr;
}

Cursor& DataSession::get(std::string_view alias) const {
  Cursor* c = find(alias);
  if (!c) throw error(errc::invalid, "Alias '" + std::string(alias) + "' is not found");
  return *c;
}

int DataSession::areaOf(std::string_view alias) const {
  std::string a = lowerAscii(alias);
  for (size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i] && areas_[i]->alias() == a) return int(i) + 1;
  return 0;
}

Cursor* DataSession::inArea(int area) const {
  if (area <= 0 || size_t(area) > areas_.size()) return nullptr;
  return areas_[size_t(area) - 1].get();
}

int DataSession::lowestFreeArea() const {
  for (size_t i = 0; i < areas_.size(); ++i)
    if (!areas_[i]) return int(i) + 1;
  return int(areas_.size()) + 1;
}

void DataSession::select(std::string_view alias) {
  int a = areaOf(alias);
  if (!a) throw error(errc::invalid, "Alias '" + std::string(alias) + "' is not found");
  selected_ = a;
}

void DataSession::close(std::string_view alias) {
  int a = areaOf(alias);
  if (!a) return;
  // A write-back that fails is thrown here, and the area stays open with what it holds.
  areas_[size_t(a) - 1]->table().close();
  // Relations from other areas into this one end with it.
  for (auto& c : areas_)
    if (c && c.get() != areas_[size_t(a) - 1].get()) c->dropRelationsTo(*areas_[size_t(a) - 1]);
  areas_[size_t(a) - 1].reset();
  ++generation_;
}

void DataSession::closeAll() {
  // Every table is closed; the first write-back that failed is thrown after all of them.
  std::optional<error> failed;
  for (auto& c : areas_) {
    if (!c) continue;
    c->clearRelations();
    try {
      c->table().close();
    } catch (const error& e) {
      if (!failed) failed = e;
    }
  }
  areas_.clear();
  selected_ = 1;
  ++generation_;
  if (failed) throw *failed;
}

std::vector<std::string> DataSession::aliases() const {
  std::vector<std::string> r;
  for (const auto& c : areas_)
    if (c) r.push_back(c->alias());
  return r;
}

std::vector<CommitFailure> DataSession::commitTogether(const std::vector<Cursor*>& cursors, bool force) {
  std::vector<CommitResult> prepared;
  std::vector<CommitFailure> failures;
  for (Cursor* c : cursors) {
    prepared.push_back(c->prepareCommit(true, force));
    for (auto& f : prepared.back().failures) failures.push_back(f);
  }
  if (!failures.empty()) {
    for (Cursor* c : cursors) c->abandonCommit();
    return failures;
  }
  return Cursor::applyTogether(cursors, prepared);
}

SessionBatch::SessionBatch(DataSession& session) {
  for (const std::string& alias : session.aliases()) {
    Table& t = session.get(alias).table();
    if (!t.exclusive()) batches_.push_back(std::make_unique<CdxIndex::Batch>(t.index()));
  }
}

SessionBatch::SessionBatch(const std::vector<Cursor*>& cursors) {
  for (Cursor* c : cursors)
    if (c && !c->table().exclusive()) batches_.push_back(std::make_unique<CdxIndex::Batch>(c->table().index()));
}

SessionBatch::~SessionBatch() = default;

}  // namespace xbase
