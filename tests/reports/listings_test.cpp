// The report selection frame and the six code-table listings, driven as the user drives them;
// the PDF files are read back with pdftotext and the spreadsheets with python3's zipfile.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <map>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "platform/report/measure.h"
#include "reports/codelists.h"
#include "reports/columnar.h"
#include "reports/install.h"
#include "reports/reportform.h"
#include "runtime/registry.h"

namespace {

using formtest::num;
using formtest::Row;
using formtest::text;

using testout::run;
using testout::pdfText;
std::string xlsxStrings(const std::string& path) { return testout::xlsxPart(path, "xl/sharedStrings.xml"); }

struct ListingSite : formtest::Site {
  ListingSite() {
    reports::installReportServices(session.registry());
    for (reports::ReportDef& def : reports::codeListings()) reports::addReport(session.registry(), std::move(def));
    // Rows out of order, and one marked deleted, in each table.
    table("projtype", {{{"type", text("ROAD")}, {"descript", text("Road work")}},
                       {{"type", text("DITCH")}, {"descript", text("Ditch cleaning")}},
                       {{"type", text("ZAPPED")}, {"descript", text("Deleted row")}}});
    table("projprio", {{{"priority", num("20")}, {"descript", text("Later")}},
                       {{"priority", num("3")}, {"descript", text("Urgent")}},
                       {{"priority", num("99")}, {"descript", text("Deleted row")}}});
    table("moptab", {{{"opno", text("RD")}, {"opcode", num("12.5")}, {"opdesc", text("Grading")}},
                     {{"opno", text("BR")}, {"opcode", num("1")}, {"opdesc", text("Brushing")}},
                     {{"opno", text("ZZ")}, {"opcode", num("1")}, {"opdesc", text("Deleted row")}}});
    table("rm3crew", {{{"crew", text("NORTH")}, {"desc", text("North crew")}},
                      {{"crew", text("EAST")}, {"desc", text("East crew")}},
                      {{"crew", text("ZULU")}, {"desc", text("Deleted row")}}});
    table("rdclass", {{{"class", text("PAVED")}, {"desc", text("Paved road")}},
                      {{"class", text("GRAVEL")}, {"desc", text("Gravel road")}},
                      {{"class", text("ZONE")}, {"desc", text("Deleted row")}}});
    table("rdtype", {{{"type", text("TAR")}, {"desc", text("Tar and chip")}},
                     {{"type", text("ASPHALT")}, {"desc", text("Asphalt")}},
                     {{"type", text("ZINC")}, {"desc", text("Deleted row")}}});
    for (const char* t : {"projtype", "projprio", "moptab", "rm3crew", "rdclass", "rdtype"}) other(t)->markDeleted(3, true);
  }
};

// The first and second rows of each table in index order.
struct Expected {
  const char* launcher;
  const char* first;
  const char* second;
};
const Expected kListings[] = {{"selwotyp", "Ditch cleaning", "Road work"}, {"selwopri", "Urgent", "Later"},
                              {"selmoptb", "Brushing", "Grading"},         {"selcrew", "East crew", "North crew"},
                              {"selclass", "Gravel road", "Paved road"},   {"seltype", "Asphalt", "Tar and chip"}};

TEST(Listings, EachWritesItsPdfInIndexOrderAndStaysOpen) {
  ListingSite s;
  for (const Expected& e : kListings) {
    SCOPED_TRACE(e.launcher);
    const reports::ReportDef* def = reports::findReport(s.session.registry(), e.launcher);
    ASSERT_NE(def, nullptr);
    reports::ReportForm form(s.env(), *def);
    formtest::showActive(&form);
    EXPECT_EQ(form.windowTitle(), def->caption);
    const std::string pdf = s.dir.path() + "/pdffiles/" + def->formName + ".pdf";
    EXPECT_EQ(form.pdfBox->text().toStdString(), pdf);
    std::filesystem::remove(pdf);
    form.cmdCreate->click();
    EXPECT_EQ(form.prtwhere, "PDF");
    EXPECT_EQ(form.reportfilename, def->layouts.front().name);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << testing::PrintToString(s.notifier.texts());
    std::string t = pdfText(pdf);
    size_t a = t.find(e.first), b = t.find(e.second);
    EXPECT_NE(a, std::string::npos) << t;
    EXPECT_LT(a, b) << t;
    EXPECT_EQ(t.find("Deleted row"), std::string::npos);
    EXPECT_NE(t.find("Page 1 of 1"), std::string::npos);
    EXPECT_TRUE(form.isVisible());
  }
  // The work code and road class listings propose the same file.
  EXPECT_EQ(reports::findReport(s.session.registry(), "selmoptb")->formName, reports::findReport(s.session.registry(), "selclass")->formName);
  EXPECT_TRUE(s.notifier.messages().empty());
}

TEST(Listings, SpreadsheetClosesTheFormPrinterAndScreenDoNot) {
  ListingSite s;
  reports::ReportForm form(s.env(), *reports::findReport(s.session.registry(), "selclass"));
  formtest::showActive(&form);
  std::vector<std::string> presented;
  form.present = [&](const report::Layout& l, xbase::DataSession&, xbase::Cursor& c, const report::RunOptions&,
                     bool toPrinter) {
    presented.push_back(std::string(toPrinter ? "P:" : "S:") + l.name + ":" + c.alias());
    return report::Outcome::cancel();  // a cancelled printer dialog: nothing said
  };
  form.cmdprint->click();
  form.cmdprint->click();
  form.cmdscreen->click();
  EXPECT_EQ(presented, (std::vector<std::string>{"P:Rdclass:rdclass", "P:Rdclass:rdclass", "S:Rdclass:rdclass"}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(s.notifier.messages().empty());

  // Esc and F10 do nothing.
  QTest::keyClick(&form, Qt::Key_Escape);
  QTest::keyClick(form.pdfBox, Qt::Key_F5);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(s.notifier.shown.empty());

  const std::string xlsx = reports::spreadsheetPath(form, "rdclass");
  EXPECT_EQ(QFileInfo(QString::fromStdString(xlsx)).fileName(), "Rdclass.xlsx");
  form.XLSCOM->click();
  EXPECT_EQ(form.converter.alias(), "Rdclass");
  EXPECT_EQ(form.converter.layout(), "Rdclass");
  ASSERT_TRUE(std::filesystem::exists(xlsx)) << testing::PrintToString(s.notifier.texts());
  std::string strings = xlsxStrings(xlsx);
  EXPECT_NE(strings.find("Gravel road"), std::string::npos) << strings;
  EXPECT_EQ(strings.find("Deleted row"), std::string::npos);
  EXPECT_FALSE(form.isVisible());
}

// What install() registers: every listing and the table listing as a selection form under its
// launcher's name, their layouts among the registry's, and a converted spreadsheet handed to
// the application to open.
TEST(Listings, InstalledReportsOpenByNameAndHandTheirSpreadsheetToTheApplication) {
  struct Host : runtime::RegistryHost {
    std::vector<std::string> files;
    void showForm(const runtime::FormEntry&) override {}
    void openFile(const std::string& path) override { files.push_back(path); }
  } host;
  ListingSite s;
  runtime::Registry& r = s.session.registry();
  reports::install(r);
  r.setHost(&host);
  for (const char* name : {"selwotyp", "selwopri", "selmoptb", "selcrew", "selclass", "seltype", "selfiles"}) {
    ASSERT_NE(reports::findReport(r, name), nullptr) << name;
    const runtime::FormEntry* entry = r.form(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->show, runtime::FormShow::Modal) << name;
    for (const report::Layout& l : reports::findReport(r, name)->layouts)
      EXPECT_NE(reports::layouts(r).find(l.name), nullptr) << l.name;
  }
  std::unique_ptr<runtime::FormActions> made(r.form("selclass")->make(s.env()));
  auto* form = dynamic_cast<reports::ReportForm*>(made.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Road Class Table File Report Selection"));
  formtest::showActive(form);
  form->XLSCOM->click();
  const std::string xlsx = reports::spreadsheetPath(*form, "rdclass");
  ASSERT_TRUE(std::filesystem::exists(xlsx)) << testing::PrintToString(s.notifier.texts());
  EXPECT_EQ(host.files, std::vector<std::string>{xlsx});
  r.setHost(nullptr);
}

// Each listing's selection form opens showing its title, boxes and buttons whole, at 96 and at
// 192 dots per inch, and enlarged.
TEST(Listings, EachFormOpensWhole) {
  ListingSite s;
  for (const Expected& e : kListings)
    layoutcheck::expectWhole(e.launcher, [&] {
      return std::make_unique<reports::ReportForm>(s.env(), *reports::findReport(s.session.registry(), e.launcher));
    });
}

// No two buttons of the form share an access key, so each key presses its button.
TEST(Listings, AccessKeysPressTheirButtons) {
  ListingSite s;
  reports::ReportForm form(s.env(), *reports::findReport(s.session.registry(), "selwotyp"));
  formtest::showActive(&form);
  std::map<QChar, QString> keys;
  for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    const QString t = b->text();
    const qsizetype amp = t.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= t.size()) continue;
    const QChar k = t.at(amp + 1).toUpper();
    EXPECT_FALSE(keys.count(k)) << k.toLatin1() << ": " << t.toStdString() << " and " << keys[k].toStdString();
    keys[k] = t;
  }
  EXPECT_EQ(keys.size(), 6u);
  int chosen = 0;
  form.choosePdf = [&] {
    ++chosen;
    return QString();
  };
  QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chosen == 1; }, 2000));  // a pressed key clicks after a moment
}

