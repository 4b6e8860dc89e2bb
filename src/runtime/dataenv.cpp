/*
 * Opens a form's tables in a data session that is either its own or its caller's, and closes them
 * when the FormData goes. opened_ lists the aliases added here, so in a caller's session only
 * those are closed. initVars and anyPending work on whatever tables a session has open.
 */
#include "runtime/dataenv.h"

#include "runtime/datapath.h"
#include "runtime/order.h"
#include "runtime/session.h"

namespace runtime {

FormData::FormData(runtime::Session& session, SessionMode mode, xbase::DataSession* caller)
    : session_(session) {
  if (mode == SessionMode::Own) {
    own_ = session.newDataSession();
    data_ = own_.get();
  } else {
    data_ = caller ? caller : &session.defaultData();
  }
}

FormData::~FormData() { closeTables(); }

void FormData::openTables(const std::vector<TableSpec>& tables) {
  // Marks where this call starts, so a failure closes only the tables it opened, newest first.
  size_t before = opened_.size();
  try {
    for (const TableSpec& t : tables) {
      std::string path = tableFile(session_, t.designed);
      xbase::Cursor& c = data_->open(path, t.alias);
      // Noted before setOrder and goTop, so that a throw from either still gets this table closed
      // below.
      opened_.push_back(c.alias());
      setOrder(c, t.order);
      c.goTop();
    }
  } catch (...) {
    while (opened_.size() > before) {
      data_->close(opened_.back());
      opened_.pop_back();
    }
    throw;
  }
  if (!tables.empty() && data_->used(tables.front().alias)) data_->select(tables.front().alias);
}

void FormData::closeTables() {
  if (own_) {
    own_->closeAll();
  } else {
    for (const std::string& a : opened_) data_->close(a);
  }
  opened_.clear();
}

void initVars(xbase::DataSession& data) {
  data.settings().multiLocks = true;
  data.settings().deleted = true;
  for (const std::string& a : data.aliases()) {
    xbase::Cursor& c = data.get(a);
    if (c.buffering() != xbase::Buffering::OptimisticTable) c.setBuffering(xbase::Buffering::OptimisticTable);
  }
}

bool anyPending(const xbase::DataSession& data) {
  for (const std::string& a : data.aliases()) {
    const xbase::Cursor& c = data.get(a);
    if (c.buffering() != xbase::Buffering::None && c.hasPending()) return true;
  }
  return false;
}

}  // namespace runtime
