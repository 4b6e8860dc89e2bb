// The road master report over a large road master: the selection (eleven ranges at their
// defaults, every section) into its result set, then the time to the first page of the whole
// layout, the pages per second of it, the time to the first page through the page stream and
// in the preview window (offscreen), the PDF file and the spreadsheet.
//
// The site is BENCH_SITE (a folder made by `mksite --rows N`) when it is set; otherwise one is
// made in a temporary folder with BENCH_ROWS or the first argument road sections (default
// 1,000,000) and removed afterwards.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "lookups/lookups.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "platform/report/printing.h"
#include "reports/rdmastrep.h"
#include "reports/reportform.h"
#include "demosite.h"
#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "xbase/memfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Counts the pages and notes when the first arrives.
struct PageClock : report::Sink {
  Clock::time_point start = Clock::now();
  double first = -1;
  int pages = 0;
  bool wantsRows() const override { return false; }
  void page(report::Page) override {
    if (pages++ == 0) first = since(start);
  }
};

int run(int argc, char** argv) {
  const uint32_t rows = bench::countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const bench::DemoSite demo("rdmastrep", rows);
  const std::string& dir = demo.dir();

  runtime::RecordingNotifier notifier;
  runtime::Session session(notifier, dir.back() == '/' ? dir : dir + "/");
  session.vars().restore(xbase::MemFile::load(runtime::Session::findFile(session.currentFolder(), "control.mem")));
  reports::installReportServices(session.registry());
  reports::addReport(session.registry(), reports::roadMasterReport());
  reports::ReportForm form(runtime::FormEnv{&session, "ROADWORK", nullptr},
                           *reports::findReport(session.registry(), "selrdmast"),
                           &session.registry().part<lookups::Lookups>());
  form.show();

  PageClock clock;
  uint32_t selected = 0;
  double layout = 0, streamFirst = 0, windowFirst = -1;
  size_t packed = 0;
  int packedPages = 0;
  form.present = [&](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& c, const report::RunOptions& o,
                     bool) {
    // The result set shows the chosen rows only; the selection says how many.
    for (const std::string& t : notifier.texts())
      if (t.find(" records selected") != std::string::npos) selected = uint32_t(std::stoul(t));
    clock.start = Clock::now();
    report::render(l, d, c, clock, o);
    layout = since(clock.start);

    // The first page through the page stream, as the preview lays it out, and the size the
    // preview keeps of the first pages.
    auto t = Clock::now();
    {
      report::PageStream stream(l, d, c, o);
      stream.start();
      std::optional<report::Page> page = stream.nextPage();
      streamFirst = since(t);
      for (; page && packedPages < 200; page = stream.nextPage(), ++packedPages)
        packed += size_t(report::packPage(*page).size());
    }

    // The first page painted by the preview window itself, which is then closed.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      auto* w = dynamic_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
      if (!w || w->onPageShown) return;
      w->onPageShown = [&, w](int) {
        if (windowFirst < 0) windowFirst = since(t);
        QTimer::singleShot(0, w, &QDialog::reject);
      };
      w->repaint();
    });
    probe.start(0);
    t = Clock::now();
    report::Outcome shown = report::previewReport(l, d, c, o);
    if (!shown) throw std::runtime_error("the preview failed: " + shown.message);
    return report::Outcome::success();
  };
  auto t0 = Clock::now();
  form.cmdscreen->click();
  const double screen = since(t0);
  const double selecting = screen - since(clock.start);
  if (clock.pages == 0) throw std::runtime_error("the preview had no pages");
  std::printf("road sections selected %u, pages %d\n", selected, clock.pages);
  std::printf("rdmastrep select %.3f s, first page %.3f s after it, whole layout %.3f s (%.0f pages/s)\n", selecting,
              clock.first, layout, clock.pages / layout);
  std::printf("rdmastrep first page through the page stream %.3f s, in the preview window %.3f s; "
              "%.1f KB kept a page (first %d pages)\n",
              streamFirst, windowFirst, packedPages ? double(packed) / packedPages / 1024 : 0.0, packedPages);
  std::printf("rdmastrep first preview page %.3f s after the Screen button (the selection included)\n",
              selecting + windowFirst);

  // The selection alone under each order: every row read and tested, the chosen ones sorted.
  const reports::ReportDef& def = form.definition();
  for (const char* order : {"Road Name", "Route", "Road Section", "Township", "Snow Route",
                            "Direction/Section/Road Section"}) {
    session.vars().set("rpt_srt2", xbase::Value::character(order));
    reports::ReportRun run{session, form.tables(), reports::Output::Screen};
    t0 = Clock::now();
    def.prepare(run);
    const double took = since(t0);
    def.finish(run);
    std::printf("rdmastrep selection by %s %.3f s\n", order, took);
  }
  session.vars().set("rpt_srt2", xbase::Value::character("Road Name"));

  t0 = Clock::now();
  form.cmdCreate->click();
  const double pdf = since(t0);
  std::printf("rdmastrep pdf %.3f s (%.0f pages/s, the selection included)\n", pdf, clock.pages / pdf);
  t0 = Clock::now();
  form.XLSCOM->click();
  std::printf("rdmastrep spreadsheet %.3f s (%.0f rows/s)\n", since(t0), selected / since(t0));
  for (const std::string& t : notifier.texts()) std::printf("said: %s\n", t.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_rdmastrep: %s\n", e.what());
    return 1;
  }
}
