#include "upkeep/tblexcel.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QUrl>

#include "runtime/text.h"
#include "runtime/session.h"
#include "upkeep/xlsexport.h"
#include "xbase/error.h"
#include "xbase/worktable.h"

namespace upkeep {

using formclasses::BoundTextBox;

TblExcelForm::TblExcelForm(const runtime::FormEnv& env, QWidget* parent)
    : RptForm(env, "tblexcel", QStringLiteral("TBLEXCEL"), runtime::SessionMode::Caller, parent) {
  openTables({{"xlsfile", "xlsfile.dbf", ""}});
  xbase::Cursor& xls = tables().get("xlsfile");
  xls.setBuffering(xbase::Buffering::OptimisticTable);
  tables().select("xlsfile");
  bindPdfFileName();

  Label1->setText(QStringLiteral(" Export Database Table to Excel"));
  Label1->setGeometry(10, 10, 560, 30);
  fileBox = bind(new BoundTextBox("xlsfile.filename", {QString(), QStringLiteral("K")}, this));
  fileBox->setObjectName(QStringLiteral("txtFile"));
  fileBox->setGeometry(20, 56, 540, 24);
  selectButton = new QPushButton(QStringLiteral("&Select Table to Export"), this);
  selectButton->setGeometry(20, 90, 200, 28);
  folderBox = new QLineEdit(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), this);
  folderBox->setObjectName(QStringLiteral("txtFolder"));
  folderBox->setGeometry(20, 136, 540, 24);
  folderButton = new QPushButton(QStringLiteral("Folder for the Excel File"), this);
  folderButton->setGeometry(20, 170, 200, 28);
  continueButton = new QPushButton(QStringLiteral("Continue"), this);
  continueButton->setGeometry(340, 216, 100, 30);
  exitButton = new QPushButton(QStringLiteral("Exit"), this);
  exitButton->setGeometry(460, 216, 100, 30);

  chooseTable = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Select Table to Export"), QString(),
                                        QStringLiteral("Tables (*.dbf *.DBF)"));
  };
  chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, QString(), folderBox->text()); };
  openWorkbook = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };

  connect(selectButton, &QPushButton::clicked, this, [this] {
    QString chosen = chooseTable ? chooseTable() : QString();
    fileBox->source().write(scope(), xbase::Value::character(runtime::toTable(chosen)));
    fileBox->refresh();
  });
  connect(folderButton, &QPushButton::clicked, this, [this] {
    QString chosen = chooseFolder ? chooseFolder() : QString();
    if (!chosen.isEmpty()) folderBox->setText(chosen);
  });
  connect(continueButton, &QPushButton::clicked, this, [this] { exportChosen(); });
  connect(exitButton, &QPushButton::clicked, this, [this] { close(); });
  finishDesign(QSize(580, 262));
}

TblExcelForm::~TblExcelForm() {
  if (tables().used("xlsfile")) {
    tables().get("xlsfile").tableRevert(true);
    tables().close("xlsfile");
  }
}

bool TblExcelForm::keyPress(QKeyEvent* e) { return e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6; }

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
    const xbase::Table& src = first.table();
    copy.table().appendFrom(src, [&](uint32_t recno) { return !src.read(recno).deleted(); });
    const uint32_t rows = copy.table().recordCount();
    data.close("first");
    const std::string workName = QFileInfo(QString::fromStdString(copy.path())).completeBaseName().toStdString();
    copy.openIn(data, workName);  // the files go when the work area closes
    data.select(workName);
    try {
      if (rows > 0)
        written = exportSelectedTable(session(), folderBox->text().toStdString(), 1, openWorkbook);
      else
        say.wait("There are no records in that table", runtime::WaitKind::UntilKey);
    } catch (...) {
      data.close(workName);
      throw;
    }
    data.close(workName);
    say.wait("deleting work file" + folder + workName, runtime::WaitKind::UntilKey);
  } catch (const xbase::error& e) {
    if (data.used("first")) data.close("first");
    say.message(e.what(), env().caption, runtime::Icon::Stop);
  }
  if (data.used("xlsfile")) data.select("xlsfile");
  return written;
}

}  // namespace upkeep
