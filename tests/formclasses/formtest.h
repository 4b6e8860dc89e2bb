// The site of the form tests (common/formsite.h) and showing a form as the user sees it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "common/formsite.h"

namespace formtest {

// Shows the window and makes it the active one, so that focus and Tab work as for the user.
inline void showActive(QWidget* w) {
  w->show();
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

}  // namespace formtest
