// The data session of a form and the tables of its design.
//
// A form works either in a data session of its own (made when the form opens with the
// start-up's settings, closed with every table in it when the form goes) or in its caller's:
// the data session of the form or program that opened it, or the default data session for a
// form opened from the menu. A form in its caller's session sees and moves the caller's
// tables, pointers, filters and buffers, and leaves the caller's tables open when it closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xbase/session.h"

namespace runtime {

class Session;

// What every form is given when it is made.
struct FormEnv {
  runtime::Session* session = nullptr;
  std::string caption;                  // the title of the form's message boxes
  xbase::DataSession* caller = nullptr;  // the caller's data session; null: the default one
};

enum class SessionMode { Own, Caller };

// One table of a form's design: its alias, its designed source (a path in the sibling module's
// folder, of which setdatapath keeps the file name) and its opening order (a tag; empty for
// record order).
struct TableSpec {
  std::string alias;
  std::string designed;
  std::string order;
};

class FormData {
 public:
  FormData(runtime::Session& session, SessionMode mode, xbase::DataSession* caller);
  ~FormData();
  FormData(const FormData&) = delete;
  FormData& operator=(const FormData&) = delete;

  xbase::DataSession& data() { return *data_; }
  bool ownSession() const { return bool(own_); }

  // setdatapath, then each table opens shared under its alias in its order, at its first row.
  // Throws xbase::error when a table is missing; the tables opened before it are closed again.
  void openTables(const std::vector<TableSpec>& tables);
  // Closes the tables this form opened (its own session: every table in it).
  void closeTables();

 private:
  runtime::Session& session_;
  std::unique_ptr<xbase::DataSession> own_;
  xbase::DataSession* data_;
  std::vector<std::string> opened_;
};

// InitVars of the record button set: several record locks at once, rows marked deleted hidden,
// and optimistic table buffering for every table open in the session.
void initVars(xbase::DataSession& data);

// True when some buffered table of the session has a pending change.
bool anyPending(const xbase::DataSession& data);

}  // namespace runtime
