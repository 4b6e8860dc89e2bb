// Reports and exports over a code table at two sizes, to show that their memory does not grow
// with their output.
//
//   pdf     a code-table listing (page header with title and "Page n of m", one detail line
//           per row of four fields, a summary with the count and the sum) made into a PDF file
//           by report::makePdf; the page count is read back from the file.
//   sheet   the same listing as a spreadsheet by report::makeXlsx.
//   export  the table export's workbook (upkeep::writeExportWorkbook) of the whole table.
//
// The table (code C 6, descr C 30, amount N 10.2, indate D) has the number of rows of
// BENCH_ROWS or the first argument (default 1,000,000); every workload runs over a tenth of
// them and over all of them, so the two peaks side by side show whether memory is flat. Every
// run is a child process of its own (with its own QGuiApplication on the offscreen platform),
// and the most its resident set grew is its peak memory. Files live in a fresh folder under
// $TMPDIR (or /tmp) that is removed at the end.

#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "upkeep/xlsexport.h"
#include "xbase/cursor.h"
#include "xbase/decimal.h"
#include "xbase/session.h"
#include "xbase/table.h"
#include "xbase/value.h"

#include "measure.h"
#include "roadmaster.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// codes<rows>.dbf in `dir`, rows in code order.
std::string makeTable(const std::string& dir, uint32_t rows) {
  using xbase::FieldDef;
  std::string path = dir + "/codes" + std::to_string(rows) + ".dbf";
  auto t = xbase::Table::create(path, {FieldDef::C("code", 6), FieldDef::C("descr", 30), FieldDef::N("amount", 10, 2),
                                       FieldDef::D("indate")});
  const int32_t day0 = xbase::julianFromYmd(2020, 1, 1);
  char code[16], descr[40];
  for (uint32_t i = 0; i < rows; ++i) {
    auto r = t->blankRecord();
    std::snprintf(code, sizeof code, "%06u", i + 1);
    std::snprintf(descr, sizeof descr, "Code %u of the listing", i + 1);
    t->set(r, 0, xbase::Value::character(code));
    t->set(r, 1, xbase::Value::character(descr));
    t->set(r, 2, xbase::Value::number(*xbase::Decimal::parse(std::to_string(i % 100000) + "." +
                                                            std::to_string(10 + i % 90))));
    t->set(r, 3, xbase::Value::date(day0 + int32_t(i % 2000)));
    t->append(r);
  }
  return path;
}

report::Layout listing() {
  using report::Element;
  report::Layout l;
  l.name = "codes";
  l.title = "Code listing";
  l.pageHeader.height = 34;
  l.pageHeader.elements = {
      Element::label("{title}", 0, 0, 300).bold().points(12),
      Element::label("Page {page} of {pages}", 340, 0, 200).right(),
      Element::label("Code", 0, 20, 60).bold(),
      Element::label("Description", 70, 20, 220).bold(),
      Element::label("Amount", 300, 20, 90).bold().right(),
      Element::label("Date", 410, 20, 80).bold(),
  };
  l.detail.height = 12;
  l.detail.elements = {
      Element::field("code", 0, 0, 60),
      Element::field("descr", 70, 0, 220),
      Element::field("amount", 300, 0, 90).format("9,999,999.99").right(),
      Element::field("indate", 410, 0, 80),
  };
  l.summary.height = 16;
  l.summary.elements = {
      Element::field("code", 0, 2, 60).total(report::Aggregate::Count),
      Element::field("amount", 300, 2, 90).total(report::Aggregate::Sum).format("999,999,999,999.99").right(),
  };
  l.pageFooter.height = 14;
  l.pageFooter.elements = {Element::label("{date}", 0, 0, 100)};
  return l;
}

// The page count of a PDF written by the report engine: "/Count n" of its page tree, which
// comes after the last page.
uint64_t pdfPages(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  qint64 size = f.size(), from = std::max<qint64>(0, size - (8 << 20));
  f.seek(from);
  QByteArray tail = f.readAll();
  qsizetype at = tail.lastIndexOf("/Type /Pages");
  if (at < 0) return 0;
  qsizetype c = tail.indexOf("/Count ", at);
  if (c < 0) return 0;
  return tail.mid(c + 7, 12).split(' ').first().split('\n').first().toULongLong();
}

uint64_t fileBytes(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : uint64_t(n);
}

// One workload in a child: checks[0] = pages (pdf) or rows (sheet, export), checks[1] = bytes.
enum class Work { Pdf, Sheet, Export };

