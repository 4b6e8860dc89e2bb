/*
 * Hands out the next number from a one-row counter table. Each take function runs the same course:
 * holdRow opens the table and locks row 1, the number is worked out while the lock is held,
 * storeRow writes the new counter value, the handle is closed, and only then is the user told of a
 * failure. The outcome travels as a CounterStatus, while HeldRow carries the open table, the row
 * and the error text between the steps. Numbers kept as text are counted digit by digit on
 * strings, so no integer type limits their length. The functions at the end tell whether a table
 * already holds a number, by index or by scan.
 */
#include "runtime/counters.h"

#include <memory>
#include <thread>

#include "xbase/error.h"
#include "xbase/table.h"
#include "xbase/tag_order.h"

namespace runtime {

namespace {

struct Leading {
  bool negative = false;
  std::string digits;  // without leading zeros; empty for zero
};

// Skips blanks, one sign and zeros, then collects digits up to the first other character: "
// -0042A" gives a negative 42, while "A7" and an empty text give no digits.
Leading leadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  Leading out;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    out.negative = s[i] == '-';
    ++i;
  }
  while (i < s.size() && s[i] == '0') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') out.digits += s[i++];
  // Zero carries no sign: "-0", "-" and "-A" all come out as plain zero, so incrlastno counts them
  // up to one, and minusOne is not called with empty digits.
  if (out.digits.empty()) out.negative = false;
  return out;
}

// Digits of a positive number plus one / minus one (no leading zeros in or out).
std::string plusOne(std::string d) {
  // The carry runs from the right: "199" ends at "200", "99" runs out of digits and gets a 1 in
  // front, and the empty text that stands for zero gives "1".
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return d;
    }
    d[i] = '0';
  }
  return "1" + d;
}

std::string minusOne(std::string d) {
  // The borrow runs through zeros from the right: "100" becomes "099", then "99" once the leading
  // zero is dropped. "1" gives the empty text, which is zero here.
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '0') {
      --d[i];
      break;
    }
    d[i] = '9';
  }
  size_t z = d.find_first_not_of('0');
  return z == std::string::npos ? std::string() : d.substr(z);
}

size_t trailingTrimmed(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// A counter table's first row, held locked by a handle of its own until it goes.
struct HeldRow {
  std::unique_ptr<xbase::Table> table;
  xbase::Table::Record row;
  int field = -1;
  std::string problem;  // for Failed
};

// Only Taken means that row 1 is locked and out.row is filled. After NoRow or InUse the table may
// still be open, so callers test the status before using `out` and reset out.table whatever the
// outcome.
CounterStatus holdRow(Session& s, const std::string& name, const std::string& field,
                      const LockRetry& retry, HeldRow& out) {
  const std::string path = Session::findFile(s.dataFolder(), name + ".dbf");
  if (path.empty()) return CounterStatus::Missing;
  const auto until = std::chrono::steady_clock::now() + retry.total;
  // The deadline is tested after a try, so even a zero total gets one attempt. The defaults of
  // 2000 ms and a 20 ms pause allow about a hundred tries at most.
  for (;;) {
    try {
      // A refused lock keeps the handle for the next pass. An in_use error drops it, and then the
      // table is opened and the field looked up again.
      if (!out.table) {
        out.table = xbase::Table::open(path);
        out.field = out.table->fieldIndex(field);
        if (out.field < 0) {
          out.problem = "The table " + name + ".dbf has no field " + field + ".";
          return CounterStatus::Failed;
        }
      }
      if (out.table->refreshCount() == 0) return CounterStatus::NoRow;
      if (out.table->lockRecord(1)) {
        out.table->read(1, out.row);  // a locked read goes to the disk
        return CounterStatus::Taken;
      }
    } catch (const xbase::error& e) {
      // Another user holding the table exclusively is waited for like a locked row.
      if (e.code() != xbase::errc::in_use) {
        out.problem = e.what();
        return CounterStatus::Failed;
      }
      out.table.reset();
    }
    if (std::chrono::steady_clock::now() >= until) return CounterStatus::InUse;
    std::this_thread::sleep_for(retry.pause);
  }
}

// Writes the held row back; false (with the problem noted) when the write fails.
bool storeRow(HeldRow& h, const xbase::Value& v) {
  // The flush comes before success is reported. Callers fill in their number only on true, so an
  // error at any of the three steps hands out nothing.
  try {
    h.table->set(h.row, h.field, v);
    h.table->write(h.row);
    h.table->flush();
    return true;
  } catch (const xbase::error& e) {
    h.problem = e.what();
    return false;
  }
}

void tell(Session& s, const std::string& text, const std::string& title) {
  s.notifier().message(text, title, Icon::Exclamation, Buttons::Ok);
}

// The message of a failed take, shown unless the status is one the caller keeps quiet.
void report(Session& s, CounterStatus st, const std::string& table, const std::string& what,
            size_t width, const std::string& problem, const std::string& title) {
  switch (st) {
    case CounterStatus::Taken:
    case CounterStatus::Declined: return;
    case CounterStatus::Missing: tell(s, counterMissingText(table, s.dataFolder()), title); return;
    case CounterStatus::NoRow: tell(s, counterNoRowText(table), title); return;
    case CounterStatus::InUse: tell(s, counterInUseText(what), title); return;
    case CounterStatus::Full: tell(s, counterFullText(what, width), title); return;
    case CounterStatus::Failed:
      tell(s, "The " + what + " could not be assigned: " + problem, title);
      return;
  }
}

}  // namespace

