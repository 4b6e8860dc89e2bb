// The road section pickers over a large road master (1,000,000 sections unless told): the time
// from the lookup to the list shown with its first rows drawn, for each of the seven pickers
// over rdmast (the snow route picker under its filter, every tenth section passing it), the time to scroll to the list's end of
// what is walked so far and on, and the time of a re-sort in place by each of four orders. The
// list walks its rows lazily, so none of these should grow with the table.
//
//   bench_pickers [sections]      (or BENCH_ROWS)
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "catalog_rows.h"
#include "formclasses/cursormodel.h"
#include "locations/sectionpickers.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "roadmaster.h"
#include "runtime/notifier.h"
#include "runtime/session.h"

namespace {

using namespace bench;

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t n = countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  std::filesystem::create_directories(dir + "/DATA");
  CatalogRows rows(*data::findTable("rdmast"), 21);
  auto t0 = Clock::now();
  {
    // Every tenth section is on its own snow route, as the snow route picker lists them.
    xbase::CreateOptions options;
    options.version = 0x03;
    auto t = xbase::Table::create(dir + "/DATA/rdmast.dbf", rows.def().fields, options);
    const int route = rows.field("route"), snow = rows.field("snroute");
    for (uint32_t i = 0; i < n; ++i) {
      xbase::Table::Record rec = t->blankRecord();
      for (int f = 0; f < t->fieldCount(); ++f) {
        Value v = rows.value(i, f == snow && i % 10 == 0 ? route : f);
        if (v.type() != Value::Type::Null) t->set(rec, f, v);
      }
      t->append(rec);
    }
    for (const data::TagDef& tag : rows.def().tags)
      t->index().createTag({tag.name, tag.key, tag.forExpr, tag.descending, tag.unique, tag.candidate});
    t->close();
  }
  std::printf("rdmast: %u sections (every tenth on its snow route), loaded with every tag in %.1f s\n", n,
              since(t0));

  runtime::RecordingNotifier notifier;
  runtime::Session session(notifier, dir);
  session.setText("cfsysdrv", "");
  session.setText("cfi", "DATA\\");
  lookups::Lookups set;
  std::vector<lookups::PickerDef> all = locations::roadSectionPickers();
  for (lookups::PickerDef& p : locations::furtherSectionPickers()) all.push_back(std::move(p));
  // getroad once more, with a button for each of four orders, all re-sorting in place.
  lookups::PickerDef sorted = all.front();
  sorted.name = "getroadsorted";
  sorted.sortLabel = QStringLiteral("Sort by:");
  for (const char* order : {"loccode", "route", "fromloc", "rr"})
    sorted.sortButtons.push_back({QString::fromUtf8(order), order, sorted.name});
  all.push_back(sorted);
  for (const lookups::PickerDef& p : all) set.addPicker(p);
  lookups::LookupContext ctx{&session, &session.defaultData(), nullptr, "bench"};

  bool ok = true;
  for (const lookups::PickerDef& p : all) {
    double shown = 0, scrolled = 0;
    int listed = 0;
    std::vector<double> sorts;
    set.runDialog = [&](lookups::PickerDialog& d) {
      d.show();
      if (!QTest::qWaitForWindowExposed(&d)) ok = false;
      QApplication::processEvents();
      shown = since(t0);
      auto t1 = Clock::now();
      for (int i = 0; i < 4; ++i) {  // to the end of the rows walked so far, four times
        d.list()->scrollToBottom();
        QApplication::processEvents();
      }
      scrolled = since(t1);
      listed = d.model().rowCount();
      for (size_t b = 0; b < p.sortButtons.size(); ++b) {
        auto t2 = Clock::now();
        QTest::mouseClick(d.sortButton(int(b)), Qt::LeftButton);
        QApplication::processEvents();
        sorts.push_back(since(t2));
        if (d.model().rowCount() == 0) ok = false;
      }
      return 0;
    };
    t0 = Clock::now();
    set.openPicker(p.name, "broadname", ctx);
    std::printf("%-14s shown in %7.1f ms; four scrolls to the end %7.1f ms (%d rows walked)", p.name.c_str(),
                shown * 1e3, scrolled * 1e3, listed);
    for (size_t b = 0; b < sorts.size(); ++b)
      std::printf("%s %s %.1f ms", b ? "," : "; re-sorts:", p.sortButtons[b].order.c_str(), sorts[b] * 1e3);
    std::printf("\n");
    if (listed == 0 || shown > 0.5) ok = false;
  }
  std::printf("aim every picker shown within 500 ms   %s\n", ok ? "met" : "MISSED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return withTempFolder("bench_pickers", run, argc, argv);
}
