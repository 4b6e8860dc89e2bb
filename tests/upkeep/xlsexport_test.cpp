// The table export: column letters, the creation stamp, and the workbook read back from its XML.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "upkeep/install.h"
#include "upkeep/tblexcel.h"
#include "upkeep/xlsexport.h"
#include "xbase/table.h"

namespace {

using formtest::num;
using formtest::text;

using testout::run;

// One entry of the workbook, as text.
std::string part(const std::string& xlsx, const std::string& name) { return testout::xlsxPart(xlsx, name); }

TEST(ColumnLetter, FollowsTheSpreadsheetConvention) {
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                               {78, "BZ"}, {79, "CA"}, {255, "IU"}, {256, "IV"}, {0, ""},
                                               {257, ""}};
  for (auto [k, letters] : cases) EXPECT_EQ(upkeep::columnLetter(k), letters) << k;
}

// The two halves of the day are written differently: afternoon hours have 12 taken off and no
// leading zero (13:05 is 1:05pm), while morning hours keep two digits and midnight stays 00
// (00:15am). Noon is the edge, since 12:30 must not become 0:30pm.
TEST(CStamp, WritesTheTimeAsTheFooterShowsIt) {
  struct Case {
    int hour, min;
    const char* time;
  } cases[] = {{13, 5, "1:05pm"}, {12, 30, "12:30pm"}, {9, 7, "09:07am"}, {0, 15, "00:15am"}, {23, 59, "11:59pm"}};
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 11 is December. Nothing here normalises
    // the struct, so the weekday has to be set by hand to agree with the date.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_wday = 1;
    t.tm_hour = c.hour;
    t.tm_min = c.min;
    EXPECT_EQ(upkeep::creationStamp(t), std::string("Created on Monday, December 21, 2026 @ ") + c.time);
  }
}

// A column has two formats, one for its cells and one for its total. A plain number gets thousands
// separators in the total but not in the cells.
TEST(ColumnFormat, ByFieldType) {
  EXPECT_EQ(upkeep::columnFormat('N', 2).number, "0.00");
  EXPECT_EQ(upkeep::columnFormat('N', 2).total, "#,##0.00");
  EXPECT_EQ(upkeep::columnFormat('N', 0).number, "0");
  EXPECT_EQ(upkeep::columnFormat('I', 0).total, "#,##0");
  // Currency shows two places although the field is declared with four.
  EXPECT_EQ(upkeep::columnFormat('Y', 4).number, "$#,##0.00");
  EXPECT_EQ(upkeep::columnFormat('Y', 4).total, "$#,##0.00");
  EXPECT_EQ(upkeep::columnFormat('D', 0).number, "yyyy/mm/dd;@");
  EXPECT_EQ(upkeep::columnFormat('L', 0).number, "@");
  // Text has no total, so its total format is empty.
  EXPECT_EQ(upkeep::columnFormat('C', 0).total, "");
}

// A site with an output folder, the table that remembers the last path, and an items.dbf of three
// records, the middle one deleted. The expected cell references and row numbers in the tests below
// depend on this field order and these records.
struct ExportSite : formtest::Site {
  std::string docs = dir.path() + "/docs";
  ExportSite() {
    std::filesystem::create_directories(docs);
    // The one blank row is where the export test later reads the remembered path.
    table("xlsfile", {{{"filename", text("")}}});
    // A table of the kinds the export formats: C, N with decimals, N whole, D, L, M, Y.
    std::vector<xbase::FieldDef> f = {xbase::FieldDef::C("name", 10), xbase::FieldDef::N("amount", 10, 2),
                                      xbase::FieldDef::M("notes"),    xbase::FieldDef::N("qty", 5),
                                      xbase::FieldDef::D("when"),     xbase::FieldDef::L("done"),
                                      xbase::FieldDef::Y("cost")};
    auto t = xbase::Table::create(dir.path() + "/items.dbf", f);
    auto add = [&](const char* name, const char* amount, int qty, bool deleted) {
      // The numbers passed to set are positions in the field list above, so a field added or moved
      // there means renumbering here.
      auto r = t->blankRecord();
      t->set(r, 0, text(name));
      t->set(r, 1, num(amount));
      t->set(r, 2, text("memo text"));
      t->set(r, 3, xbase::Value::number(xbase::Decimal(qty)));
      t->set(r, 4, xbase::Value::date(2461031));  // 2026-01-01
      t->set(r, 5, xbase::Value::logical(true));
      t->set(r, 6, xbase::Value::currency(12345));
      // The flag is set on the record before it is appended, so the record goes into the table
      // already deleted.
      t->setDeleted(r, deleted);
      t->append(r);
    };
    add("Alpha", "1.50", 3, false);
    add("Gone", "100.00", 7, true);
    // The ampersand is there to show that cell text is escaped in the workbook's XML.
    add("Beta & Co", "2.25", 4, false);
    t->close();
  }
};

