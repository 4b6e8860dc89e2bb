#include "datepick.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/text.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

DatePickWindow::DatePickWindow(runtime::Session& session, xbase::DataSession& data, Target target,
                               QWidget* parent)
    : QDialog(parent),
      session_(session),
      data_(data),
      target_(target),
      picker_(new QDateEdit(QDate::currentDate(), this)),
      calendar_(new QCalendarWidget(this)) {
  setObjectName(target == Target::Field ? QStringLiteral("getdate") : QStringLiteral("getdate2"));
  setWindowTitle(QStringLiteral("Select Date"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Select Date"), this));
  picker_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  lay->addWidget(picker_);
  // The picker's drop-down calendar: a popup that closes on a choice, Esc or a click outside.
  calendar_->setWindowFlags(Qt::Popup);
  calendar_->setSelectedDate(picker_->date());
  calendar_->installEventFilter(this);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
    picker_->setDate(d);
    calendar_->hide();
  });
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
    picker_->setDate(d);
    calendar_->hide();
  });
  connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { picker_->setDate(calendar_->selectedDate()); });
}

void DatePickWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!opened_) QTimer::singleShot(0, this, [this] { openCalendar(); });
}

void DatePickWindow::openCalendar() {
  opened_ = true;
  calendar_->setSelectedDate(picker_->date());
  calendar_->move(picker_->mapToGlobal(QPoint(0, picker_->height())));
  calendar_->show();
  calendar_->setFocus();
}

bool DatePickWindow::eventFilter(QObject* o, QEvent* e) {
  if (o == calendar_ && e->type() == QEvent::Hide) QTimer::singleShot(0, this, [this] { calendarClosed(); });
  return QDialog::eventFilter(o, e);
}

void DatePickWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && !calendar_->isVisible()) {
    reject();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    return;
  }
  QDialog::keyPressEvent(e);
}

void DatePickWindow::calendarClosed() {
  if (written_ || !isVisible()) return;
  QDate d = picker_->date();
  store(xbase::julianFromYmd(d.year(), d.month(), d.day()));
  accept();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
}

void DatePickWindow::store(int32_t julian) {
  const std::string target = runtime::alltrim(session_.text("popfield1"));
  try {
    if (target_ == Target::Variable) {
      if (target.empty() || target.find('.') != std::string::npos) return;
      session_.setDate(target, julian);
    } else {
      size_t dot = target.find('.');
      if (dot == std::string::npos) return;
      xbase::Cursor& c = data_.get(target.substr(0, dot));
      c.replace(target.substr(dot + 1), xbase::Value::date(julian));
    }
    written_ = true;
  } catch (const xbase::error& e) {
    session_.notifier().message(e.what(), kCaption, runtime::Icon::Exclamation);
  }
}

void getdate(runtime::Session& session, xbase::DataSession& caller, QWidget* parent) {
  DatePickWindow w(session, caller, DatePickWindow::Target::Field, parent);
  w.exec();
}

DatePickWindow* makeGetdate2(runtime::Session& session) {
  auto* w = new DatePickWindow(session, session.defaultData(), DatePickWindow::Target::Variable);
  w->setWindowFlag(Qt::WindowStaysOnTopHint);
  return w;
}

}  // namespace shell
