// The report selection frame every selection form shares: the output buttons "Printer",
// "Screen", "Exit", the PDF file box with its chooser "PDF File to be Created", "Create File"
// and "Create XLS File", and the output step that sends the form's chosen layout to the printer,
// the preview, a PDF file or a spreadsheet. Esc does not close the form; F10 does nothing unless
// a form adds lookups.
//
// installReportServices() gives the form class rptform its MakePDF and spreadsheet converter
// over the report layouts of the session's registry.
#pragma once

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>

#include "formclasses/boundcontrols.h"
#include "formclasses/rptform.h"
#include "platform/report/output.h"
#include "runtime/session.h"

namespace reports {

// MakePDF and the converter of rptform. A converted spreadsheet is handed to `openFile` (the
// desktop's spreadsheet program) when given. Failures are shown through the form's notifier.
void installReportServices(runtime::Registry& registry, std::function<void(const std::string&)> openFile = {});
// The layouts the subsystems registered.
report::LayoutRegistry& layouts(runtime::Registry& registry);
// Where the converter writes the rows of `alias`: "<Alias>.xlsx" in the folder of the form's
// PDF file (pdffiles under the current folder when none is named).
std::string spreadsheetPath(const formclasses::RptForm& form, const std::string& alias);
// "Moptab" for "MOPTAB" or "moptab".
std::string properCase(std::string alias);
// The run options of a report of the session: the working date cfsysdate.
report::RunOptions runOptions(const runtime::Session& session);

class SelectionForm : public formclasses::RptForm {
 public:
  SelectionForm(const runtime::FormEnv& env, const std::string& formName, const QString& caption,
                QWidget* parent = nullptr);
  ~SelectionForm() override;

  QWidget* cmdopts = nullptr;
  QPushButton* cmdprint = nullptr;
  QPushButton* cmdscreen = nullptr;
  QPushButton* cmdexit = nullptr;
  QPushButton* cmdGetDir = nullptr;
  formclasses::BoundTextBox* pdfBox = nullptr;
  QPushButton* cmdCreate = nullptr;
  QPushButton* XLSCOM = nullptr;

  // The PDF file choice dialog; an empty result is a cancelled dialog.
  std::function<QString()> choosePdf;
  // Printer (toPrinter) and Screen: the printer dialog and printout, or the preview window.
  using Present = std::function<report::Outcome(const report::Layout&, xbase::DataSession&, xbase::Cursor&,
                                                const report::RunOptions&, bool toPrinter)>;
  Present present;

  // The output step for the choice ("Printer", "Screen", "PDF", "XLS", "Exit").
  void output(const std::string& choice);

  // The layout of that name this form sends; by default one the subsystems registered.
  virtual const report::Layout* layoutNamed(const std::string& name) const;

  bool keyPress(QKeyEvent* e) override;
  void activate() override;

 protected:
  // Step 2: selects the rows (and their order and filter); false stops the output.
  virtual bool selectRows() { return true; }
  // After the output of that choice.
  virtual void afterOutput(const std::string& /*choice*/) {}
  // The alias of the selected rows and the layout to send.
  virtual std::string rowsAlias() const = 0;
  virtual std::string layoutName() const = 0;
  // Adds the frame's controls to the form's column, below what the form put there: the PDF
  // chooser and its box, the file buttons, then the output buttons at the bottom right.
  // Without `spreadsheet` the form has no "Create XLS File".
  void placeFrame(QVBoxLayout* column, bool spreadsheet = true);
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The run's memory variables as the layouts' expressions see them.
  class Variables : public xbase::VariableSource {
   public:
    explicit Variables(const runtime::Session& s) : session_(s) {}
    const xbase::Value* find(std::string_view name) const override;

   private:
    const runtime::Session& session_;
  };
  Variables vars_;
};

}  // namespace reports
