// Where report files may go (never over a table, memo, index or .mem file; "pdffiles" made when
// missing; failures named with their file and reason), and the printer and preview outputs
// painting the same pages as the PDF file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "platform/report/printing.h"
#include "report_test_util.h"
#include "xbase/session_expr.h"

using rtest::day;

namespace {

// One temporary folder holding a two-row items table, Gravel of type A and Salt of type B, and a
// session that has it open. Members are destroyed in reverse order, so the session goes before dir
// removes the folder; keep dir declared first. The items pointer is borrowed and never freed here.
struct Fixture {
  QTemporaryDir dir;
  xbase::DataSession session;
  xbase::Cursor* items = nullptr;

  Fixture() {
    rtest::makeTables(dir.path(), {{"A", 1, "Gravel", "10.50", day(2024, 1, 5), "", false},
                                   {"B", 2, "Salt", "7.00", day(2024, 2, 1), "", false}});
    items = &rtest::openItems(session, dir.path());
  }
  // Only builds the name; nothing is created on disk, so a test can ask for targets that do not
  // exist.
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  report::Document doc() { return report::render(rtest::itemLayout(), session, *items); }
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

}  // namespace

TEST(ReportOutput, TargetsThatAreRefusedOrCannotBeWritten) {
  Fixture fx;
  // The temporary QFile creates an empty file and closes it at the end of the statement. A plain
  // file then stands where "afile/report.pdf" needs a folder.
  ASSERT_TRUE(QFile(fx.dir.filePath("afile")).open(QIODevice::WriteOnly));
  std::string table = fx.path("items.dbf");
  std::string tableBytes = readAll(table);
  // The reason is a fragment looked for in the message, not the whole text. Some refused names,
  // such as control.Mem and data.dbc, are never created here, so the refusal has to come from the
  // extension, in any letter case, and not from finding a file.
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {table, "table, memo, index or memory file"},
      {fx.path("items.FPT"), "table, memo, index or memory file"},
      {fx.path("ITEMS.cdx"), "table, memo, index or memory file"},
      {fx.path("control.Mem"), "table, memo, index or memory file"},
      {fx.path("x.idx"), "table, memo, index or memory file"},
      {fx.path("data.dbc"), "table, memo, index or memory file"},
      {fx.path("missing/report.pdf"), "does not exist"},
      {fx.path("afile/report.pdf"), "does not exist"},
      {fx.path("."), "folder"},
      {"", "No PDF file name"},
  };
  report::Layout layout = rtest::itemLayout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    report::Outcome pdf = report::makePdf(layout, fx.session, *fx.items, c.path);
    EXPECT_FALSE(pdf.ok);
    EXPECT_NE(pdf.message.find(c.reason), std::string::npos) << pdf.message;
    if (!c.path.empty()) {
      // The message is expected to hold the cleaned path: for the "." row the folder's own name,
      // without the trailing "/.". The empty path is skipped because there is no name to look for.
      std::string named = QDir::cleanPath(QString::fromStdString(c.path)).toStdString();
      EXPECT_NE(pdf.message.find(named), std::string::npos) << pdf.message;
    }
    report::Outcome xlsx = report::makeXlsx(layout, fx.session, *fx.items, c.path, "Items");
    EXPECT_FALSE(xlsx.ok);
    // The empty name is the one row whose wording differs between the two outputs. Making one side
    // a std::string compares the characters, not the pointers.
    EXPECT_NE(xlsx.message.find(c.reason == std::string("No PDF file name") ? "No spreadsheet file name" : c.reason),
              std::string::npos)
        << xlsx.message;
  }
  EXPECT_EQ(readAll(table), tableBytes);
  // Hidden files are listed too, so a temporary file left by a refused run would show up even
  // under a dotted name. Folders are not in this list, hence the separate check on "missing"
  // below.
  QStringList left = QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, (QStringList{"afile", "items.dbf", "items.fpt", "types.dbf"}));
  EXPECT_FALSE(QFileInfo::exists(fx.dir.filePath("missing")));
}

TEST(ReportOutput, PdffilesFolderIsCreatedAndAFileIsReplacedWhole) {
  Fixture fx;
  std::string target = fx.path("pdffiles/WORKTYPE.pdf");
  report::Outcome made = report::makePdf(rtest::itemLayout(), fx.session, *fx.items, target);
  ASSERT_TRUE(made.ok) << made.message;
  EXPECT_NE(rtest::pdfText(target).find("Gravel"), std::string::npos);

  // A second run over fewer rows replaces the file; nothing is left beside it.
  xbase::setFilterText(fx.session, *fx.items, "type = 'B'");
  made = report::makePdf(rtest::itemLayout(), fx.session, *fx.items, target);
  ASSERT_TRUE(made.ok) << made.message;
  // Gravel is in the type A row, which the filter now drops, so finding it would mean that old
  // content had survived.
  EXPECT_EQ(rtest::pdfText(target).find("Gravel"), std::string::npos);
  EXPECT_EQ(QDir(fx.dir.filePath("pdffiles")).entryList(QDir::Files | QDir::Hidden), QStringList{"WORKTYPE.pdf"});

  // Only a folder named pdffiles is made; "Pdffiles" in another case counts too.
  EXPECT_TRUE(report::makePdf(rtest::itemLayout(), fx.session, *fx.items, fx.path("PdfFiles/x.pdf")).ok);
  // Here the parent "a" is missing as well, and just the last folder of the path may be made.
  EXPECT_FALSE(report::makePdf(rtest::itemLayout(), fx.session, *fx.items, fx.path("a/pdffiles/x.pdf")).ok);
}

