// Estimate numbering, as a new work order takes its number: getprec over a project table that
// already holds many headers, against SQLite doing the same in one transaction.
//
//   ours    append a blank header to project (unbuffered), then getprec: open prrec, lock its
//           row, read it, pass over numbers project holds (a search on its recnum tag), write
//           the next value, close, write the number into the header.
//   sqlite  BEGIN IMMEDIATE; SELECT n FROM counter; SELECT 1 FROM project WHERE recnum=? until
//           free; UPDATE counter; INSERT INTO project (recnum) VALUES (?); COMMIT.
//
// Headers come from BENCH_ROWS or the first argument (default 100,000; they hold 1..N, and the
// counter starts at N/2 as if an old copy had been restored, so the first number handed out is
// N+1), numbers from BENCH_NUMBERS or the second argument (default 2,000). The results are
// checked: every header numbered once, the counter one past the last. The last line is
// "vs-sqlite numbering <ratio>", SQLite's time divided by ours.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "workorders/numbering.h"
#include "xbase/session.h"

namespace {

using namespace bench;

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t nRows = countFrom("BENCH_ROWS", argc, argv, 1, 100000);
  const uint32_t nNumbers = countFrom("BENCH_NUMBERS", argc, argv, 2, 2000);
  const std::string data = dir + "/DATA";
  std::filesystem::create_directories(data);

  {
    auto t = Table::create(data + "/project.dbf",
                           {FieldDef::N("RECNUM", 10), FieldDef::C("WORKORD", 16), FieldDef::C("PDESC", 50)});
    for (uint32_t i = 1; i <= nRows; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::number(Decimal(int64_t(i))));
      t->append(r);
    }
    t->index().createTag({"recnum", "STR(recnum, 10, 0)"});
    t->close();
    auto c = Table::create(data + "/prrec.dbf", {FieldDef::N("RECNUM", 10)});
    Table::Record r = c->blankRecord();
    c->set(r, 0, Value::number(Decimal(int64_t(nRows / 2))));
    c->append(r);
  }
  Db d(dir + "/numbering.sqlite");
  d.exec("CREATE TABLE project (recnum INTEGER, workord TEXT, pdesc TEXT)");
  d.exec("CREATE INDEX project_recnum ON project (recnum)");
  d.exec("CREATE TABLE counter (n INTEGER)");
  {
    d.exec("BEGIN");
    Stmt ins(d.db, "INSERT INTO project (recnum) VALUES (?)");
    for (uint32_t i = 1; i <= nRows; ++i) {
      sqlite3_bind_int64(ins.s, 1, i);
      check(d.db, sqlite3_step(ins.s), "insert");
      sqlite3_reset(ins.s);
    }
    d.exec(("INSERT INTO counter VALUES (" + std::to_string(nRows / 2) + ")").c_str());
    d.exec("COMMIT");
  }

  runtime::RecordingNotifier notifier;
  runtime::Session session(notifier, dir);
  session.setText("cfsysdrv", "");
  session.setText("cfi", "DATA/");
  xbase::DataSession own(session.settings());
  xbase::Cursor& project = own.open(data + "/project.dbf", "project");
  auto t0 = Clock::now();
  for (uint32_t i = 0; i < nNumbers; ++i) {
    project.appendBlank();
    if (!workorders::getprec(session, own, "bench"))
      throw std::runtime_error("getprec: " + (notifier.texts().empty() ? std::string() : notifier.texts().back()));
  }
  const double ours = since(t0);

  t0 = Clock::now();
  {
    Stmt begin(d.db, "BEGIN IMMEDIATE"), get(d.db, "SELECT n FROM counter"),
        used(d.db, "SELECT 1 FROM project WHERE recnum=?"), up(d.db, "UPDATE counter SET n=?"),
        ins(d.db, "INSERT INTO project (recnum) VALUES (?)"), commit(d.db, "COMMIT");
    for (uint32_t i = 0; i < nNumbers; ++i) {
      check(d.db, sqlite3_step(begin.s), "begin");
      sqlite3_reset(begin.s);
      check(d.db, sqlite3_step(get.s), "get");
      int64_t n = std::max<int64_t>(1, sqlite3_column_int64(get.s, 0));
      sqlite3_reset(get.s);
      for (;; ++n) {
        sqlite3_bind_int64(used.s, 1, n);
        const bool held = sqlite3_step(used.s) == SQLITE_ROW;
        sqlite3_reset(used.s);
        if (!held) break;
      }
      sqlite3_bind_int64(up.s, 1, n + 1);
      check(d.db, sqlite3_step(up.s), "update");
      sqlite3_reset(up.s);
      sqlite3_bind_int64(ins.s, 1, n);
      check(d.db, sqlite3_step(ins.s), "insert");
      sqlite3_reset(ins.s);
      check(d.db, sqlite3_step(commit.s), "commit");
      sqlite3_reset(commit.s);
    }
  }
  const double lite = since(t0);

  own.closeAll();
  auto t = Table::open(data + "/project.dbf");
  std::set<int64_t> numbers;
  for (uint32_t r = 1; r <= t->recordCount(); ++r) numbers.insert(t->get(r, 0).asDecimal().toInt64());
  auto counter = Table::open(data + "/prrec.dbf");
  const bool ok = numbers.size() == size_t(nRows) + nNumbers && *numbers.begin() == 1 &&
                  *numbers.rbegin() == int64_t(nRows) + nNumbers &&
                  counter->get(1, 0).asDecimal() == Decimal(int64_t(nRows) + nNumbers + 1);

  std::printf("project: %u headers with a recnum tag; counter restored to %u; %u numbers taken\n", nRows,
              nRows / 2, nNumbers);
  line("number", "ours", ours, nNumbers);
  line("number", "sqlite", lite, nNumbers);
  std::printf("results %s\n", ok ? "agree" : "DIFFER");
  std::printf("vs-sqlite numbering %.2f\n", lite / ours);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_numbering", run, argc, argv); }
