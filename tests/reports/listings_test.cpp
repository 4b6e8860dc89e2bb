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
#include "reports/codelists.h"

namespace {

using formtest::num;
using formtest::Row;
using formtest::text;

using testout::run;
using testout::pdfText;
std::string xlsxStrings(const std::string& path) { return testout::xlsxPart(path, "xl/sharedStrings.xml"); }

struct ListingSite : formtest::Site {
  ListingSite() {
    reports::installReportServices();
    reports::registerListingLayouts();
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
    const reports::ListingDef* def = reports::findListing(e.launcher);
    ASSERT_NE(def, nullptr);
    reports::ListingForm form(s.env(), *def);
    formtest::showActive(&form);
    EXPECT_EQ(form.windowTitle(), def->caption);
    const std::string pdf = s.dir.path() + "/pdffiles/" + def->formName + ".pdf";
    EXPECT_EQ(form.pdfBox->text().toStdString(), pdf);
    std::filesystem::remove(pdf);
    form.cmdCreate->click();
    EXPECT_EQ(form.prtwhere, "PDF");
    EXPECT_EQ(form.reportfilename, def->layout);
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
  EXPECT_EQ(reports::findListing("selmoptb")->formName, reports::findListing("selclass")->formName);
  EXPECT_TRUE(s.notifier.messages().empty());
}

TEST(Listings, SpreadsheetClosesTheFormPrinterAndScreenDoNot) {
  ListingSite s;
  reports::ListingForm form(s.env(), *reports::findListing("selclass"));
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

// No two buttons of the form share an access key, so each key presses its button.
TEST(Listings, AccessKeysPressTheirButtons) {
  ListingSite s;
  reports::ListingForm form(s.env(), *reports::findListing("selwotyp"));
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
    reports::ListingForm form(s.env(), *reports::findListing("selwotyp"));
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

}  // namespace