TEST(TblExcel, WritesTheWorkbookOfTheWorkCopy) {
  ExportSite s;
  upkeep::TblExcelForm form(s.env());
  form.folderBox->setText(QString::fromStdString(s.docs));
  // Cleared before the export because this test reads the file itself; the hand-over to the
  // application has its own test below.
  form.openWorkbook = nullptr;
  // Takes the place of the file dialog, so it must be set before the button is clicked.
  form.chooseTable = [&] { return QString::fromStdString(s.dir.path() + "/items.dbf"); };
  form.selectButton->click();
  std::string out = form.exportChosen();
  // An empty path means the export failed. The checks below all need the file, so the test stops
  // here and prints what the user was told.
  ASSERT_FALSE(out.empty()) << testing::PrintToString(s.notifier.texts());
  EXPECT_EQ(QFileInfo(QString::fromStdString(out)).absolutePath().toStdString(), s.docs);
  EXPECT_TRUE(s.notifier.sawText("Your Excel File is Ready!"));
  EXPECT_TRUE(s.notifier.sawText("Creating File."));

  std::string sheet = part(out, "xl/worksheets/sheet1.xml");
  // Six columns (the memo left out): A..F; rows 1, 3, 4 and the totals in row 5.
  EXPECT_NE(sheet.find("<dimension ref=\"A1:F5\"/>"), std::string::npos) << sheet;
  // Leaving out the memo moves qty from the fourth field to column C and cost to F. The sums start
  // at row 3 because row 1 holds the headings and row 2 is empty.
  EXPECT_NE(sheet.find("<f>SUM(B3:B4)</f>"), std::string::npos);
  EXPECT_NE(sheet.find("<f>SUM(C3:C4)</f>"), std::string::npos);
  EXPECT_NE(sheet.find("<f>SUM(F3:F4)</f>"), std::string::npos);
  // The name and date columns must have no total.
  EXPECT_EQ(sheet.find("SUM(A"), std::string::npos);
  EXPECT_EQ(sheet.find("SUM(D"), std::string::npos);
  EXPECT_EQ(sheet.find("<row r=\"2\""), std::string::npos);  // the empty second row
  // The &L, &R, &P and &N codes are the spreadsheet's own for left, right, page and page count; in
  // the XML their ampersands appear as &amp;.
  EXPECT_NE(sheet.find("<oddFooter>&amp;LCreated on "), std::string::npos);
  EXPECT_NE(sheet.find("&amp;RPage &amp;P of &amp;N</oddFooter>"), std::string::npos);
  EXPECT_NE(sheet.find("<oddHeader>&amp;L" + out), std::string::npos);
  EXPECT_NE(sheet.find("fitToHeight=\"99\""), std::string::npos);
  EXPECT_NE(sheet.find("horizontalCentered=\"1\""), std::string::npos);
  std::string styles = part(out, "xl/styles.xml");
  // The search includes the closing and opening quotes, so 0.00 cannot be matched by the tail of
  // #,##0.00.
  for (const char* f : {"0.00", "#,##0.00", "#,##0", "$#,##0.00", "yyyy/mm/dd;@"})
    EXPECT_NE(styles.find(std::string("formatCode=\"") + f + "\""), std::string::npos) << f;
  EXPECT_NE(styles.find("<b/><sz val=\"8\"/>"), std::string::npos);
  EXPECT_NE(styles.find("<name val=\"Arial\"/>"), std::string::npos);
  std::string strings = part(out, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find("AMOUNT"), std::string::npos);
  EXPECT_EQ(strings.find("NOTES"), std::string::npos);
  EXPECT_EQ(strings.find("Gone"), std::string::npos);
  EXPECT_NE(strings.find("Beta &amp; Co"), std::string::npos);
  std::string book = part(out, "xl/workbook.xml");
  // The whole-row reference covers the heading row and the empty row under it; the next one covers
  // the same block as the sheet's dimension.
  EXPECT_NE(book.find("Table_to_Excel!$1:$2"), std::string::npos) << book;
  EXPECT_NE(book.find("Table_to_Excel!$A$1:$F$5"), std::string::npos);

  // The data location "DATA\\" with an empty cfsysdrv: cfsysdrv now holds the current folder.
  EXPECT_EQ(s.session.text("cfsysdrv"), s.session.currentFolder());
  // The path is remembered, and the work copy is gone from the data location.
  EXPECT_EQ(runtime::alltrim(s.field("xlsfile", 1, "filename")), s.dir.path() + "/items.dbf");
  for (auto& e : std::filesystem::directory_iterator(s.data()))
    EXPECT_NE(e.path().filename().string()[0], '_') << e.path();
}

