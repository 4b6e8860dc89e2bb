#include "formclasses/formlayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "formclasses/boundcontrols.h"
#include "formclasses/formcore.h"

namespace formclasses {

std::string FieldDef::objectName() const {
  if (!name.empty()) return name;
  return source.isField() ? source.field() : source.variable();
}

std::vector<PageItem>& FormDef::items() {
  if (pages.empty()) pages.emplace_back();
  return pages.front().items;
}

namespace {

// Past this many characters a field opens narrower than its contents and shows the rest as
// the user types or the window grows.
constexpr int kWidestOpening = 48;

// Shows a control's status text in the status bar of its window while it has the focus.
class StatusText : public QObject {
 public:
  StatusText(QWidget* control, QString text) : QObject(control), text_(std::move(text)) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
      QStatusTipEvent tip(e->type() == QEvent::FocusIn ? text_ : QString());
      QApplication::sendEvent(o, &tip);
    }
    return false;
  }

 private:
  QString text_;
};

}  // namespace

int FormLayout::textWidth(const QWidget* control, int chars) {
  const QFontMetrics fm(control->font());
  // Capital letters and digits are the widest characters codes are made of.
  const int text = fm.horizontalAdvance(QString(std::max(chars, 2), QLatin1Char('N')));
  QStyleOptionFrame opt;
  opt.initFrom(control);
  opt.lineWidth = control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, control);
  const QSize inner(text + 8, fm.height());  // the line edit's own margins, as Qt sizes them
  return control->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, inner, control).width();
}

int FormLayout::charsOf(const FieldDef& f) const {
  if (f.chars > 0) return f.chars;
  if (!f.rules.inputMask.isEmpty()) return int(f.rules.inputMask.size());
  if (core_ && f.bound && f.source.isField())
    if (const xbase::FieldDef* fd = f.source.fieldDef(core_->scope())) return fd->isCharacter() ? fd->length : fd->length + 1;
  return 20;
}

void FormLayout::keep(const std::string& name, QWidget* w) {
  if (name.empty()) return;
  w->setObjectName(QString::fromStdString(name));
  widgets_[name] = w;
}

QWidget* FormLayout::makeControl(QWidget* parent, const FieldDef& f) {
  const bool bind = core_ && f.bound && !f.source.empty();
  QWidget* w = nullptr;
  switch (f.kind) {
    case FieldDef::Kind::Memo: {
      QPlainTextEdit* box = bind ? core_->bind(new BoundEditBox(f.source, parent)) : new QPlainTextEdit(parent);
      box->setTabChangesFocus(true);  // Tab leaves the box; a bound box types a tab on Ctrl+Tab
      const QFontMetrics fm(box->font());
      box->setMinimumSize(textWidth(box, std::min(charsOf(f), kWidestOpening)), fm.lineSpacing() * 4 + 12);
      box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      grows_ = true;
      if (f.readOnly) box->setReadOnly(true);
      w = box;
      break;
    }
    case FieldDef::Kind::Combo: {
      QComboBox* box;
      if (bind) {
        std::vector<BoundComboBox::Item> items;
        for (qsizetype i = 0; i < f.choices.size(); ++i)
          items.push_back({f.choices[i], (i < f.stored.size() ? f.stored[i] : f.choices[i]).toStdString()});
        box = core_->bind(new BoundComboBox(f.source, std::move(items), parent));
      } else {
        box = new QComboBox(parent);
        box->addItems(f.choices);
      }
      box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      w = box;
      break;
    }
    case FieldDef::Kind::Check: {
      w = bind ? static_cast<QWidget*>(core_->bind(new BoundCheckBox(f.source, f.caption, parent)))
               : new QCheckBox(f.caption, parent);
      break;
    }
    case FieldDef::Kind::Text: {
      QLineEdit* box = bind ? core_->bind(new BoundTextBox(f.source, f.rules, parent)) : new QLineEdit(parent);
      const int chars = charsOf(f);
      if (!bind) {
        applyEntryRules(box, f.rules, nullptr);
        if (f.rules.inputMask.isEmpty() && f.chars > 0) box->setMaxLength(f.chars);
      }
      const int full = textWidth(box, chars);
      box->setMinimumWidth(std::min(full, textWidth(box, kWidestOpening)));
      box->setMaximumWidth(std::max(full, box->minimumWidth()));
      box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      if (f.readOnly) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
      }
      w = box;
      break;
    }
  }
  if (!f.status.isEmpty()) {
    w->setStatusTip(f.status);
    new StatusText(w, f.status);
  }
  keep(f.objectName(), w);
  return w;
}

