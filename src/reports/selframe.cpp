/*
 * Carries a selection form's choice from its button to the printer, the preview, a PDF file or a
 * spreadsheet. output() stores the controls, lets the derived form select rows and name a layout,
 * and hands both to present, MakePDF() or the converter. The PDF and spreadsheet routes lead to
 * the services that installReportServices() puts in the registry, which look the layout up through
 * the form again. The session's variables reach layout expressions through vars_, which the form
 * lends to its tables while it lives.
 */
#include "reports/selframe.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "reports/reportdef.h"
#include "runtime/registry.h"
#include "runtime/session.h"
#include "runtime/text.h"

namespace reports {

namespace {

// The run options of an output that writes every page (printer, PDF file, spreadsheet): when it
// runs for more than half a second its progress shows in the wait window, "<what>: page n of m"
// ("Counting pages: n" while the pages are counted), and goes when the output ends.
class OutputProgress {
 public:
  OutputProgress(const runtime::Session& session, std::string what)
      : say_(session.notifier()), what_(std::move(what)), options_(runOptions(session)) {
    started_.start();
    // The callback holds this object's address, which is why copying is deleted.
    options_.onPage = [this](int page, bool counting) { onPage(page, counting); };
  }
  ~OutputProgress() {
    // shown_ becomes valid with the first message, so a quick run leaves a wait window of someone
    // else's alone.
    if (shown_.isValid()) say_.clearWait();
  }
  OutputProgress(const OutputProgress&) = delete;
  OutputProgress& operator=(const OutputProgress&) = delete;
  // The reference lasts as long as this object. A temporary made in the arguments of produce()
  // lives until that call returns, which is long enough.
  const report::RunOptions& options() const { return options_; }

 private:
  void onPage(int page, bool counting) {
    // Kept before the time check, so that the count is right even when its message is skipped.
    if (counting) pages_ = std::max(pages_, page);
    // With pages at 300, 520, 600 and 780 ms, messages show at 520 and 780: the first is too early
    // and the third comes 80 ms after the last message.
    if (started_.elapsed() < 500 || (shown_.isValid() && shown_.elapsed() < 250)) return;
    shown_.start();
    std::string text = counting ? "Counting pages: " + std::to_string(page) : what_ + ": page " + std::to_string(page);
    if (!counting && pages_ > 0) text += " of " + std::to_string(pages_);
    say_.wait(text);
  }

