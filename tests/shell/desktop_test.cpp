// Opening a written spreadsheet: with no program set for its kind the user is told in a box
// where the file is; with one, the desktop is asked and nothing is said.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "runtime/notifier.h"
#include "shell/desktop.h"

namespace {

// A PATH whose only xdg-mime prints `answer` (or none at all when `answer` is null).
struct FakeDesktop {
  QTemporaryDir dir;
  QByteArray oldPath = qgetenv("PATH");
  explicit FakeDesktop(const char* answer) {
    if (answer) {
      QFile f(dir.filePath(QStringLiteral("xdg-mime")));
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("#!/bin/sh\necho '") + answer + "'\n");
      f.close();
      f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", dir.path().toLocal8Bit());
  }
  ~FakeDesktop() { qputenv("PATH", oldPath); }
};

TEST(Desktop, ASpreadsheetWithoutAProgramIsNamedInABox) {
  struct Case {
    const char* handler;  // what xdg-mime answers; null: no xdg-mime
    bool opens;           // what the desktop does when asked
    bool asked, opened;
  };
  const Case cases[] = {
      {"", true, false, false},                // no program for spreadsheets
      {"calc.desktop", false, true, false},    // a program, which fails to start
      {"calc.desktop", true, true, true},
      {nullptr, true, true, true},             // xdg-mime missing: the desktop decides
      {nullptr, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler ? c.handler : "(no xdg-mime)") + (c.opens ? " opens" : " fails"));
    FakeDesktop desk(c.handler);
    runtime::RecordingNotifier n;
    bool asked = false;
    const std::string path = "/tmp/out/WORKTYPE.xlsx";
    bool opened = shell::openWithDesktop(path, n, [&](const QString& file) {
      asked = true;
      EXPECT_EQ(file.toStdString(), path);
      return c.opens;
    });
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(asked, c.asked);
    if (c.opened) {
      EXPECT_TRUE(n.shown.empty());
    } else {
      EXPECT_EQ(n.texts(), std::vector<std::string>{"No program on this computer opens WORKTYPE.xlsx. The file was "
                                                    "written as /tmp/out/WORKTYPE.xlsx."});
    }
  }
}

}  // namespace
