// Saved browse filters: writing conditions as filter text, the narrow parser that reads a
// stored text back into conditions, and the save, re-apply and forget of Dfilter's rows.
#include "dfilter.h"

#include <cctype>
#include <cstdio>
#include <functional>

#include "runtime/appnames.h"
#include "runtime/text.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/session_expr.h"
#include "xbase/tag_order.h"

namespace runtime::dfilter {

using xbase::Decimal;
using xbase::Table;
using xbase::Value;

namespace {

constexpr const char* kRowInUse = "Record is in use by another user";

void report(runtime::Notifier& n, const std::string& text) {
  n.message(text, runtime::kCaption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

bool sameWord(std::string_view a, std::string_view b) {
  return xbase::lowerAscii(a) == xbase::lowerAscii(b);
}

const char* opText(Op op) {
  switch (op) {
    case Op::Eq: return "=";
    case Op::Ne: return "<>";
    case Op::Ge: return ">=";
    case Op::Le: return "<=";
  }
  return "=";
}

bool ranged(Op op) { return op == Op::Ge || op == Op::Le; }

// A text literal no character of the value can end: the first delimiter the value lacks, or,
// for a value holding all three, pieces joined by + each closed by a delimiter it lacks.
std::string textLiteral(const std::string& v) {
  auto wrap = [](const std::string& s, char open) {
    const char close = open == '[' ? ']' : open;
    return std::string(1, open) + s + close;
  };
  for (char d : {'"', '\''})
    if (v.find(d) == std::string::npos) return wrap(v, d);
  // Only the closing bracket matters here, since a value may hold "[" inside a bracketed literal.
  if (v.find(']') == std::string::npos) return wrap(v, '[');
  std::string out;
  size_t i = 0;
  while (i < v.size()) {
    // Each piece is the longest run from i that one of the delimiters can enclose. The character
    // at i can be the closer of only one of them, so the others reach past it and the loop always
    // moves on. The value a"b'c]d becomes [a"b'c] + "]d".
    size_t best = i;
    char open = '"';
    for (char d : {'"', '\'', '['}) {
      const char close = d == '[' ? ']' : d;
      size_t end = v.find(close, i);
      if (end == std::string::npos) end = v.size();
      if (end > best) best = end, open = d;
    }
    out += (out.empty() ? "" : " + ") + wrap(v.substr(i, best - i), open);
    i = best;
  }
  return out;
}

std::string dateLiteral(int32_t julian) {
  // Julian 0 stands for the empty date, and readDate turns the empty braces back into 0.
  if (julian == 0) return "{}";
  xbase::Ymd d = xbase::ymdFromJulian(julian);
  char buf[32];
  std::snprintf(buf, sizeof buf, "{^%04d-%02d-%02d}", d.year, d.month, d.day);
  return buf;
}

// What STR(n, width, decimals) gives for a number that fits; nullopt when it does not.
std::optional<std::string> strText(const Decimal& d, int width, int decimals) {
  std::string s = d.toFixed(decimals);
  // Refusing a text that is too long also keeps the padding below from wrapping around. 12.5 at
  // width 6 with 2 decimals gives "12.50" with one blank in front.
  if (s.size() > size_t(width)) return std::nullopt;
  return std::string(size_t(width) - s.size(), ' ') + s;
}

bool numericType(char t) { return t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y'; }

// Whether the condition is one of the form: its comparison and value go with its form; with a
// table, also that the field exists and is of the kind the form compares.
bool inForm(const Condition& c, const Table* table) {
  using T = Value::Type;
  // Stays null when no table is given, and the checks on the field's kind are then passed over.
  // conditionText asks in that way; the parser and apply pass the table.
  const xbase::FieldDef* f = nullptr;
  if (table) {
    int i = table->fieldIndex(c.field);
    if (i < 0) return false;
    f = &table->field(i);
  }
  switch (c.form) {
    case Condition::Form::Field:
      // Text may be compared with any of the four operators, while dates and numbers take only >=
      // and <=. A value of any other type is refused.
      if (c.value.type() == T::Character) return !f || f->isCharacter();
      if (c.value.type() == T::Date) return ranged(c.op) && (!f || f->type == 'D');
      if (c.value.type() == T::Numeric) return ranged(c.op) && (!f || numericType(f->type));
      return false;
    case Condition::Form::Upper:
      return c.value.type() == T::Character && (!f || f->isCharacter());
    case Condition::Form::Str:
      // The width and decimals are held in range here because strText pads to the width and counts
      // on decimals that leave room for a digit.
      return c.value.type() == T::Numeric && ranged(c.op) && c.width >= 1 && c.width <= 32 &&
             c.decimals >= 0 && c.decimals < c.width && (!f || numericType(f->type));
  }
  return false;
}

// Throws rather than write a text that the parser below would refuse, so what filterText produces
// can be read back against a table with fitting fields.
std::string conditionText(const Condition& c) {
  if (!inForm(c, nullptr) || c.field.empty())
    throw xbase::error(xbase::errc::value, "filter condition on " + c.field + " is not of the saved-filter form");
  const std::string name = xbase::lowerAscii(c.field);
  std::string lhs;
  switch (c.form) {
    case Condition::Form::Field: lhs = name; break;
    case Condition::Form::Upper: lhs = "UPPER(" + name + ")"; break;
    case Condition::Form::Str:
      lhs = "STR(" + name + ", " + std::to_string(c.width) +
            (c.decimals ? ", " + std::to_string(c.decimals) : std::string()) + ")";
      break;
  }
  std::string rhs;
  // STR yields text, so the bound is written with the same padding: 42 for STR(recnum, 10) becomes
  // eight blanks and "42". Without the blanks the comparison would go by the first character
  // instead of by size.
  if (c.form == Condition::Form::Str) {
    auto s = strText(c.value.asDecimal(), c.width, c.decimals);
    if (!s)
      throw xbase::error(xbase::errc::value, "filter bound " + c.value.asDecimal().toString() + " does not fit STR(" +
                                                 name + ", " + std::to_string(c.width) + ")");
    rhs = textLiteral(*s);
  } else if (c.value.type() == Value::Type::Character) {
    rhs = textLiteral(c.value.str());
  } else if (c.value.type() == Value::Type::Date) {
    rhs = dateLiteral(c.value.julian());
  } else {
    rhs = c.value.asDecimal().toString();
  }
  return lhs + " " + opText(c.op) + " " + rhs;
}

// ---- the narrow parser ------------------------------------------------------------------

struct Tok {
  // End comes first and is the default, so a plain Tok{} closes the list. Qualify stands for both
  // "." and "->", And for both ".AND." and a bare AND. `op` has a meaning only for Cmp, `julian`
  // only for Date.
  enum Kind { End, Name, Text, Date, Number, Cmp, LParen, RParen, Comma, Plus, Minus, Qualify, And };
  Kind kind = End;
  std::string text;  // names and numbers as written; text literal contents
  Op op = Op::Eq;
  int32_t julian = 0;
};

bool digit(char c) { return c >= '0' && c <= '9'; }
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return nameStart(c) || digit(c); }

// The contents of a date literal: empty, ^yyyy-mm-dd or mm/dd/yyyy.
bool readDate(std::string_view t, int32_t& julian) {
  size_t b = t.find_first_not_of(' ');
  // An empty or blank literal is the empty date and counts as read.
  if (b == std::string_view::npos) return julian = 0, true;
  t = t.substr(b, t.find_last_not_of(' ') - b + 1);
  int y = 0, m = 0, d = 0;
  auto num = [&](std::string_view s, int& out) {
    // At most four digits are taken, so the sum below cannot overflow an int.
    if (s.empty() || s.size() > 4) return false;
    out = 0;
    for (char c : s) {
      if (!digit(c)) return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  auto split = [](std::string_view s, char sep, std::string_view (&part)[3]) {
    size_t p1 = s.find(sep), p2 = p1 == std::string_view::npos ? p1 : s.find(sep, p1 + 1);
    // There must be exactly two separators; a third one refuses the date.
    if (p2 == std::string_view::npos || s.find(sep, p2 + 1) != std::string_view::npos) return false;
    part[0] = s.substr(0, p1), part[1] = s.substr(p1 + 1, p2 - p1 - 1), part[2] = s.substr(p2 + 1);
    return true;
  };
  std::string_view p[3];
  bool ok = t[0] == '^' ? split(t.substr(1), '-', p) && num(p[0], y) && num(p[1], m) && num(p[2], d)
                        : split(t, '/', p) && num(p[0], m) && num(p[1], d) && num(p[2], y) && p[2].size() == 4;
  // validYmd turns away dates such as month 13 before the conversion, and `julian` is left
  // untouched on failure.
  if (!ok || !xbase::validYmd(y, m, d)) return false;
  julian = xbase::julianFromYmd(y, m, d);
  return true;
}

// Splits the text into tokens from a closed set. The first character or literal that does not
// belong fails the whole text, so operators and calls outside the saved-filter form do not get as
// far as being evaluated.
bool lex(std::string_view s, std::vector<Tok>& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    Tok t;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '.') {
      // Tested before the single dot, or the dots of ".AND." would be read as alias qualifiers.
      if (i + 5 <= n && sameWord(s.substr(i, 5), ".and.")) {
        t.kind = Tok::And;
        i += 5;
      } else {
        t.kind = Tok::Qualify;
        ++i;
      }
    } else if (nameStart(c)) {
      size_t j = i;
      while (j < n && nameChar(s[j])) ++j;
      t.text = std::string(s.substr(i, j - i));
      t.kind = sameWord(t.text, "and") ? Tok::And : Tok::Name;
      i = j;
    } else if (digit(c)) {
      size_t j = i;
      while (j < n && digit(s[j])) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        // A point needs a digit after it, so "5." is refused, and a number that runs into a name,
        // such as "10abc", is refused just below.
        if (j >= n || !digit(s[j])) return false;
        while (j < n && digit(s[j])) ++j;
      }
      if (j < n && nameChar(s[j])) return false;
      t.kind = Tok::Number;
      t.text = std::string(s.substr(i, j - i));
      i = j;
    } else if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t e = s.find(close, i + 1);
      // A literal without its closing delimiter fails the text instead of swallowing the rest of
      // it.
      if (e == std::string_view::npos) return false;
      t.kind = Tok::Text;
      t.text = std::string(s.substr(i + 1, e - i - 1));
      i = e + 1;
    } else if (c == '{') {
      size_t e = s.find('}', i + 1);
      if (e == std::string_view::npos || !readDate(s.substr(i + 1, e - i - 1), t.julian)) return false;
      t.kind = Tok::Date;
      i = e + 1;
    } else if (c == '=' || c == '<' || c == '>') {
      const char next = i + 1 < n ? s[i + 1] : '\0';
      t.kind = Tok::Cmp;
      if (c == '=' && next != '=') t.op = Op::Eq, i += 1;
      else if (c == '<' && next == '>') t.op = Op::Ne, i += 2;
      else if (c == '>' && next == '=') t.op = Op::Ge, i += 2;
      else if (c == '<' && next == '=') t.op = Op::Le, i += 2;
      else return false;  // == < > are not of the form
    } else if (c == '-' && i + 1 < n && s[i + 1] == '>') {
      t.kind = Tok::Qualify;
      i += 2;
    } else {
      switch (c) {
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case ',': t.kind = Tok::Comma; break;
        case '+': t.kind = Tok::Plus; break;
        case '-': t.kind = Tok::Minus; break;
        default: return false;  // & $ # ! * / and everything else
      }
      ++i;
    }
    out.push_back(std::move(t));
  }
  // The End token gives peek something to stop at, even after an empty list.
  out.push_back(Tok{});
  return true;
}

// Reads one or more conditions joined by And, up to End. There is no going back: a helper that
// returns false may already have moved pos_, so every false is passed up and run gives nullopt for
// the whole text. The table is held by reference and must outlive the parser.
class Parser {
 public:
  Parser(std::vector<Tok> toks, const Table& table, std::string_view alias)
      : toks_(std::move(toks)), table_(table), alias_(alias) {}

