/*
 * Supplies the form controls, value tests and temporary result set that the listings are built
 * from. The control builders return criteria with their defaults; the tests are called for each
 * candidate row, so they work on views and a ready-made capitals table. queryIntoCursor() selects
 * rows into the alias mycursor and finishQuery() closes it. Only one such result set exists at a
 * time in a run's tables, since a new query closes the old one first.
 */
#include "reports/ranges.h"

#include <array>
#include <cctype>
#include <filesystem>

#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/worktable.h"

namespace reports {

std::vector<Criterion> rangeBoxes(const std::string& from, const std::string& to, const QString& caption, int width,
                                  const QString& statusText, bool rightClick, int toLetters) {
  Criterion b;
  b.variable = from;
  b.caption = caption + QStringLiteral(" From");
  b.mask = QString(width, QLatin1Char('!'));  // letters typed are upper-cased
  b.initial = xbase::Value::character(std::string(size_t(width), ' '));
  b.statusText = statusText;
  b.rightClickLookup = rightClick;
  // Copied after the mask, tip and right-click flag are set, so both boxes share them; only
  // variable, caption and default differ.
  Criterion e = b;
  e.variable = to;
  e.caption = caption + QStringLiteral(" To");
  // With width 15 and toLetters 10 the default is ten Z's and five blanks; a negative toLetters
  // fills the whole width.
  std::string zs(size_t(toLetters < 0 ? width : toLetters), 'Z');
  zs.resize(size_t(width), ' ');
  e.initial = xbase::Value::character(zs);
  return {b, e};
}

Criterion choiceList(const std::string& variable, const QString& caption, std::vector<std::string> entries,
                     std::string initial) {
  Criterion c;
  c.variable = variable;
  c.caption = caption;
  // Read before the entries are moved away below. The list must not be empty when no initial is
  // given, as front() needs an entry.
  c.initial = xbase::Value::character(initial.empty() ? entries.front() : initial);
  c.choices = std::move(entries);
  return c;
}

namespace {
// std::toupper of every byte, worked out once: ranges test every row of large tables.
const std::array<unsigned char, 256>& upperTable() {
  // Filled on the first call, so it keeps the C locale in force at that moment.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = (unsigned char)std::toupper(c);
    return t;
  }();
  return table;
}

// Returns -1, 0 or 1 by unsigned byte value. Only `a` can be raised, so `b` must already be in
// capitals when upperA is set. "b12" against "B" goes on to '1' against a blank and gives 1;
// against "BZZ" it gives -1, so it lies between them.
int comparePadded(std::string_view a, std::string_view b, bool upperA) {
  const std::array<unsigned char, 256>& up = upperTable();
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? (unsigned char)a[i] : ' ';
    if (upperA) x = up[x];
    const unsigned char y = i < b.size() ? (unsigned char)b[i] : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
}  // namespace

// Bounds given the wrong way round match nothing.
bool inRange(std::string_view value, std::string_view from, std::string_view to, bool upperCase) {
  return comparePadded(value, from, upperCase) >= 0 && comparePadded(value, to, upperCase) <= 0;
}

std::string upper(std::string s) {
  // The cast matters: toupper() is undefined for a negative char, which bytes above 127 can be.
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

bool passesActive(const std::string& choice, const std::string& inactive) {
  const bool isInactive = runtime::alltrim(inactive) == "Y";
  if (choice == "Active") return !isInactive;
  if (choice == "Inactive") return isInactive;
  return true;
}

namespace {

// The chosen rows copied in their order into a work table (every field, memos included).
xbase::WorkTable copyRows(const xbase::Table& from, const xbase::Selection& chosen, const std::string& folder) {
  std::vector<xbase::FieldDef> fields;
  for (xbase::FieldDef f : from.fields()) {
    // The offset and bit positions describe the source table's records, not the new ones.
    // Auto-increment is taken off so that the field is a plain one for the copied number.
    f.offset = 0;
    f.nullBit = f.varLengthBit = -1;
    f.flags = uint8_t(f.flags & ~xbase::FieldDef::AutoInc);
    fields.push_back(f);
  }
  xbase::WorkTable w(folder, fields);
  xbase::Table& to = w.table();
  // Appending in the selection's order makes the work table's own record order the sorted one.
  for (uint32_t recno : chosen.rows()) {
    const xbase::Table::Record row = from.read(recno);
    xbase::Table::Record r = to.blankRecord();
    for (int i = 0; i < int(fields.size()); ++i) to.set(r, i, from.get(row, i));
    to.append(r);
  }
  to.flush();
  return w;
}

}  // namespace

void queryIntoCursor(ReportRun& run, xbase::Cursor& from, const xbase::RowTest& where,
                     const std::vector<std::string>& order, bool progress) {
  // Frees the alias mycursor, which an earlier output may still hold.
  finishQuery(run);
  runtime::Notifier& say = run.session.notifier();
  if (progress) say.wait("Selecting records...");
  std::vector<int> by;
  for (const std::string& o : order) {
    const int f = from.fieldIndex(o);
    // An unknown sort field stops the query here, before any row is selected.
    if (f < 0) throw xbase::error(xbase::errc::invalid, from.alias() + ": no field named " + o);
    by.push_back(f);
  }
  from.table().refreshCount();
  xbase::Selection::Options options;
  options.skipDeleted = run.tables.settings().deleted;
  auto chosen = std::make_shared<xbase::Selection>(from.table(), where, by, options);
  // Taken now because the pointer is moved away in the second branch below.
  const size_t selected = chosen->size();
  if (from.table().exclusive()) {
    // Held exclusively here, the table cannot be opened again: its rows are copied. Beside the
    // table they are drawn from, in the data location.
    const std::string folder = std::filesystem::path(from.table().path()).parent_path().string();
    copyRows(from.table(), *chosen, folder).openIn(run.tables, kResultAlias);
  } else {
    xbase::openSelection(run.tables, from, std::move(chosen), kResultAlias);
  }
  if (progress) say.wait(std::to_string(selected) + " records selected");
}

void finishQuery(ReportRun& run) {
  // Does nothing when no result set is open, so it serves both as the finish hook and as the first
  // step of a query.
  if (run.tables.find(kResultAlias)) {
    run.tables.close(kResultAlias);
    run.session.notifier().clearWait();
  }
}

}  // namespace reports
