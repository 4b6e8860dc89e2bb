#include "shell/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "shell/texts.h"

namespace shell {

QString desktopHandler(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return QStringLiteral("?");
  const QString type = QMimeDatabase().mimeTypeForFile(path).name();
  QProcess p;
  p.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return QStringLiteral("?");
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

std::string noProgramText(const std::string& path) {
  const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
  return "No program on this computer opens " + name + ". The file was written as " + path + ".";
}

bool openWithDesktop(const std::string& path, runtime::Notifier& n, const std::function<bool(const QString&)>& open) {
  const QString file = QString::fromStdString(path);
  bool opened = false;
  if (!desktopHandler(file).isEmpty())
    opened = open ? open(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  if (!opened) n.message(noProgramText(path), kCaption, runtime::Icon::Information, runtime::Buttons::Ok);
  return opened;
}

}  // namespace shell
