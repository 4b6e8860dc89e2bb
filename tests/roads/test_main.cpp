// The road and sign forms run on the offscreen platform under one QApplication; the map window's
// embedded browser is prepared before it, as the program does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/mapview.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::prepareMapView();
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setApplicationName(QStringLiteral("roadwork-test"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
