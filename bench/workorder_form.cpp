#include "workorder_form.h"

#include <sqlite3.h>

#include <QApplication>
#include <QTabWidget>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "data/catalog.h"
#include "formclasses/boundgrid.h"
#include "lookups/lookups.h"
#include "platform/report/layout.h"
#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"
#include "workorders/wocalc.h"
#include "xbase/cdx_index.h"
#include "xbase/table.h"

namespace bench {

namespace {

// A Qt application for the forms of one child run (offscreen unless told otherwise).
QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_workorder";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

struct Site {
  runtime::RecordingNotifier notifier;
  runtime::Session session;
  explicit Site(const std::string& dir) : session(notifier, dir) {
    session.setText("cfsysdrv", "");
    session.setText("cfi", dir + "/");
  }
};

// The header and its form on the work order with that estimate number, estimate page shown.
struct OpenForm {
  lookups::Lookups lookups;
  report::LayoutRegistry layouts;
  std::unique_ptr<workorders::ProjectForm> form;
  int gridRows = 0;

  OpenForm(Site& site, int64_t recnum) {
    application();
    workorders::addWorkOrderLayouts(layouts);
    form = std::make_unique<workorders::ProjectForm>(runtime::FormEnv{&site.session, "Work Order", nullptr},
                                                     workorders::ProjectMode::Project2, lookups, layouts);
    xbase::Cursor& project = form->tables().get("project");
    const int64_t recno = recnum;  // the generated headers are numbered in record order
    if (!project.go(recno)) throw std::runtime_error("no work order " + std::to_string(recnum));
    form->buttons()->NavRefresh();
    form->refreshPages();
    form->qfframe1->setCurrentIndex(1);
    form->show();
    QApplication::processEvents();
    if (auto* grid = form->findChild<formclasses::BoundGrid*>("grdDetail"))
      gridRows = grid->model().rowCount();
  }
};

void makeEmpty(const std::string& dir, const char* name) {
  const data::TableDef* def = data::findTable(name);
  if (!def) throw std::runtime_error(std::string("the catalogue has no table ") + name);
  auto t = xbase::Table::create(dir + "/" + name + ".dbf", def->fields);
  for (const data::TagDef& g : def->tags)
    t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
  t->close();
}

uint64_t centsOf(const xbase::Table& t, const char* row, int field) {
  std::optional<xbase::Decimal> d = t.number(row, field);
  return d ? uint64_t((*d * xbase::Decimal(100)).round(0).toInt64()) : 0;
}

}  // namespace

void makeFormTables(const std::string& dir) {
  for (const char* t : {"rdmast", "moptab", "dwsfmast", "mtable", "raw", "vehicle", "town"}) makeEmpty(dir, t);
}

double openWorkOrderOurs(const std::string& dir, int64_t recnum, uint64_t* shown) {
  Site site(dir);
  application();
  auto t0 = Clock::now();
  OpenForm open(site, recnum);
  const double secs = since(t0);
  *shown = uint64_t(open.gridRows);
  return secs;
}

double saveLineOurs(const std::string& dir, int64_t recnum, uint32_t n, uint64_t* saved) {
  Site site(dir);
  OpenForm open(site, recnum);
  xbase::Cursor& lines = open.form->tables().get("wodetail");
  auto t0 = Clock::now();
  int64_t line = 0;
  for (uint32_t i = 0; i < n; ++i) {
    open.form->buttons()->editAction();
    if (!lines.seek(xbase::Value::number(xbase::Decimal(recnum)))) throw std::runtime_error("saveline: no line");
    line = lines.recno();
    lines.replace("emp1reg", xbase::Value::number(xbase::Decimal(int64_t(100 + i % 50))));
    if (!open.form->saveForm()) {
      const std::vector<std::string> said = site.notifier.texts();
      throw std::runtime_error("saveline: the save failed" + (said.empty() ? std::string() : ": " + said.back()));
    }
  }
  const double secs = since(t0);
  auto t = xbase::Table::open(dir + "/wodetail.dbf");
  *saved = centsOf(*t, t->read(uint32_t(line)).bytes.data(), t->fieldIndex("emp1reg"));
  return secs;
}

double recalcOurs(const std::string& dir, uint64_t* cents, uint64_t* headers) {
  Site site(dir);
  auto t0 = Clock::now();
  workorders::RecalcResult r = workorders::recalculateTotals(site.session);
  const double secs = since(t0);
  if (!r.ran) throw std::runtime_error("wocalc: " + r.problem);
  auto t = xbase::Table::open(dir + "/project.dbf");
  const int f[] = {t->fieldIndex("allemptot"), t->fieldIndex("alleqptot"), t->fieldIndex("allmattot")};
  uint64_t sum = 0;
  t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
    for (int i : f) sum += centsOf(*t, row, i);
    return true;
  });
  *cents = sum;
  *headers = uint64_t(r.recalculated);
  return secs;
}

double recalcSqlite(const std::string& db, uint64_t* cents, uint64_t* headers) {
  Db d(db);
  auto t0 = Clock::now();
  check(d.db, sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr), "begin");
  check(d.db,
        sqlite3_exec(d.db,
                     "WITH s AS (SELECT recnum, round(total(emp1reg * emp1rate), 2) AS l,"
                     " round(total(eq1hrs * eq1cost), 2) AS e, round(total(mat1qty * mat1cost), 2) AS m"
                     " FROM wodetail GROUP BY recnum)"
                     " UPDATE project SET allemptot = s.l, alleqptot = s.e, allmattot = s.m"
                     " FROM s WHERE s.recnum = project.recnum",
                     nullptr, nullptr, nullptr),
        "wocalc update");
  *headers = uint64_t(sqlite3_changes(d.db));
  check(d.db, sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr), "commit");
  const double secs = since(t0);
  Stmt q(d.db, "SELECT allemptot, alleqptot, allmattot FROM project");
  uint64_t sum = 0;
  while (sqlite3_step(q.s) == SQLITE_ROW)
    for (int i = 0; i < 3; ++i) sum += uint64_t(std::llround(sqlite3_column_double(q.s, i) * 100));
  *cents = sum;
  return secs;
}

}  // namespace bench
