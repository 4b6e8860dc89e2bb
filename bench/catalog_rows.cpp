// Generated rows of a catalogue table.
#include "catalog_rows.h"

#include <cctype>
#include <stdexcept>

#include "roadmaster.h"
#include "xbase/cdx_index.h"
#include "xbase/decimal.h"
#include "xbase/file.h"

namespace bench {

using xbase::Value;

namespace {

// Each step, a xorshift or a multiplication by an odd constant, can be undone modulo 2^64, so
// different inputs always give different outputs.
uint64_t mix(uint64_t z) {  // splitmix64's finaliser
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives 1 when n is zero or less. An int64_t holds the result up to n = 18.
int64_t pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// These branches have to agree with bind(): a numeric field with decimals is bound as a double and
// one without as an int64.
const char* columnType(const xbase::FieldDef& f) {
  switch (f.type) {
    case 'C':
    case 'M': return "TEXT";
    case 'N':
    case 'F': return f.decimals ? "REAL" : "INTEGER";
    default: return "INTEGER";  // D as a Julian day number, L as 0 or 1
  }
}

}  // namespace

// The definition is kept by reference, so it must outlive this object. Both per-field vectors get
// a slot for every field, whatever its type, so that a field number indexes them directly.
CatalogRows::CatalogRows(const data::TableDef& def, uint64_t seed)
    : def_(def), seed_(seed), pools_(def.fields.size()), numbers_(def.fields.size()) {
  Rng g{seed};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPRSTUVWY0123456789";
  for (size_t f = 0; f < def.fields.size(); ++f) {
    const xbase::FieldDef& fd = def.fields[f];
    if (fd.type != 'C') continue;
    const int width = int(fd.length);
    // A character field has at most 64 distinct texts however many rows are made, so values repeat
    // often in a large table.
    for (int i = 0; i < 64; ++i) {
      // Codes fill their field; longer texts (names, descriptions) fill a third to all of it.
      int n = width <= 8 ? width : g.range(width / 3, width);
      std::string s;
      // A blank is allowed only between the first and last characters, so no text starts or ends
      // with one and trimming trailing blanks cannot change it. The -1 leaves out the literal's
      // terminating zero.
      for (int k = 0; k < n; ++k)
        s += (k > 0 && k + 1 < n && g.below(6) == 0) ? ' ' : kLetters[g.below(sizeof kLetters - 1)];
      pools_[f].push_back(s);
    }
  }
}

int CatalogRows::field(std::string_view name) const {
  for (size_t i = 0; i < def_.fields.size(); ++i)
    if (xbase::lowerAscii(def_.fields[i].name) == xbase::lowerAscii(name)) return int(i);
  throw std::logic_error(def_.name + " has no field " + std::string(name));
}

// The function replaces the hashed number in value(), which consults it for N and F fields only.
// It is called anew each time a value is asked for, so it must give the same answer for the same
// row if both engines are to agree.
void CatalogRows::setNumbers(std::string_view name, std::function<int64_t(uint32_t)> number) {
  numbers_[size_t(field(name))] = std::move(number);
}

// The row sits in bits 16 to 47, and the multiplication spreads the field number over the whole
// word before mix() scrambles the result.
uint64_t CatalogRows::hash(uint32_t row, int field) const {
  return mix(seed_ ^ (uint64_t(row) << 16) ^ uint64_t(field) * 0x9E3779B97F4A7C15ull);
}

// Keeps no state between calls, so rows and fields may be asked for in any order and more than
// once.
Value CatalogRows::value(uint32_t row, int f) const {
  const xbase::FieldDef& fd = def_.fields[size_t(f)];
  const uint64_t h = hash(row, f);
  switch (fd.type) {
    case 'C': return Value::character(pools_[size_t(f)][h % pools_[size_t(f)].size()]);
    case 'N':
    case 'F': {
      if (numbers_[size_t(f)]) return Value::number(xbase::Decimal(numbers_[size_t(f)](row)));
      // The length includes the decimal point. N(10,2) leaves 10 - 2 - 1 = 7 whole digits, of
      // which (7 + 1) / 2 = 4 are used, so the hash is reduced modulo 10^6 and read as 0.00 to
      // 9999.99. The whole part is held between 1 and 6 digits.
      const int digits = int(fd.length) - int(fd.decimals) - (fd.decimals ? 1 : 0);
      const int whole = std::max(1, std::min(6, (digits + 1) / 2));
      return Value::number(xbase::Decimal::fromParts(int64_t(h % uint64_t(pow10(whole + fd.decimals))),
                                                     fd.decimals));
    }
    // Offsets 0 to 9130 run from 1 January 2000 to 30 December 2024.
    case 'D': return Value::date(xbase::julianFromYmd(2000, 1, 1) + int32_t(h % 9131));
    case 'L': return Value::logical(h & 1);
    default: return Value::null();  // memo fields stay empty
  }
}

// Every parameter is bound for every row, NULLs included, because sqlite3_reset keeps the earlier
// bindings and a skipped one would carry over the previous row's value.
void CatalogRows::bind(sqlite3_stmt* s, uint32_t row) const {
  for (size_t f = 0; f < def_.fields.size(); ++f) {
    const int col = int(f) + 1;
    const xbase::FieldDef& fd = def_.fields[f];
    Value v = value(row, int(f));
    switch (fd.type) {
      case 'C': {
        std::string t = v.str();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        // The text is a local that ends with this case, before the statement is stepped, so SQLite
        // has to take its own copy.
        sqlite3_bind_text(s, col, t.data(), int(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case 'N':
      case 'F':
        if (fd.decimals) sqlite3_bind_double(s, col, v.decimal().toDouble());
        else sqlite3_bind_int64(s, col, v.decimal().toInt64());
        break;
      case 'D':
        if (v.julian()) sqlite3_bind_int64(s, col, v.julian());
        else sqlite3_bind_null(s, col);
        break;
      case 'L': sqlite3_bind_int(s, col, v.asLogical() ? 1 : 0); break;
      default: sqlite3_bind_null(s, col);
    }
  }
}

std::string CatalogRows::createSql() const {
  std::string sql = "CREATE TABLE " + def_.name + " (";
  for (size_t f = 0; f < def_.fields.size(); ++f)
    sql += (f ? ", " : "") + xbase::lowerAscii(def_.fields[f].name) + " " + columnType(def_.fields[f]);
  return sql + ")";
}

// The first placeholder is written outside the loop, so the definition needs at least one field.
// Three fields give "VALUES (?,?,?)".
std::string CatalogRows::insertSql() const {
  std::string sql = "INSERT INTO " + def_.name + " VALUES (?";
  for (size_t f = 1; f < def_.fields.size(); ++f) sql += ",?";
  return sql + ")";
}

// Picks the words out of each key expression and keeps those that are field names, so function
// names drop out: UPPER(roadname)+loccode gives (roadname, loccode). Only the tag's name and key
// are used; its filter, its descending order and its uniqueness do not reach the SQLite index.
std::vector<std::string> CatalogRows::indexSql() const {
  std::vector<std::string> out;
  for (const data::TagDef& t : def_.tags) {
    std::string cols;
    const std::string& k = t.key;
    for (size_t i = 0; i < k.size();) {
      if (!std::isalpha(static_cast<unsigned char>(k[i])) && k[i] != '_') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < k.size() && (std::isalnum(static_cast<unsigned char>(k[j])) || k[j] == '_')) ++j;
      std::string word = xbase::lowerAscii(k.substr(i, j - i));
      i = j;
      bool isField = false;
      for (const xbase::FieldDef& fd : def_.fields) isField |= xbase::lowerAscii(fd.name) == word;
      // The blank before and the comma after make this a whole-word search, so adt is not taken as
      // present because adt2 is. It keeps a field named twice in the key from being listed twice.
      if (isField && (" " + cols + ",").find(" " + word + ",") == std::string::npos)
        cols += (cols.empty() ? " " : ", ") + word;
    }
    // The list starts with a blank, which substr(1) drops. The key must name at least one field,
    // since substr(1) on an empty string throws.
    out.push_back("CREATE INDEX " + def_.name + "_" + xbase::lowerAscii(t.name) + " ON " + def_.name +
                  " (" + cols.substr(1) + ")");
  }
  return out;
}

void loadOurs(const CatalogRows& rows, const std::string& dbf, uint32_t n) {
  xbase::CreateOptions options;
  options.version = 0x03;  // FoxPro 2.x, 0xF5 with memo fields: the layout of a site's tables
  auto t = Table::create(dbf, rows.def().fields, options);
  const int fields = t->fieldCount();
  for (uint32_t i = 0; i < n; ++i) {
    // Starting each row from a blank record is what leaves the skipped null fields empty.
    Table::Record rec = t->blankRecord();
    for (int f = 0; f < fields; ++f) {
      Value v = rows.value(i, f);
      if (v.type() != Value::Type::Null) t->set(rec, f, v);
    }
    t->append(rec);
  }
  // No tag exists while the rows are appended, so each is built in one pass over the full table.
  for (const data::TagDef& tag : rows.def().tags)
    t->index().createTag({tag.name, tag.key, tag.forExpr, tag.descending, tag.unique, tag.candidate});
  t->close();
}

void loadSqlite(const CatalogRows& rows, const std::string& db, uint32_t n) {
  Db d(db);
  d.exec(rows.createSql().c_str());
  d.exec("BEGIN");
  {
    Stmt ins(d.db, rows.insertSql().c_str());
    for (uint32_t i = 0; i < n; ++i) {
      rows.bind(ins.s, i);
      check(d.db, sqlite3_step(ins.s), "insert");
      // A statement that has been stepped must be reset before SQLite accepts new bindings for the
      // next row.
      sqlite3_reset(ins.s);
    }
  }
  d.exec("COMMIT");
  for (const std::string& sql : rows.indexSql()) d.exec(sql.c_str());
}

}  // namespace bench