  runtime::Notifier& say_;
  std::string what_;
  report::RunOptions options_;
  QElapsedTimer started_, shown_;
  int pages_ = 0;  // the count, once the counting pass has run
};

void sayFailure(formclasses::RptForm& form, const report::Outcome& o) {
  // A cancelled output stays silent, since the user ended it.
  if (!o.ok && !o.cancelled) form.session().notifier().message(o.message, form.env().caption, runtime::Icon::Stop);
}

const report::Layout* layoutOf(const formclasses::RptForm& form, const std::string& name) {
  // A selection form may have layouts of its own, so it is asked first; other forms use the
  // registered ones.
  if (auto* s = dynamic_cast<const SelectionForm*>(&form)) return s->layoutNamed(name);
  return layouts(form.session().registry()).find(name);
}
}  // namespace

std::string properCase(std::string alias) {
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // char values.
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
  std::string pdf = runtime::alltrim(form.session().vars().has("pdffilename") ? form.session().text("pdffilename") : "");
  // With the PDF file "/work/out/a.pdf" the alias MOPTAB goes to "/work/out/Moptab.xlsx".
  // "pdffiles" is joined on directly, so currentFolder() has to end with a separator.
  std::string folder = pdf.empty() ? form.session().currentFolder() + "pdffiles"
                                   : QFileInfo(QString::fromStdString(pdf)).absolutePath().toStdString();
  return folder + "/" + properCase(alias) + ".xlsx";
}

report::LayoutRegistry& layouts(runtime::Registry& registry) { return registry.part<report::LayoutRegistry>(); }

void installReportServices(runtime::Registry& registry, std::function<void(const std::string&)> openFile) {
  formclasses::ReportServices s;
  s.makePdf = [](formclasses::RptForm& form, const std::string& layout, const std::string& pdfFile) {
    const report::Layout* l = layoutOf(form, layout);
    // Prints from the selected table, so the caller must select the rows first, as output() does.
    // The checks below turn a missing layout, table or file name into an Outcome, so that one call
    // reports every failure.
    xbase::Cursor* rows = form.tables().selected();
    report::Outcome o;
    if (!l)
      o = report::Outcome::failure("Report layout '" + layout + "' is not defined");
    else if (!rows)
      o = report::Outcome::failure("No table is selected for the report " + layout);
    else if (runtime::alltrim(pdfFile).empty())
      o = report::Outcome::failure("No PDF file is named: choose the PDF File to be Created first.");
    else
      o = produce(*l, form.tables(), *rows, Output::Pdf,
                  OutputProgress(form.session(), "Writing the PDF file").options(), {runtime::alltrim(pdfFile)});
    sayFailure(form, o);
    return o.ok;
  };
  s.toSpreadsheet = [openFile = std::move(openFile)](formclasses::RptForm& form, const std::string& alias,
                                                     const std::string& layout) {
    const report::Layout* l = layoutOf(form, layout);
    // Unlike makePdf, this finds the rows by alias and does not depend on the selected table.
    xbase::Cursor* rows = form.tables().find(alias);
    report::Outcome o;
    const std::string path = spreadsheetPath(form, alias);
    if (!l)
      o = report::Outcome::failure("Report layout '" + layout + "' is not defined");
    else if (!rows)
      o = report::Outcome::failure("The table " + alias + " is not open");
    else
      o = produce(*l, form.tables(), *rows, Output::Spreadsheet,
                  OutputProgress(form.session(), "Writing the spreadsheet").options(), {path, properCase(alias)});
    sayFailure(form, o);
    // The file is opened after a successful run; a failed or cancelled one may have left none.
    if (o.ok && openFile) openFile(path);
    return o.ok;
  };
  formclasses::setReportServices(registry, std::move(s));
}

SelectionForm::SelectionForm(const runtime::FormEnv& env, const std::string& formName, const QString& caption,
                             QWidget* parent)
    : RptForm(env, formName, caption, runtime::SessionMode::Own, parent), vars_(*env.session) {
  // A variable source already set on the tables is kept.
  if (!tables().variables()) tables().setVariables(&vars_);
  bindPdfFileName();
  choosePdf = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("PDF File to be Created"), pdfBox->text(),
                                        QStringLiteral("PDF (*.pdf *.PDF)"));
  };
  // A replaceable member, so the printer and preview step can be swapped without touching
  // output().
  present = [this](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& c, const report::RunOptions& o,
                   bool toPrinter) {
    return produce(l, d, c, toPrinter ? Output::Printer : Output::Screen, o, {{}, {}, this});
  };
}

SelectionForm::~SelectionForm() {
  // vars_ is a member of this form, so the tables must let go of it here; a source set by someone
  // else stays.
  if (tables().variables() == &vars_) tables().setVariables(nullptr);
  releasePdfFileName();
}

const xbase::Value* SelectionForm::Variables::find(std::string_view name) const {
  // "m.selmod" and "M.selmod" both look up selmod. A bare "m." is too short to be stripped and is
  // looked up as it stands.
  if (name.size() > 2 && (name[0] == 'm' || name[0] == 'M') && name[1] == '.') name.remove_prefix(2);
  return session_.vars().get(name);
}

const report::Layout* SelectionForm::layoutNamed(const std::string& name) const {
  return layouts(session().registry()).find(name);
}

