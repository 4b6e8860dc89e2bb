// A data session: work areas by alias, each an open table with its own pointer, order, filter
// and buffering, and the SET options that apply to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cdx_index.h"
#include "cursor.h"
#include "settings.h"

namespace xbase {

// The program's memory variables, as expressions see them (names without regard to case).
class VariableSource {
 public:
  virtual ~VariableSource() = default;
  virtual const Value* find(std::string_view name) const = 0;
};

class DataSession {
 public:
  explicit DataSession(const Settings& settings = {}) : settings_(settings) {}
  DataSession(const DataSession&) = delete;
  DataSession& operator=(const DataSession&) = delete;

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }

  // Memory variables for expressions; the session does not own them.
  void setVariables(const VariableSource* v) { variables_ = v; }
  const VariableSource* variables() const { return variables_; }
  // DATE() of expressions: today, or a fixed day for reproducible runs (0 = the clock).
  void setToday(int32_t julian) { today_ = julian; }
  int32_t today() const;
  // Changes whenever a work area is opened or closed.
  uint64_t generation() const { return generation_; }

  // USE path [AGAIN] ALIAS alias [EXCLUSIVE] IN the lowest free work area (or `area`, 1-based).
  // The alias defaults to the file's base name. Opening an alias in use closes it first.
  Cursor& open(const std::string& path, std::string alias = {}, bool exclusive = false, int area = 0);
  // Puts an already opened table into a work area.
  Cursor& adopt(std::unique_ptr<Table> table, std::string alias, int area = 0);

  bool used(std::string_view alias) const { return find(alias) != nullptr; }
  Cursor* find(std::string_view alias) const;
  Cursor& get(std::string_view alias) const;  // throws errc::invalid when not in use
  int areaOf(std::string_view alias) const;   // 0 when not in use
  Cursor* inArea(int area) const;
  int lowestFreeArea() const;

  void select(std::string_view alias);
  void select(int area) { selected_ = area; }
  int selectedArea() const { return selected_; }
  Cursor* selected() const { return inArea(selected_); }

  // Closing reports a failed write-back of the table or its index (errc::io): close() keeps
  // the area open then; closeAll() closes every area and throws the first failure.
  void close(std::string_view alias);
  void closeAll();
  std::vector<std::string> aliases() const;

  // Commits several cursors together: every pending row of every cursor is locked and compared
  // first; nothing is written unless all of them can be.
  std::vector<CommitFailure> commitTogether(const std::vector<Cursor*>& cursors, bool force = false);

 private:
  Settings settings_;
  const VariableSource* variables_ = nullptr;
  int32_t today_ = 0;
  uint64_t generation_ = 0;
  std::vector<std::unique_ptr<Cursor>> areas_;  // index = area - 1
  int selected_ = 1;
};

// A batch of reads over every work area open in the session when it begins (see
// CdxIndex::Batch): a query, a report's preparation or a walk through related tables takes
// each index's lock once per span instead of once per move. The areas stay open while it lasts.
class SessionBatch {
 public:
  explicit SessionBatch(DataSession& session);
  // The same over the tables of these cursors.
  explicit SessionBatch(const std::vector<Cursor*>& cursors);
  ~SessionBatch();
  SessionBatch(const SessionBatch&) = delete;
  SessionBatch& operator=(const SessionBatch&) = delete;

 private:
  std::vector<std::unique_ptr<CdxIndex::Batch>> batches_;
};

// The alias a table gets by default: its file name without folder and extension.
std::string defaultAlias(const std::string& path);

}  // namespace xbase