void FormLayout::layField(QWidget* parent, QGridLayout* grid, int row, const FieldDef& f) {
  QWidget* control = makeControl(parent, f);
  QLabel* label = nullptr;
  if (!f.caption.isEmpty() && f.kind != FieldDef::Kind::Check) {
    label = new QLabel(f.caption, parent);
    label->setObjectName(QStringLiteral("lbl") + QString::fromStdString(f.objectName()));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(control);
    captions_[f.objectName()] = label;
    grid->addWidget(label, row, 0, f.kind == FieldDef::Kind::Memo ? Qt::AlignTop | Qt::AlignRight : Qt::Alignment());
  }
  const bool wide = f.kind == FieldDef::Kind::Memo;
  const bool third = !f.after.isEmpty() || !f.beside.name.empty();
  grid->addWidget(control, row, 1, 1, wide && !third ? 2 : 1, wide ? Qt::Alignment() : Qt::AlignLeft);
  if (!f.after.isEmpty()) {
    auto* after = new QLabel(f.after, parent);
    after->setObjectName(QStringLiteral("after") + QString::fromStdString(f.objectName()));
    grid->addWidget(after, row, 2);
  } else if (!f.beside.name.empty()) {
    auto* b = new QPushButton(f.beside.caption, parent);
    b->setAutoDefault(false);
    keep(f.beside.name, b);
    grid->addWidget(b, row, 2, Qt::AlignLeft);
  }
  if (wide) grid->setRowStretch(row, 1);
  fields_.push_back({f, control, label});
}

QGridLayout* FormLayout::layPage(QWidget* page, const std::vector<PageItem>& items) {
  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  int row = 0;
  bool stretches = false;
  for (const PageItem& item : items) {
    if (const auto* f = std::get_if<FieldDef>(&item)) {
      stretches |= f->kind == FieldDef::Kind::Memo;
      layField(page, grid, row++, *f);
    } else if (const auto* fr = std::get_if<FrameDef>(&item)) {
      auto* box = new QGroupBox(fr->title, page);
      keep(fr->name, box);
      auto* inner = new QGridLayout(box);
      inner->setColumnStretch(2, 1);
      int r = 0;
      if (!fr->hint.isEmpty()) {
        auto* hint = new QLabel(fr->hint, box);
        hint->setObjectName(QString::fromStdString(fr->name) + QStringLiteral("Hint"));
        inner->addWidget(hint, r++, 0, 1, 3);
      }
      for (const FieldDef& f : fr->fields) layField(box, inner, r++, f);
      grid->addWidget(box, row++, 0, 1, 3);
    } else if (const auto* g = std::get_if<GridDef>(&item)) {
      BoundGrid* view = g->make ? g->make(page) : new BoundGrid(g->recordSource, g->columns, page);
      if (core_) core_->bind(view);
      view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      view->setMinimumHeight(view->verticalHeader()->defaultSectionSize() * 6 + view->horizontalHeader()->sizeHint().height());
      keep(g->name, view);
      if (!g->popup.isEmpty()) {
        auto* menu = new QMenu(view);
        menu->setObjectName(QString::fromStdString(g->name) + QStringLiteral("Menu"));
        for (int i = 0; i < g->popup.size(); ++i) {
          QAction* a = menu->addAction(g->popup[i]);
          const std::string name = g->name;
          QObject::connect(a, &QAction::triggered, view, [this, name, i] {
            if (gridPop) gridPop(name, i + 1);
          });
        }
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, view,
                         [view, menu](const QPoint& p) { menu->popup(view->viewport()->mapToGlobal(p)); });
      }
      grid->addWidget(view, row, 0, 1, 3);
      grid->setRowStretch(row++, 1);
      grows_ = stretches = true;
    } else if (const auto* n = std::get_if<NoteDef>(&item)) {
      auto* note = new QLabel(n->text, page);
      keep(n->name, note);
      grid->addWidget(note, row++, 0, 1, 3);
    }
  }
  if (!stretches) grid->setRowStretch(row, 1);  // the rows keep to the top of a larger window
  return grid;
}

