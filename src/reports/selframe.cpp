#include "reports/selframe.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

#include "formclasses/text.h"
#include "platform/report/printing.h"
#include "runtime/session.h"

namespace reports {

namespace {
std::function<void(const std::string&)> g_openFile;

void sayFailure(formclasses::RptForm& form, const report::Outcome& o) {
  if (!o.ok && !o.cancelled) form.session().notifier().message(o.message, form.env().caption, runtime::Icon::Stop);
}
}  // namespace

std::string properCase(std::string alias) {
  for (size_t i = 0; i < alias.size(); ++i)
    alias[i] = char(i == 0 ? std::toupper((unsigned char)alias[i]) : std::tolower((unsigned char)alias[i]));
  return alias;
}

report::RunOptions runOptions(const runtime::Session& session) {
  report::RunOptions o;
  if (session.vars().has("cfsysdate")) o.workingDate = session.date("cfsysdate");
  return o;
}

std::string spreadsheetPath(const formclasses::RptForm& form, const std::string& alias) {
  std::string pdf = formclasses::alltrim(form.session().vars().has("pdffilename") ? form.session().text("pdffilename") : "");
  std::string folder = pdf.empty() ? form.session().currentFolder() + "pdffiles"
                                   : QFileInfo(QString::fromStdString(pdf)).absolutePath().toStdString();
  return folder + "/" + properCase(alias) + ".xlsx";
}

void installReportServices(std::function<void(const std::string&)> openFile) {
  g_openFile = std::move(openFile);
  formclasses::ReportServices s;
  s.makePdf = [](formclasses::RptForm& form, const std::string& layout, const std::string& pdfFile) {
    const report::Layout* l = report::layouts().find(layout);
    xbase::Cursor* rows = form.tables().selected();
    report::Outcome o;
    if (!l)
      o = report::Outcome::failure("Report layout '" + layout + "' is not defined");
    else if (!rows)
      o = report::Outcome::failure("No table is selected for the report " + layout);
    else if (formclasses::alltrim(pdfFile).empty())
      o = report::Outcome::failure("No PDF file is named: choose the PDF File to be Created first.");
    else
      o = report::makePdf(*l, form.tables(), *rows, formclasses::alltrim(pdfFile), runOptions(form.session()));
    sayFailure(form, o);
    return o.ok;
  };
  s.toSpreadsheet = [](formclasses::RptForm& form, const std::string& alias, const std::string& layout) {
    const report::Layout* l = report::layouts().find(layout);
    xbase::Cursor* rows = form.tables().find(alias);
    report::Outcome o;
    const std::string path = spreadsheetPath(form, alias);
    if (!l)
      o = report::Outcome::failure("Report layout '" + layout + "' is not defined");
    else if (!rows)
      o = report::Outcome::failure("The table " + alias + " is not open");
    else
      o = report::makeXlsx(*l, form.tables(), *rows, path, properCase(alias), runOptions(form.session()));
    sayFailure(form, o);
    if (o.ok && g_openFile) g_openFile(path);
    return o.ok;
  };
  formclasses::setReportServices(std::move(s));
}

SelectionForm::SelectionForm(const formclasses::FormEnv& env, const std::string& formName, const QString& caption,
                             QWidget* parent)
    : RptForm(env, formName, caption, formclasses::SessionMode::Own, parent), vars_(*env.session) {
  if (!tables().variables()) tables().setVariables(&vars_);
  bindPdfFileName();
  choosePdf = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("PDF File to be Created"), pdfBox->text(),
                                        QStringLiteral("PDF (*.pdf *.PDF)"));
  };
  present = [this](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& c, const report::RunOptions& o,
                   bool toPrinter) {
    return toPrinter ? report::printReport(l, d, c, o, this) : report::previewReport(l, d, c, o, this);
  };
}

SelectionForm::~SelectionForm() {
  if (tables().variables() == &vars_) tables().setVariables(nullptr);
  releasePdfFileName();
}

const xbase::Value* SelectionForm::Variables::find(std::string_view name) const {
  if (name.size() > 2 && (name[0] == 'm' || name[0] == 'M') && name[1] == '.') name.remove_prefix(2);
  return session_.vars().get(name);
}