int leadingSign(std::string_view stored) {
  Leading l = leadingNumber(stored);
  return l.digits.empty() ? 0 : (l.negative ? -1 : 1);
}

// "0099" becomes "0100", "  7" becomes "  8", "99" grows to "100", "12AB" becomes "0013", and a
// blank text gives "1".
std::optional<std::string> incrlastno(std::string_view stored, size_t maxWidth) {
  const size_t width = trailingTrimmed(stored);
  size_t first = 0;
  while (first < width && stored[first] == ' ') ++first;
  const size_t significant = width - first;

  Leading v = leadingNumber(stored.substr(0, width));
  bool negative = false;
  std::string digits;
  if (!v.negative) {
    digits = plusOne(v.digits);
  } else {
    // Below zero, adding one takes one off the digits: "-10" becomes "-09", and "-1" becomes "00"
    // without a sign.
    digits = minusOne(v.digits);
    negative = !digits.empty();
    if (digits.empty()) digits = "0";
  }
  std::string number = negative ? "-" : "";
  const size_t length = digits.size() + number.size();
  // The zeros go between the sign and the digits. The test also keeps the unsigned subtraction
  // from wrapping when the number has outgrown the stored text.
  if (length <= significant) number.append(significant - length, '0');
  number += digits;
  if (number.size() < width) number.insert(0, width - number.size(), ' ');
  if (number.size() > maxWidth) return std::nullopt;
  return number;
}

std::string counterMissingText(const std::string& table, const std::string& folder) {
  return "The table " + table + ".dbf is not in the data location " + folder;
}

std::string counterNoRowText(const std::string& table) {
  return "The counter table " + table + ".dbf has no row. No number was assigned.";
}

std::string counterInUseText(const std::string& what) {
  return "The " + what + " counter is in use by another user. No number was assigned; please try again.";
}

std::string counterFullText(const std::string& what, size_t width) {
  return "The next " + what + " does not fit in " + std::to_string(width) +
         " characters. No number was assigned.";
}

LastNumberResult takeLastNumber(Session& s, const LastNumberCounter& c, const std::string& title,
                                const LockRetry& retry) {
  LastNumberResult out;
  HeldRow held;
  out.status = holdRow(s, c.table, c.field, retry, held);
  size_t width = c.targetWidth;
  if (out.status == CounterStatus::Taken) {
    const xbase::FieldDef& f = held.table->field(held.field);
    const std::string stored = held.table->get(held.row, held.field).str();
    const int sign = leadingSign(stored);
    // A blank text, or one that does not begin with a number, has sign 0: AboveZero refuses it,
    // NotNegative lets it through.
    if ((c.test == CounterTest::AboveZero && sign <= 0) || (c.test == CounterTest::NotNegative && sign < 0)) {
      out.status = CounterStatus::Declined;
    } else {
      // The same text goes into the counter and the target, so the narrower one decides: a target
      // of 10 and a character field of 6 give 6. A counter field of another type sets no limit
      // here.
      width = std::min<size_t>(width, f.isCharacter() ? f.length : width);
      try {
        // A number already held goes back through the rule, which keeps its leading zeros and
        // blanks: with "0100" and "0101" held, "0099" leads to "0102". The loop ends at a free
        // number, or at nullopt once the width is exceeded.
        std::optional<std::string> next = incrlastno(stored, width);
        while (next && c.used && c.used(*next)) next = incrlastno(*next, width);
        if (!next)
          out.status = CounterStatus::Full;
        else if (!storeRow(held, xbase::Value::character(*next)))
          out.status = CounterStatus::Failed;
        else
          out.number = *next;
      } catch (const xbase::error& e) {  // the target table could not be read
        held.problem = e.what();
        out.status = CounterStatus::Failed;
      }
    }
  }
  // This comes before any message, so a message left open on the screen does not keep other users
  // from the counter.
  held.table.reset();  // closing the counter releases its lock
  if (out.status == CounterStatus::Taken) {
    s.setText("workwo", out.number);
  } else if (out.status == CounterStatus::Declined) {
    if (!c.declinedText.empty()) tell(s, c.declinedText, title);
  } else if (!(out.status == CounterStatus::Missing && c.quietWhenMissing)) {
    report(s, out.status, c.table, c.what, width, held.problem, title);
  }
  return out;
}

