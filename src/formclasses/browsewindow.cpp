/*
 * Shows a cursor's rows in a table view, either as a plain list to choose from or, given a spec,
 * as a grid edited in place. Both constructors hand their columns to build(), which makes the view
 * and model and highlights the cursor's row; the one with a spec then adds edit triggers, the cell
 * delegate and the stored layout. choose() notes the highlighted record and accepts. Accepting,
 * Esc and the close box all end in done(), which with a spec commits an open cell, moves the
 * cursor and saves the layout; without one it leaves the cursor alone and the result is chosen().
 */
#include "formclasses/browsewindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "xbase/file.h"

namespace formclasses {

namespace {

// The path sits in a function-local static, made at first use, so setLayoutFile() may be called
// before any window exists. Empty means the user's own settings.
QString& layoutFile() {
  static QString path;
  return path;
}

// QSettings cannot be copied or moved; returning it by value works because each return builds the
// object directly in the caller.
QSettings layoutSettings() {
  if (!layoutFile().isEmpty()) return QSettings(layoutFile(), QSettings::IniFormat);
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillfen"), QStringLiteral("roadwork"));
}

// Cells of memo fields edit in a text box of several lines; a value the field cannot take is
// told, and the cell keeps what it held.
class CellEditor : public QStyledItemDelegate {
 public:
  // Keeps a reference to the spec, not a copy, so the window's own spec_ has to be passed and not
  // a temporary.
  CellEditor(CursorTableModel* model, const BrowseSpec& spec, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), spec_(spec) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!memo(index)) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* e = new QPlainTextEdit(parent);
    e->setMinimumHeight(e->fontMetrics().height() * 6);
    return e;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
      e->setPlainText(index.data(Qt::EditRole).toString());
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  // Order matters: an unchanged text returns first, so neither the rule nor the field sees it;
  // then the rule is asked, and only a text that passes reaches the model.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QString typed;
    if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
      typed = e->toPlainText();
    } else {
      // The stock editors expose their value as the Qt user property, whatever its name; "text"
      // serves for an editor that declares none.
      QByteArray property = editor->metaObject()->userProperty().name();
      typed = editor->property(property.isEmpty() ? "text" : property.constData()).toString();
    }
    if (typed == index.data(Qt::EditRole).toString() || told_ == editor) return;
    if (spec_.rule) {
      // The model index counts columns in their original order, so it still finds the right field
      // after the user has dragged headings about.
      const std::string message = spec_.rule(model_->columns()[size_t(index.column())].field, typed);
      if (!message.empty()) {
        // Set before the message is shown: the message takes the focus, which commits this editor
        // again, and the test above then stops a second round.
        told_ = editor;
        if (spec_.told) spec_.told(message);
        return;
      }
    }
    if (!model->setData(index, typed, Qt::EditRole) && spec_.refused) {
      // Told once per editor: the message taking the focus commits the editor again.
      told_ = editor;
      spec_.refused(model_->columns()[size_t(index.column())].heading, typed);
    }
  }
  // A memo editor may overlap neighbouring cells: in a column 90 pixels wide it is still 320 wide,
  // and as tall as the six text lines set in createEditor().
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (qobject_cast<QPlainTextEdit*>(editor))
      editor->resize(std::max(option.rect.width(), 320), editor->minimumHeight());
  }

 private:
  // No cursor, or a field the table lacks, counts as no memo, and the cell gets the stock editor.
  bool memo(const QModelIndex& index) const {
    const xbase::Cursor* c = model_->cursor();
    int f = c ? c->fieldIndex(model_->columns()[size_t(index.column())].field) : -1;
    return f >= 0 && c->table().field(f).isMemo();
  }
  CursorTableModel* model_;
  const BrowseSpec& spec_;
  // A QPointer turns null when its editor is destroyed, so a later editor made at the same address
  // is not mistaken for the one already told. Mutable because the delegate's methods are const.
  mutable QPointer<QWidget> told_;
};

}  // namespace

void BrowseWindow::setLayoutFile(const QString& path) { layoutFile() = path; }

BrowseWindow::BrowseWindow(xbase::Cursor& cursor, const QString& title, QWidget* parent)
    : QDialog(parent), cursor_(cursor) {
  std::vector<CursorTableModel::Column> cols;
  for (const xbase::FieldDef& f : cursor.table().fields()) {
    // Fields of type G get no column.
    if (f.type == 'G') continue;
    cols.push_back({xbase::lowerAscii(f.name), QString::fromStdString(f.name).toLower(), false});
  }
  setWindowTitle(title);
  build(cursor, std::move(cols));
}

