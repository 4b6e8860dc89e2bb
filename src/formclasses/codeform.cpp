#include "formclasses/codeform.h"

#include <QFontMetrics>

namespace formclasses {

CodeForm::CodeForm(const runtime::FormEnv& env, CodeFormDef def, QWidget* parent)
    : QfForm(env, def.name, def.caption, runtime::SessionMode::Own, parent), def_(std::move(def)) {
  openTables({def_.table});
  const int width = 760;
  const int left = 20, captionWidth = 130, gap = 10;
  const int fieldLeft = left + captionWidth + gap;
  const QFontMetrics fm(font());
  Label1->setText(def_.title);
  Label1->setGeometry(10, 12, width - 20, 32);
  int y = 64;
  xbase::Cursor& main = tables().get(def_.table.alias);
  for (const CodeField& f : def_.fields) {
    auto* label = new QLabel(f.caption, this);
    label->setObjectName(QStringLiteral("lbl") + QString::fromStdString(f.field));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(left, y, captionWidth, 24);
    labels_.push_back(label);
    const std::string source = def_.table.alias + "." + f.field;
    if (f.memo) {
      auto* box = bind(new BoundEditBox(source, this));
      box->setGeometry(fieldLeft, y, width - fieldLeft - 20, 120);
      fieldControls_.push_back(box);
      y += 132;
      continue;
    }
    auto* box = bind(new BoundTextBox(source, f.rules, this));
    int chars = f.rules.inputMask.isEmpty() ? 0 : int(f.rules.inputMask.size());
    if (int i = main.fieldIndex(f.field); i >= 0 && chars == 0) chars = main.table().field(i).length;
    int w = std::min(width - fieldLeft - 20, fm.horizontalAdvance(QLatin1Char('W')) * std::max(chars, 3) + 12);
    box->setGeometry(fieldLeft, y, w, 24);
    fieldControls_.push_back(box);
    y += 34;
  }
  makeButtons(def_.table.alias);
  buttons()->setGeometry(10, y + 16, width - 20, 32);
  finishDesign(QSize(width, y + 64));
}

void CodeForm::positioncursor() {
  if (!fieldControls_.empty()) fieldControls_.front()->widget()->setFocus();
}

}  // namespace formclasses
