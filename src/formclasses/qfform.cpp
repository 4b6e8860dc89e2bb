#include "formclasses/qfform.h"

#include <QPushButton>
#include <QResizeEvent>

#include "runtime/dataenv.h"

namespace formclasses {

QfForm::QfForm(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
               QWidget* parent)
    : QWidget(parent), FormCore(this, env, mode) {
  setObjectName(QString::fromStdString(name));
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont f = Label1->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  Label1->setFont(f);
}

QfForm::~QfForm() = default;

void QfForm::makeButtons(const std::string& mainAlias) {
  buttons_ = new RecordButtonSet(session(), tables(), mainAlias, env().caption, this);
  RecordButtonSet::Hooks& h = buttons_->hooks();
  h.positioncursor = [this] { positioncursor(); };
  h.refreshDisplay = [this] { refreshControls(); };
  h.storeControls = [this] { return storeControls(); };
  h.editingChanged = [this](bool on) { setControlsEditable(on); };
  buttons_->InitVars();
}

void QfForm::finishDesign(QSize designed) {
  resize(designed);
  Resizable2.remember();
  installKeyPreview();
  if (buttons_) {
    if (xbase::Cursor* c = tables().find(buttons_->mainAlias())) {
      tables().select(buttons_->mainAlias());
      buttons_->TopFile = !c->eof();
      buttons_->EndFile = c->eof();
    }
    buttons_->ButtonRefresh();
    buttons_->NavRefresh();
  } else {
    refreshControls();
  }
}

void QfForm::showForm() {
  if (opensMaximised(session()))
    showMaximized();
  else
    show();
}

void QfForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Resizable2.AdjustControls();
}

bool QfForm::saveForm() {
  if (!buttons_) return true;
  if (!editing()) return buttons_->UpdateRows();
  buttons_->clickAdd();  // Save
  return !editing();
}

void QfForm::revertForm() {
  if (buttons_ && editing()) buttons_->clickEdit();  // Revert
}

bool QfForm::mayClose() {
  if (!editing() || !runtime::anyPending(tables())) return true;
  return saveForm();
}

void QfForm::refreshForm() {
  if (buttons_)
    buttons_->NavRefresh();
  else
    refreshControls();
}

}  // namespace formclasses