// The stored value is itself the candidate, and its successor goes back: with 41 stored but
// already held, 42 is handed out and 43 stored.
NextValueResult takeNextValue(Session& s, const NextValueCounter& c, const std::string& title,
                              const LockRetry& retry) {
  NextValueResult out;
  HeldRow held;
  out.status = holdRow(s, c.table, c.field, retry, held);
  int digits = c.targetDigits;
  if (out.status == CounterStatus::Taken) {
    const xbase::FieldDef& f = held.table->field(held.field);
    // A numeric field's length includes the decimal point and the decimals: length 12 with 2
    // decimals leaves 9 whole digits.
    const int counterDigits = f.length - (f.decimals ? f.decimals + 1 : 0);
    try {
      xbase::Value v = held.table->get(held.row, held.field);
      xbase::Decimal n = v.isNumeric() && !v.isBlank() ? v.asDecimal().truncate(0) : xbase::Decimal();
      if (n < xbase::Decimal(1)) n = 1;  // a blank or spoilt counter never hands out 0
      while (c.used && c.used(n) && n.integerDigits() <= digits) n += 1;
      // The successor must fit as well, or the counter could not move on: a counter of 4 whole
      // digits hands out 9998 last, because 9999 would need 10000 stored.
      const xbase::Decimal after = n + 1;
      if (n.integerDigits() > digits || after.integerDigits() > counterDigits) {
        digits = std::min(digits, counterDigits);
        out.status = CounterStatus::Full;
      } else if (!storeRow(held, xbase::Value::number(after))) {
        out.status = CounterStatus::Failed;
      } else {
        out.number = n;
      }
    } catch (const xbase::error& e) {  // a spoilt counter, or a target table that cannot be read
      held.problem = e.what();
      out.status = CounterStatus::Failed;
    }
  }
  held.table.reset();
  report(s, out.status, c.table, c.what, size_t(digits), held.problem, title);
  return out;
}

