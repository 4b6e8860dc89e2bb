// The counter tables that number records: one-row tables in the data location, shared live by
// every user of the site.
//
// Two kinds of counter:
//   - a last-number counter holds, as text, the last number handed out; the next one is made by
//     the rule incrlastno (work order numbers, culvert, guardrail, sign and invoice numbers);
//   - a next-value counter holds the next number to hand out: as a number (estimate numbers), or
//     as text with the digits right-aligned (sign and sign maintenance identifiers).
// Numbers the target table already holds are passed over, under the counter's lock.
//
// All take their row the same way: the table is opened from the data location under a handle of
// its own, its first row locked and read from disk, the new value written and the handle closed,
// which releases the lock. A refused lock (or an exclusive holder) is tried again for up to two
// seconds; after that the user is told and nothing is handed out. A number is handed out only once
// the counter holds its successor, so no number is handed out twice; none is blank, and one that
// does not fit its target is refused with a message rather than cut.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/session.h"
#include "xbase/cdx_index.h"
#include "xbase/decimal.h"
#include "xbase/order.h"

namespace runtime {

// The sign of the number a stored text begins with after its leading blanks: -1, 0 or 1; a text
// that does not begin with a number reads as 0.
int leadingSign(std::string_view stored);

// The rule incrlastno: the number the stored text S begins with, plus one, written in the width
// of S without its trailing blanks (leading blanks count), filled with zeros to the length of S
// without its blanks, then with blanks on the left. Whatever follows the leading number is
// dropped; a text that does not begin with a number counts as 0. A number that needs more
// characters than S has grows to its own length; nullopt when that is more than maxWidth.
std::optional<std::string> incrlastno(std::string_view stored, size_t maxWidth);

// How long a refused counter lock is tried again.
struct LockRetry {
  std::chrono::milliseconds total{2000};
  std::chrono::milliseconds pause{20};
};

enum class CounterStatus {
  Taken,     // a number was handed out and the counter advanced
  Declined,  // the counter's own test refused the stored value (no message)
  Missing,   // the counter table is not in the data location
  NoRow,     // the counter table has no row
  InUse,     // the row stayed locked by another user for the whole retry time
  Full,      // the next number does not fit the counter or its target
  Failed,    // the table could not be read or written
};

// What must hold of the stored last number before it is counted on.
enum class CounterTest { None, AboveZero, NotNegative };

struct LastNumberCounter {
  std::string table;       // "lnumber"
  std::string field;       // "lstwonum"
  size_t targetWidth = 0;  // width of the field the number goes into
  CounterTest test = CounterTest::None;
  bool quietWhenMissing = false;  // a missing table hands out nothing without a message
  std::string what;               // "work order number", for the messages
  // True for a number the target table already holds: such numbers are passed over (under the
  // counter's lock), each by the same rule. Given the number as the rule made it.
  std::function<bool(const std::string&)> used;
  // Told when the counter's test refuses the stored value; empty: nothing is said.
  std::string declinedText;
};

struct LastNumberResult {
  CounterStatus status = CounterStatus::Failed;
  std::string number;  // as the rule made it (its width, without trailing blanks)
  bool taken() const { return status == CounterStatus::Taken; }
};

// Takes the next last number and stores it back (left-aligned in the counter field). On success
// the variable workwo holds the number. Failures other than Declined (and Missing when quiet)
// are reported through the session's notifier with `title`.
LastNumberResult takeLastNumber(Session& s, const LastNumberCounter& c, const std::string& title,
                                const LockRetry& retry = {});

struct NextValueCounter {
  std::string table;  // "prrec"
  std::string field;  // "recnum", numeric
  int targetDigits = 10;  // whole digits the target field holds
  // True for a number the target table already holds: such numbers are passed over.
  std::function<bool(const xbase::Decimal&)> used;
  std::string what;  // "estimate number", for the messages
};

struct NextValueResult {
  CounterStatus status = CounterStatus::Failed;
  xbase::Decimal number;
  bool taken() const { return status == CounterStatus::Taken; }
};

// Takes the stored next value (at least 1, passing over used numbers) and stores the one after it.
// Failures are reported through the session's notifier with `title`.
NextValueResult takeNextValue(Session& s, const NextValueCounter& c, const std::string& title,
                              const LockRetry& retry = {});

// A next-value counter kept as text (the digits right-aligned in the field): the stored text is
// handed out as it stands when it reads as a number above zero and is not in use; otherwise (a
// blank, zero or spoilt counter, or a number the target already holds) the first free number from
// there on, right-aligned in the counter's width. The number after the one handed out is stored
// back, right-aligned.
struct NextTextCounter {
  std::string table;       // "signnum"
  std::string field;       // "nextnum"
  size_t targetWidth = 20;  // width of the field the identifier goes into
  // True for an identifier the target table already holds (given the text to hand out).
  std::function<bool(const std::string&)> used;
  std::string what;        // "sign identifier", for the messages
  // When set, a row that stays locked is told with this text in a wait window (until a key)
  // instead of the counter's own message.
  std::string inUseNotice;
};

struct NextTextResult {
  CounterStatus status = CounterStatus::Failed;
  std::string value;  // as handed out, without trailing blanks
  bool taken() const { return status == CounterStatus::Taken; }
};

NextTextResult takeNextText(Session& s, const NextTextCounter& c, const std::string& title,
                            const LockRetry& retry = {});

// The text a number is known by, so that the same number written with other leading blanks or
// zeros is the same: the text without its blanks, and when that is digits only, without its
// leading zeros ("0042", "  42" and "42" are one number; "C-0042" is itself).
std::string numberTextKey(std::string_view text);

// The texts the counters show.
std::string counterMissingText(const std::string& table, const std::string& folder);
std::string counterNoRowText(const std::string& table);
std::string counterInUseText(const std::string& what);
std::string counterFullText(const std::string& what, size_t width);

// The number tags the counters pass over held numbers with: `info` gets the index's tag `name`
// when the table has it without a FOR clause; false when it has none, or its index cannot be
// read (the rows are read instead then).
bool unfilteredTag(xbase::Table& t, const std::string& name, xbase::TagInfo& info);

// An index expression as compared: upper case, without its blanks.
std::string expressionKey(const std::string& expr);

// The tag `recnum` of a numbered table when its entries are exactly the rows' numbers in their
// field recnum (on RECNUM, or STR(RECNUM,10) for a character key; no FOR clause, not unique), so
// that a search on it is as good as reading every row. False too when the index cannot be read.
bool numberTag(xbase::Table& t, xbase::TagInfo& info);
// Number n as a search key of that tag.
std::string numberKey(xbase::KeyOrder& order, const xbase::TagInfo& info, const xbase::Decimal& n);
// True when a row of `t` (as on disk, deleted rows included) has recnum equal to n: found through
// the number tag when the table has one, else by reading every row.
bool holdsNumber(xbase::Table& t, const xbase::Decimal& n);

}  // namespace runtime
