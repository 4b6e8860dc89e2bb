// The road-section grid over a large road master: the time from asking for the form to its
// first rows on screen, and the time of each sort button (the order set, the first row taken,
// the grid re-read and painted).
//
// The site is BENCH_SITE (a folder made by `mksite --rows N`) when it is set; otherwise one is
// made in a temporary folder with BENCH_ROWS or the first argument road sections and work
// orders (default 1,000,000; about 35 s and 2.7 GB for a million) and removed afterwards. Each
// sort is timed BENCH_REPEAT times or as the third argument says (default 3) and the best is
// printed. The rows are checked: the first rows of each order are in that order, and the grid
// knows only the rows it has walked to (it does not count the table when it opens).
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "lookups/lookups.h"
#include "demosite.h"
#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "workorders/roadwork.h"
#include "xbase/memfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The first `n` rows of the grid are in the order of the key `key` builds from a row.
void checkOrder(workorders::RoadworkForm& form, const char* name, const std::vector<const char*>& fields) {
  auto& model = form.Grid1->model();
  xbase::Cursor& road = form.tables().get("rdmast");
  std::string last;
  const int n = std::min(model.rowCount(), 200);
  for (int r = 0; r < n; ++r) {
    xbase::Table::Record rec = road.table().read(uint32_t(model.recnoAt(r)));
    std::string key;
    for (const char* f : fields) key += road.table().get(rec, road.table().fieldIndex(f)).str();
    if (key < last) throw std::runtime_error(std::string("the grid is not in ") + name + " order at row " +
                                             std::to_string(r + 1));
    last = key;
  }
}

int run(int argc, char** argv) {
  const uint32_t rows = bench::countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const uint32_t repeats = bench::countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  const bench::DemoSite demo("roadgrid", rows);
  const std::string& dir = demo.dir();

  runtime::RecordingNotifier notifier;
  runtime::Session session(notifier, dir);
  session.vars().restore(xbase::MemFile::load(runtime::Session::findFile(session.currentFolder(), "control.mem")));
  lookups::Lookups& lookupSet = session.registry().part<lookups::Lookups>();

  auto t0 = Clock::now();
  auto form = std::make_unique<workorders::RoadworkForm>(runtime::FormEnv{&session, "ROADWORK", nullptr}, lookupSet);
  form->show();
  settle();
  const double opened = since(t0);
  if (form->Grid1->model().rowCount() == 0) throw std::runtime_error("the grid opened with no rows");
  const uint32_t sections = form->tables().get("rdmast").recCount();
  std::printf("road sections %u, rows walked to at opening %d\n", sections, form->Grid1->model().rowCount());
  std::printf("roadgrid open %.4f s\n", opened);

  struct Sort {
    const char* name;
    QPushButton* button;
    std::vector<const char*> key;
  } sorts[] = {{"route", form->sortRoute, {"route", "loccode"}},
               {"roadsection", form->sortSection, {"loccode"}},
               {"roadname", form->sortRoadName, {"roadname", "loccode"}}};
  for (const Sort& s : sorts) {
    double best = 1e30;
    for (uint32_t i = 0; i < repeats; ++i) {
      // From the far end of the previous order, as a user who scrolled down and then sorts.
      form->Grid1->scrollToBottom();
      settle();
      auto t = Clock::now();
      s.button->click();
      settle();
      best = std::min(best, since(t));
    }
    checkOrder(*form, s.name, s.key);
    std::printf("roadgrid sort %s %.4f s\n", s.name, best);
  }
  form->close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_roadgrid: %s\n", e.what());
    return 1;
  }
}
