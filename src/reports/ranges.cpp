#include "reports/ranges.h"

#include <filesystem>

#include "runtime/text.h"
#include "xbase/query.h"
#include "xbase/session.h"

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
  Criterion e = b;
  e.variable = to;
  e.caption = caption + QStringLiteral(" To");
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
  c.initial = xbase::Value::character(initial.empty() ? entries.front() : initial);
  c.choices = std::move(entries);
  return c;
}

namespace {
int comparePadded(const std::string& a, const std::string& b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? (unsigned char)a[i] : ' ';
    const unsigned char y = i < b.size() ? (unsigned char)b[i] : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
}  // namespace

bool inRange(const std::string& value, const std::string& from, const std::string& to) {
  return comparePadded(value, from) >= 0 && comparePadded(value, to) <= 0;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

bool passesActive(const std::string& choice, const std::string& inactive) {
  const bool isInactive = runtime::alltrim(inactive) == "Y";
  if (choice == "Active") return !isInactive;
  if (choice == "Inactive") return isInactive;
  return true;
}

void queryIntoCursor(ReportRun& run, xbase::Cursor& from, const xbase::Cursor::Predicate& where,
                     const std::vector<std::string>& order, bool progress) {
  finishQuery(run);
  runtime::Notifier& say = run.session.notifier();
  if (progress) say.wait("Selecting records...");
  xbase::Query q(from);
  q.where(where);
  for (const xbase::FieldDef& f : from.table().fields()) q.field(from, f.name);
  for (const std::string& o : order) q.orderBy(o);
  // Beside the table it is drawn from, in the data location.
  const std::string folder = std::filesystem::path(from.table().path()).parent_path().string();
  xbase::WorkTable result = q.intoWorkTable(folder);
  xbase::Cursor& rows = result.openIn(run.tables, kResultAlias);
  if (progress) say.wait(std::to_string(rows.recCount()) + " records selected");
}

void finishQuery(ReportRun& run) {
  if (run.tables.find(kResultAlias)) {
    run.tables.close(kResultAlias);
    run.session.notifier().clearWait();
  }
}

}  // namespace reports