  std::optional<std::vector<Condition>> run() {
    std::vector<Condition> out;
    for (;;) {
      Condition c;
      if (!condition(c)) return std::nullopt;
      out.push_back(std::move(c));
      if (at(Tok::End)) return out;
      if (!take(Tok::And)) return std::nullopt;
    }
  }

 private:
  // Looking past the end gives the last token, which lex makes End, so no caller needs a bounds
  // check.
  const Tok& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  bool at(Tok::Kind k) const { return peek().kind == k; }
  bool take(Tok::Kind k) {
    if (!at(k)) return false;
    ++pos_;
    return true;
  }

  // A qualified name passes only when its qualifier is the alias the parser was given, and the
  // field must exist in the table. The qualifier is dropped, so cust.name and name give the same
  // condition for alias cust.
  bool field(std::string& name) {
    if (!at(Tok::Name)) return false;
    name = peek().text;
    ++pos_;
    if (take(Tok::Qualify)) {
      if (!sameWord(name, alias_) || !at(Tok::Name)) return false;
      name = peek().text;
      ++pos_;
    }
    return table_.fieldIndex(name) >= 0;
  }

  bool smallInt(int& v) {
    // Two characters at most and no decimal point, so stoi gets a small whole number and cannot
    // throw.
    if (!at(Tok::Number) || peek().text.size() > 2 || peek().text.find('.') != std::string::npos) return false;
    v = std::stoi(peek().text);
    ++pos_;
    return true;
  }

