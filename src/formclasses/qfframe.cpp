#include "formclasses/qfframe.h"

namespace formclasses {

QfFrame::QfFrame(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
                 QWidget* parent)
    : QfForm(env, name, caption, mode, parent) {
  qfframe1 = new QTabWidget(this);
  qfframe1->setObjectName(QStringLiteral("qfframe1"));
}

QfFrame::QfFrame(const runtime::FormEnv& env, FormDef def, runtime::SessionMode mode, QWidget* parent)
    : QfFrame(env, def.name, def.caption, mode, parent) {
  build(std::move(def));
}

void QfFrame::setPages(const QStringList& captions) {
  while (qfframe1->count() > 0) {
    QWidget* p = qfframe1->widget(0);
    qfframe1->removeTab(0);
    delete p;
  }
  for (int i = 0; i < captions.size(); ++i) {
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Page%1").arg(i + 1));
    qfframe1->addTab(p, captions[i]);
  }
}

QWidget* QfFrame::page(int n) const { return n >= 1 && n <= qfframe1->count() ? qfframe1->widget(n - 1) : nullptr; }

}  // namespace formclasses
