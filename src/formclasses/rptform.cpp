#include "formclasses/rptform.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include "formclasses/formlayout.h"
#include "runtime/session.h"
#include "runtime/updaterows.h"

namespace formclasses {

void setReportServices(runtime::Registry& registry, ReportServices s) {
  registry.part<ReportServices>() = std::move(s);
}

const ReportServices* reportServices(const runtime::Registry& registry) { return registry.findPart<ReportServices>(); }

bool SheetConverter::start() {
  std::string before = form_.prtwhere;
  form_.prtwhere = "XLS";
  const ReportServices* services = reportServices(form_.session().registry());
  bool ok = services && services->toSpreadsheet && services->toSpreadsheet(form_, alias_, layout_);
  form_.prtwhere = before;
  return ok;
}

RptForm::RptForm(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
                 QWidget* parent)
    : QDialog(parent), FormCore(this, env, mode) {
  setObjectName(QString::fromStdString(name));
  setWindowTitle(caption);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont f = Label1->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  Label1->setFont(f);
}

RptForm::~RptForm() = default;

void RptForm::bindPdfFileName() {
  if (!session().vars().has("pdffilename")) session().setText("pdffilename", "");
}

std::string RptForm::defaultPdfFileName() const {
  return session().currentFolder() + "pdffiles/" + objectName().toStdString() + ".pdf";
}

void RptForm::setDefaultPdfFileName() { session().setText("pdffilename", defaultPdfFileName()); }

void RptForm::releasePdfFileName() { session().vars().remove("pdffilename"); }

bool RptForm::MakePDF() {
  const ReportServices* services = reportServices(session().registry());
  return services && services->makePdf && services->makePdf(*this, reportfilename, session().text("pdffilename"));
}

int RptForm::execModal() {
  setModal(true);
  if (opensMaximised(session())) setWindowState(windowState() | Qt::WindowMaximized);
  return exec();
}

void RptForm::finishDesign(QSize designed) {
  resize(layout() ? openingSize(this, designed) : designed);
  Resizable2.remember();
  installKeyPreview();
  refreshControls();
}

void RptForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Resizable2.AdjustControls();
}

bool RptForm::saveForm() {
  storeControls();
  return runtime::updateRows(tables(), session().notifier(), env().caption);
}

void RptForm::revertForm() {
  for (const std::string& a : tables().aliases()) {
    xbase::Cursor& c = tables().get(a);
    if (c.buffering() != xbase::Buffering::None) c.tableRevert(true);
  }
  refreshControls();
}

void CallerForm::reject() {
  if (ending_) RptForm::reject();
}

void CallerForm::closeEvent(QCloseEvent* e) {
  if (ending_)
    RptForm::closeEvent(e);
  else
    e->ignore();
}

}  // namespace formclasses