TEST(Listings, ChooserExitAndBadPdfPath) {
  ListingSite s;
  {
    reports::ReportForm form(s.env(), *reports::findReport(s.session.registry(), "selwotyp"));
    formtest::showActive(&form);
    form.choosePdf = [] { return QString(); };
    form.cmdGetDir->click();
    EXPECT_TRUE(form.pdfBox->text().isEmpty());
    form.cmdCreate->click();  // no file named: said, nothing written
    EXPECT_EQ(s.notifier.messages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(s.dir.path() + "/pdffiles"));

    // A PDF name that would replace a table is refused and the table is left as it was.
    s.notifier.clear();
    auto size = std::filesystem::file_size(s.path("projtype"));
    form.choosePdf = [&] { return QString::fromStdString(s.path("projtype")); };
    form.cmdGetDir->click();
    form.cmdCreate->click();
    EXPECT_EQ(s.notifier.messages().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(s.path("projtype")), size);

    form.cmdexit->click();
    EXPECT_EQ(form.prtwhere, "Exit");
    EXPECT_FALSE(form.isVisible());
  }
  // The form's values go with it.
  EXPECT_FALSE(s.session.vars().has("pdffilename"));
}

// Long values wrap inside their column, on the page: nothing is cut at the column's or the
// page's edge.
TEST(Listings, LongValuesWrapWithinThePage) {
  ListingSite s;
  const std::string place = "Main garage, 1250 County Road 7 North, salt dome";
  const std::string foreman = "Bartholomew Featherstonehaugh";
  s.table("rm3crew", {{{"crew", text("WESTERN")}, {"desc", text("West crew for the far townships, summer only")},
                       {"foreman", text(foreman)}, {"workloc", text(place)}}});
  reports::ReportForm form(s.env(), *reports::findReport(s.session.registry(), "selcrew"));
  formtest::showActive(&form);
  const std::string pdf = form.pdfBox->text().toStdString();
  form.cmdCreate->click();
  ASSERT_TRUE(std::filesystem::exists(pdf)) << testing::PrintToString(s.notifier.texts());
  // Without the layout's line breaks every word of each value is there, in order.
  std::string t = run("pdftotext -raw '" + pdf + "' - 2>/dev/null");
  std::string flat;
  for (char c : t) flat += c == '\n' ? ' ' : c;
  for (const std::string& value : {place, foreman}) {
    size_t at = 0;
    std::string word;
    for (char c : value + " ") {
      if (c != ' ') {
        word += c;
        continue;
      }
      size_t found = flat.find(word, at);
      EXPECT_NE(found, std::string::npos) << word << "\n" << t;
      if (found != std::string::npos) at = found + word.size();
      word.clear();
    }
  }
  // The other columns stay on the first line of a wrapping one.
  std::string laidOut = pdfText(pdf);
  size_t row = laidOut.find("WESTERN");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(laidOut.substr(row, laidOut.find('\n', row) - row).find("Bartholomew"), std::string::npos) << laidOut;
  // Every column's text lies inside the page's width.
  std::string bbox = run("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  double pageWidth = std::stod(bbox.substr(bbox.find("<page width=\"") + 13));
  for (size_t at = bbox.find("xMax=\""); at != std::string::npos; at = bbox.find("xMax=\"", at + 1))
    EXPECT_LE(std::stod(bbox.substr(at + 6)), pageWidth - 18) << bbox.substr(at - 80, 200);
}