// The export the registry opens hands its workbook to the application, which finds the
// desktop's program for it (or says there is none).
TEST(TblExcel, TheWorkbookGoesToTheApplicationToOpen) {
  // Stands in for the application and records the paths it is asked to open.
  struct Host : runtime::RegistryHost {
    std::vector<std::string> files;
    void showForm(const runtime::FormEntry&) override {}
    void openFile(const std::string& path) override { files.push_back(path); }
  } host;
  ExportSite s;
  runtime::Registry& r = s.session.registry();
  // Install must come first, as it is what puts tblexcel in the registry.
  upkeep::install(r);
  r.setHost(&host);
  ASSERT_NE(r.form("tblexcel"), nullptr);
  std::unique_ptr<runtime::FormActions> made(r.form("tblexcel")->make(s.env()));
  // The object stays owned by made; the cast gives a borrowed pointer through which the test
  // reaches the form's boxes and hooks.
  auto* form = dynamic_cast<upkeep::TblExcelForm*>(made.get());
  ASSERT_NE(form, nullptr);
  form->folderBox->setText(QString::fromStdString(s.docs));
  // Unlike the other export tests, openWorkbook is left as the registry's maker set it, since that
  // hook is what is under test.
  form->chooseTable = [&] { return QString::fromStdString(s.dir.path() + "/items.dbf"); };
  form->selectButton->click();
  const std::string out = form->exportChosen();
  ASSERT_FALSE(out.empty()) << testing::PrintToString(s.notifier.texts());
  EXPECT_EQ(host.files, std::vector<std::string>{out});
  // The host is a local of this test, so the registry lets go of it before it ends.
  r.setHost(nullptr);
}

TEST(TblExcel, MissingTableAndOverwriteQuestions) {
  ExportSite s;
  upkeep::TblExcelForm form(s.env());
  form.folderBox->setText(QString::fromStdString(s.docs));
  form.openWorkbook = nullptr;
  form.chooseTable = [] { return QString(); };  // cancelled: the box is emptied
  form.selectButton->click();
  EXPECT_TRUE(form.fileBox->text().isEmpty());
  EXPECT_EQ(form.exportChosen(), "");
  EXPECT_TRUE(s.notifier.sawText("Can not find that table"));

  // The program over a table whose workbook exists: No to the first question keeps the file.
  s.notifier.clear();
  xbase::Cursor& c = s.session.defaultData().open(s.dir.path() + "/items.dbf", "items");
  // exportSelectedTable takes no table name and works on the selected area, so the table has to be
  // open and selected first.
  s.session.defaultData().select("items");
  std::string existing = s.docs + "/ITEMS.xlsx";
  { std::FILE* f = std::fopen(existing.c_str(), "w"); std::fputs("old", f); std::fclose(f); }
  // Answers are queued for the questions in order. One No ends the export, and the file keeps its
  // three bytes, "old".
  s.notifier.answers = {runtime::Answer::No};
  EXPECT_EQ(upkeep::exportSelectedTable(s.session, s.docs), "");
  EXPECT_EQ(std::filesystem::file_size(existing), 3u);
  EXPECT_TRUE(s.notifier.sawText("An Excel file by the name of ITEMS.xlsx\nalready exists at location:\n" + s.docs +
                                 "/\nDo you want to delete it now and replace it?"));
  EXPECT_FALSE(s.notifier.sawText("Your Excel File is Ready!"));
  // Replacing takes two consents, one to the question and one to the warning that names the file.
  s.notifier.answers = {runtime::Answer::Yes, runtime::Answer::Yes};
  EXPECT_EQ(upkeep::exportSelectedTable(s.session, s.docs), existing);
  EXPECT_TRUE(s.notifier.sawText("This will delete the exist file:\n" + existing + "\nAre you certain?"));
  EXPECT_GT(std::filesystem::file_size(existing), 3u);
  (void)c;

  // A folder that cannot take the file: a failure, and no success text.
  s.notifier.clear();
  // The missing folder is not created, and the failure is told once.
  EXPECT_EQ(upkeep::exportSelectedTable(s.session, s.dir.path() + "/no/such/folder"), "");
  EXPECT_FALSE(s.notifier.sawText("Your Excel File is Ready!"));
  EXPECT_EQ(s.notifier.messages().size(), 1u);
}