// Text is drawn letter by letter (no ligature glyphs), so a search of the PDF finds the words;
// the embedded fonts are subsets.
TEST(ReportOutput, PdfTextHasNoLigaturesAndItsFontsAreSubset) {
  // These rows replace the Fixture's because the words need letter pairs that fonts like to join:
  // "fi" in five, "fl" in fleet, "ffi" in office and affix.
  QTemporaryDir dir;
  rtest::makeTables(dir.path(), {{"A", 1, "Bee five", "1.00", day(2024, 1, 5), "", false},
                                 {"B", 2, "fleet office affix", "2.00", day(2024, 2, 1), "", false}});
  xbase::DataSession session;
  xbase::Cursor& items = rtest::openItems(session, dir.path());
  const std::string target = dir.filePath("words.pdf").toStdString();
  report::Outcome made = report::makePdf(rtest::itemLayout(), session, items, target);
  ASSERT_TRUE(made.ok) << made.message;
  const std::string text = rtest::pdfText(target);
  for (const char* word : {"Bee five", "fleet office affix"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  for (const char* lig : {"\xEF\xAC\x80", "\xEF\xAC\x81", "\xEF\xAC\x82", "\xEF\xAC\x83", "\xEF\xAC\x84"})
    EXPECT_EQ(text.find(lig), std::string::npos) << text;  // U+FB00 to U+FB04

  // pdffonts: name type encoding emb sub uni object ID; every font embedded and subset.
  const std::string fonts = testout::run("pdffonts " + testout::shellQuoted(target) + " 2>/dev/null");
  // Without this count, empty output from pdffonts would skip the loop's checks and the test would
  // pass having looked at no font.
  int rows = 0;
  std::istringstream lines(fonts);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0) continue;
    ++rows;
    std::istringstream cols(line);
    std::vector<std::string> c{std::istream_iterator<std::string>(cols), std::istream_iterator<std::string>()};
    ASSERT_GE(c.size(), 7u) << line;
    // Columns are counted from the end because a type such as "CID TrueType" is two words. In "F
    // CID TrueType Identity-H yes yes yes 12 0" there are 9 words, so emb is c[4] and sub is c[5];
    // the object ID takes the last two.
    EXPECT_EQ(c[c.size() - 5], "yes") << line;  // emb
    EXPECT_EQ(c[c.size() - 4], "yes") << line;  // sub
  }
  EXPECT_GT(rows, 0) << fonts;
  // The file reads without repairs (a cross-reference table out of step would be reported).
  EXPECT_EQ(testout::run("pdfinfo " + testout::shellQuoted(target) + " 2>&1 >/dev/null"), "");
}

// One rendered document feeds each output, so a difference in the extracted text can only come
// from the painting. Positions and lines are not compared.
TEST(ReportOutput, PrinterAndPreviewPaintTheSamePages) {
  Fixture fx;
  report::Document doc = fx.doc();
  std::string direct = fx.path("direct.pdf");
  ASSERT_TRUE(report::writePdf(doc, direct).ok);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fx.dir.filePath("printed.pdf"));
  // Puts the painter's origin at the corner of the paper instead of the corner of the printable
  // area.
  printer.setFullPage(true);
  ASSERT_TRUE(report::printTo(doc, printer).ok);
  EXPECT_EQ(rtest::pdfText(fx.path("printed.pdf")), rtest::pdfText(direct));

  // The preview window shows every page, and prints them as the printer does.
  int shown = -1;
  report::Outcome fromPreview;
  // Queued before the preview opens, since previewDocument blocks in its own event loop; the timer
  // fires inside that loop, when the window is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* window = dynamic_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
    // With no preview window, shown stays -1 and the page count check below fails.
    if (!window) return;
    shown = window->pageCount();
    QPrinter again(QPrinter::HighResolution);
    again.setOutputFormat(QPrinter::PdfFormat);
    again.setOutputFileName(fx.dir.filePath("preview.pdf"));
    fromPreview = window->printTo(again);
    // Closes the window so that previewDocument can return; without it the test would hang.
    window->reject();
  });
  EXPECT_TRUE(report::previewDocument(doc).ok);
  EXPECT_EQ(shown, int(doc.pages.size()));
  ASSERT_TRUE(fromPreview.ok) << fromPreview.message;
  EXPECT_EQ(rtest::pdfText(fx.path("preview.pdf")), rtest::pdfText(direct));

  // A cancelled printer dialog prints nothing.
  bool asked = false;
  // The same arrangement for the printer dialog. The asked flag proves that the dialog really
  // appeared, so the result below comes from cancelling it.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      asked = true;
      dialog->reject();
    }
  });
  report::Outcome printed = report::printDocument(doc);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(printed.ok);
  // A cancel is neither success nor an error to report: ok is false but the message is empty, so
  // callers tell it from a failure by the cancelled flag.
  EXPECT_TRUE(printed.cancelled);
  EXPECT_TRUE(printed.message.empty());
}
