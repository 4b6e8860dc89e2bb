/*
 * Finds or creates the maint2 row for a work record's sign and day and opens the maintenance form
 * on it, all inside the lifetime of one Tables object that puts the caller's tables back
 * afterwards. The two programs differ only in the Source they hand to findOrCreate. New rows, here
 * and in the history copy of a renumbered sign, go through appendWhole, which leaves the added row
 * current. The registered programs and the getmaint picker keep a reference to the lookups they
 * were given, so those must outlive them.
 */
#include "locations/signmaint.h"

#include <memory>
#include <vector>

#include "locations/assigners.h"
#include "runtime/datapath.h"
#include "runtime/order.h"
#include "runtime/registry.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "xbase/error.h"

namespace locations {

namespace {

using xbase::Value;

// The tables a program uses: the caller's where it holds them, else opened here and closed
// when the program ends; the caller's order and record of each table it moves are put back,
// and the caller's selected table is selected again.
class Tables {
 public:
  // The selected area is noted before a table is opened here, so the destructor can return to it.
  // The context is held by reference and must outlive this object.
  explicit Tables(const lookups::LookupContext& ctx) : ctx_(ctx), data_(*ctx.data), selected_(data_.selectedArea()) {}
  ~Tables() {
    // Backwards, so that for an alias asked for twice the oldest saved state is applied last and
    // wins.
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
      xbase::Cursor* c = data_.find(it->alias);
      if (!c) continue;
      // An exception leaving a destructor would end the program, so an engine error is dropped and
      // the next table still gets its turn.
      try {
        // The order goes back before the position, because goBottom and skip below follow the
        // order in force.
        runtime::setOrder(*c, it->order);
        if (it->recno > 0 && !c->go(it->recno)) c->goBottom();
        // The end is not a record that go can reach: the last row is made current and one skip
        // passes it. An empty table is already at its end after goBottom, so it is not skipped.
        if (it->atEnd) {
          c->goBottom();
          if (!c->eof()) c->skip(1);
        }
      } catch (const xbase::error&) {
      }
    }
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
      try {
        data_.close(*it);
      } catch (const xbase::error&) {
      }
    }
    data_.select(selected_);
  }
  // A copy would restore and close the same tables a second time.
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  // The table under `alias`: the caller's, or opened from the data location; nullptr when it
  // is not there (`missingOk`), else the engine's error is thrown.
  xbase::Cursor* use(const std::string& alias, bool missingOk = false) {
    if (xbase::Cursor* c = data_.find(alias)) {
      // Saved before the table is moved. At the end there is no record to name, so 0 is stored and
      // atEnd tells the destructor what to do. The alias does not go into opened_, which keeps the
      // caller's table open.
      moved_.push_back({alias, c->orderName(), c->eof() ? 0 : c->recno(), c->eof()});
      return c;
    }
    std::string path;
    try {
      path = runtime::tableFile(*ctx_.session, alias + ".dbf");
    } catch (const xbase::error& e) {
      // Only an absent file is excused; another error is still thrown, and so is a failure to open
      // a file that was found.
      if (missingOk && e.code() == xbase::errc::not_found) return nullptr;
      throw;
    }
    xbase::Cursor& c = data_.open(path, alias);
    // Noted after open has succeeded, so a failed open leaves nothing to close.
    opened_.push_back(alias);
    return &c;
  }

 private:
  struct Moved {
    std::string alias, order;
    int64_t recno;
    bool atEnd;
  };
  const lookups::LookupContext& ctx_;
  xbase::DataSession& data_;
  int selected_;
  std::vector<std::string> opened_;
  std::vector<Moved> moved_;
};

// Goes to the first visible row whose key, in the tag, is `key`; a table without the tag is
// searched in record order with `same`. False (at the end) when there is none.
bool find(xbase::Cursor& c, const std::string& tag, const std::string& key, const xbase::Cursor::Predicate& same) {
  if (runtime::setOrder(c, tag)) return c.seek(Value::character(key));
  return c.locate(same);
}