// Columns are laid side by side within the page, each at least as wide as its heading; the page
// turns landscape, and text columns narrow (their values wrapping), only as far as needed.
TEST(ColumnarLayout, ColumnsFitThePageWithHeadingsWhole) {
  using report::Orientation;
  struct Case {
    const char* name;
    std::vector<reports::Column> columns;
    Orientation orientation;
    bool narrowed;  // some text column is narrower than its value's width
  } cases[] = {
      {"narrow", {{"Type", "projtype.type"}, {"Description", "projtype.descript"}}, Orientation::Portrait, false},
      {"crew", {{"Crew", "rm3crew.crew"}, {"Description", "rm3crew.desc"}, {"Foreman", "rm3crew.foreman"},
                {"Work Location", "rm3crew.workloc"}}, Orientation::Landscape, false},
      {"far too wide", {{"Number", "", 12, "999999999.99", true}, {"First", "", 80}, {"Second", "", 80},
                        {"Third", "", 80}, {"A heading longer than its values", "", 2}}, Orientation::Landscape, true},
  };
  report::Measurer m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::Layout l = reports::columnarLayout("t", "T", c.columns);
    EXPECT_EQ(l.page.orientation, c.orientation);
    const double room = report::pageSize(l.page).width - l.page.marginLeft - l.page.marginRight;
    double right = 0;
    bool narrowed = false;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      const report::Element& h = l.pageHeader.elements[3 + i];
      const report::Element& f = l.detail.elements[i];
      ASSERT_EQ(h.text, c.columns[i].heading);
      EXPECT_GE(h.width + 0.01, m.width(QString::fromStdString(h.text), h.font)) << h.text;
      EXPECT_EQ(f.x, h.x);
      EXPECT_EQ(f.stretch, !c.columns[i].right);  // text wraps, numbers never
      EXPECT_GE(f.x, right);
      right = f.x + f.width;
      int chars = c.columns[i].chars;
      if (chars > 8) narrowed |= f.width < m.width(QString(chars, QLatin1Char('n')), f.font) * 0.8;
    }
    EXPECT_LE(right, room + 0.01);
    EXPECT_EQ(narrowed, c.narrowed);
  }
}

}  // namespace