BrowseWindow::BrowseWindow(xbase::Cursor& cursor, const QString& title, BrowseSpec spec, QWidget* parent)
    : QDialog(parent), cursor_(cursor), spec_(std::move(spec)), screen_(true) {
  setWindowTitle(title);
  std::vector<CursorTableModel::Column> cols = spec_.columns;
  // Without a buffer an edit would go straight to the file, past the form's save.
  if (cursor.buffering() == xbase::Buffering::None)
    for (CursorTableModel::Column& c : cols) c.editable = false;
  // build() switches editing off and makes list_ and model_, so the triggers, the delegate and the
  // layout can only follow it.
  build(cursor, std::move(cols));
  // Double clicking is left out of the triggers because it chooses the row.
  list_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  list_->setItemDelegate(new CellEditor(model_, spec_, list_));
  list_->horizontalHeader()->setSectionsMovable(true);
  restoreLayout();
}

BrowseWindow::~BrowseWindow() = default;

void BrowseWindow::build(xbase::Cursor& cursor, std::vector<CursorTableModel::Column> cols) {
  setObjectName(QStringLiteral("BrowseWindow"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("BrowseList"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  model_ = new CursorTableModel(this);
  model_->setSource(&cursor, std::move(cols));
  list_->setModel(model_);
  layout->addWidget(list_);
  resize(720, 420);
  // At a table's end there is no current record to look up, and a record the model does not list
  // gives a negative row; either way no row is highlighted here.
  if (!cursor.eof()) {
    int row = model_->rowOf(cursor.recno());
    if (row >= 0) list_->setCurrentIndex(model_->index(row, 0));
  }
  connect(list_, &QTableView::doubleClicked, this, [this] { choose(); });
}

// With no row highlighted nothing happens and the window stays open.
void BrowseWindow::choose() {
  QModelIndex i = list_->currentIndex();
  if (!i.isValid()) return;
  chosen_ = model_->recnoAt(i.row());
  accept();
}

void BrowseWindow::done(int r) {
  if (screen_) {
    // Whatever closes it, the table is left on the row highlighted last.
    // A cell still being edited is written first.
    QWidget* editor = QApplication::focusWidget();
    // The focus may lie on a widget inside the editor, while the view knows the editor as the
    // direct child of its viewport; the loop climbs to that child before committing it.
    if (editor && editor != list_ && list_->viewport()->isAncestorOf(editor)) {
      while (editor->parentWidget() != list_->viewport()) editor = editor->parentWidget();
      emit list_->itemDelegate()->commitData(editor);
    }
    QModelIndex i = list_->currentIndex();
    // Record number 0 stands for no row, and the cursor is then not moved.
    if (int64_t recno = i.isValid() ? model_->recnoAt(i.row()) : 0; recno != 0) {
      try {
        cursor_.go(recno);
      } catch (const xbase::error&) {
        // The row cannot be read any more: the pointer stays where it is.
      }
    }
    saveLayout();
  }
  QDialog::done(r);
}

// Needs the header's columns in place, and runs after build() so that a stored geometry replaces
// the default size.
void BrowseWindow::restoreLayout() {
  if (spec_.layoutName.empty()) return;
  QSettings s = layoutSettings();
  const QString key = QStringLiteral("browse/") + QString::fromStdString(spec_.layoutName);
  const QByteArray columns = s.value(key + QStringLiteral("/columns")).toByteArray();
  if (!columns.isEmpty()) list_->horizontalHeader()->restoreState(columns);
  const QByteArray place = s.value(key + QStringLiteral("/window")).toByteArray();
  if (!place.isEmpty()) restoreGeometry(place);
}

void BrowseWindow::saveLayout() {
  if (spec_.layoutName.empty()) return;
  QSettings s = layoutSettings();
  const QString key = QStringLiteral("browse/") + QString::fromStdString(spec_.layoutName);
  s.setValue(key + QStringLiteral("/columns"), list_->horizontalHeader()->saveState());
  s.setValue(key + QStringLiteral("/window"), saveGeometry());
}

void BrowseWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    choose();
    return;
  }
  // Noted before the base class rejects, since that call already runs done().
  if (e->key() == Qt::Key_Escape) escaped_ = true;
  QDialog::keyPressEvent(e);  // Esc rejects
}

}  // namespace formclasses