// Appends one row written whole: built in the buffer and committed as one row, so no half-made
// row is ever on disk. The new row is current afterwards; on failure nothing is added.
void appendWhole(xbase::Cursor& c, const xbase::Cursor::Row& row) {
  // Buffering is switched on only for a table that had none; a caller's own buffering mode stays
  // as it is.
  const xbase::Buffering before = c.buffering();
  if (before == xbase::Buffering::None) c.setBuffering(xbase::Buffering::OptimisticTable);
  auto restore = [&] {
    if (before == xbase::Buffering::None && !c.hasPending()) c.setBuffering(before);
  };
  try {
    c.appendBlank();
    // The row's number while it is still in the buffer. The commit reports under it the number the
    // row got in the table, which is used below to go back to it.
    const int64_t added = c.recno();
    for (const auto& [field, v] : row)
      if (c.fieldIndex(field) >= 0) c.replace(field, v);
    xbase::CommitResult r = c.tableUpdate(false, false);
    if (!r.ok)
      throw xbase::error(xbase::errc::io, r.failures.empty() ? std::string("the row could not be written")
                                                           : runtime::commitFailureMessage(r.failures.front()));
    if (auto it = r.appended.find(added); it != r.appended.end()) c.go(it->second);
  } catch (const xbase::error&) {
    // The revert comes first, since restore leaves the buffering on while changes are pending.
    c.tableRevert(false);
    restore();
    throw;
  }
  restore();
}

// The session's cfsysdate counts when it exists and is not 0; otherwise it is today's date.
int32_t workingDate(const runtime::Session& s) {
  const int32_t d = s.vars().has("cfsysdate") ? s.date("cfsysdate") : 0;
  return d != 0 ? d : runtime::todayJulian();
}

// A field the table does not have reads as empty text, and in number as zero, so a work record
// without it can still be used.
std::string text(const xbase::Cursor& c, const char* field) {
  return c.fieldIndex(field) < 0 ? std::string() : c.get(field).str();
}
xbase::Decimal number(const xbase::Cursor& c, const char* field) {
  return c.fieldIndex(field) < 0 ? xbase::Decimal() : c.get(field).asDecimal();
}