namespace {

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool allDigits(std::string_view s) {
  // Empty text is not a number, which keeps numberTextKey from turning a blank into "0".
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string withoutZeros(const std::string& d) {
  size_t z = d.find_first_not_of('0');
  // One zero is kept when there is nothing else, so "000" and "0" have the same key.
  return z == std::string::npos ? "0" : d.substr(z);
}

std::string rightAligned(const std::string& digits, size_t width) {
  return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

}  // namespace

std::string numberTextKey(std::string_view text) {
  std::string t = trimmed(text);
  return allDigits(t) ? withoutZeros(t) : t;
}

// Two forms of the number run side by side: `candidate` is the text to hand out, `digits` the bare
// number from which the successor is made. "0042" is handed out as it stands and 43 is stored, so
// leading zeros do not carry over to the next take.
NextTextResult takeNextText(Session& s, const NextTextCounter& c, const std::string& title,
                            const LockRetry& retry) {
  NextTextResult out;
  HeldRow held;
  out.status = holdRow(s, c.table, c.field, retry, held);
  size_t width = c.targetWidth;
  if (out.status == CounterStatus::Taken) {
    const xbase::FieldDef& f = held.table->field(held.field);
    const bool text = f.isCharacter();
    const size_t counterWidth = text ? f.length : size_t(f.length - (f.decimals ? f.decimals + 1 : 0));
    width = std::min(width, counterWidth);
    try {
      xbase::Value v = held.table->get(held.row, held.field);
      const std::string stored = text ? v.str() : (v.isBlank() ? std::string() : v.asDecimal().truncate(0).toString());
      // The stored text as it stands, when it is a number above zero that fits the target.
      const Leading n = leadingNumber(stored);
      const std::string asStored = stored.substr(0, trailingTrimmed(stored));
      std::string candidate;
      // The whole text must be digits. "42A" and "+42" give no candidate, and the search below
      // starts from a bare 42 instead.
      if (!n.digits.empty() && allDigits(trimmed(stored)) && asStored.size() <= width) candidate = asStored;
      // A negative counter starts again at 1, as a blank or zero one does.
      std::string digits = n.negative || n.digits.empty() ? std::string("1") : n.digits;
      if (!candidate.empty() && c.used && c.used(candidate)) {
        candidate.clear();
        digits = plusOne(digits);
      }
      // `used` is asked about the padded text, the very form that would be handed out. Once the
      // digits outgrow the width the loop stops with no candidate, which ends as Full.
      if (candidate.empty()) {
        while (digits.size() <= width && c.used && c.used(rightAligned(digits, width))) digits = plusOne(digits);
        if (digits.size() <= width) candidate = rightAligned(digits, width);
      }
      const std::string after = plusOne(digits);
      if (candidate.empty() || after.size() > counterWidth) {
        out.status = CounterStatus::Full;
      } else if (!storeRow(held, text ? xbase::Value::character(rightAligned(after, counterWidth))
                                      : xbase::Value::number(*xbase::Decimal::parse(after)))) {
        out.status = CounterStatus::Failed;
      } else {
        out.value = candidate;
      }
    } catch (const xbase::error& e) {
      held.problem = e.what();
      out.status = CounterStatus::Failed;
    }
  }
  held.table.reset();
  if (out.status == CounterStatus::InUse && !c.inUseNotice.empty())
    s.notifier().wait(c.inUseNotice, WaitKind::UntilKey);
  else
    report(s, out.status, c.table, c.what, width, held.problem, title);
  return out;
}

// A FOR clause of blanks alone counts as none. `info` is filled before that test, so its contents
// are meant for use only after a true result.
bool unfilteredTag(xbase::Table& t, const std::string& name, xbase::TagInfo& info) {
  try {
    xbase::CdxIndex& ix = t.index();
    if (!ix.exists() || !ix.hasTag(name)) return false;
    info = ix.tag(name);
  } catch (const xbase::error&) {
    return false;
  }
  return expressionKey(info.forExpr).empty();
}

// Blanks inside quoted text go too, and only a to z are raised: "str( recnum, 10 )" becomes
// "STR(RECNUM,10)".
std::string expressionKey(const std::string& expr) {
  std::string out;
  for (char ch : expr)
    if (ch != ' ') out += char(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  return out;
}

// Expressions are compared as text, so an equivalent one written another way is not recognised,
// and holdsNumber then reads the rows.
bool numberTag(xbase::Table& t, xbase::TagInfo& info) {
  if (!unfilteredTag(t, "recnum", info)) return false;
  const std::string key = expressionKey(info.keyExpr);
  return !info.unique && (key == "STR(RECNUM,10,0)" || key == "STR(RECNUM,10)" || key == "RECNUM");
}

std::string numberKey(xbase::KeyOrder& order, const xbase::TagInfo& info, const xbase::Decimal& n) {
  if (info.keyType != 'C') return order.seekKey(xbase::Value::number(n));
  // A character key has to look as STR(RECNUM,10) writes it: 42 gets eight blanks in front.
  std::string text = n.toString();
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return order.seekKey(xbase::Value::character(text));
}

bool holdsNumber(xbase::Table& t, const xbase::Decimal& n) {
  const int f = t.fieldIndex("recnum");
  if (f < 0) return false;
  auto holds = [&](const char* row) {
    xbase::Value v = t.get(row, f);
    return v.isNumeric() && !v.isBlank() && v.asDecimal() == n;
  };
  xbase::TagInfo info;
  if (numberTag(t, info)) {
    auto order = xbase::tagOrder(t.index(), "recnum");
    const std::string key = numberKey(*order, info, n);
    // Starts at the first entry not below the key and goes on while entries begin with it. The row
    // itself is read and compared as a number, so an index entry alone does not count as a hit.
    for (auto e = order->lowerBound(key); e && e->key.compare(0, key.size(), key) == 0; e = order->after(*e))
      if (holds(t.read(e->recno).bytes.data())) return true;
    return false;
  }
  const uint32_t count = t.refreshCount();
  bool found = false;
  if (count > 0)
    t.scan(1, count, [&](uint32_t, const char* row) {
      found = holds(row);
      return !found;
    });
  return found;
}

}  // namespace runtime
