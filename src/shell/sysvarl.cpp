#include "sysvarl.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "runtime/text.h"
#include "shell/application.h"
#include "shell/capslock.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

namespace {

// A fraction from 0 to 0.99999 shown as a decimal point and five digits.
QString fractionText(const xbase::Decimal& d) {
  std::string s = d.abs().toFixed(5);
  size_t dot = s.find('.');
  return QString::fromStdString(dot == std::string::npos ? ".00000" : s.substr(dot));
}

xbase::Decimal fractionValue(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char(' '));
  if (t.isEmpty() || t == QLatin1String(".")) return xbase::Decimal();
  auto d = xbase::Decimal::parse("0" + t.toStdString());
  return d ? *d : xbase::Decimal();
}

void choose(QComboBox* box, const std::string& value) {
  box->setCurrentIndex(box->findText(runtime::fromTable(runtime::rtrim(value))));
}

}  // namespace

formclasses::FormDef sysvarlForm(const SysVarsCopies& c) {
  using formclasses::FieldDef;
  const formclasses::EntryRules upper{{}, QStringLiteral("!")};
  auto text = [](const char* name, const char* caption, int chars, formclasses::EntryRules rules = {}) {
    return FieldDef{.source = name, .caption = QString::fromUtf8(caption), .rules = std::move(rules), .bound = false,
                    .chars = chars};
  };
  auto list = [](const char* name, const char* caption, QStringList choices) {
    return FieldDef{.source = name, .caption = QString::fromUtf8(caption), .kind = FieldDef::Kind::Combo,
                    .bound = false, .choices = std::move(choices)};
  };
  auto fraction = [](const char* name, const char* description) {
    return FieldDef{.source = name, .caption = QStringLiteral("Add "), .bound = false, .chars = 6,
                    .after = QString::fromUtf8(description)};
  };
  FieldDef owner = text("cfcompany", "Program Owner", 40);
  owner.readOnly = true;
  FieldDef location = text("mcfi1", "Data Location", int(std::max(kFolderWidth, runtime::rtrim(c.folders.at("cfi")).size())), upper);
  location.beside = {"selectDirectory", QStringLiteral("&Select Directory")};
  formclasses::FormDef d;
  d.name = "sysvarl";
  d.caption = QStringLiteral("System Variables");
  d.items() = {
      owner,
      text("cfaddr1", "Address 1", int(c.addr1Width ? c.addr1Width : 40)),
      text("cfaddr2", "Address 2", int(c.addr2Width ? c.addr2Width : 40)),
      text("cfphone", "Phone", int(c.phone.size()), upper),
      text("cffax", "Fax", int(c.fax.size()), upper),
      location,
      list("mcfmatp", "Material Popup", {QStringLiteral("Cost Table File"), QStringLiteral("VQM Master File")}),
      list("mcfeqpp", "Equipment Popup", {QStringLiteral("Cost Table File"), QStringLiteral("Vehicle Master File")}),
      text("lstwonum", "Last Work Order Number", 16, upper),
      formclasses::NoteDef{"lnumberNote", {}},
      formclasses::FrameDef{"percentages", QStringLiteral("Force Account Project Default Percentages"),
                            QStringLiteral("(Enter .01 for 1%, .10 for 10% , .155 for 15.5% etc.)"),
                            {fraction("mcfpctfb", "Percent of Base Wages (fringe benefits, BWC, etc.)"),
                             fraction("mcfpctloh", "Percent Benefitted Wages for Overhead"),
                             fraction("mcfpctmoh", "Percent Materials for Overhead")}},
      list("windowSize", "Initial  Window Size", {QStringLiteral("Maximized"), QStringLiteral("Normal")}),
      text("cfinvloc", "Default Inventory Location", 10, upper),
      list("capsLock", "Caps Lock On?", {QStringLiteral("Yes"), QStringLiteral("No")}),
  };
  d.buttons = {{"confirm", QStringLiteral("&Confirm")}, {"abort", QStringLiteral("&Abort")}};
  return d;
}

SysVarsForm::SysVarsForm(runtime::Session& session, runtime::Registry& registry)
    : session_(session), registry_(registry), data_(session.newDataSession()) {
  setObjectName(QStringLiteral("sysvarl"));
  setWindowTitle(QStringLiteral("System Variables"));
  data_->settings().deleted = true;
  const std::string folder = session_.dataFolder();
  // A data location that is not there is what this form is for mending: it opens without the
  // last work order number and says why.
  if (std::error_code ec; std::filesystem::is_directory(folder, ec)) {
    const std::string path = runtime::Session::findFile(folder, "lnumber.dbf");
    if (path.empty())
      throw xbase::error(xbase::errc::not_found, "The table lnumber.dbf is not in the data location " + folder);
    xbase::Cursor& c = data_->open(path, "lnumber");
    c.setBuffering(xbase::Buffering::OptimisticTable);
    c.goTop();
    data_->select("lnumber");
  } else {
    missingLocation_ = folder;
  }
  copies_ = makeSysVarsCopies(session_);
  build();
  load();
}