TEST(TblExcel, NoTableSelected) {
  formtest::Site s;
  EXPECT_EQ(upkeep::exportSelectedTable(s.session, s.dir.path()), "");
  EXPECT_TRUE(
      s.notifier.sawText("A table must be open in the currently selected work area\nin order for this program to work."));
}

TEST(TblExcel, OpensOnAFolderThatIsThere) {
  formtest::Site s;
  const std::string root = s.dir.path();
  // A plain file where a parent folder is needed makes the documents folder of the third case
  // impossible to create, which forces the last fallback.
  testutil::writeFile(root + "/plain", "x");
  struct Case {
    std::string remembered, documents, opens;
    bool made;  // the documents folder is made
  };
  // The documents folder is created when it is needed and not before: in the first case the
  // remembered folder exists, so docs1 must not appear.
  const Case cases[] = {
      {root + "/DATA", root + "/docs1", root + "/DATA", false},          // the last choice, while it is there
      {root + "/gone", root + "/docs2", root + "/docs2", true},           // else the documents folder, made
      {"", root + "/plain/docs", s.session.dataFolder(), false},         // else the data location
  };
  for (const Case& c : cases) {
    QString opens = upkeep::openingExportFolder(s.session, QString::fromStdString(c.remembered),
                                                  QString::fromStdString(c.documents));
    EXPECT_EQ(opens.toStdString(), c.opens) << c.remembered;
    EXPECT_EQ(std::filesystem::is_directory(c.documents), c.made) << c.documents;
  }
}

TEST(TblExcel, TheFolderChosenIsTheOneTheFormReopensOn) {
  ExportSite s;
  auto form = std::make_unique<upkeep::TblExcelForm>(s.env());
  // On a fresh machine the documents folder is made, so the first export has somewhere to go.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(form->folderBox->text(), documents);
  EXPECT_TRUE(QFileInfo(documents).isDir());
  form->chooseFolder = [&] { return QString::fromStdString(s.docs); };
  form->folderButton->click();
  // The first form is destroyed before the next is built, so the folder can come back only from
  // what was stored outside the form.
  form.reset();
  form = std::make_unique<upkeep::TblExcelForm>(s.env());
  EXPECT_EQ(form->folderBox->text().toStdString(), s.docs);
  // A remembered folder that has gone since: the documents folder again.
  std::filesystem::remove_all(s.docs);
  form.reset();
  form = std::make_unique<upkeep::TblExcelForm>(s.env());
  EXPECT_EQ(form->folderBox->text(), documents);
}

TEST(TblExcel, OpensWithEveryFieldAndButtonWhole) {
  ExportSite s;
  // The check is given a maker and builds the form itself; the maker refers to the site, which
  // must outlive the call.
  layoutcheck::expectWhole("tblexcel", [&] { return std::make_unique<upkeep::TblExcelForm>(s.env()); });
}

}  // namespace
