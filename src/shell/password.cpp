#include "password.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "runtime/text.h"
#include "shell/passhash.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

PasswordDialog::PasswordDialog(std::function<bool(QString&)> check, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), field_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("password"));
  setWindowTitle(QStringLiteral("Please Enter Password"));
  setModal(true);
  // No close box. Under X11 a window that asks for none of the three title buttons is offered
  // every window function, closing included; asking for the maximise button makes the list
  // explicit (move, resize, maximise, and no close), and the fixed size below leaves nothing
  // to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowStaysOnTopHint);
  auto* lay = new QVBoxLayout(this);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  lay->addWidget(new QLabel(QStringLiteral("Please Enter password to Begin Program"), this));
  field_->setObjectName(QStringLiteral("okpass"));
  field_->setMaxLength(kPasswordWidth);
  field_->setEchoMode(QLineEdit::Password);
  field_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
  lay->addWidget(field_);
  field_->installEventFilter(this);
  // The cursor leaves a full field at once: the tenth character ends the entry.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t.size() >= kPasswordWidth) leave();
  });
}

bool PasswordDialog::eventFilter(QObject* o, QEvent* e) {
  if (o == field_ && e->type() == QEvent::KeyPress) {
    int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
      leave();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void PasswordDialog::leave() {
  if (done_) return;
  done_ = true;
  QString typed = field_->text();
  field_->clear();
  field_->setReadOnly(true);  // what is typed after the entry ended goes nowhere
  right_ = check_(typed);
  wipe(typed);
  done(right_ ? Accepted : Rejected);
}

void PasswordDialog::closeEvent(QCloseEvent* e) {
  if (!done_) e->ignore();
}

bool runPasswordGate(runtime::Session& session, QWidget* parent) {
  // The stored password stays out of the session; every other variable of the file is added.
  std::string legacy, hash;
  bool hasLegacy = false;
  try {
    xbase::MemFile file = xbase::MemFile::load(runtime::Session::findFile(session.currentFolder(), kPasswordFile));
    for (const auto& v : file) {
      std::string n = xbase::lowerAscii(v.name);
      bool text = v.kind == xbase::MemFile::Variable::Kind::Scalar && v.value.type() == xbase::Value::Type::Character;
      if (n == "xxpwenter" && text) {
        legacy = v.value.str();
        hasLegacy = true;
      }
      else if (n == "xxpwhash") hash = text ? v.value.str() : std::string();
    }
    file.remove("xxpwenter");
    file.remove("xxpwhash");
    session.vars().restore(file, true);
  } catch (const xbase::error&) {
    // An unreadable file accepts no password: the site's administrator must mend it.
  }
  session.setLogical("runnow", false);
  auto check = [&](QString& typed) {
    bool right = false;
    if (!runtime::rtrim(hash).empty())
      right = passwordMatchesHash(typed, hash);
    else if (hasLegacy)
      right = passwordMatchesLegacy(typed, legacy);
    if (!right) session.notifier().wait("Sorry - incorrect password", runtime::WaitKind::UntilKey);
    return right;
  };
  bool runnow = false;
  for (int tries = 0; !runnow && tries < 3; ++tries) {
    PasswordDialog dialog(check, parent);
    dialog.exec();
    runnow = dialog.right();
  }
  wipe(legacy);
  wipe(hash);
  session.vars().remove("runnow");
  session.vars().remove("xxpwenter");
  session.vars().remove("xxpwhash");
  if (!runnow) {
    session.notifier().wait("Contact Administrator for Password", runtime::WaitKind::UntilKey);
    return false;
  }
  return true;
}

}  // namespace shell