SysVarsForm::~SysVarsForm() = default;

xbase::Cursor* SysVarsForm::lnumber() const { return data_->find("lnumber"); }

void SysVarsForm::build() {
  const formclasses::FormDef def = sysvarlForm(copies_);
  auto* page = new QWidget(this);
  laid_.layPage(page, def.pages.front().items);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(page, 1);
  lay->addLayout(laid_.buttonRow(this, def.buttons));

  owner_ = laid_.get<QLineEdit>("cfcompany");
  addr1_ = laid_.get<QLineEdit>("cfaddr1");
  addr2_ = laid_.get<QLineEdit>("cfaddr2");
  phone_ = laid_.get<QLineEdit>("cfphone");
  fax_ = laid_.get<QLineEdit>("cffax");
  location_ = laid_.get<QLineEdit>("mcfi1");
  selectButton_ = laid_.button("selectDirectory");
  matp_ = laid_.get<QComboBox>("mcfmatp");
  eqpp_ = laid_.get<QComboBox>("mcfeqpp");
  lastNumber_ = laid_.get<QLineEdit>("lstwonum");
  pctfb_ = laid_.get<QLineEdit>("mcfpctfb");
  pctloh_ = laid_.get<QLineEdit>("mcfpctloh");
  pctmoh_ = laid_.get<QLineEdit>("mcfpctmoh");
  windowSize_ = laid_.get<QComboBox>("windowSize");
  invloc_ = laid_.get<QLineEdit>("cfinvloc");
  capsLockBox_ = laid_.get<QComboBox>("capsLock");
  confirmButton_ = laid_.button("confirm");
  abortButton_ = laid_.button("abort");
  for (QLineEdit* e : {pctfb_, pctloh_, pctmoh_}) e->setInputMask(QStringLiteral(".00000"));
  // The stored values decide the address widths; without one the field takes any length.
  if (!copies_.addr1Width) addr1_->setMaxLength(32767);
  if (!copies_.addr2Width) addr2_->setMaxLength(32767);

  auto* note = laid_.get<QLabel>("lnumberNote");
  if (missingLocation_.empty()) {
    note->hide();
  } else {
    lastNumber_->setEnabled(false);
    lastNumber_->setPlaceholderText(QStringLiteral("unavailable"));
    note->setText(QStringLiteral("The Last Work Order Number is unavailable: the data location %1 does not exist.\n"
                                 "Correct the Data Location and Confirm.")
                      .arg(QString::fromStdString(missingLocation_)));
  }

  // The five fields that edit their variables in place: what is typed is the run's at once.
  for (QLineEdit* e : {addr1_, addr2_, phone_, fax_, invloc_})
    connect(e, &QLineEdit::textEdited, this, [this] { editInPlace(); });
  connect(confirmButton_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(abortButton_, &QPushButton::clicked, this, [this] { abort(); });
  connect(selectButton_, &QPushButton::clicked, this, [this] { selectDirectory(); });
}

// The in-place fields into the copies and from there into their variables.
void SysVarsForm::editInPlace() {
  copies_.addr1 = runtime::toTable(addr1_->text());
  copies_.addr2 = runtime::toTable(addr2_->text());
  copies_.phone = runtime::padTo(runtime::toTable(phone_->text()), copies_.phone.size());
  copies_.fax = runtime::padTo(runtime::toTable(fax_->text()), copies_.fax.size());
  copies_.invloc = runtime::padTo(runtime::toTable(invloc_->text()), 10);
  applyInPlace(session_, copies_);
}

void SysVarsForm::load() {
  owner_->setText(runtime::fromTable(runtime::rtrim(session_.text("cfcompany"))));
  addr1_->setText(runtime::fromTable(runtime::rtrim(copies_.addr1)));
  addr2_->setText(runtime::fromTable(runtime::rtrim(copies_.addr2)));
  phone_->setText(runtime::fromTable(runtime::rtrim(copies_.phone)));
  fax_->setText(runtime::fromTable(runtime::rtrim(copies_.fax)));
  location_->setText(runtime::fromTable(runtime::rtrim(copies_.folders["cfi"])));
  choose(matp_, copies_.matp);
  choose(eqpp_, copies_.eqpp);
  pctfb_->setText(fractionText(copies_.pctfb));
  pctloh_->setText(fractionText(copies_.pctloh));
  pctmoh_->setText(fractionText(copies_.pctmoh));
  windowSize_->setCurrentIndex(copies_.maximized ? 0 : 1);
  invloc_->setText(runtime::fromTable(runtime::rtrim(copies_.invloc)));
  capsLockBox_->setCurrentIndex(copies_.capsLock ? 0 : 1);
  refreshForm();
}

void SysVarsForm::refreshForm() {
  xbase::Cursor* c = lnumber();
  lastNumber_->setText(!c || c->eof() ? QString() : runtime::fromTable(runtime::rtrim(c->get("lstwonum").str())));
}

// The entries into the edit copies.
void SysVarsForm::collect() {
  editInPlace();
  copies_.folders["cfi"] = runtime::padTo(runtime::toTable(location_->text()), kFolderWidth);
  if (matp_->currentIndex() >= 0) copies_.matp = runtime::toTable(matp_->currentText());
  if (eqpp_->currentIndex() >= 0) copies_.eqpp = runtime::toTable(eqpp_->currentText());
  copies_.pctfb = fractionValue(pctfb_->text());
  copies_.pctloh = fractionValue(pctloh_->text());
  copies_.pctmoh = fractionValue(pctmoh_->text());
  copies_.maximized = windowSize_->currentIndex() == 0;
  copies_.capsLock = capsLockBox_->currentIndex() == 0;
}

void SysVarsForm::confirm() {
  collect();
  ConfirmOutcome out = confirmSysVars(session_, copies_, capsLock_ ? capsLock_ : [](bool on) { setCapsLock(on); });
  if (!out.problems.empty()) {
    std::string text;
    for (const auto& p : out.problems) text += (text.empty() ? "" : "\n") + p;
    session_.notifier().message(text, kCaption, runtime::Icon::Exclamation);
  }
  if (!out.saved) return;  // the form stays open: nothing of it is lost
  if (xbase::Cursor* c = lnumber()) commitLastWorkOrder(session_, *c, runtime::padTo(runtime::toTable(lastNumber_->text()), 16));
  closeForm();
  if (confirmed_) confirmed_();
}

void SysVarsForm::abort() {
  revertForm();
  closeForm();
}

bool SysVarsForm::saveForm() {
  xbase::Cursor* c = lnumber();
  return !c || commitLastWorkOrder(session_, *c, runtime::padTo(runtime::toTable(lastNumber_->text()), 16));
}

void SysVarsForm::revertForm() {
  if (xbase::Cursor* c = lnumber()) c->tableRevert(true);
  refreshForm();
}

void SysVarsForm::selectDirectory() {
  QString chosen = chooseFolder_ ? chooseFolder_()
                                 : QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"),
                                                                     QString::fromStdString(session_.dataFolder()));
  if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
    chosen += QLatin1Char('/');
  location_->setText(chosen);  // a cancelled dialog leaves the field empty
}

