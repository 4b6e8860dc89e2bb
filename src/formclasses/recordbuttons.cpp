#include "formclasses/recordbuttons.h"

#include <QHBoxLayout>
#include <cctype>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

#include "formclasses/browsewindow.h"
#include "runtime/dataenv.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "xbase/error.h"

namespace formclasses {

namespace {

QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

RecordButtonSet::RecordButtonSet(runtime::Session& session, xbase::DataSession& data, std::string mainAlias,
                                 std::string title, QWidget* parent)
    : QWidget(parent), session_(session), data_(data), mainAlias_(std::move(mainAlias)), title_(std::move(title)) {
  setObjectName(QStringLiteral("RecordButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  top_ = button(this, row, "cmdTop", "Top");
  prev_ = button(this, row, "cmdPrev", "Previous");
  next_ = button(this, row, "cmdNext", "Next");
  end_ = button(this, row, "cmdEnd", "End");
  add_ = button(this, row, "cmdAdd", "Add");
  edit_ = button(this, row, "cmdEdit", "Edit");
  delete_ = button(this, row, "cmdDelete", "Delete");
  browse_ = button(this, row, "cmdBrowse", "Browse");
  print_ = button(this, row, "cmdPrint", "Print");
  connect(add_, &QPushButton::clicked, this, [this] { clickAdd(); });
  connect(edit_, &QPushButton::clicked, this, [this] { clickEdit(); });
  connect(delete_, &QPushButton::clicked, this, [this] { clickDelete(); });
  connect(browse_, &QPushButton::clicked, this, [this] { clickBrowse(); });
  connect(print_, &QPushButton::clicked, this, [this] { clickPrint(); });
  auto nav = [this](const char* dir) {
    if (hooks_.navigate)
      hooks_.navigate(dir);
    else
      Navigate(dir);
  };
  connect(top_, &QPushButton::clicked, this, [nav] { nav("TOP"); });
  connect(prev_, &QPushButton::clicked, this, [nav] { nav("PREV"); });
  connect(next_, &QPushButton::clicked, this, [nav] { nav("NEXT"); });
  connect(end_, &QPushButton::clicked, this, [nav] { nav("END"); });
  nWorkArea = data_.areaOf(mainAlias_);
}

xbase::Cursor* RecordButtonSet::mainCursor() const { return data_.find(mainAlias_); }

bool RecordButtonSet::browseEnabled() const { return browse_->isEnabled(); }

void RecordButtonSet::clickAdd() { hooks_.add ? hooks_.add() : addAction(); }
void RecordButtonSet::clickEdit() { hooks_.edit ? hooks_.edit() : editAction(); }
void RecordButtonSet::clickDelete() { hooks_.del ? hooks_.del() : deleteAction(); }
void RecordButtonSet::clickBrowse() { hooks_.browse ? hooks_.browse() : browseAction(); }
void RecordButtonSet::clickPrint() { hooks_.print ? hooks_.print() : printAction(); }

void RecordButtonSet::InitVars() {
  runtime::initVars(data_);
  nWorkArea = data_.areaOf(mainAlias_);
}

bool RecordButtonSet::AddRec() {
  if (hooks_.addRec) return hooks_.addRec();
  xbase::Cursor* c = mainCursor();
  if (!c) return false;
  try {
    data_.select(mainAlias_);
    OldAlias = mainAlias_;
    OldRec = c->recno();
    c->appendBlank();
  } catch (const xbase::error&) {
    return false;
  }
  return true;
}

void RecordButtonSet::startEditing(bool adding) {
  EditMode = true;
  AddMode = adding;
  ButtonRefresh();
  if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
  if (hooks_.positioncursor) hooks_.positioncursor();
}

void RecordButtonSet::endEditing() {
  EditMode = false;
  AddMode = false;
  followPointer();
  ButtonRefresh();
  if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
}

void RecordButtonSet::addAction() {
  if (!EditMode) {
    if (!AddRec()) return;
    TopFile = false;
    startEditing(true);
    return;
  }
  // Save.
  if (hooks_.storeControls && !hooks_.storeControls()) return;
  bool saved = hooks_.updateRows ? hooks_.updateRows() : UpdateRows();
  if (!saved && runtime::anyPending(data_)) {
    // Nothing was written: the typing stays, and so does editing, for another try or Revert.
    if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
    return;
  }
  TopFile = false;
  endEditing();
}

void RecordButtonSet::revertPending() {
  if (UseDataEnv) {
    for (const std::string& a : {OldAlias, GridAlias}) {
      if (a.empty()) continue;
      xbase::Cursor* c = data_.find(a);
      if (c && c->buffering() != xbase::Buffering::None) c->tableRevert(true);
    }
  } else {
    for (const std::string& a : data_.aliases()) {
      xbase::Cursor& c = data_.get(a);
      if (c.buffering() != xbase::Buffering::None) c.tableRevert(true);
    }
  }
  xbase::Cursor* old = OldAlias.empty() ? nullptr : data_.find(OldAlias);
  if (!old) return;
  data_.select(OldAlias);
  if (OldRec > int64_t(old->recCount()) || OldRec == 0 || !old->go(OldRec)) old->goTop();
}

void RecordButtonSet::editAction() {
  xbase::Cursor* sel = data_.selected();
  if (!sel) return;
  if (!EditMode) {
    OldAlias = sel->alias();
    OldRec = sel->recno();
    startEditing(false);
    return;
  }
  revertPending();
  endEditing();
  if (hooks_.positioncursor) hooks_.positioncursor();  // after Revert too
}

void RecordButtonSet::deleteAction() {
  xbase::Cursor* c = data_.selected();
  if (!c) return;
  runtime::Answer a = session_.notifier().message("Do you want to delete this record?", title_,
                                                  runtime::Icon::Question, runtime::Buttons::YesNo);
  if (a != runtime::Answer::Yes || c->eof()) return;
  try {
    c->deleteRow();
  } catch (const xbase::error&) {
    return;
  }
  bool saved = hooks_.updateRows ? hooks_.updateRows() : UpdateRows();
  if (saved) {
    if (!c->eof()) c->skip(1);
    if (c->eof() && !c->bof()) c->skip(-1);
  } else if (!c->eof() && c->deletionState() != xbase::FieldState::Unchanged) {
    // The row could not be deleted: it stays as it was.
    c->tableRevert(false);
  }
  followPointer();
  ButtonRefresh();
  if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
}

void RecordButtonSet::browseAction() {
  xbase::Cursor* c = mainCursor();
  if (!c) return;
  BrowseWindow w(*c, QString::fromStdString(mainAlias_), window());
  if (w.exec() == QDialog::Accepted && w.chosen() != 0) c->go(w.chosen());
  followPointer();
  if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
}

void RecordButtonSet::printAction() {
  xbase::Cursor* c = mainCursor();
  if (!c) return;
  QString html = QStringLiteral("<h3>%1</h3><table>").arg(QString::fromStdString(mainAlias_).toHtmlEscaped());
  if (!c->eof()) {
    for (int i = 0; i < c->table().fieldCount(); ++i) {
      const xbase::FieldDef& f = c->table().field(i);
      html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                  .arg(QString::fromStdString(f.name).toHtmlEscaped(), runtime::displayText(c->get(i), &f).toHtmlEscaped());
    }
  }
  html += QStringLiteral("</table>");
  QPrinter printer;
  QPrintDialog dialog(&printer, window());
  if (dialog.exec() != QDialog::Accepted) return;
  QTextDocument doc;
  doc.setHtml(html);
  doc.print(&printer);
}

void RecordButtonSet::ButtonRefresh() {
  add_->setText(EditMode ? QStringLiteral("Save") : QStringLiteral("Add"));
  edit_->setText(EditMode ? QStringLiteral("Revert") : QStringLiteral("Edit"));
  browse_->setEnabled(!EditMode);
  delete_->setEnabled(!EditMode);
  print_->setEnabled(!EditMode);
  if (hooks_.editingChanged) hooks_.editingChanged(EditMode);
}

void RecordButtonSet::NavRefresh() {
  if (hooks_.refreshDisplay) hooks_.refreshDisplay();
  top_->setEnabled(!EditMode && !TopFile);
  prev_->setEnabled(!EditMode && !TopFile);
  next_->setEnabled(!EditMode && !EndFile);
  end_->setEnabled(!EditMode && !EndFile);
}

void RecordButtonSet::followPointer() {
  xbase::Cursor* c = data_.inArea(nWorkArea);
  if (!c) return;
  try {
    if (c->eof()) {
      EndFile = true;
      TopFile = c->recCount() == 0;
      return;
    }
    if (c->bof()) {
      TopFile = true;
      EndFile = false;
      return;
    }
    // A look at the neighbours, and back to the row.
    const int64_t here = c->recno();
    c->skip(-1);
    TopFile = c->bof();
    c->go(here);
    c->skip(1);
    EndFile = c->eof();
    c->go(here);
  } catch (const xbase::error&) {
    TopFile = EndFile = false;  // the moves stay offered; Navigate reports what fails
  }
}

bool RecordButtonSet::navigateTo(const std::string& direction) {
  xbase::Cursor* c = data_.inArea(nWorkArea);
  if (!c) return false;
  data_.select(nWorkArea);
  std::string d;
  for (char ch : direction) d += char(std::toupper(static_cast<unsigned char>(ch)));
  if (d.find("TOP") != std::string::npos) {
    c->goTop();
    TopFile = true;
    EndFile = c->eof();
  } else if (d.find("END") != std::string::npos) {
    c->goBottom();
    TopFile = false;
    EndFile = true;
  } else if (d.find("NEXT") != std::string::npos) {
    if (!c->eof()) c->skip(1);
    TopFile = c->bof();
    EndFile = c->eof();
  } else if (d.find("PREV") != std::string::npos) {
    if (!c->bof()) c->skip(-1);
    TopFile = c->bof();
    EndFile = c->eof();
  }
  return true;
}

bool RecordButtonSet::Navigate(const std::string& direction) {
  bool ok = false;
  try {
    ok = navigateTo(direction);
  } catch (const xbase::error& e) {
    session_.notifier().message(e.what(), title_, runtime::Icon::Stop, runtime::Buttons::Ok);
  }
  if (!ok) return false;
  if (hooks_.navRefresh) hooks_.navRefresh(); else NavRefresh();
  return true;
}

bool RecordButtonSet::UpdateRows() { return runtime::updateRows(data_, session_.notifier(), title_); }

}  // namespace formclasses
