// tblexcel: the form of System "Export Tables to Excel". It keeps the last table chosen in the
// one-row table xlsfile, makes a work copy of the chosen table without its memo fields and rows
// marked deleted in the data location, and hands the copy to the program tblexcel, which
// writes the workbook into the chosen folder (by default the user's documents folder).
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "formclasses/boundcontrols.h"
#include "formclasses/rptform.h"

namespace upkeep {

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
};

}  // namespace upkeep
