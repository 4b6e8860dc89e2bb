/*
 * Builds the export form from one definition, wires its buttons and carries out the export of the
 * table named in the box. The constructor opens xlsfile buffered, lays out the controls and finds
 * them again by the names in the definition. Continue runs exportChosen, which saves the chosen
 * name, copies the table's live rows into a work area and selects that area, because
 * exportSelectedTable exports whatever is selected. The destructor drops what was not saved to
 * xlsfile and closes it.
 */
#include "upkeep/tblexcel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "runtime/session.h"
#include "runtime/text.h"
#include "upkeep/xlsexport.h"
#include "xbase/error.h"
#include "xbase/worktable.h"

namespace upkeep {

using formclasses::BoundTextBox;

// The item and button names given here are the keys the constructor passes to laid_, so a name
// changed in one place must change in the other. The folder is unbound because it is kept in the
// user's settings, not in xlsfile.
formclasses::FormDef tblexcelForm() {
  using formclasses::FieldDef;
  formclasses::FormDef d;
  d.name = "tblexcel";
  d.caption = QStringLiteral("TBLEXCEL");
  d.title = QStringLiteral(" Export Database Table to Excel");
  d.tables = {{"xlsfile", "xlsfile.dbf", ""}};
  d.items() = {
      FieldDef{.source = "xlsfile.filename", .rules = {QString(), QStringLiteral("K")}, .chars = 60,
               .beside = {"selectTable", QStringLiteral("&Select Table to Export")}, .name = "txtFile"},
      FieldDef{.source = "folder", .bound = false, .chars = 60,
               .beside = {"selectFolder", QStringLiteral("Folder for the Excel File")}, .name = "txtFolder"},
  };
  d.buttons = {{"continue", QStringLiteral("Continue")}, {"exit", QStringLiteral("Exit")}};
  d.lookup = d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

namespace {

QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillfen"), QStringLiteral("roadwork")); }
const QString kFolderKey = QStringLiteral("tblexcel/folder");

}  // namespace

QString rememberedExportFolder() { return settings().value(kFolderKey).toString(); }

void rememberExportFolder(const QString& folder) {
  QSettings s = settings();
  s.setValue(kFolderKey, folder);
}

// A remembered folder that has since been removed fails isDir and is passed over. mkpath also
// succeeds when the folder is already there, so the data location is reached only when documents
// is empty or cannot be made.
QString openingExportFolder(const runtime::Session& s, const QString& remembered, const QString& documents) {
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  if (!documents.isEmpty() && QDir().mkpath(documents)) return documents;
  return QString::fromStdString(s.dataFolder());
}

TblExcelForm::TblExcelForm(const runtime::FormEnv& env, QWidget* parent)
    : RptForm(env, "tblexcel", QStringLiteral("TBLEXCEL"), runtime::SessionMode::Caller, parent),
      def_(tblexcelForm()) {
  openTables(def_.tables);
  xbase::Cursor& xls = tables().get("xlsfile");
  xls.setBuffering(xbase::Buffering::OptimisticTable);
  tables().select("xlsfile");
  bindPdfFileName();

  formclasses::layOneColumn(this, Label1, laid_, def_);
  fileBox = static_cast<BoundTextBox*>(laid_.get<QLineEdit>("txtFile"));
  selectButton = laid_.button("selectTable");
  folderBox = laid_.get<QLineEdit>("txtFolder");
  folderBox->setText(openingExportFolder(session(), rememberedExportFolder(),
                                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
  folderButton = laid_.button("selectFolder");
  continueButton = laid_.button("continue");
  exitButton = laid_.button("exit");

  chooseTable = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Select Table to Export"), QString(),
                                        QStringLiteral("Tables (*.dbf *.DBF)"));
  };
  chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, QString(), folderBox->text()); };
  openWorkbook = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };

  // A cancelled dialog gives an empty name, which is written as well, so the box becomes empty;
  // the folder button below keeps its old text instead.
  connect(selectButton, &QPushButton::clicked, this, [this] {
    QString chosen = chooseTable ? chooseTable() : QString();
    fileBox->source().write(scope(), xbase::Value::character(runtime::toTable(chosen)));
    fileBox->refresh();
  });
  connect(folderButton, &QPushButton::clicked, this, [this] {
    QString chosen = chooseFolder ? chooseFolder() : QString();
    if (chosen.isEmpty()) return;
    folderBox->setText(chosen);
    rememberExportFolder(chosen);
  });
  connect(continueButton, &QPushButton::clicked, this, [this] { exportChosen(); });
  connect(exitButton, &QPushButton::clicked, this, [this] { close(); });
  finishDesign({});
}

TblExcelForm::~TblExcelForm() {
  if (tables().used("xlsfile")) {
    tables().get("xlsfile").tableRevert(true);
    tables().close("xlsfile");
  }
}

bool TblExcelForm::keyPress(QKeyEvent* e) { return formclasses::definitionLookupKey(e, def_, laid_, {}); }

std::string TblExcelForm::exportChosen() {
  runtime::Notifier& say = session().notifier();
  storeControls();
  xbase::Cursor& xls = tables().get("xlsfile");
  const std::string typed = runtime::alltrim(xls.get("filename").str());
  const QString path = runtime::fromTable(typed);
  if (typed.empty() || !QFileInfo(path).isFile()) {
    say.wait("Can not find that table", runtime::WaitKind::UntilKey);
    return {};
  }
  // The name is saved before the export starts, so it stays in xlsfile even when the export then
  // fails; a refused save ends here with no area opened.
  if (!saveForm()) return {};

  xbase::DataSession& data = tables();
  std::string written;
  try {
    const int area = data.lowestFreeArea();
    xbase::Cursor& first = data.open(path.toStdString(), "first", false, area);
    std::vector<xbase::FieldDef> kept;
    for (const xbase::FieldDef& f : first.table().fields())
      if (!f.isMemo()) kept.push_back(f);
    const std::string folder = session().dataFolder();
    xbase::WorkTable copy(folder, kept);
    // src refers into the area "first", so the rows must be appended before that area is closed
    // below. The count comes from the copy, which leaves deleted rows out: 10 records with 3
    // deleted give 7.
    const xbase::Table& src = first.table();
    copy.table().appendFrom(src, [&](uint32_t recno) { return !src.read(recno).deleted(); });
    const uint32_t rows = copy.table().recordCount();
    data.close("first");
    // This alias also names the workbook, since exportSelectedTable builds the file name from the
    // alias of the selected area.
    const std::string workName = QFileInfo(QString::fromStdString(copy.path())).completeBaseName().toStdString();
    copy.openIn(data, workName);  // the files go when the work area closes
    data.select(workName);
    // Whatever is thrown, the work area is closed first so that its files go; the outer handler
    // then reports an xbase::error, and other exceptions pass on to the caller.
    try {
      if (rows > 0) {
        written = exportSelectedTable(session(), folderBox->text().toStdString(), 1, openWorkbook);
        if (!written.empty()) rememberExportFolder(folderBox->text());
      }
      else
        say.wait("There are no records in that table", runtime::WaitKind::UntilKey);
    } catch (...) {
      data.close(workName);
      throw;
    }
    data.close(workName);
    say.wait("deleting work file" + folder + workName, runtime::WaitKind::UntilKey);
  } catch (const xbase::error& e) {
    // The area is still open here when the failure came before its close above, for example while
    // rows were being copied.
    if (data.used("first")) data.close("first");
    say.message(e.what(), env().caption, runtime::Icon::Stop);
  }
  if (data.used("xlsfile")) data.select("xlsfile");
  return written;
}

}  // namespace upkeep