void tell(const lookups::LookupContext& ctx, const std::string& text) {
  ctx.session->notifier().message(text, ctx.caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

// Where a maintenance record comes from.
struct Source {
  const char* alias;    // rm3code or rm3det
  const char* project;  // the field that goes into maint2.project
  bool worksheet;       // rm3det: the employee decides too, and brings hours and labour
};

bool findOrCreate(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Source& src,
                  const Maint3aRun& run, const runtime::LockRetry& retry) {
  if (!ctx.session || !ctx.data) return false;
  xbase::DataSession& data = *ctx.data;
  try {
    // Declared inside the try block, so on an error the caller's tables are already restored when
    // the handler shows its message.
    Tables tables(ctx);
    // The work record must be current in a table the caller has open. It is looked up without
    // Tables, since it is neither opened nor moved here.
    xbase::Cursor* work = data.find(src.alias);
    if (!work || work->eof()) {
      tell(ctx, std::string("There is no current ") + src.alias + " record to make a sign maintenance record for.");
      return false;
    }
    // Padded to 20 characters because the key below needs the date to start at a fixed place, and
    // the record-order search compares the field untrimmed.
    const std::string signId = runtime::padTo(text(*work, "sign_no"), 20);
    const Value date = work->get("date");
    if (runtime::isBlank(signId)) {
      tell(ctx, std::string("The ") + src.alias + " record names no sign: no sign maintenance record is made.");
      return false;
    }
    const std::string employee = src.worksheet ? text(*work, "emp1") : std::string();

    xbase::Cursor& maint = *tables.use(kMaintAlias);
    // Sign S12 on 5 March 2024 gives S12, 17 blanks and then 20240305.
    const std::string key = signId + xbase::dtosFromJulian(date.julian());
    const bool found = find(maint, "sign_id2", key, [&](const xbase::Cursor& r) {
      return r.get("sign_id").str() == signId && r.get("date").julian() == date.julian();
    });
    bool create = !found;
    // A worksheet line of another employee than the first record's makes a record of its own.
    if (found && src.worksheet) {
      const std::string first = runtime::rtrim(maint.get("employee").str());
      // A first record without an employee is taken as it is. One naming JDB is reused for a line
      // of JDB, while a line of KLM, or one with no employee, makes a new record.
      create = !first.empty() && first != runtime::rtrim(employee);
    }
    if (create) {
      // Asked for only once a row is really needed, so reopening an existing record uses up no
      // number.
      std::optional<std::string> id = maintnum(ctx, retry);
      if (!id) return false;
      xbase::Cursor::Row row{
          {"maint_id", Value::character(runtime::padTo(*id, 20))},
          {"sign_id", Value::character(signId)},
          {"date", date},
          {"project", Value::character(text(*work, src.project))},
      };
      if (src.worksheet) {
        // With 8 regular hours at 20.00 and 2 overtime hours at 30.00 the record gets 10 hours and
        // 160 + 60 = 220.00 labour. The sum is rounded once, not the two products.
        const xbase::Decimal reg = number(*work, "emp1reg"), ot = number(*work, "emp1ot");
        row["employee"] = Value::character(employee);
        row["hours"] = Value::number(reg + ot);
        row["labor"] = Value::number((reg * number(*work, "emp1rate") + ot * number(*work, "emp1otr")).round(2));
      }
      try {
        appendWhole(maint, row);
      } catch (const xbase::error& e) {
        tell(ctx, std::string("The sign maintenance record could not be added: ") + e.what());
        return false;
      }
    }

    // The record's own sign, by its identifier.
    if (xbase::Cursor* sign = tables.use(kMaintSignAlias, true))
      find(*sign, "sign_id", signId, [&](const xbase::Cursor& r) { return r.get("sign_id").str() == signId; });
    // Held open while the form runs. A missing code table is ignored and does not stop the form.
    for (const char* code : {"tabcause", "tabpwork", "tabswork"}) tables.use(code, true);

    data.select(kMaintAlias);
    openMaint3a(ctx, lookups, run);
    return true;
  } catch (const xbase::error& e) {
    tell(ctx, std::string("The sign maintenance record could not be opened: ") + e.what());
    return false;
  }
}

}  // namespace

bool adsmnt2(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run,
             const runtime::LockRetry& retry) {
  return findOrCreate(ctx, lookups, Source{"rm3code", "special", false}, run, retry);
}

bool adsmaint(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run,
              const runtime::LockRetry& retry) {
  return findOrCreate(ctx, lookups, Source{"rm3det", "project", true}, run, retry);
}

std::optional<xbase::Decimal> costingRate(xbase::DataSession& data, const runtime::Session& session,
                                          const std::string& code) {
  const std::string wanted = runtime::rtrim(code);
  // Keeps a table opened here alive until the return; for the caller's table it stays empty and
  // rates merely points at it. Reading through the table instead of the cursor leaves the caller's
  // record where it is.
  std::unique_ptr<xbase::Table> own;
  xbase::Table* rates = nullptr;
  if (xbase::Cursor* c = data.find("dwsfmast")) {
    rates = &c->table();
  } else if (std::string path = runtime::Session::findFile(session.dataFolder(), "dwsfmast.dbf"); !path.empty()) {
    own = xbase::Table::open(path);
    rates = own.get();
  }
  // An empty code stops here, otherwise it would match the first row whose initial01 is blank.
  if (!rates || wanted.empty()) return std::nullopt;
  const int id = rates->fieldIndex("initial01"), rate = rates->fieldIndex("rate01");
  if (id < 0 || rate < 0) return std::nullopt;
  const uint32_t n = rates->refreshCount();
  for (uint32_t r = 1; r <= n; ++r) {
    const xbase::Table::Record row = rates->read(r);
    if (row.deleted() || runtime::rtrim(std::string(rates->text(row.bytes.data(), id))) != wanted) continue;
    // The first undeleted match decides. A row with no readable rate gives zero, which callers can
    // tell from nullopt, the answer for an unknown code.
    return rates->number(row.bytes.data(), rate).value_or(xbase::Decimal());
  }
  return std::nullopt;
}

// In a width of five, "12" followed by three blanks becomes three blanks followed by "12"; the
// length never changes.
std::string rightJustified(const std::string& number) {
  const std::string kept = runtime::rtrim(number);
  return std::string(number.size() - kept.size(), ' ') + kept;
}

std::string reassignedNote(const std::string& newNumber, int32_t julian) {
  return " SIGN NUMBER REASSIGNED TO " + runtime::padTo(newNumber, 20) + " ON " + runtime::dateText(julian).toStdString();
}

void addHistoryCopy(xbase::Cursor& signs, const runtime::Session& session, const std::string& oldNumber,
                    const std::string& newNumber) {
  if (signs.eof()) throw xbase::error(xbase::errc::invalid, "there is no sign to copy");
  // Taken before the append, which moves the cursor to the copy; it is needed on success and on
  // failure to return to the sign.
  const int64_t own = signs.recno();
  const int32_t today = workingDate(session);
  xbase::Cursor::Row row = signs.scatter(true);
  row["sign_no"] = Value::character(oldNumber);
  // The blank identifier and the activity "Y" would each be enough to keep the copy out of the
  // sign pickers, whose filter wants an identifier and another activity.
  row["sign_id"] = Value::character("");
  row["date"] = Value::date(today);
  row["activity"] = Value::character("Y");
  if (auto it = row.find("notes"); it != row.end())
    it->second = Value::character(runtime::rtrim(it->second.str()) + reassignedNote(newNumber, today));
  try {
    appendWhole(signs, row);
  } catch (const xbase::error&) {
    signs.go(own);
    throw;
  }
  signs.go(own);
}

void addSignMaintenance(runtime::Registry& registry, lookups::Lookups& set) {
  // getmaint: the list of the current sign's records, the sign's identifier captured as the list
  // opens. Its own lookups hold the one picker, shown as the run shows every picker.
  set.addPickerProgram("getmaint", [&set](const lookups::LookupContext& ctx, const std::string& popfield) {
    xbase::Cursor* sign = ctx.data ? ctx.data->find(kMaintSignAlias) : nullptr;
    // With no current sign the identifier stays unset, and the filter then refuses all rows: the
    // list is empty instead of failing.
    const std::optional<std::string> id =
        sign && !sign->eof() && sign->fieldIndex("sign_id") >= 0 ? std::optional(sign->get("sign_id").str()) : std::nullopt;
    lookups::PickerDef p;
    p.name = "getmaint";
    p.caption = QStringLiteral("Select Sign Maintenance Record");
    p.titleLabel = QStringLiteral("Select Sign Maintenance Record ");
    p.table = "maint2.dbf";
    p.alias = "maint2b";
    p.order = "mntdate";
    p.filter = [id](const xbase::Cursor& row, const lookups::LookupContext&) {
      // Both sides are trimmed, so a difference in field width does not hide a record.
      return id && runtime::rtrim(row.get("sign_id").str()) == runtime::rtrim(*id);
    };
    p.columns = {{"date", QStringLiteral("Date")},          {"rep_cause1", QStringLiteral("Repair Cause")},
                 {"rep_work1", QStringLiteral("Sign Work")}, {"rep_work2", QStringLiteral("Post Work")},
                 {"maint_id", QStringLiteral("Maint #")},    {"sign_id", QStringLiteral("Sign #")}};
    p.keyField = "maint_id";
    p.fallback = lookups::DefaultWrite::Field;
    p.companions = {lookups::companionOf("zlog.loccode", {lookups::Assignment{"signmat.maint_id", "maint_id"}})};
    lookups::Lookups one;
    one.addPicker(std::move(p));
    one.runDialog = set.runDialog;
    one.openPicker("getmaint", popfield, ctx);
  });
  auto program = [&set](bool worksheet) {
    return [&set, worksheet](runtime::Session& s) {
      // Built when the program runs, not when it is registered, so the caption is the zuvmodule of
      // that moment.
      const lookups::LookupContext ctx{&s, &s.defaultData(), nullptr, runtime::rtrim(s.text("zuvmodule"))};
      if (worksheet)
        adsmaint(ctx, set);
      else
        adsmnt2(ctx, set);
    };
  };
  registry.add("adsmnt2", program(false));
  registry.add("adsmaint", program(true));
}

}  // namespace locations
