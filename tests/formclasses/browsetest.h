// Driving a browse window from a test: acting on it once it is open, its cell editor, the rows
// it shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "formclasses/browsewindow.h"

namespace browsetest {

// Runs `act` on the browse window as soon as it is open.
inline void whenBrowsing(std::function<void(formclasses::BrowseWindow*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* w = dynamic_cast<formclasses::BrowseWindow*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      // Keys typed before the window is active go nowhere (a loaded machine is slow to get there).
      w->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(w));
      act(w);
    }
  });
  poll->start(5);
}

// Runs `act` on the modal window of type W as soon as it is the active one.
template <class W>
void whenModal(std::function<void(W*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* w = dynamic_cast<W*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(w);
    }
  });
  poll->start(5);
}

// The editor a key opened in the browse's current cell (the focus may not have reached it yet
// on a loaded machine).
inline QWidget* cellEditor(formclasses::BrowseWindow* w) {
  if (auto* e = w->list()->viewport()->findChild<QLineEdit*>()) return e;
  return QApplication::focusWidget();
}

inline std::vector<int64_t> shownRows(formclasses::BrowseWindow* w) {
  w->model()->fetchAll();
  std::vector<int64_t> rows;
  for (int i = 0; i < w->model()->rowCount(); ++i) rows.push_back(w->model()->recnoAt(i));
  return rows;
}

}  // namespace browsetest
