#include "formclasses/boundcontrols.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "runtime/text.h"

namespace formclasses {

// ---- text box ------------------------------------------------------------------------------

BoundTextBox::BoundTextBox(ControlSource source, EntryRules rules, QWidget* parent)
    : QLineEdit(parent), source_(std::move(source)), rules_(std::move(rules)) {
  setObjectName(QString::fromStdString(source_.isField() ? source_.field() : source_.variable()));
  connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
  connect(this, &QLineEdit::editingFinished, this, [this] { store(); });
}

void BoundTextBox::applyRules() {
  if (rulesApplied_ || !scope_) return;
  const xbase::FieldDef* f = source_.fieldDef(*scope_);
  if (source_.isField() && !f) return;  // the table is not open yet
  applyEntryRules(this, rules_, f);
  rulesApplied_ = true;
}

void BoundTextBox::refresh() {
  applyRules();
  std::optional<xbase::Value> v = scope_ ? source_.read(*scope_) : std::nullopt;
  const xbase::FieldDef* f = scope_ ? source_.fieldDef(*scope_) : nullptr;
  setText(v ? runtime::displayText(*v, f) : QString());
  setCursorPosition(0);
  modified_ = false;
}

bool BoundTextBox::store() {
  if (!modified_ || !scope_) return true;
  std::optional<xbase::Value> v;
  if (const xbase::FieldDef* f = source_.fieldDef(*scope_)) {
    v = runtime::parseEntry(text(), *f);
  } else if (std::optional<xbase::Value> now = source_.read(*scope_)) {
    v = runtime::parseEntryLike(text(), *now);
  } else {
    return false;
  }
  if (!v || !source_.write(*scope_, *v)) return false;
  modified_ = false;
  return true;
}

void BoundTextBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (rules_.format.contains(QLatin1Char('K'))) QTimer::singleShot(0, this, [this] { selectAll(); });
}

// ---- combo box -----------------------------------------------------------------------------

BoundComboBox::BoundComboBox(ControlSource source, std::vector<Item> items, QWidget* parent)
    : QComboBox(parent), source_(std::move(source)), items_(std::move(items)) {
  setObjectName(QString::fromStdString(source_.isField() ? source_.field() : source_.variable()));
  for (const Item& i : items_) addItem(i.display);
  connect(this, &QComboBox::activated, this, [this] {
    modified_ = true;
    store();
  });
}

void BoundComboBox::refresh() {
  std::optional<xbase::Value> v = scope_ ? source_.read(*scope_) : std::nullopt;
  int index = -1;
  if (v && v->type() == xbase::Value::Type::Character) {
    std::string now = runtime::rtrim(v->str());
    for (size_t i = 0; i < items_.size(); ++i)
      if (runtime::rtrim(items_[i].value) == now) index = int(i);
  }
  setCurrentIndex(index);
  modified_ = false;
}

bool BoundComboBox::store() {
  if (!modified_ || !scope_ || currentIndex() < 0) return true;
  std::string value = items_[size_t(currentIndex())].value;
  if (const xbase::FieldDef* f = source_.fieldDef(*scope_)) value = runtime::padTo(value, f->length);
  if (!source_.write(*scope_, xbase::Value::character(value))) return false;
  modified_ = false;
  return true;
}

// ---- check box -----------------------------------------------------------------------------

BoundCheckBox::BoundCheckBox(ControlSource source, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), source_(std::move(source)) {
  setObjectName(QString::fromStdString(source_.isField() ? source_.field() : source_.variable()));
  connect(this, &QCheckBox::clicked, this, [this] {
    modified_ = true;
    store();
  });
}

void BoundCheckBox::refresh() {
  std::optional<xbase::Value> v = scope_ ? source_.read(*scope_) : std::nullopt;
  bool on = false;
  if (v && v->type() == xbase::Value::Type::Logical) on = v->asLogical();
  if (v && v->isNumeric()) on = !v->asDecimal().isZero();
  setChecked(on);
  modified_ = false;
}

bool BoundCheckBox::store() {
  if (!modified_ || !scope_) return true;
  std::optional<xbase::Value> now = source_.read(*scope_);
  xbase::Value v = now && now->isNumeric() ? xbase::Value::number(isChecked() ? 1 : 0)
                                           : xbase::Value::logical(isChecked());
  if (!source_.write(*scope_, v)) return false;
  modified_ = false;
  return true;
}

// ---- edit box ------------------------------------------------------------------------------

BoundEditBox::BoundEditBox(ControlSource source, QWidget* parent)
    : QPlainTextEdit(parent), source_(std::move(source)) {
  setObjectName(QString::fromStdString(source_.isField() ? source_.field() : source_.variable()));
  setTabChangesFocus(true);  // Tab leaves the box; Ctrl+Tab types a tab
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!refreshing_) modified_ = true;
  });
}

void BoundEditBox::refresh() {
  std::optional<xbase::Value> v = scope_ ? source_.read(*scope_) : std::nullopt;
  refreshing_ = true;
  std::string text = v && v->type() == xbase::Value::Type::Character ? v->str() : std::string();
  const xbase::FieldDef* f = scope_ ? source_.fieldDef(*scope_) : nullptr;
  if (f && !f->isMemo()) text = runtime::rtrim(text);
  QString shown = runtime::fromTable(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(shown);
  refreshing_ = false;
  modified_ = false;
}

bool BoundEditBox::store() {
  if (!modified_ || !scope_) return true;
  QString t = toPlainText();
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));  // memos keep the lines as FoxPro writes them
  std::string bytes = runtime::toTable(t);
  if (const xbase::FieldDef* f = source_.fieldDef(*scope_); f && !f->isMemo()) bytes = runtime::padTo(bytes, f->length);
  if (!source_.write(*scope_, xbase::Value::character(bytes))) return false;
  modified_ = false;
  return true;
}

bool BoundEditBox::eventFilter(QObject* o, QEvent* e) {
  // Ctrl+Tab, which the window area takes to switch windows, types a tab in the box. Seen by
  // the application before the window area does, while the box has the focus.
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && o == this) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::ControlModifier) {
      e->accept();
      if (e->type() == QEvent::KeyPress && !isReadOnly()) insertPlainText(QStringLiteral("\t"));
      return true;
    }
  }
  return QPlainTextEdit::eventFilter(o, e);
}

void BoundEditBox::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
}

void BoundEditBox::focusOutEvent(QFocusEvent* e) {
  qApp->removeEventFilter(this);
  QPlainTextEdit::focusOutEvent(e);
  store();
}

}  // namespace formclasses
