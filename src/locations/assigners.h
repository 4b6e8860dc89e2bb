// The number assigners of the structure, sign and invoice records: each takes the next number
// from its one-row counter table in the data location and writes it into the current record of
// the caller's table (which it leaves where it was).
//
//   culvass   culvnum.lastculv  -> culvert.culv_no    last number (rule incrlastno)
//   guardass  gardnum.lastgard  -> guard.guard_no     last number
//   signass   signnum.lastsign  -> sign.sign_no       last number
//   signass2  signnum.lastsign  -> sign2.sign_no      last number
//   invnoass  nextinv.assinv    -> the invoice field named (or the variable batchno)
//   getsnum   signnum.nextnum   -> sign.sign_id       next value, kept as right-aligned text
//   getsnum2  signnum.nextnum   -> sign2.sign_id      next value
//   maintnum  maintnum.nextnum  -> a new sign maintenance identifier, for the caller to use
//
// The counters' rules (runtime/counters.h): the row lock is tried again for two seconds, then the
// user is told; a last number that outgrows its stored width widens up to the target field's
// width, and beyond it nothing is handed out; a blank counter starts at 1. Numbers the target
// table already holds (read from the disk, deleted rows included, the same number with other
// leading zeros or blanks counting as held) are stepped past while the counter is locked. Every
// refusal is told, and nothing is taken from a counter until the target is known to be there: a
// current record of the target's alias, or for invnoass a name it serves. Only a missing invoice
// counter table says nothing (a site without invoicing).
//
// The last-number assigners leave the number in workwo and select the table they numbered;
// invnoass and getsnum2 leave the caller's selected table selected; getsnum selects sign.
#pragma once

#include <optional>
#include <string>

#include "lookups/context.h"
#include "lookups/lookups.h"
#include "runtime/counters.h"

namespace xbase {
class Table;
}

namespace locations {

bool culvass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});
bool guardass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});
bool signass(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});
bool signass2(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});
bool invnoass(const lookups::LookupContext& ctx, const std::string& name, const runtime::LockRetry& retry = {});
bool getsnum(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});
bool getsnum2(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});

// The next internal sign identifier, for a sign about to be added to `signs` (those it holds
// passed over); nullopt when none could be taken, the user told. Nothing is written.
std::optional<std::string> nextSignId(const lookups::LookupContext& ctx, xbase::Table& signs,
                                      const runtime::LockRetry& retry = {});

// The next sign maintenance identifier (right-aligned in 20 characters), passing over those the
// maintenance table maint2 holds; nullopt when none could be taken, the user told (a row in use
// with "CAN NOT ASSIGN SIGN MAINTENANCE NUMBER-TRY AGAIN").
std::optional<std::string> maintnum(const lookups::LookupContext& ctx, const runtime::LockRetry& retry = {});

inline constexpr const char* kMaintNumberInUse = "CAN NOT ASSIGN SIGN MAINTENANCE NUMBER-TRY AGAIN";

// "There is no current record in <alias> to number."
std::string noCurrentRecordText(const std::string& alias);
// What a negative invoice counter says.
std::string negativeInvoiceCounterText();

// Registers the assigners the dispatchers run by name (invnoass receives the target's name).
void addNumberAssigners(lookups::Lookups& set);

}  // namespace locations
