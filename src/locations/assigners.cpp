/*
 * Hands out the next number or identifier from a counter table, either into a field of the
 * caller's current record or as a return value. An assigner that writes first finds the target
 * record, so a missing one leaves the counter alone. It then describes the counter, with a
 * HeldNumbers over the target table as its `used` test, and lets the runtime's counter routine
 * take a number. What comes back goes through put, so a failed write is told after the number has
 * been taken. nextSignId and maintnum end before that step and leave the writing to their caller.
 */
#include "locations/assigners.h"

#include <memory>
#include <unordered_set>

#include "lookups/targets.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace locations {

namespace {

void tell(const lookups::LookupContext& ctx, const std::string& text) {
  ctx.session->notifier().message(text, ctx.caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

// The numbers a field of a table holds on disk, deleted rows included; read once, when first
// asked (under the counter's lock, so that a number another user wrote just before is seen).
class HeldNumbers {
 public:
  // A null table is allowed and means that no number counts as held, as for a batch number or when
  // there are no maintenance records to look in.
  HeldNumbers(xbase::Table* table, std::string field) : table_(table), field_(std::move(field)) {}
  bool operator()(const std::string& number) {
    if (!table_) return false;
    if (!loaded_) load();
    // The question and the stored numbers pass through the same key function; comparing raw text
    // would miss a number stored with other padding.
    return keys_.count(runtime::numberTextKey(number)) != 0;
  }

 private:
  void load() {
    // Set before the early return below, so a table that is empty or lacks the field is not looked
    // at again for each number tried.
    loaded_ = true;
    const int f = table_->fieldIndex(field_);
    const uint32_t count = table_->refreshCount();
    if (f < 0 || count == 0) return;
    table_->scan(1, count, [&](uint32_t, const char* row) {
      std::string key = runtime::numberTextKey(table_->text(row, f));
      // Rows that give an empty key hold no number and must not block one.
      if (!key.empty()) keys_.insert(std::move(key));
      return true;
    });
  }
  xbase::Table* table_;
  std::string field_;
  bool loaded_ = false;
  std::unordered_set<std::string> keys_;
};

// The current record of the alias with the field, or null (the user told).
xbase::Cursor* currentRecord(const lookups::LookupContext& ctx, const std::string& alias, const std::string& field) {
  xbase::Cursor* c = ctx.data ? ctx.data->find(alias) : nullptr;
  // A table that is not open, one at its end and one without the field all get the same notice,
  // and the caller stops on null.
  if (!c || c->eof() || c->fieldIndex(field) < 0) {
    tell(ctx, noCurrentRecordText(alias));
    return nullptr;
  }
  return c;
}

// The number into the target field, padded to its width; the user told when it cannot be.
bool put(const lookups::LookupContext& ctx, const std::string& target, const std::string& number,
         const std::string& what) {
  if (lookups::writeField(ctx, target, xbase::Value::character(number))) return true;
  tell(ctx, "The " + what + " " + runtime::alltrim(number) + " could not be written into " + target + ".");
  return false;
}

// Where a last number comes from (counterTable, counterField) and where it goes (alias, field);
// `what` is the noun used in the messages.
struct LastNumberSource {
  const char* counterTable;
  const char* counterField;
  const char* alias;
  const char* field;
  const char* what;
};

// The order matters: target first, then the counter, then the write. A refusal at the first step
// costs no number.
bool assignLastNumber(const lookups::LookupContext& ctx, const LastNumberSource& src, const runtime::LockRetry& retry) {
  if (!ctx.session) return false;
  xbase::Cursor* target = currentRecord(ctx, src.alias, src.field);
  if (!target) return false;
  // The counter may widen its number up to this limit: a field of 12 gives 12, a field of 30 gives
  // 20.
  const size_t width = std::min<size_t>(20, target->table().field(target->fieldIndex(src.field)).length);
  // The counter holds only a reference to this object, so it must live until takeLastNumber has
  // returned.
  HeldNumbers held(&target->table(), src.field);
  runtime::LastNumberCounter counter{
      .table = src.counterTable,
      .field = src.counterField,
      .targetWidth = width,
      .what = src.what,
      .used = std::ref(held),
  };
  runtime::LastNumberResult r = runtime::takeLastNumber(*ctx.session, counter, ctx.caption, retry);
  // Done before the result is tested, so the numbered table ends up selected even when no number
  // was taken. ctx.data is not null here, because currentRecord found the cursor through it.
  ctx.data->select(src.alias);
  if (!r.taken()) return false;
  return put(ctx, std::string(src.alias) + "." + src.field, r.number, src.what);
}

// The invoice targets by name, with the width each takes.
struct InvoiceTarget {
  const char* name;
  size_t width;
};
// The names are matched whole and in lower case. The width is an upper limit, since invnoass also
// respects the real length of the field.
constexpr InvoiceTarget kInvoiceTargets[] = {
    {"ttran.invoice", 16}, {"ttranpay.invoice", 16}, {"rm3head.invoice", 15},
    {"vjob.invnbr", 16},   {"qfquote.invoice", 16},
};

// Works like assignLastNumber but on the text counter signnum.nextnum, and it selects no table;
// getsnum does that for itself.
bool assignSignId(const lookups::LookupContext& ctx, const std::string& alias, const runtime::LockRetry& retry) {
  if (!ctx.session) return false;
  xbase::Cursor* target = currentRecord(ctx, alias, "sign_id");
  if (!target) return false;
  HeldNumbers held(&target->table(), "sign_id");
  runtime::NextTextCounter counter{
      .table = "signnum",
      .field = "nextnum",
      .targetWidth = std::min<size_t>(20, target->table().field(target->fieldIndex("sign_id")).length),
      .used = std::ref(held),
      .what = "sign identifier",
  };
  runtime::NextTextResult r = runtime::takeNextText(*ctx.session, counter, ctx.caption, retry);
  if (!r.taken()) return false;
  return put(ctx, alias + ".sign_id", r.value, "sign identifier");
}

}  // namespace

std::string noCurrentRecordText(const std::string& alias) {
  return "There is no current record in " + alias + " to number.";
}

std::string negativeInvoiceCounterText() {
  return "The invoice number counter holds a negative number. No number was assigned.";
}

bool culvass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  return assignLastNumber(ctx, {"culvnum", "lastculv", "culvert", "culv_no", "culvert number"}, retry);
}

bool guardass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  return assignLastNumber(ctx, {"gardnum", "lastgard", "guard", "guard_no", "guardrail number"}, retry);
}