Run measure(Work work, const std::string& table, const std::string& out) {
  return inChild([&](Checks& checks) {
    static char name[] = "bench_report";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    xbase::DataSession session;
    xbase::Cursor& rows = session.open(table);
    auto t0 = Clock::now();
    std::string failed;
    if (work == Work::Export) {
      failed = upkeep::writeExportWorkbook(rows.table(), out, 1, "Created for the benchmark");
    } else {
      report::Outcome o = work == Work::Pdf ? report::makePdf(listing(), session, rows, out)
                                            : report::makeXlsx(listing(), session, rows, out, "Codes");
      if (!o) failed = o.message;
    }
    double secs = since(t0);
    if (!failed.empty()) throw std::runtime_error(failed);
    checks[0] = work == Work::Pdf ? pdfPages(out) : rows.table().recordCount();
    checks[1] = fileBytes(out);
    std::filesystem::remove(out);
    return secs;
  });
}

int run(int argc, char** argv, const std::string& dir) {
  uint32_t rows = 1000000;
  if (const char* e = std::getenv("BENCH_ROWS")) rows = uint32_t(std::strtoul(e, nullptr, 10));
  if (argc > 1) rows = uint32_t(std::strtoul(argv[1], nullptr, 10));
  if (rows < 10) rows = 10;
  const uint32_t sizes[] = {rows / 10, rows};

  std::printf("code table: code C 6, descr C 30, amount N 10.2, indate D; %u and %u rows\n", sizes[0], sizes[1]);
  std::printf("peak memory: how far a run's resident set grew at most, each run in a child process of its own\n");
  std::printf("pdf: the listing prints \"Page n of m\", so it is laid out twice (a first pass counts the pages"
              " and keeps nothing)\n");
  struct Figures {
    Run pdf, sheet, exp;
  } got[2];
  bool ok = true;
  for (int s = 0; s < 2; ++s) {
    uint32_t n = sizes[s];
    auto t0 = Clock::now();
    std::string table = makeTable(dir, n);
    std::printf("rows %u: table made in %.2f s (%.1f MB)\n", n, since(t0), fileBytes(table) / 1e6);
    Figures& f = got[s];
    f.pdf = measure(Work::Pdf, table, dir + "/codes.pdf");
    std::printf("  pdf     %8" PRIu64 " pages %9.2f s %9.0f pages/s %9.0f rows/s  peak %7.1f MB  file %7.1f MB\n",
                f.pdf.checks[0], f.pdf.secs, f.pdf.checks[0] / f.pdf.secs, n / f.pdf.secs, f.pdf.peakMb,
                f.pdf.checks[1] / 1e6);
    f.sheet = measure(Work::Sheet, table, dir + "/codes.xlsx");
    std::printf("  sheet   %8" PRIu64 " rows  %9.2f s %9.0f rows/s                 peak %7.1f MB  file %7.1f MB\n",
                f.sheet.checks[0], f.sheet.secs, n / f.sheet.secs, f.sheet.peakMb, f.sheet.checks[1] / 1e6);
    f.exp = measure(Work::Export, table, dir + "/CODES.xlsx");
    std::printf("  export  %8" PRIu64 " rows  %9.2f s %9.0f rows/s                 peak %7.1f MB  file %7.1f MB\n",
                f.exp.checks[0], f.exp.secs, n / f.exp.secs, f.exp.peakMb, f.exp.checks[1] / 1e6);
    ok &= f.pdf.checks[0] > 0 && f.sheet.checks[0] == n && f.exp.checks[0] == n;
    std::filesystem::remove(table);
  }
  // Flat: ten times the rows take less than twice the memory (and a few MB more).
  auto flat = [](const char* what, const Run& small, const Run& large) {
    bool met = large.peakMb <= 2 * small.peakMb + 8;
    std::printf("memory %-7s %7.1f MB -> %7.1f MB for 10x the rows: %s\n", what, small.peakMb, large.peakMb,
                met ? "flat" : "GROWS");
    return met;
  };
  bool flatAll = flat("pdf", got[0].pdf, got[1].pdf);
  flatAll &= flat("sheet", got[0].sheet, got[1].sheet);
  flatAll &= flat("export", got[0].exp, got[1].exp);
  std::printf("aim %-30s %s\n", "memory flat in the output", flatAll ? "met" : "MISSED");
  std::printf("results %s\n", ok ? "agree" : "DIFFER");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_report", run, argc, argv); }
