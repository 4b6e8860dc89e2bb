// tblexcel: the form of System "Export Tables to Excel". It keeps the last table chosen in the
// one-row table xlsfile, makes a work copy of the chosen table without its memo fields and rows
// marked deleted in the data location, and hands the copy to the program tblexcel, which
// writes the workbook into the chosen folder. The form opens on the folder chosen last, kept
// between runs, while it exists; else on the user's documents folder, made when it is missing;
// else on the data location.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "formclasses/boundcontrols.h"
#include "formclasses/formlayout.h"
#include "formclasses/qfform.h"
#include "formclasses/rptform.h"

namespace upkeep {

formclasses::FormDef tblexcelForm();

// The folder the workbook goes to when the form opens: `remembered` while it is a folder, else
// `documents` (made when missing), else the data location when that cannot be made.
QString openingExportFolder(const runtime::Session& s, const QString& remembered, const QString& documents);
// The folder chosen last, in the user's settings ("" when none), and its keeping.
QString rememberedExportFolder();
void rememberExportFolder(const QString& folder);

class TblExcelForm : public formclasses::RptForm {
 public:
  // Throws xbase::error when xlsfile is not in the data location.
  explicit TblExcelForm(const runtime::FormEnv& env, QWidget* parent = nullptr);
  ~TblExcelForm() override;

  formclasses::BoundTextBox* fileBox = nullptr;
  QLineEdit* folderBox = nullptr;  // where the workbook is written
  QPushButton* selectButton = nullptr;
  QPushButton* folderButton = nullptr;
  QPushButton* continueButton = nullptr;
  QPushButton* exitButton = nullptr;

  // The file choice dialogs (tests replace them); an empty result is a cancelled dialog.
  std::function<QString()> chooseTable;
  std::function<QString()> chooseFolder;
  // Opens a written workbook with the desktop's spreadsheet program.
  std::function<void(const std::string&)> openWorkbook;

  // "Continue": exports the table named in the box; returns the workbook written, or "".
  std::string exportChosen();

  bool keyPress(QKeyEvent* e) override;

 private:
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
};

}  // namespace upkeep
