// The Pictures page of the work order form: four boxes showing the files the path memos name,
// scaled to fit with their proportions kept; a path that names no readable image shows an
// empty box and stays stored as typed.
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "runtime/text.h"
#include "workorders/projectform.h"

namespace workorders {

namespace {

// Indexed from 0 while the widgets are numbered from 1: kPaths[1] is picfile2 and belongs to
// imgPic2 and cmdPic2.
const char* const kPaths[] = {"picfile", "picfile2", "picfile3", "picfile4"};
constexpr int kBoxWidth = 240, kBoxHeight = 160;

// Runs `f` when the watched widget loses the focus.
class FocusOut : public QObject {
 public:
  // The parent given here is the watched widget itself, so the filter is deleted together with it
  // and needs no removal.
  FocusOut(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) f_();
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> f_;
};

}  // namespace

// The four pictures two by two: each its box, under it the path and then the caption with the
// select button.
void ProjectForm::arrangePictures() {
  // Pages count from 0, so this is the fifth one.
  QWidget* pics = page(4);
  auto* grid = pics ? qobject_cast<QGridLayout*>(pics->layout()) : nullptr;
  if (!grid) return;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    // Each picture takes a block of three rows and three columns. The third (i = 2) starts at row
    // 3, column 0, and the fourth (i = 3) at row 3, column 3.
    const int row = (i / 2) * 3, col = (i % 2) * 3;
    QWidget* img = laidOut().widget("imgPic" + n);
    QWidget* path = laidOut().widget(kPaths[i]);
    QLabel* number = laidOut().caption(kPaths[i]);
    QWidget* cap = laidOut().widget(std::string("pic") + n + "cap");
    QWidget* select = laidOut().widget("cmdPic" + n);
    if (!img || !path || !number || !cap || !select) return;
    // The widgets already sit in this grid, so each leaves its old cell before it is placed again.
    for (QWidget* w : {img, path, static_cast<QWidget*>(number), cap, select}) grid->removeWidget(w);
    path->setMaximumHeight(path->fontMetrics().height() * 3 + 12);
    grid->addWidget(img, row, col + 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(number, row + 1, col, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(path, row + 1, col + 1, 1, 2);
    grid->addWidget(cap, row + 2, col + 1);
    grid->addWidget(select, row + 2, col + 2, Qt::AlignLeft);
  }
  // The stretch is set on each row, because rows from the earlier arrangement may still carry one;
  // the last row alone takes the spare height, which keeps the upper pictures from drifting apart.
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowStretch(row, row == grid->rowCount() - 1 ? 1 : 0);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
}

void ProjectForm::connectPictures() {
  for (int i = 1; i <= 4; ++i) {
    if (auto* img = laidOut().get<QLabel>("imgPic" + std::to_string(i))) {
      // A fixed size matters to showPictures, which scales to the label's current size: a label
      // that grew with its pixmap would change the next scaling.
      img->setFixedSize(kBoxWidth, kBoxHeight);
      img->setAlignment(Qt::AlignCenter);
      img->setFrameShape(QFrame::Box);
    }
    if (QWidget* path = laidOut().widget(kPaths[i - 1])) path->installEventFilter(new FocusOut(path, [this] { showPictures(); }));
    if (QPushButton* b = laidOut().button("cmdPic" + std::to_string(i))) {
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QPushButton::clicked, this, [this, i] { selectPicture(i); });
    }
  }
  if (formclasses::RecordButtonSet* set = buttons()) {
    // The hook set earlier is kept and called first, so whatever already follows the editing state
    // goes on working.
    auto previous = set->hooks().editingChanged;
    set->hooks().editingChanged = [this, previous](bool on) {
      if (previous) previous(on);
      // The select buttons take the focus only while adding or editing.
      for (int i = 1; i <= 4; ++i)
        if (QPushButton* b = laidOut().button("cmdPic" + std::to_string(i))) {
          b->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
          b->setEnabled(on);
        }
    };
    // Called once by hand, since the hook otherwise runs only at the next change and the buttons
    // would start in the wrong state.
    set->hooks().editingChanged(editing());
  }
}

void ProjectForm::showPictures() {
  // A path box can lose the focus while the form is being destroyed, and its filter then still
  // calls this; the cursors and labels must not be touched any more.
  if (!alive_) return;
  xbase::Cursor* project = tables().find("project");
  for (int i = 1; i <= 4; ++i) {
    auto* img = laidOut().get<QLabel>("imgPic" + std::to_string(i));
    if (!img) continue;
    QString path;
    if (project && !project->eof() && project->fieldIndex(kPaths[i - 1]) >= 0)
      path = QString::fromStdString(runtime::alltrim(project->get(kPaths[i - 1]).str()));
    QImageReader reader(path);
    // Applies the orientation stored in the image file, so a photo taken sideways is shown
    // upright.
    reader.setAutoTransform(true);
    const QImage image = path.isEmpty() ? QImage() : reader.read();
    if (image.isNull()) {
      img->clear();
      continue;
    }
    // The smaller of the two ratios decides: a 4000 x 3000 photo in the 240 x 160 box is limited
    // by its height and becomes about 213 x 160.
    img->setPixmap(QPixmap::fromImage(image.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
}

void ProjectForm::selectPicture(int n) {
  // Checked here as well as through the button's enabled state, so no other caller can change the
  // path of a header that is only being viewed.
  if (!editing()) return;
  xbase::Cursor* project = tables().find("project");
  if (!project || project->eof()) return;
  const QString chosen = choosePicture_ ? choosePicture_(n)
                                        : QFileDialog::getOpenFileName(this, QStringLiteral("Select Picture %1 File").arg(n));
  project->replace(kPaths[n - 1], xbase::Value::character(chosen.toStdString()));
  refreshPages();
}

}  // namespace workorders
