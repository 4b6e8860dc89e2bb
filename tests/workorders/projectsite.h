// The work order form offscreen over a site of its tables (project2, from the menu), for the
// tests of its estimate, saving and deleting.
#pragma once

#include <QTest>
#include <filesystem>
#include <memory>

#include "formclasses/formtest.h"
#include "formclasses/gridl1.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "platform/report/layout.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"

namespace workorderstest {

using formtest::num;
using formtest::Row;
using formtest::text;
using workorders::ProjectForm;
using xbase::Decimal;

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
inline Decimal dec(const char* s) { return *Decimal::parse(s); }

// The form is declared last and reset in TearDown, so it goes before the site, lookups and layouts
// it was built from.
struct ProjectSite : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  report::LayoutRegistry layouts;
  std::unique_ptr<ProjectForm> form;

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    workorders::addWorkOrderLayouts(layouts);
    site.session.setDate("cfsysdate", 2460000);
    site.table("prrec", {{{"recnum", num("41")}}});
    // Only tables that do not exist yet are created empty, so rows put in one of them beforehand
    // survive.
    for (const char* t : {"moptab", "rdmast", "dwsfmast", "mtable", "raw", "vehicle", "town"})
      if (!std::filesystem::exists(site.path(t))) site.table(t);
  }
  void TearDown() override { form.reset(); }

  // The tables are written before reopen() drops the old form, so a test that opens twice resets
  // the form itself first.
  ProjectForm& open(const std::vector<Row>& headers, const std::vector<Row>& lines = {}) {
    site.table("project", headers);
    site.table("wodetail", lines);
    return reopen();
  }
  // Builds a new form over the tables as they stand on disk; the old one is destroyed first, so
  // the two never coexist.
  ProjectForm& reopen() {
    form.reset();
    form = std::make_unique<ProjectForm>(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
    formtest::showActive(form.get());
    return *form;
  }
  QString shown(const char* name) {
    auto* e = form->findChild<QLineEdit*>(name);
    return e ? e->text() : QStringLiteral("<none>");
  }
  xbase::Cursor& project() { return *form->tables().find("project"); }
  xbase::Cursor& lines() { return *form->tables().find("wodetail"); }
  // Reads through a separate opening of the table, so edits still pending in the form do not show
  // here.
  Decimal stored(const char* table, uint32_t recno, const char* field) {
    auto t = site.other(table);
    return t->get(recno, t->fieldIndex(field)).asDecimal();
  }
  formclasses::Gridl1& grid() { return *form->estimateGrid(); }
  void editAndSave() {
    QTest::mouseClick(form->buttons()->editButton(), Qt::LeftButton);
    QTest::mouseClick(form->buttons()->addButton(), Qt::LeftButton);
  }
};

// Hours times rate gives the line's employee amount: lines of 1 and 5 hours at rate 10 make a
// header allemptot of 60. Equipment and material stay zero unless given.
inline Row line(const char* recnum, const char* hours, const char* rate, const char* eqHours = "0", const char* eqRate = "0",
         const char* qty = "0", const char* cost = "0") {
  return {{"recnum", num(recnum)}, {"emp1reg", num(hours)}, {"emp1rate", num(rate)}, {"eq1hrs", num(eqHours)},
          {"eq1cost", num(eqRate)}, {"mat1qty", num(qty)}, {"mat1cost", num(cost)}};
}

}  // namespace workorderstest
