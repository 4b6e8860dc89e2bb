#include "sysvarl.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text.h"
#include "shell/application.h"
#include "shell/capslock.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

namespace {

// Letters typed into the field appear in upper case, as its input mask makes them.
void upperCaseTyping(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    QString u = t.toUpper();
    if (u == t) return;
    int pos = e->cursorPosition();
    e->setText(u);
    e->setCursorPosition(pos);
  });
}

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

SysVarsForm::SysVarsForm(runtime::Session& session, runtime::Registry& registry)
    : session_(session), registry_(registry), data_(session.newDataSession()) {
  setObjectName(QStringLiteral("sysvarl"));
  setWindowTitle(QStringLiteral("System Variables"));
  data_->settings().deleted = true;
  const std::string folder = session_.dataFolder();
  const std::string path = runtime::Session::findFile(folder, "lnumber.dbf");
  if (path.empty())
    throw xbase::error(xbase::errc::not_found, "The table lnumber.dbf is not in the data location " + folder);
  xbase::Cursor& c = data_->open(path, "lnumber");
  c.setBuffering(xbase::Buffering::OptimisticTable);
  c.goTop();
  data_->select("lnumber");
  copies_ = makeSysVarsCopies(session_);
  build();
  load();
}

SysVarsForm::~SysVarsForm() = default;

QLineEdit* SysVarsForm::upperField(const char* name, int width) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(width);
  upperCaseTyping(e);
  return e;
}

void SysVarsForm::build() {
  auto* grid = new QGridLayout;
  int row = 0;
  auto add = [&](const char* label, QWidget* w, QWidget* beside = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setBuddy(w);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row, 1, 1, beside ? 1 : 2);
    if (beside) grid->addWidget(beside, row, 2);
    ++row;
  };
  owner_ = new QLineEdit(this);
  owner_->setObjectName(QStringLiteral("cfcompany"));
  owner_->setReadOnly(true);
  owner_->setFocusPolicy(Qt::NoFocus);
  addr1_ = new QLineEdit(this);
  addr1_->setObjectName(QStringLiteral("cfaddr1"));
  if (copies_.addr1Width) addr1_->setMaxLength(int(copies_.addr1Width));
  addr2_ = new QLineEdit(this);
  addr2_->setObjectName(QStringLiteral("cfaddr2"));
  if (copies_.addr2Width) addr2_->setMaxLength(int(copies_.addr2Width));
  phone_ = upperField("cfphone", int(copies_.phone.size()));
  fax_ = upperField("cffax", int(copies_.fax.size()));
  location_ = upperField("mcfi1", int(std::max(kFolderWidth, runtime::rtrim(copies_.folders["cfi"]).size())));
  selectButton_ = new QPushButton(QStringLiteral("&Select Directory"), this);
  selectButton_->setObjectName(QStringLiteral("selectDirectory"));
  matp_ = new QComboBox(this);
  matp_->setObjectName(QStringLiteral("mcfmatp"));
  matp_->addItems({QStringLiteral("Cost Table File"), QStringLiteral("VQM Master File")});
  eqpp_ = new QComboBox(this);
  eqpp_->setObjectName(QStringLiteral("mcfeqpp"));
  eqpp_->addItems({QStringLiteral("Cost Table File"), QStringLiteral("Vehicle Master File")});
  lastNumber_ = upperField("lstwonum", 16);

  add("Program Owner", owner_);
  add("Address 1", addr1_);
  add("Address 2", addr2_);
  add("Phone", phone_);
  add("Fax", fax_);
  add("Data Location", location_, selectButton_);
  add("Material Popup", matp_);
  add("Equipment Popup", eqpp_);
  add("Last Work Order Number", lastNumber_);

  auto* frame = new QGroupBox(QStringLiteral("Force Account Project Default Percentages"), this);
  frame->setObjectName(QStringLiteral("percentages"));
  auto* fl = new QGridLayout(frame);
  fl->addWidget(new QLabel(QStringLiteral("(Enter .01 for 1%, .10 for 10% , .155 for 15.5% etc.)"), frame), 0, 0, 1, 3);
  auto fraction = [&](const char* name, const char* description, int r) {
    auto* e = new QLineEdit(frame);
    e->setObjectName(QString::fromLatin1(name));
    e->setInputMask(QStringLiteral(".00000"));
    e->setMaximumWidth(90);
    fl->addWidget(new QLabel(QStringLiteral("Add "), frame), r, 0);
    fl->addWidget(e, r, 1);
    fl->addWidget(new QLabel(QString::fromUtf8(description), frame), r, 2);
    return e;
  };
  pctfb_ = fraction("mcfpctfb", "Percent of Base Wages (fringe benefits, BWC, etc.)", 1);
  pctloh_ = fraction("mcfpctloh", "Percent Benefitted Wages for Overhead", 2);
  pctmoh_ = fraction("mcfpctmoh", "Percent Materials for Overhead", 3);
  grid->addWidget(frame, row++, 0, 1, 3);

  windowSize_ = new QComboBox(this);
  windowSize_->setObjectName(QStringLiteral("windowSize"));
  windowSize_->addItems({QStringLiteral("Maximized"), QStringLiteral("Normal")});
  add("Initial  Window Size", windowSize_);
  invloc_ = upperField("cfinvloc", 10);
  add("Default Inventory Location", invloc_);
  capsLockBox_ = new QComboBox(this);
  capsLockBox_->setObjectName(QStringLiteral("capsLock"));
  capsLockBox_->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
  add("Caps Lock On?", capsLockBox_);

  confirmButton_ = new QPushButton(QStringLiteral("&Confirm"), this);
  confirmButton_->setObjectName(QStringLiteral("confirm"));
  abortButton_ = new QPushButton(QStringLiteral("&Abort"), this);
  abortButton_->setObjectName(QStringLiteral("abort"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirmButton_);
  buttons->addWidget(abortButton_);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(buttons);

  QWidget* order[] = {addr1_,  addr2_,  phone_,      fax_,    location_,  selectButton_,
                      matp_,   eqpp_,   lastNumber_, pctfb_,  pctloh_,    pctmoh_,
                      windowSize_, invloc_, capsLockBox_, confirmButton_, abortButton_};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(abortButton_, &QPushButton::clicked, this, [this] { abort(); });
  connect(selectButton_, &QPushButton::clicked, this, [this] { selectDirectory(); });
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
  xbase::Cursor& c = data_->get("lnumber");
  lastNumber_->setText(c.eof() ? QString() : runtime::fromTable(runtime::rtrim(c.get("lstwonum").str())));
}