bool signass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  return assignLastNumber(ctx, {"signnum", "lastsign", "sign", "sign_no", "sign number"}, retry);
}

// Shares its counter with signass, but the numbers already held are looked up in the table open as
// sign2.
bool signass2(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  return assignLastNumber(ctx, {"signnum", "lastsign", "sign2", "sign_no", "sign number"}, retry);
}

// Serves two kinds of name: one beginning with "batch", whose number goes into the variable
// batchno, and one listed in kInvoiceTargets, whose number goes into that field. The missing
// counter table is tested first, so without it even an unknown name brings no notice.
bool invnoass(const lookups::LookupContext& ctx, const std::string& givenName, const runtime::LockRetry& retry) {
  if (!ctx.session) return false;
  runtime::Session& s = *ctx.session;
  if (runtime::Session::findFile(s.dataFolder(), "nextinv.dbf").empty()) return false;
  const std::string name = runtime::rtrim(givenName);
  // Only the first five characters count, so "batch" and "batchno" both qualify; a shorter or
  // empty name simply does not match.
  const bool batch = name.compare(0, 5, "batch") == 0;
  size_t width = 16;
  xbase::Cursor* target = nullptr;
  std::string alias, field;
  if (!batch) {
    const InvoiceTarget* known = nullptr;
    for (const InvoiceTarget& t : kInvoiceTargets)
      if (name == t.name) known = &t;
    if (!known) {
      // Asked for a field no invoice goes into: the counter is left alone.
      s.notifier().wait(lookups::kNotAvailable, runtime::WaitKind::UntilKey);
      return false;
    }
    lookups::splitField(name, alias, field);
    target = currentRecord(ctx, alias, field);
    if (!target) return false;
    // For rm3head.invoice the limit is 15 even if the field is longer; a field of 10 would bring
    // it down to 10.
    width = std::min<size_t>(known->width, target->table().field(target->fieldIndex(field)).length);
  }
  // A batch number has no target table, so nothing is passed over for it.
  HeldNumbers held(target ? &target->table() : nullptr, field);
  runtime::LastNumberCounter counter{
      .table = "nextinv",
      .field = "assinv",
      .targetWidth = width,
      .test = runtime::CounterTest::NotNegative,
      .quietWhenMissing = true,
      .what = "invoice number",
      .used = std::ref(held),
      .declinedText = negativeInvoiceCounterText(),
  };
  runtime::LastNumberResult r = runtime::takeLastNumber(s, counter, ctx.caption, retry);
  if (!r.taken()) return false;
  if (batch) {
    // Padded to 16, the same width the counter was given for a batch.
    s.setText("batchno", runtime::padTo(r.number, 16));
    return true;
  }
  return put(ctx, name, r.number, "invoice number");
}