QHBoxLayout* FormLayout::buttonRow(QWidget* parent, const std::vector<ButtonDef>& buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const ButtonDef& d : buttons) {
    auto* b = new QPushButton(d.caption, parent);
    b->setAutoDefault(false);
    keep(d.name, b);
    row->addWidget(b);
  }
  return row;
}

QWidget* FormLayout::widget(const std::string& name) const {
  auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second;
}

QLabel* FormLayout::caption(const std::string& name) const {
  auto it = captions_.find(name);
  return it == captions_.end() ? nullptr : it->second;
}

const FieldDef* FormLayout::fieldOf(const QWidget* w) const {
  for (; w; w = w->parentWidget())
    for (const Placed& p : fields_)
      if (p.control == w) return &p.def;
  return nullptr;
}

void layOneColumn(QWidget* form, QLabel* title, FormLayout& laid, const FormDef& def) {
  auto* column = new QVBoxLayout(form);
  if (title) {
    title->setText(def.title);
    column->addWidget(title);
  }
  if (!def.pages.empty()) {
    auto* p = new QWidget(form);
    p->setObjectName(QStringLiteral("Page1"));
    laid.layPage(p, def.pages.front().items);
    column->addWidget(p, 1);
  }
  if (!def.buttons.empty()) column->addLayout(laid.buttonRow(form, def.buttons));
}

void layColumns(QWidget* form, QLabel* title, FormLayout& laid, const FormDef& def) {
  auto* column = new QVBoxLayout(form);
  if (title) {
    title->setText(def.title);
    column->addWidget(title);
  }
  auto* columns = new QHBoxLayout;
  for (size_t i = 0; i < def.pages.size(); ++i) {
    auto* page = new QWidget(form);
    page->setObjectName(QStringLiteral("Column%1").arg(i + 1));
    laid.layPage(page, def.pages[i].items);
    columns->addWidget(page, 1, Qt::AlignTop);
  }
  column->addLayout(columns, 1);
  if (!def.buttons.empty()) column->addLayout(laid.buttonRow(form, def.buttons));
}

bool definitionLookupKey(QKeyEvent* e, const FormDef& def, const FormLayout& laid,
                         const std::function<void(const LookupBehaviour&)>& run) {
  if (e->modifiers() != Qt::NoModifier || (e->key() != Qt::Key_F5 && e->key() != Qt::Key_F6)) return false;
  const size_t n = e->key() == Qt::Key_F5 ? 0 : 1;
  const LookupBehaviour* b = n == 0 ? &def.lookup : &def.secondLookup;
  if (const FieldDef* f = laid.fieldOf(QApplication::focusWidget()); f && f->lookups.size() > n) b = &f->lookups[n];
  switch (b->mode) {
    case LookupBehaviour::Mode::None: return false;
    case LookupBehaviour::Mode::Swallowed: return true;
    case LookupBehaviour::Mode::Dispatcher:
      if (run) run(*b);
      return true;
  }
  return false;
}

QSize openingSize(QWidget* window, QSize designed) {
  if (QLayout* l = window->layout()) l->activate();
  return window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(designed);
}

}  // namespace formclasses