int SelectionForm::placeFrame(int top, int width) {
  const int left = 20;
  // Access keys: Printer P, Screen S, Exit x, Create File C; the PDF chooser takes D and the
  // spreadsheet L, so that no two buttons of the form share a key.
  cmdGetDir = new QPushButton(QStringLiteral("P&DF File to be Created"), this);
  cmdGetDir->setObjectName(QStringLiteral("cmdGetDir"));
  cmdGetDir->setGeometry(left, top, 180, 28);
  pdfBox = bind(new formclasses::BoundTextBox("m.pdffilename", {QString(), QStringLiteral("K")}, this));
  pdfBox->setObjectName(QStringLiteral("pdffilename"));
  pdfBox->setGeometry(left + 190, top + 2, width - left - 210, 24);
  cmdCreate = new QPushButton(QStringLiteral("&Create File"), this);
  cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
  cmdCreate->setGeometry(left, top + 40, 140, 30);
  XLSCOM = new QPushButton(QStringLiteral("Create X&LS File"), this);
  XLSCOM->setObjectName(QStringLiteral("XLSCOM"));
  XLSCOM->setGeometry(left + 150, top + 40, 140, 30);
  for (QPushButton* b : {cmdCreate, XLSCOM}) {
    b->setToolTip(QStringLiteral("Runs the Report"));
    b->setStatusTip(QStringLiteral("Runs the Report"));
  }
  cmdopts = new QWidget(this);
  cmdopts->setObjectName(QStringLiteral("cmdopts"));
  cmdopts->setGeometry(width - 360, top + 90, 340, 34);
  cmdprint = new QPushButton(QStringLiteral("&Printer"), cmdopts);
  cmdprint->setObjectName(QStringLiteral("cmdprint"));
  cmdscreen = new QPushButton(QStringLiteral("&Screen"), cmdopts);
  cmdscreen->setObjectName(QStringLiteral("cmdscreen"));
  cmdexit = new QPushButton(QStringLiteral("E&xit"), cmdopts);
  cmdexit->setObjectName(QStringLiteral("cmdexit"));
  int x = 0;
  for (QPushButton* b : {cmdprint, cmdscreen, cmdexit}) {
    b->setGeometry(x, 0, 105, 32);
    b->setAutoDefault(false);
    x += 117;
  }

  connect(cmdGetDir, &QPushButton::clicked, this, [this] {
    QString chosen = choosePdf ? choosePdf() : QString();
    session().setText("pdffilename", formclasses::toTable(chosen));
    pdfBox->refresh();
  });
  connect(cmdCreate, &QPushButton::clicked, this, [this] { output("PDF"); });
  connect(XLSCOM, &QPushButton::clicked, this, [this] {
    output("XLS");
    close();
  });
  connect(cmdprint, &QPushButton::clicked, this, [this] { output("Printer"); });
  connect(cmdscreen, &QPushButton::clicked, this, [this] { output("Screen"); });
  connect(cmdexit, &QPushButton::clicked, this, [this] {
    output("Exit");
    close();
  });
  setDefaultPdfFileName();
  return 130;
}

void SelectionForm::output(const std::string& choice) {
  prtwhere = choice;
  if (choice == "Exit") return;
  storeControls();
  if (!selectRows()) return;
  const std::string alias = rowsAlias();
  xbase::Cursor* rows = tables().find(alias);
  if (!rows) return;
  tables().select(alias);
  converter.setAlias(properCase(alias));
  const std::string layout = layoutName();
  if (choice == "Printer" || choice == "Screen") {
    const report::Layout* l = report::layouts().find(layout);
    report::Outcome o = l ? present(*l, tables(), *rows, runOptions(session()), choice == "Printer")
                          : report::Outcome::failure("Report layout '" + layout + "' is not defined");
    sayFailure(*this, o);
  } else if (choice == "PDF") {
    reportfilename = layout;
    MakePDF();
  } else if (choice == "XLS") {
    converter.setLayout(layout);
    converter.start();
  }
  prtwhere = choice;
  afterOutput(choice);
}

bool SelectionForm::keyPress(QKeyEvent* e) { return e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6; }

void SelectionForm::activate() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) setWindowState(Qt::WindowNoState);
}

void SelectionForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {  // no button of the frame is the cancel button
    e->accept();
    return;
  }
  RptForm::keyPressEvent(e);
}

}  // namespace reports
