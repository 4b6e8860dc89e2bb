// rptform: dialogs, report selection screens, browse selection screens and the road-section
// grid. It has the title label Label1 and the properties
//   prtwhere        the output chosen with the form's own buttons ("Printer", "Screen", "PDF",
//                   "XLS", "Exit", "Continue")
//   reportfilename  the report layout MakePDF prints
//   newrec          a record number the form may keep (0 when the form opens)
// the PDF routine MakePDF, the report-to-spreadsheet converter, and the public variable
// pdffilename, which exists once the form's controls are bound: the report selection forms
// bind their "PDF File to be Created" box to it, give it its default in Init and release it
// in Unload. The printer and preview buttons are each form's own.
#pragma once

#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>

#include "formclasses/formcore.h"
#include "formclasses/resizable.h"
#include "runtime/registry.h"

namespace formclasses {

class RptForm;

// The report engine's side of MakePDF and of the converter, kept in the session's registry by
// the report subsystem's install; without it both report that they could not run.
struct ReportServices {
  // Prints `layout` over the form's tables as selected, ordered and filtered into `pdfFile`.
  std::function<bool(RptForm& form, const std::string& layout, const std::string& pdfFile)> makePdf;
  // Runs `layout` over the rows of the table `alias` (in its order and filter) into a
  // spreadsheet file.
  std::function<bool(RptForm& form, const std::string& alias, const std::string& layout)> toSpreadsheet;
};
void setReportServices(runtime::Registry& registry, ReportServices s);
const ReportServices* reportServices(const runtime::Registry& registry);

// The report-to-spreadsheet converter member: the caller names the table's alias in proper
// case ("Moptab") and the layout's file name, then starts the conversion.
class SheetConverter {
 public:
  explicit SheetConverter(RptForm& form) : form_(form) {}
  void setAlias(std::string properCaseAlias) { alias_ = std::move(properCaseAlias); }
  void setLayout(std::string layoutFile) { layout_ = std::move(layoutFile); }
  const std::string& alias() const { return alias_; }
  const std::string& layout() const { return layout_; }
  // prtwhere is "XLS" while it runs.
  bool start();

 private:
  RptForm& form_;
  std::string alias_, layout_;
};

class RptForm : public QDialog, public FormCore {
 public:
  RptForm(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
          QWidget* parent = nullptr);
  ~RptForm() override;

  QLabel* Label1;
  Resizable Resizable2{this};
  std::string prtwhere;
  std::string reportfilename;
  int64_t newrec = 0;
  SheetConverter converter{*this};

  // The public pdffilename: made (blank) when the controls are bound, if the run has none.
  void bindPdfFileName();
  // The default name: the form's name followed by ".pdf", in "pdffiles" under the current
  // folder.
  std::string defaultPdfFileName() const;
  void setDefaultPdfFileName();
  void releasePdfFileName();

  // Prints the layout named by reportfilename into the file pdffilename names.
  virtual bool MakePDF();

  // Runs the form modally over its caller, maximised when the window-size rule says so.
  int execModal();

  bool saveForm() override;
  void revertForm() override;
  void refreshForm() override { refreshControls(); }

 protected:
  void finishDesign(QSize designed);
  void resizeEvent(QResizeEvent* e) override;
};

// A modal form over its caller's row that ends with its own buttons only: Esc and the window's
// close do nothing until an end button has set `ending_`.
class CallerForm : public RptForm {
 public:
  using RptForm::RptForm;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

  bool ending_ = false;
};

}  // namespace formclasses
