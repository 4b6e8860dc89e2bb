#include "formclasses/gridl1.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>


namespace formclasses {

namespace {

std::vector<BoundGrid::Column> lineColumns() {
  const QString upper = QStringLiteral("!");
  return {
      {"EMP12", "emp1", QStringLiteral("Employee"), {QString(), upper}, false},
      {"emp1reg2", "emp1reg", QStringLiteral("Hours"), {QStringLiteral("999999.99"), QString()}, false},
      {"emp1rate2", "emp1rate", QStringLiteral("Rate"), {}, false},
      {"opno2", "opno", QStringLiteral("Work Code"), {QString(), upper}, false},
      {"workcode2", "workcode", QStringLiteral("Code #"), {}, false},
      {"eq12", "eq1", QStringLiteral("Equipment"), {QString(), upper}, false},
      {"eq1hrs2", "eq1hrs", QStringLiteral("Eq. Hours"), {QStringLiteral("999999.99"), QString()}, false},
      {"eq1cost2", "eq1cost", QStringLiteral("Eq. Cost"), {}, false},
      {"mat12", "mat1", QStringLiteral("Material"), {QString(), upper}, false},
      {"mat1loc2", "mat1loc", QStringLiteral("Location"), {QString(), upper}, false},
      {"mat1qty2", "mat1qty", QStringLiteral("Quantity"), {}, false},
      {"mat1cost2", "mat1cost", QStringLiteral("Unit Cost"), {}, false},
      {"unittype2", "unittype", QStringLiteral("Unit"), {QString(), upper}, false},
  };
}

}  // namespace

Gridl1::Gridl1(QWidget* parent) : BoundGrid("wodetail", lineColumns(), parent) {
  setObjectName(QStringLiteral("gridl1"));
  setRowTest([this](const xbase::Cursor& row) {
    xbase::Cursor* header = scope_ && scope_->data ? scope_->data->find("project") : nullptr;
    if (!header || header->eof()) return false;
    return row.get("recnum").asDecimal() == header->get("recnum").asDecimal();
  });
  // The lines of one header stand together in the wodetail order of their number.
  setRange({"recnum", [this]() -> std::optional<xbase::Value> {
              xbase::Cursor* header = scope_ && scope_->data ? scope_->data->find("project") : nullptr;
              if (!header || header->eof()) return std::nullopt;
              return header->get("recnum");
            }});
  menu_ = new QMenu(this);
  const char* items[] = {"Add Line", "Delete Line", "Duplicate Line", "Edit Line"};
  for (int i = 0; i < 4; ++i) {
    QAction* a = menu_->addAction(QString::fromLatin1(items[i]));
    connect(a, &QAction::triggered, this, [this, i] {
      if (gridPop2_) gridPop2_(i + 1);
    });
  }
  connect(this, &QAbstractItemView::doubleClicked, this, [this] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
  });
}

void Gridl1::refresh() {
  BoundGrid::refresh();
  xbase::DataSession* data = scope_ ? scope_->data : nullptr;
  if (data && afterRefresh_) afterRefresh_(*data);
}

void Gridl1::popupAtCurrent() {
  const QRect cell = visualRect(currentIndex());
  const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
  menu_->popup(viewport()->mapToGlobal(at));
}

void Gridl1::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Down || e->modifiers() != Qt::NoModifier || state() == QAbstractItemView::EditingState) {
    BoundGrid::keyPressEvent(e);
    return;
  }
  const int before = currentIndex().row();
  BoundGrid::keyPressEvent(e);
  if (currentIndex().row() == before) popupAtCurrent();
}

void Gridl1::contextMenuEvent(QContextMenuEvent* e) {
  menu_->popup(e->globalPos());
  e->accept();
}

}  // namespace formclasses
