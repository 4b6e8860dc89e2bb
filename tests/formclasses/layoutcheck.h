// Whether a window shows every control and caption whole: each visible control lies inside
// the window, no label, button, check box or frame title is narrower than its text, and no
// single-line control is squeezed below or stretched above its height. Forms are checked at
// the font they open with and at twice its size (a screen of 192 dots per inch against 96),
// at their opening size and enlarged.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace layoutcheck {

inline std::string nameOf(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
}

inline QString shown(QString t) {
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove(QLatin1Char('&'));
  t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return t;
}

// What is wrong with the window as it is laid out now; empty when nothing is.
inline std::vector<std::string> problems(QWidget* window) {
  std::vector<std::string> out;
  if (QLayout* l = window->layout()) l->activate();
  QApplication::processEvents();
  const QRect inside = window->rect();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    // The parts of a composite control (a combo box's editor, a grid's scroll bars) are its own.
    bool part = false;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p)) part = true;
    if (part) continue;
    const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
                         qobject_cast<QGroupBox*>(w);
    if (!control) continue;
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!inside.contains(at))
      out.push_back(nameOf(w) + " lies outside the window");
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->textFormat() != Qt::RichText && !l->wordWrap()) {
      const int need = l->fontMetrics().horizontalAdvance(l->buddy() ? shown(l->text()) : l->text());
      if (l->contentsRect().width() < need)
        out.push_back(nameOf(w) + " cuts its text \"" + l->text().toStdString() + "\"");
    }
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QComboBox*>(w))
      if (w->width() < w->minimumSizeHint().width() || w->width() < std::min(w->sizeHint().width(), 10000))
        out.push_back(nameOf(w) + " is narrower than its text");
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w))
      if (w->height() != w->sizeHint().height())
        out.push_back(nameOf(w) + " is " + std::to_string(w->height()) + " high, not " +
                      std::to_string(w->sizeHint().height()));
  }
  return out;
}

// When ROADWORK_SHOTS names a folder, saves a picture of `w` there under `look`.
inline void shot(const std::string& look, QWidget* w) {
  const QByteArray shots = qgetenv("ROADWORK_SHOTS");
  if (!shots.isEmpty())
    w->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QString::fromStdString(look) + QStringLiteral(".png")));
}

// Makes the window with `make` at the present font and at twice its size, and checks it at its
// opening size and at twice that. When ROADWORK_SHOTS names a folder, each look is saved there
// as a picture.
inline void expectWhole(const std::string& name, const std::function<std::unique_ptr<QWidget>()>& make) {
  const QFont base = QApplication::font();
  for (double scale : {1.0, 2.0}) {
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * scale);
    QApplication::setFont(f);
    std::unique_ptr<QWidget> w = make();
    ASSERT_NE(w, nullptr) << name;
    w->show();
    QApplication::processEvents();
    const QSize opened = w->size();
    EXPECT_GE(opened.width(), w->minimumSizeHint().width()) << name;
    EXPECT_GE(opened.height(), w->minimumSizeHint().height()) << name;
    for (const QSize size : {opened, opened * 2}) {
      w->resize(size);
      const std::string look = name + " at font x" + std::to_string(int(scale)) + ", " +
                               std::to_string(size.width()) + "x" + std::to_string(size.height());
      EXPECT_EQ(problems(w.get()), std::vector<std::string>{}) << look;
      shot(look, w.get());
    }
  }
  QApplication::setFont(base);
}

}  // namespace layoutcheck
