// The table listing: which tables each module entry lists, in table name order, to PDF and
// spreadsheet.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "reports/reportform.h"
#include "reports/selfiles.h"

namespace {

using formtest::text;

using testout::run;

// Five rows that differ in module flags, skip mark and deletion, so a table's presence in a
// listing shows which rule let it in.
struct FileSite : formtest::Site {
  FileSite() {
    reports::installReportServices(session.registry());
    table("filestat", {{{"tablename", text("TOWN")}, {"roadwork", text("Y")}, {"sign", text("Y")}},
                       {{"tablename", text("SKIPPED")}, {"roadwork", text("Y")}, {"skipit", text("Y")}},
                       {{"tablename", text("ANIMALS")}, {"sign", text("Y")}},
                       {{"tablename", text("GONE")}, {"roadwork", text("Y")}},
                       {{"tablename", text("BUDGET")}, {"account", text("Y")}, {"roadwork", text("Y")}}});
    // Records count from 1, so this deletes GONE. Its roadwork flag is set, and deletion alone has
    // to keep it out of the Road Work listing.
    other("filestat")->markDeleted(4, true);
  }
};

TEST(SelFiles, ModuleEntriesFilterTheListing) {
  FileSite s;
  reports::ReportForm form(s.env(), reports::tableListing());
  formtest::showActive(&form);
  auto* moduleList = dynamic_cast<formclasses::BoundComboBox*>(form.criterionControl("selmod"));
  ASSERT_NE(moduleList, nullptr);
  EXPECT_EQ(form.windowTitle(), "ZUV Table Listing");
  // All, plus one entry for each of the seventeen module flags.
  EXPECT_EQ(moduleList->count(), 18);
  EXPECT_EQ(moduleList->itemText(0), "All");
  const std::string pdf = s.dir.path() + "/pdffiles/selfiles.pdf";
  EXPECT_EQ(form.pdfBox->text().toStdString(), pdf);

  struct Case {
    int entry;  // of the list
    std::string layout;
    std::vector<std::string> listed, left;
  } cases[] = {
      {0, "filestat", {"ANIMALS", "BUDGET", "TOWN"}, {"SKIPPED", "GONE"}},
      {9, "filest1", {"BUDGET", "SKIPPED", "TOWN"}, {"ANIMALS", "GONE"}},  // Road Work
      {1, "filest1", {"ANIMALS", "TOWN"}, {"BUDGET", "SKIPPED", "GONE"}},  // Sign
  };
  // SKIPPED carries skipit and is left out of All, yet entry 9 lists it: the mark holds a table
  // back from the full listing but not from its module's own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    moduleList->setCurrentIndex(c.entry);
    // Qt's setCurrentIndex does not send activated, so the signal is sent by hand.
    emit moduleList->activated(c.entry);  // as the user picks it
    // Every case writes the same path; without the removal an earlier case's PDF could be read in
    // place of a new one.
    std::filesystem::remove(pdf);
    form.cmdCreate->click();
    EXPECT_EQ(form.reportfilename, c.layout);
    std::string t = run("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    ASSERT_FALSE(t.empty()) << testing::PrintToString(s.notifier.texts());
    // Each search starts at the previous hit, which checks the order as well as the presence. A
    // missing name leaves the position alone, so the names after it are still looked for.
    size_t at = 0;
    for (const std::string& name : c.listed) {
      size_t found = t.find(name, at);
      EXPECT_NE(found, std::string::npos) << name << "\n" << t;
      at = found == std::string::npos ? at : found;
    }
    for (const std::string& name : c.left) EXPECT_EQ(t.find(name), std::string::npos) << name;
  }
  // The PDF still holds the last case, entry 1.
  EXPECT_NE(run("pdftotext -layout '" + pdf + "' - 2>/dev/null").find("Sign"), std::string::npos);

  // Comes last because this output closes the form.
  form.XLSCOM->click();
  const std::string xlsx = reports::spreadsheetPath(form, "filestat");
  EXPECT_TRUE(std::filesystem::exists(xlsx));
  EXPECT_EQ(form.converter.alias(), "Filestat");
  EXPECT_FALSE(form.isVisible());
}

// The listing of all modules fits its seventeen flag columns on the page with each heading whole.
TEST(SelFiles, EveryHeadingIsPrintedWhole) {
  FileSite s;
  reports::ReportForm form(s.env(), reports::tableListing());
  formtest::showActive(&form);
  const std::string pdf = form.pdfBox->text().toStdString();
  form.cmdCreate->click();
  std::string t = run("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  // The PDF text may hold the single character for "fl", three bytes in UTF-8; it is spelled out
  // so that headings compare as plain letters.
  for (size_t l = t.find("\xEF\xAC\x82"); l != std::string::npos; l = t.find("\xEF\xAC\x82")) t.replace(l, 3, "fl");
  size_t at = t.find("\nTable ");
  ASSERT_NE(at, std::string::npos) << t;
  // Step past the newline, or the search for the line's end would stop at once and give an empty
  // heading line.
  ++at;
  // A space at both ends lets the first and last headings match as whole words too.
  std::string headings = " " + t.substr(at, t.find('\n', at) - at) + " ";
  for (const reports::ModuleFlag& m : reports::moduleFlags())
    EXPECT_NE(headings.find(" " + m.field + " "), std::string::npos) << m.field << "\n" << headings;
  std::string bbox = run("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  double pageWidth = std::stod(bbox.substr(bbox.find("<page width=\"") + 13));
  // No word may end closer than 18 points to the right edge; the first page's width serves for all
  // pages.
  for (size_t x = bbox.find("xMax=\""); x != std::string::npos; x = bbox.find("xMax=\"", x + 1))
    EXPECT_LE(std::stod(bbox.substr(x + 6)), pageWidth - 18);
}

TEST(SelFiles, OpensWithItsModuleListAndButtonsWhole) {
  FileSite s;
  layoutcheck::expectWhole("selfiles", [&] { return std::make_unique<reports::ReportForm>(s.env(), reports::tableListing()); });
}

TEST(SelFiles, VariablesLiveWithTheForm) {
  FileSite s;
  {
    reports::ReportForm form(s.env(), reports::tableListing());
    EXPECT_EQ(s.session.text("selmod"), "All");
  }
  // The block above has destroyed the form, and its variables must have gone with it.
  EXPECT_FALSE(s.session.vars().has("selmod"));
  EXPECT_FALSE(s.session.vars().has("pdffilename"));
}

}  // namespace
