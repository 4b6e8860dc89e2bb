#include "formclasses/browsewindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "formclasses/cursormodel.h"
#include "xbase/file.h"

namespace formclasses {

BrowseWindow::BrowseWindow(xbase::Cursor& cursor, const QString& title, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("BrowseWindow"));
  setWindowTitle(title);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("BrowseList"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  model_ = new CursorTableModel(this);
  std::vector<CursorTableModel::Column> cols;
  for (const xbase::FieldDef& f : cursor.table().fields()) {
    if (f.type == 'G') continue;
    cols.push_back({xbase::lowerAscii(f.name), QString::fromStdString(f.name).toLower(), false});
  }
  model_->setSource(&cursor, std::move(cols));
  list_->setModel(model_);
  layout->addWidget(list_);
  resize(720, 420);
  if (!cursor.eof()) {
    int row = model_->rowOf(cursor.recno());
    if (row >= 0) list_->setCurrentIndex(model_->index(row, 0));
  }
  connect(list_, &QTableView::doubleClicked, this, [this] { choose(); });
}

void BrowseWindow::choose() {
  QModelIndex i = list_->currentIndex();
  if (!i.isValid()) return;
  chosen_ = model_->recnoAt(i.row());
  accept();
}

void BrowseWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    choose();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc rejects
}

}  // namespace formclasses