bool getsnum(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  const bool ok = assignSignId(ctx, "sign", retry);
  // sign is selected whether or not an identifier was assigned, provided it is open.
  if (ctx.data && ctx.data->used("sign")) ctx.data->select("sign");
  return ok;
}

bool getsnum2(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  return assignSignId(ctx, "sign2", retry);
}

// Takes the table itself instead of an alias, because the sign has no row yet and so there is no
// current record to ask for.
std::optional<std::string> nextSignId(const lookups::LookupContext& ctx, xbase::Table& signs,
                                      const runtime::LockRetry& retry) {
  if (!ctx.session) return std::nullopt;
  const int f = signs.fieldIndex("sign_id");
  if (f < 0) return std::nullopt;
  HeldNumbers held(&signs, "sign_id");
  runtime::NextTextCounter counter{
      .table = "signnum",
      .field = "nextnum",
      .targetWidth = std::min<size_t>(20, signs.field(f).length),
      .used = std::ref(held),
      .what = "sign identifier",
  };
  runtime::NextTextResult r = runtime::takeNextText(*ctx.session, counter, ctx.caption, retry);
  if (!r.taken()) return std::nullopt;
  return r.value;
}

// Only the table behind maint2 matters here, not its current row, so a cursor at its end serves as
// well. With neither an open maint2 nor a file, `records` stays null and no identifier is passed
// over.
std::optional<std::string> maintnum(const lookups::LookupContext& ctx, const runtime::LockRetry& retry) {
  if (!ctx.session) return std::nullopt;
  runtime::Session& s = *ctx.session;
  // The maintenance records: the caller's, or the table read for the purpose.
  std::unique_ptr<xbase::Table> own;
  xbase::Table* records = nullptr;
  try {
    if (xbase::Cursor* c = ctx.data ? ctx.data->find("maint2") : nullptr) {
      records = &c->table();
    } else if (std::string path = runtime::Session::findFile(s.dataFolder(), "maint2.dbf"); !path.empty()) {
      // `own` keeps the table open until the function returns; `records` and `held` point into it.
      own = xbase::Table::open(path);
      records = own.get();
    }
  } catch (const xbase::error& e) {
    // Giving up here leaves the counter untouched; going on without the records could hand out an
    // identifier already in use.
    tell(ctx, std::string("The sign maintenance records could not be read: ") + e.what());
    return std::nullopt;
  }
  HeldNumbers held(records, "maint_id");
  runtime::NextTextCounter counter{
      .table = "maintnum",
      .field = "nextnum",
      .targetWidth = 20,
      .used = std::ref(held),
      .what = "sign maintenance identifier",
      .inUseNotice = kMaintNumberInUse,
  };
  runtime::NextTextResult r = runtime::takeNextText(s, counter, ctx.caption, retry);
  if (!r.taken()) return std::nullopt;
  return r.value;
}

// The success flag is dropped, and the retry rule is the default one. nextSignId and maintnum are
// not registered, as their result is a value the caller must take.
void addNumberAssigners(lookups::Lookups& set) {
  using Ctx = lookups::LookupContext;
  set.addAssigner("culvass", [](const Ctx& ctx, const std::string&) { culvass(ctx); });
  set.addAssigner("guardass", [](const Ctx& ctx, const std::string&) { guardass(ctx); });
  set.addAssigner("signass", [](const Ctx& ctx, const std::string&) { signass(ctx); });
  set.addAssigner("signass2", [](const Ctx& ctx, const std::string&) { signass2(ctx); });
  set.addAssigner("invnoass", [](const Ctx& ctx, const std::string& name) { invnoass(ctx, name); });
  set.addAssigner("getsnum", [](const Ctx& ctx, const std::string&) { getsnum(ctx); });
  set.addAssigner("getsnum2", [](const Ctx& ctx, const std::string&) { getsnum2(ctx); });
}

}  // namespace locations