  bool condition(Condition& c) {
    // The parenthesis decides, so a field that happens to be called str or upper can still be used
    // as a plain name.
    const bool call = at(Tok::Name) && peek(1).kind == Tok::LParen;
    if (call && sameWord(peek().text, "upper")) {
      pos_ += 2;
      c.form = Condition::Form::Upper;
      if (!field(c.field) || !take(Tok::RParen)) return false;
    } else if (call && sameWord(peek().text, "str")) {
      pos_ += 2;
      c.form = Condition::Form::Str;
      c.decimals = 0;
      if (!field(c.field) || !take(Tok::Comma) || !smallInt(c.width)) return false;
      // The decimals may be left out, but a comma with no small number after it refuses the text.
      if (take(Tok::Comma) && !smallInt(c.decimals)) return false;
      if (!take(Tok::RParen)) return false;
    } else if (!field(c.field)) {
      return false;
    }
    if (!at(Tok::Cmp)) return false;
    c.op = peek().op;
    ++pos_;
    if (!value(c)) return false;
    // The syntax alone does not settle whether value, comparison and field type go together; text
    // compared with a numeric field, for instance, fails here.
    return inForm(c, &table_);
  }

  bool value(Condition& c) {
    if (at(Tok::Text)) {
      std::string s = peek().text;
      ++pos_;
      // Puts back together the pieces textLiteral joins with + for a value that holds every
      // delimiter.
      while (take(Tok::Plus)) {
        if (!at(Tok::Text)) return false;
        s += peek().text;
        ++pos_;
      }
      if (c.form != Condition::Form::Str) {
        c.value = Value::character(std::move(s));
        return true;
      }
      // STR compared with a number written as STR writes it.
      std::optional<Decimal> d = Decimal::parse(s);
      if (!d || c.width < 1 || c.width > 32 || c.decimals >= c.width) return false;
      // The bound must be exactly what STR would write. For width 3, " 42" passes but "042" and
      // "42" do not, since turning them into a number would change what the text comparison
      // selects.
      if (strText(*d, c.width, c.decimals) != s) return false;
      c.value = Value::number(*d);
      return true;
    }
    if (c.form == Condition::Form::Str) return false;
    if (at(Tok::Date)) {
      c.value = Value::date(peek().julian);
      ++pos_;
      return true;
    }
    // The lexer has no signed numbers, so a minus arrives as a token of its own and is applied to
    // the parsed value.
    const bool minus = take(Tok::Minus);
    if (!at(Tok::Number)) return false;
    std::optional<Decimal> d = Decimal::parse(peek().text);
    ++pos_;
    if (!d) return false;
    c.value = Value::number(minus ? -*d : *d);
    return true;
  }

