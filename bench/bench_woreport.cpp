// The work order report selection over many work orders, against SQLite.
//
// `project` holds W work orders and `wodetail` 10 x W lines spread over nine in ten of them (the
// tenth has none), in the catalogue's structures and tags; `rm3det` one worksheet line per work
// order. Our side is the report's run as the form makes it: the join under the twenty-two ranges
// at their defaults, the work orders without lines, the keys, the order and the work table,
// then the layout to a PDF file. It is timed for the default "Work Order Report" (one row per
// work order in road name order) and for "Cost Comparison Report" (the part split and the
// actual costs), and the time is printed split into selection, ordering and rendering.
//
// SQLite gets the same rows and an index per tag (untimed) and runs the same join, filter and
// order into a temporary table: every column of both tables, every range as a BETWEEN on the
// upper-cased column, the work orders without lines by an outer join that finds no line, ordered by road name and
// estimate number. "vs-sqlite woselect <ratio>" compares that with our selection and ordering
// for the default report (SQLite's time divided by ours; above 1: we are faster).
//
// Work orders from BENCH_ROWS or the first argument (default 100,000).

#include <sqlite3.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalog_rows.h"
#include "measure.h"
#include "platform/report/output.h"
#include "reports/reportdef.h"
#include "reports/selworko.h"
#include "reports/woselect.h"
#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "workorders/projectprint.h"
#include "xbase/session.h"

