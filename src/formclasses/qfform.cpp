#include "formclasses/qfform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "runtime/dataenv.h"
#include "runtime/session.h"

namespace formclasses {

QfForm::QfForm(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
               QWidget* parent)
    : QWidget(parent), FormCore(this, env, mode) {
  setObjectName(QString::fromStdString(name));
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  enterMovesOn = true;
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont f = Label1->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  Label1->setFont(f);
}

QfForm::~QfForm() = default;

void QfForm::build(FormDef def) {
  def_ = std::move(def);
  openTables(def_.tables);
  laid_.gridPop = [this](const std::string& grid, int item) { gridPop(grid, item); };
  Label1->setText(def_.title);
  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  if (QTabWidget* frame = pageFrame()) {
    while (frame->count() > 0) delete frame->widget(0);
    for (size_t i = 0; i < def_.pages.size(); ++i) {
      auto* p = new QWidget;
      p->setObjectName(QStringLiteral("Page%1").arg(i + 1));
      laid_.layPage(p, def_.pages[i].items);
      frame->addTab(p, def_.pages[i].caption);
    }
    column->addWidget(frame, 1);
  } else if (!def_.pages.empty()) {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("Page1"));
    laid_.layPage(p, def_.pages.front().items);
    column->addWidget(p, 1);
  }
  if (!def_.mainAlias.empty()) {
    makeButtons(def_.mainAlias);
    column->addWidget(buttons_);
  }
  if (!def_.buttons.empty()) column->addLayout(laid_.buttonRow(this, def_.buttons));
  finishDesign({});
}

bool QfForm::keyPress(QKeyEvent* e) { return definitionLookupKey(e, def_, laid_, runLookup_); }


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
  resize(layout() ? openingSize(this, designed) : designed);
  Resizable2.remember();
  installKeyPreview();
  if (buttons_) {
    if (tables().find(buttons_->mainAlias())) {
      tables().select(buttons_->mainAlias());
      buttons_->followPointer();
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
  if (!editing()) return true;
  // What is typed but not yet in the buffers counts as a change too.
  const bool stored = storeControls();
  if (stored && !runtime::anyPending(tables())) return true;
  const runtime::Answer a = session().notifier().message(kSaveChangesQuestion, env().caption,
                                                         runtime::Icon::Question, runtime::Buttons::YesNoCancel);
  if (a == runtime::Answer::Yes) return saveForm();
  if (a == runtime::Answer::No) {
    revertForm();
    return true;
  }
  return false;  // Cancel: the form stays open, still editing
}

void QfForm::refreshForm() {
  if (buttons_) {
    if (!editing()) buttons_->followPointer();
    buttons_->NavRefresh();
  } else {
    refreshControls();
  }
}

}  // namespace formclasses
