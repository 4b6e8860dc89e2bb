#include "runtime/updaterows.h"

#include <map>
#include <set>

#include "xbase/pointer_guard.h"
#include "runtime/notifier.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace runtime {

std::string commitFailureMessage(const xbase::CommitFailure& f) {
  using R = xbase::CommitFailure::Reason;
  switch (f.reason) {
    case R::InUse: return kRecordInUse;
    case R::Changed: return {};
    case R::Unique: return "Unique index violation";
    case R::Value:
      if (f.message.find("NULL") != std::string::npos || f.message.find("null") != std::string::npos)
        return "Field doesn't accept NULL";
      return "Error: " + f.message;
    case R::Io: return "Error: " + f.message;
  }
  return "Error: " + f.message;
}

namespace {

// The record locks this save took, by table, so that exactly those are released.
class SaveLocks {
 public:
  bool lock(xbase::Cursor& c, int64_t recno) {
    if (recno <= 0) return true;  // a new row is nobody else's
    xbase::Table& t = c.table();
    if (t.recordLocked(uint32_t(recno))) return true;
    if (!t.lockRecord(uint32_t(recno))) return false;
    taken_[&c].insert(uint32_t(recno));
    return true;
  }
  void release(xbase::Cursor& c) {
    auto it = taken_.find(&c);
    if (it == taken_.end()) return;
    for (uint32_t r : it->second) c.table().unlockRecord(r);
    taken_.erase(it);
  }
  void releaseAll() {
    while (!taken_.empty()) release(*taken_.begin()->first);
  }
  ~SaveLocks() { releaseAll(); }

 private:
  std::map<xbase::Cursor*, std::set<uint32_t>> taken_;
};

// True when another user changed a field of one of the cursor's pending rows since it was read.
bool changedByOthers(xbase::Cursor& c) {
  xbase::PointerGuard keep(c);
  for (int64_t recno : c.pendingRows()) {
    if (recno <= 0 || !c.go(recno)) continue;
    for (int i = 0; i < c.table().fieldCount(); ++i) {
      if (c.table().field(i).type == 'G') continue;
      if (!(c.oldVal(i) == c.curVal(i))) return true;
    }
  }
  return false;
}

void failed(runtime::Notifier& n, const std::string& title, const std::string& message) {
  if (!message.empty()) n.message(kFailedToUpdate + message, title, runtime::Icon::None, runtime::Buttons::Ok);
}

}  // namespace

bool updateRows(xbase::DataSession& data, runtime::Notifier& notifier, const std::string& title,
                const SaveUnits& units, const std::vector<std::string>& only) {
  const int selected = data.selectedArea();
  struct Restore {
    xbase::DataSession& d;
    int area;
    ~Restore() { d.select(area); }
  } restore{data, selected};

  std::vector<xbase::Cursor*> tables;
  auto named = [&only](const std::string& alias) {
    if (only.empty()) return true;
    for (const std::string& o : only)
      if (xbase::lowerAscii(o) == xbase::lowerAscii(alias)) return true;
    return false;
  };
  for (const std::string& a : data.aliases()) {
    if (!named(a)) continue;
    xbase::Cursor& c = data.get(a);
    if (c.buffering() != xbase::Buffering::None && c.hasPending()) tables.push_back(&c);
  }
  if (tables.empty()) return true;

  SaveLocks locks;
  for (xbase::Cursor* c : tables) {
    data.select(c->alias());
    for (int64_t recno : c->pendingRows()) {
      if (!locks.lock(*c, recno)) {
        locks.releaseAll();
        failed(notifier, title, kRecordInUse);
        return false;
      }
    }
  }

  bool result = true;
  std::vector<xbase::Cursor*> commit;
  std::set<std::string> refused;
  for (xbase::Cursor* c : tables) {
    data.select(c->alias());
    if (changedByOthers(*c)) {
      runtime::Answer a = notifier.message(kOverwriteQuestion, title, runtime::Icon::Exclamation,
                                           runtime::Buttons::YesNo);
      if (a != runtime::Answer::Yes) {
        locks.release(*c);
        c->tableRevert(true);
        refused.insert(xbase::lowerAscii(c->alias()));
        result = false;
        continue;
      }
    }
    commit.push_back(c);
  }
  // The partners of a table whose changes were discarded wait, pending, for the next save.
  auto heldBack = [&](xbase::Cursor* c) {
    const std::string alias = xbase::lowerAscii(c->alias());
    for (const std::vector<std::string>& unit : units) {
      bool member = false, partnerRefused = false;
      for (const std::string& a : unit) {
        const std::string m = xbase::lowerAscii(a);
        member |= m == alias;
        partnerRefused |= m != alias && refused.count(m) != 0;
      }
      if (member && partnerRefused) return true;
    }
    return false;
  };
  for (auto it = commit.begin(); it != commit.end();) {
    if (heldBack(*it)) {
      locks.release(**it);
      it = commit.erase(it);
    } else {
      ++it;
    }
  }

  // The rows are locked and compared: each table is written as the user has it.
  std::vector<xbase::CommitResult> prepared;
  for (xbase::Cursor* c : commit) {
    data.select(c->alias());
    prepared.push_back(c->prepareCommit(true, true));
    if (!prepared.back().ok) {
      std::string message = commitFailureMessage(prepared.back().failures.front());
      for (xbase::Cursor* p : commit) p->abandonCommit();
      locks.releaseAll();
      failed(notifier, title, message);
      return false;
    }
  }
  // Written one table after another; a failed write takes back the tables written before it,
  // so a header is never saved without its lines, and every row stays pending.
  std::vector<xbase::CommitFailure> failures = xbase::Cursor::applyTogether(commit, prepared);
  locks.releaseAll();
  if (!failures.empty()) {
    failed(notifier, title, commitFailureMessage(failures.front()));
    return false;
  }
  return result;
}

}  // namespace runtime