  std::vector<Tok> toks_;
  const Table& table_;
  std::string alias_;
  size_t pos_ = 0;
};

// The first row (not marked deleted, when the session hides those) whose table1 is `name`
// whole, trailing blanks aside; 0 when none.
uint32_t findRow(const Table& t, int table1, const std::string& name, bool skipDeleted) {
  uint32_t found = 0;
  t.scan(1, t.recordCount(), [&](uint32_t recno, const char* row) {
    if (skipDeleted && row[0] == '*') return true;
    // The comparison is case-sensitive, so callers pass the name through properName, the form in
    // which save writes it. Returning false ends the scan at the first match.
    if (runtime::rtrim(t.get(row, table1).str()) == name) found = recno;
    return found == 0;
  });
  return found;
}

struct Fields {
  int table1 = -1, filter1 = -1, order1 = -1;
};

// Throws when a field is missing, before anything is read or written. Both callers catch the error
// and show it to the user.
Fields fieldsOf(const Table& t) {
  Fields f{t.fieldIndex("table1"), t.fieldIndex("filter1"), t.fieldIndex("order1")};
  if (f.table1 < 0 || f.filter1 < 0 || f.order1 < 0)
    throw xbase::error(xbase::errc::invalid, t.path() + ": not a saved-filter table (table1, filter1, order1)");
  return f;
}

// Writes the row of `name` under its record lock (one try), or appends it when missing and
// `addWhenMissing`. `change` fills the fields.
void writeRow(runtime::Session& session, xbase::DataSession& data, const std::string& name, bool addWhenMissing,
              const std::function<void(Table&, Table::Record&, const Fields&)>& change) {
  const std::string path = tablePath(session);
  // Without a Dfilter table, saving and forgetting do nothing and say nothing.
  if (path.empty()) return;
  try {
    auto t = Table::open(path);
    const Fields f = fieldsOf(*t);
    uint32_t recno = findRow(*t, f.table1, name, data.settings().deleted);
    if (recno) {
      if (!t->lockRecord(recno)) {
        report(session.notifier(), kRowInUse);
        return;
      }
      // Read after the lock is held, so the change goes onto the row as it now stands and the
      // fields it leaves alone keep their current values.
      Table::Record r = t->read(recno);
      change(*t, r, f);
      t->write(r);
      t->unlockRecord(recno);
    } else if (addWhenMissing) {
      Table::Record r = t->blankRecord();
      t->set(r, f.table1, Value::character(name));
      change(*t, r, f);
      if (t->indexOpen()) t->index().append(r);
      else t->append(r);
    }
  } catch (const xbase::error& e) {
    report(session.notifier(), e.what());
  }
}

}  // namespace

// An empty list gives an empty text, which parse reads back as an empty list.
std::string filterText(const std::vector<Condition>& conditions) {
  std::string out;
  for (const Condition& c : conditions) out += (out.empty() ? "" : " .AND. ") + conditionText(c);
  return out;
}

std::optional<std::vector<Condition>> parse(std::string_view text, const Table& table, std::string_view alias) {
  // Blank text is a valid filter with no conditions. nullopt is kept for text that was refused,
  // and reapply tells the two apart.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::vector<Condition>{};
  std::vector<Tok> toks;
  if (!lex(text, toks)) return std::nullopt;
  return Parser(std::move(toks), table, alias).run();
}

// All conditions are checked against the table before the filter is set, so a throw leaves the
// cursor's filter as it was. The filter is set from text written anew out of the conditions, not
// from the stored text.
void apply(xbase::DataSession& data, xbase::Cursor& cursor, const std::vector<Condition>& conditions) {
  for (const Condition& c : conditions)
    if (!inForm(c, &cursor.table()))
      throw xbase::error(xbase::errc::invalid, cursor.alias() + ": filter condition on " + c.field +
                                                   " is not of the saved-filter form");
  xbase::setFilterText(data, cursor, filterText(conditions));
}

// Gives the key of a row in Dfilter: "CUSTOMER" and "customer" both become "Customer". save,
// forget and reapply must all use it to meet at the same row.
std::string properName(std::string_view alias) {
  std::string s = xbase::lowerAscii(alias);
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string tablePath(const runtime::Session& session) {
  return runtime::Session::findFile(session.currentFolder(), "Dfilter.dbf");
}

void save(runtime::Session& session, xbase::DataSession& data) {
  xbase::Cursor* browsed = data.selected();
  if (!browsed) return;
  // A cursor without a filter saves an empty text, which overwrites an older saved filter.
  const std::string filter = browsed->hasFilter() ? browsed->filterText() : std::string();
  const std::string order = browsed->orderName();
  writeRow(session, data, properName(browsed->alias()), true, [&](Table& t, Table::Record& r, const Fields& f) {
    const xbase::FieldDef& fd = t.field(f.filter1);
    // A text that does not fit is stored blank: a cut filter would filter something else.
    const bool fits = fd.isMemo() || filter.size() <= fd.length;
    t.set(r, f.filter1, Value::character(fits ? filter : std::string()));
    const xbase::FieldDef& od = t.field(f.order1);
    // A name that does not fit is stored blank as well, and reapply takes a blank order as record
    // order.
    t.set(r, f.order1, Value::character(od.isMemo() || order.size() <= od.length ? order : std::string()));
  });
}

// Blanks only the saved filter; the row and its saved order stay, and a missing row is not added.
void forget(runtime::Session& session, xbase::DataSession& data) {
  xbase::Cursor* selected = data.selected();
  if (!selected) return;
  writeRow(session, data, properName(selected->alias()), false,
           [](Table& t, Table::Record& r, const Fields& f) { t.set(r, f.filter1, Value::character("")); });
}

Reapplied reapply(runtime::Session& session, xbase::DataSession& data, std::string_view mainAlias) {
  // Set before the early returns, so it holds for the session whatever the result.
  data.settings().exact = true;
  const std::string path = tablePath(session);
  if (path.empty()) return Reapplied::NoTable;
  xbase::Cursor* main = data.selected();
  if (!main || !sameWord(main->alias(), mainAlias)) return Reapplied::NotMain;
  std::string order, filter;
  try {
    auto t = Table::open(path, Table::Options{.readOnly = true});
    const Fields f = fieldsOf(*t);
    uint32_t recno = findRow(*t, f.table1, properName(mainAlias), data.settings().deleted);
    if (!recno) return Reapplied::NoRow;
    Table::Record r = t->read(recno);
    order = runtime::rtrim(t->get(r, f.order1).str());
    filter = runtime::rtrim(t->get(r, f.filter1).str());
  } catch (const xbase::error& e) {
    // After a read error neither the order nor the filter of the cursor has been touched, as both
    // are applied further down.
    report(session.notifier(), e.what());
    return Reapplied::NoRow;
  }
  if (order.empty() || sameWord(order, "Record#")) {
    main->clearOrder();
  } else {
    try {
      xbase::setOrder(*main, order);
    } catch (const xbase::error&) {
      // A tag this table no longer has (a row of an older installation): the order stays.
    }
  }
  // The stored text is not used as a filter directly: it must first parse into conditions on this
  // table.
  std::optional<std::vector<Condition>> conditions = parse(filter, main->table(), main->alias());
  if (conditions) {
    try {
      apply(data, *main, *conditions);
      return Reapplied::Applied;
    } catch (const xbase::error&) {
    }
  }
  // Reached when the text was refused or apply threw. The cursor is left without a filter, but
  // keeps the order set above.
  main->clearFilter();
  return Reapplied::FilterRefused;
}

}  // namespace runtime::dfilter
