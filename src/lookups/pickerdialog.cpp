/*
 * Shows a picker's view as a list and records how the user left the window; the chosen key is not
 * written here. The list and the view are kept in step: moving the highlight moves the view's
 * record, and the callbacks of buttons and right click act on that record. After such a callback
 * redraw goes the other way and sets the highlight from the view. Each handler that closes the
 * window sets result_ before accept() or reject(), so code reacting to the closing already finds
 * the outcome.
 */
#include "lookups/pickerdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "formclasses/cursormodel.h"
#include "runtime/order.h"
#include "xbase/error.h"

namespace lookups {

// The definition and the view are held by reference and the context by pointer, so they must
// outlive the dialog. A null context is allowed: buttons and right click then do nothing.
PickerDialog::PickerDialog(const PickerDef& def, xbase::Cursor& view, QWidget* parent, const LookupContext* ctx,
                           std::string target)
    : QDialog(parent), def_(def), view_(view), ctx_(ctx), target_(std::move(target)) {
  setObjectName(QString::fromStdString(def.name));
  setWindowTitle(def.caption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(def.titleLabel, this);
  title_->setObjectName(QStringLiteral("Label1"));
  title_->setAlignment(Qt::AlignCenter);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  layout->addWidget(title_);

  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("List1"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  model_ = new formclasses::CursorTableModel(this);
  std::vector<formclasses::CursorTableModel::Column> cols;
  for (const PickerColumn& c : def.columns) cols.push_back({c.field, c.heading, false});
  model_->setSource(&view_, std::move(cols));
  list_->setModel(model_);
  // A heading is never cut: a column is at least as wide as its heading (lines of it).
  // (Headings may be drawn in bold.)
  QHeaderView* header = list_->horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (int i = 0; i < int(def.columns.size()); ++i) {
    int need = 0;
    // A heading of several lines needs the width of its widest line, not their sum: lines of 40
    // and 65 pixels give 65 before the margins are added.
    for (const QString& line : def.columns[size_t(i)].heading.split(QLatin1Char('\n')))
      need = std::max(need, metrics.horizontalAdvance(line));
    need += 4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (header->sectionSize(i) < need) header->resizeSection(i, need);
  }
  layout->addWidget(list_, 1);
  // The first row is highlighted before the handler below is connected, so this call does not
  // itself move the view through it.
  if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0, 0));
  // setModel gives the list a new selection model, so this connection has to come after it.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& cur) {
            int64_t r = model_->recnoAt(cur.row());
            // Record number 0 means there is no row, as when the highlight is cleared; the view
            // then stays where it is.
            if (r != 0) view_.go(r);
          });
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { choose(i.row()); });

  if (!def.sortButtons.empty()) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(def.sortLabel, this);
    label->setObjectName(QStringLiteral("lblSort"));
    row->addWidget(label);
    for (const SortButton& b : def.sortButtons) {
      auto* button = new QPushButton(b.caption, this);
      // Without this, Enter on a focused button would press it instead of reaching keyPressEvent,
      // which chooses the highlighted row.
      button->setAutoDefault(false);
      buttons_.push_back(button);
      row->addWidget(button);
      // The handler keeps a reference into the definition's vector, so sortButtons must not change
      // while the dialog lives. The same holds for the buttons below.
      connect(button, &QPushButton::clicked, this, [this, &b] { sortBy(b); });
    }
    row->addStretch(1);
    layout->addLayout(row);
  }
  if (!def.buttons.empty()) {
    auto* row = new QHBoxLayout;
    for (const PickerButton& b : def.buttons) {
      auto* button = new QPushButton(b.caption, this);
      button->setObjectName(QString::fromStdString(b.name));
      button->setAutoDefault(false);
      further_.push_back(button);
      row->addWidget(button);
      connect(button, &QPushButton::clicked, this, [this, &b] { runButton(b); });
    }
    row->addStretch(1);
    layout->addLayout(row);
  }
  // Without a context the fixed hint is shown, even if the definition has hintOf.
  const QString hint = def.hintOf && ctx ? def.hintOf(*ctx) : def.hint;
  if (!hint.isEmpty()) {
    hint_ = new QLabel(hint, this);
    hint_->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint_);
  }
  if (def.rightClick) {
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this] { rightClicked(); });
  }
  resize(640, 420);
  if (def.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void PickerDialog::runButton(const PickerButton& b) {
  if (!ctx_ || !b.run) return;
  if (b.run(view_, *ctx_, target_)) {
    result_ = Result::Closed;
    accept();
    return;
  }
  // The callback may have changed rows or moved the view, so the list is read again.
  redraw();
}

void PickerDialog::rightClicked() {
  // An empty list has no row to act on.
  if (!ctx_ || model_->rowCount() == 0 || !list_->currentIndex().isValid() || view_.eof()) return;
  def_.rightClick(view_, *ctx_, target_);
  redraw();
}

void PickerDialog::redraw() {
  // The place is remembered as a record number because row numbers can shift on reload. If record
  // 57 is now third, row becomes 2; if it is no longer listed, or the view was at its end, the
  // first row is highlighted.
  const int64_t at = view_.eof() ? 0 : view_.recno();
  model_->reload();
  int row = 0;
  for (int i = 0; at != 0 && i < model_->rowCount(); ++i)
    if (model_->recnoAt(i) == at) row = i;
  if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(row, 0));
}

void PickerDialog::choose(int row) {
  int64_t r = model_->recnoAt(row);
  if (r == 0) return;
  try {
    // The view must stand on the chosen row before the dialog closes. If the record cannot be
    // reached, the window stays open and no choice is recorded.
    if (view_.recno() != r && !view_.go(r)) return;
  } catch (const xbase::error&) {
    return;
  }
  result_ = Result::Chosen;
  accept();
}

void PickerDialog::sortBy(const SortButton& b) {
  // A button naming this picker itself counts as a sort in place, just like one without a sibling.
  if (!b.sibling.empty() && b.sibling != def_.name) {
    sibling_ = b.sibling;
    result_ = Result::Switched;
    accept();
    return;
  }
  // The order is set first so that goTop finds the first record under it. redraw is not used here,
  // as it would keep the old record highlighted instead of the first row.
  runtime::setOrder(view_, b.order);
  view_.goTop();
  model_->reload();
  if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0, 0));
}

void PickerDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    result_ = Result::Cancelled;
    reject();
    return;
  }
  // Without a highlighted row, Enter falls through to the base class.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && list_->currentIndex().isValid()) {
    choose(list_->currentIndex().row());
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace lookups