namespace {

using namespace bench;

const data::TableDef& catalogTable(const char* name) {
  const data::TableDef* t = data::findTable(name);
  if (!t) throw std::runtime_error(std::string("the catalogue has no table ") + name);
  return *t;
}

struct Ours {
  double selection = 0, ordering = 0, rendering = 0;
  uint64_t rows = 0;
};

Ours runOurs(const std::string& dir, const std::string& type) {
  runtime::RecordingNotifier notifier;
  runtime::Session s(notifier, dir);
  s.setText("cfsysdrv", "");
  s.setText("cfi", "DATA\\");
  xbase::DataSession d;
  const std::string data = dir + "/DATA/";
  runtime::setOrder(d.open(data + "project.dbf", "project"), "recnum");
  d.open(data + "wodetail.dbf", "wodetail");
  d.open(data + "rm3det.dbf", "rm3det");
  for (const char* t : {"moptab", "dwsfmast", "town"}) d.open(data + t + ".dbf", t);
  reports::WoChoices c;
  c.type = type;
  reports::WoTimings t;
  reports::buildWorkOrderReport(s, d, c, &t);
  Ours o{t.selection, t.ordering, 0, d.get("BEGFILE").recCount()};
  report::Layout layout = workorders::workOrderLayout();
  for (report::Layout& l : reports::workOrderReportLayouts())
    if (l.name == reports::woLayoutName(c)) layout = l;
  auto t0 = Clock::now();
  report::Outcome out =
      reports::produce(layout, d, d.get("BEGFILE"), reports::Output::Pdf, {}, {dir + "/report.pdf"});
  o.rendering = since(t0) * 1000;
  if (!out.ok) throw std::runtime_error(out.message);
  reports::closeWorkOrderReport(d);
  return o;
}

std::string liteSql() {
  std::string where;
  auto range = [&where](const char* col, const char* lo, const char* hi) {
    where += std::string(where.empty() ? "" : " AND ") + col + " BETWEEN " + lo + " AND " + hi;
  };
  for (const char* c : {"p.workord", "p.twp", "p.roadname", "p.route", "p.loccode", "p.distrct", "p.fromloc",
                        "p.toloc"})
    range((std::string("UPPER(IFNULL(") + c + ",''))").c_str(), "''", "'ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ'");
  for (const char* c : {"p.wodate", "p.completed", "p.stdate"})
    range((std::string("IFNULL(") + c + ",0)").c_str(), "0", "5373484");
  for (const char* c : {"p.recnum", "p.priority", "p.sec", "p.beglog", "p.endlog"})
    range((std::string("IFNULL(") + c + ",0)").c_str(), "0", "9999999999");
  std::string wo = where;
  std::string lines = where;
  for (const char* c : {"d.opno", "d.emp1", "d.eq1", "d.mat1", "d.mat1loc"})
    lines += std::string(" AND UPPER(IFNULL(") + c + ",'')) BETWEEN '' AND 'ZZZZZZZZZZZZZZZZZZ'";
  lines += " AND IFNULL(d.workcode,0) BETWEEN 0 AND 9999.999";
  return "CREATE TEMP TABLE begfile AS SELECT * FROM ("
         "SELECT p.*, d.* FROM project p JOIN wodetail d ON d.recnum = p.recnum WHERE " + lines +
         " UNION ALL SELECT p.*, d.* FROM project p LEFT JOIN wodetail d ON d.recnum = p.recnum WHERE " + wo +
         " AND d.recnum IS NULL) ORDER BY 3, 1";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const char* env = std::getenv("BENCH_ROWS");
  const uint32_t orders = uint32_t(argc > 1 ? std::atol(argv[1]) : env ? std::atol(env) : 100000);
  const uint32_t withLines = orders - orders / 10, lines = orders * 10;
  const std::string dir = (std::filesystem::temp_directory_path() / ("woreport." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir + "/DATA");
  conditionLines();

  CatalogRows project(catalogTable("project"), 1);
  project.setNumbers("recnum", [](uint32_t i) { return int64_t(i) + 1; });
  CatalogRows wodetail(catalogTable("wodetail"), 2);
  wodetail.setNumbers("recnum", [withLines](uint32_t i) { return int64_t(i % withLines) + 1; });
  CatalogRows rm3det(catalogTable("rm3det"), 3);
  rm3det.setNumbers("estnum", [](uint32_t i) { return int64_t(i) + 1; });
  loadOurs(project, dir + "/DATA/project.dbf", orders);
  loadOurs(wodetail, dir + "/DATA/wodetail.dbf", lines);
  loadOurs(rm3det, dir + "/DATA/rm3det.dbf", orders);
  for (const char* t : {"moptab", "dwsfmast", "town"})
    loadOurs(CatalogRows(catalogTable(t), 4), dir + "/DATA/" + t + ".dbf", 0);
  loadSqlite(project, dir + "/wo.sqlite", orders);
  loadSqlite(wodetail, dir + "/wo.sqlite", lines);
  std::printf("%u work orders, %u lines\n", orders, lines);

  Best ours, lite;
  for (const char* type : {"Work Order Report", "Cost Comparison Report"}) {
    Run r = inChild([&](Checks& c) {
      Ours o = runOurs(dir, type);
      c = {uint64_t(o.selection * 1000), uint64_t(o.ordering * 1000), uint64_t(o.rendering * 1000), o.rows};
      return (o.selection + o.ordering) / 1000;
    });
    std::printf("%-24s rows %llu  selection %.0f ms  ordering %.0f ms  rendering %.0f ms\n", type,
                (unsigned long long)r.checks[3], r.checks[0] / 1000.0, r.checks[1] / 1000.0, r.checks[2] / 1000.0);
    if (std::string(type) == "Work Order Report") ours.add(r);
  }
  const std::string sql = liteSql();
  lite.add(inChild([&](Checks& c) {
    Db d(dir + "/wo.sqlite");
    auto t0 = Clock::now();
    d.exec(sql.c_str());
    const double secs = since(t0);
    Stmt q(d.db, "SELECT COUNT(*) FROM begfile");
    sqlite3_step(q.s);
    c[0] = uint64_t(sqlite3_column_int64(q.s, 0));
    std::printf("sqlite join, filter and order: %.0f ms, %llu rows\n", secs * 1000, (unsigned long long)c[0]);
    return secs;
  }));
  ratioLine("woselect", ours, lite);
  std::filesystem::remove_all(dir);
  return 0;
}