void SelectionForm::placeFrame(QVBoxLayout* column, bool spreadsheet) {
  // Access keys: Printer P, Screen S, Exit x, Create File C; the PDF chooser takes D and the
  // spreadsheet L, so that no two buttons of the form share a key.
  cmdGetDir = new QPushButton(QStringLiteral("P&DF File to be Created"), this);
  cmdGetDir->setObjectName(QStringLiteral("cmdGetDir"));
  pdfBox = bind(new formclasses::BoundTextBox("m.pdffilename", {QString(), QStringLiteral("K")}, this));
  pdfBox->setObjectName(QStringLiteral("pdffilename"));
  pdfBox->setMinimumWidth(pdfBox->fontMetrics().horizontalAdvance(QLatin1Char('n')) * 40);
  auto* pdfRow = new QHBoxLayout;
  pdfRow->addWidget(cmdGetDir);
  pdfRow->addWidget(pdfBox, 1);
  column->addLayout(pdfRow);

  cmdCreate = new QPushButton(QStringLiteral("&Create File"), this);
  cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
  auto* createRow = new QHBoxLayout;
  createRow->addWidget(cmdCreate);
  if (spreadsheet) {
    XLSCOM = new QPushButton(QStringLiteral("Create X&LS File"), this);
    XLSCOM->setObjectName(QStringLiteral("XLSCOM"));
    createRow->addWidget(XLSCOM);
  }
  createRow->addStretch(1);
  // XLSCOM is null when the form was asked for no spreadsheet button.
  for (QPushButton* b : {cmdCreate, XLSCOM}) {
    if (!b) continue;
    b->setToolTip(QStringLiteral("Runs the Report"));
    b->setStatusTip(QStringLiteral("Runs the Report"));
  }
  column->addLayout(createRow);

  cmdopts = new QWidget(this);
  cmdopts->setObjectName(QStringLiteral("cmdopts"));
  auto* options = new QHBoxLayout(cmdopts);
  options->setContentsMargins(0, 0, 0, 0);
  cmdprint = new QPushButton(QStringLiteral("&Printer"), cmdopts);
  cmdprint->setObjectName(QStringLiteral("cmdprint"));
  cmdscreen = new QPushButton(QStringLiteral("&Screen"), cmdopts);
  cmdscreen->setObjectName(QStringLiteral("cmdscreen"));
  cmdexit = new QPushButton(QStringLiteral("E&xit"), cmdopts);
  cmdexit->setObjectName(QStringLiteral("cmdexit"));
  for (QPushButton* b : {cmdprint, cmdscreen, cmdexit}) {
    // Keeps Qt from making one of these the button that Enter presses in a dialog.
    b->setAutoDefault(false);
    options->addWidget(b);
  }
  auto* optionsRow = new QHBoxLayout;
  optionsRow->addStretch(1);
  optionsRow->addWidget(cmdopts);
  column->addStretch(1);
  column->addLayout(optionsRow);

  connect(cmdGetDir, &QPushButton::clicked, this, [this] {
    QString chosen = choosePdf ? choosePdf() : QString();
    // The result is stored as it comes, so an empty one empties the file name. The box reads the
    // variable, hence the refresh after it.
    session().setText("pdffilename", runtime::toTable(chosen));
    pdfBox->refresh();
  });
  connect(cmdCreate, &QPushButton::clicked, this, [this] { output("PDF"); });
  if (XLSCOM)
    connect(XLSCOM, &QPushButton::clicked, this, [this] {
      // The spreadsheet button closes the form whatever the outcome, while the PDF, printer and
      // screen buttons leave it open for another run.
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
}

void SelectionForm::output(const std::string& choice) {
  // Set before selectRows(), which may read it to learn the output, as ReportForm does.
  prtwhere = choice;
  if (choice == "Exit") return;
  // The row selection works from the variables, so what was typed must be stored first.
  storeControls();
  // A refusal ends the output here, without afterOutput(); the derived form does its own clearing
  // up in that case.
  if (!selectRows()) return;
  const std::string alias = rowsAlias();
  xbase::Cursor* rows = tables().find(alias);
  if (!rows) return;
  // The PDF service takes the selected table as its rows.
  tables().select(alias);
  converter.setAlias(properCase(alias));
  // Asked after selectRows(), because a derived form may settle the layout there.
  const std::string layout = layoutName();
  if (choice == "Printer" || choice == "Screen") {
    const report::Layout* l = layoutNamed(layout);
    const bool printer = choice == "Printer";
    OutputProgress progress(session(), "Printing");
    // The preview gets plain run options without a page callback, so progress shows no message for
    // it.
    report::Outcome o = l ? present(*l, tables(), *rows, printer ? progress.options() : runOptions(session()), printer)
                          : report::Outcome::failure("Report layout '" + layout + "' is not defined");
    sayFailure(*this, o);
  } else if (choice == "PDF") {
    reportfilename = layout;
    MakePDF();
  } else if (choice == "XLS") {
    converter.setLayout(layout);
    converter.start();
  }
  // Set again so that afterOutput() finds this choice whatever ran during the output.
  prtwhere = choice;
  afterOutput(choice);
}

// Claims both keys without acting on them. ReportForm takes F5 over when it has lookups.
bool SelectionForm::keyPress(QKeyEvent* e) { return e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6; }

void SelectionForm::activate() {
  // Brings a maximized or minimized form back to its normal size when it is activated.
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
