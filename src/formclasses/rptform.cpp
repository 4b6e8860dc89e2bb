#include "formclasses/rptform.h"

#include <QResizeEvent>

#include "formclasses/formlayout.h"
#include "formclasses/updaterows.h"
#include "runtime/session.h"

namespace formclasses {

namespace {
ReportServices g_services;
}

void setReportServices(ReportServices s) { g_services = std::move(s); }
const ReportServices& reportServices() { return g_services; }

bool SheetConverter::start() {
  std::string before = form_.prtwhere;
  form_.prtwhere = "XLS";
  bool ok = g_services.toSpreadsheet && g_services.toSpreadsheet(form_, alias_, layout_);
  form_.prtwhere = before;
  return ok;
}

RptForm::RptForm(const FormEnv& env, const std::string& name, const QString& caption, SessionMode mode,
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
  return g_services.makePdf && g_services.makePdf(*this, reportfilename, session().text("pdffilename"));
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
  return updateRows(tables(), session().notifier(), env().caption);
}

void RptForm::revertForm() {
  for (const std::string& a : tables().aliases()) {
    xbase::Cursor& c = tables().get(a);
    if (c.buffering() != xbase::Buffering::None) c.tableRevert(true);
  }
  refreshControls();
}

}  // namespace formclasses