void SysVarsForm::lookup() {
  QWidget* w = focusWidget();
  if (qobject_cast<QPushButton*>(w) || !w) {
    session_.notifier().wait("Place cursor in textbox first", runtime::WaitKind::UntilKey);
    return;
  }
  std::string field;
  if (w == invloc_) field = "cfinvloc";
  else if (w == lastNumber_) field = "lnumber.lstwonum";
  else if (w == location_) field = "mcfi1";
  else if (w) field = w->objectName().toStdString();
  session_.setText("popfield1", field);
  const runtime::Registry::Dispatcher* dispatch = registry_.dispatcher("zuvlpop");
  if (field != "cfinvloc" || !dispatch) {
    session_.notifier().wait("Popup selection is not available for this field", runtime::WaitKind::UntilKey);
    return;
  }
  // The picker stores into cfinvloc, which the field edits in place.
  editInPlace();
  (*dispatch)(field);
  invloc_->setText(runtime::fromTable(runtime::rtrim(session_.text("cfinvloc"))));
  editInPlace();
}

void SysVarsForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
    lookup();
    return;
  }
  QWidget::keyPressEvent(e);
}

void SysVarsForm::closeForm() {
  closing_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void SysVarsForm::closeEvent(QCloseEvent* e) {
  // The close box saves nothing, as Abort.
  if (xbase::Cursor* c = lnumber(); c && !closing_) c->tableRevert(true);
  e->accept();
}

void openSystemVariables(Application& app) {
  SysVarsForm* form = nullptr;
  try {
    form = new SysVarsForm(app.session(), app.registry());
  } catch (const xbase::error& e) {
    app.say(e.what(), runtime::Icon::Stop);
    return;
  }
  form->onConfirmed([&app] { app.reopenSystemMenu(); });
  app.addForm(form);
}

}  // namespace shell