// The entries into the edit copies.
void SysVarsForm::collect() {
  copies_.addr1 = runtime::toTable(addr1_->text());
  copies_.addr2 = runtime::toTable(addr2_->text());
  copies_.phone = runtime::padTo(runtime::toTable(phone_->text()), copies_.phone.size());
  copies_.fax = runtime::padTo(runtime::toTable(fax_->text()), copies_.fax.size());
  copies_.folders["cfi"] = runtime::padTo(runtime::toTable(location_->text()), kFolderWidth);
  if (matp_->currentIndex() >= 0) copies_.matp = runtime::toTable(matp_->currentText());
  if (eqpp_->currentIndex() >= 0) copies_.eqpp = runtime::toTable(eqpp_->currentText());
  copies_.pctfb = fractionValue(pctfb_->text());
  copies_.pctloh = fractionValue(pctloh_->text());
  copies_.pctmoh = fractionValue(pctmoh_->text());
  copies_.maximized = windowSize_->currentIndex() == 0;
  copies_.invloc = runtime::padTo(runtime::toTable(invloc_->text()), 10);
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
  commitLastWorkOrder(session_, data_->get("lnumber"), runtime::padTo(runtime::toTable(lastNumber_->text()), 16));
  closeForm();
  if (confirmed_) confirmed_();
}

void SysVarsForm::abort() {
  revertForm();
  closeForm();
}

bool SysVarsForm::saveForm() {
  return commitLastWorkOrder(session_, data_->get("lnumber"), runtime::padTo(runtime::toTable(lastNumber_->text()), 16));
}

void SysVarsForm::revertForm() {
  data_->get("lnumber").tableRevert(true);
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
  // The picker stores into cfinvloc; the choice goes to the form's copy, and the run keeps its
  // value until Confirm.
  const xbase::Value* was = session_.vars().get("cfinvloc");
  xbase::Value before = was ? *was : xbase::Value::character(std::string(10, ' '));
  session_.setText("cfinvloc", runtime::padTo(runtime::toTable(invloc_->text()), 10));
  (*dispatch)(field);
  invloc_->setText(runtime::fromTable(runtime::rtrim(session_.text("cfinvloc"))));
  session_.vars().set("cfinvloc", before);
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
  if (!closing_) data_->get("lnumber").tableRevert(true);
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
