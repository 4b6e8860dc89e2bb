/*
 * Builds the version line from the running Qt library and system.
 */
#include "texts.h"

#include <QSysInfo>

namespace shell {

QString versionText() {
  return QStringLiteral("Qt %1 on %2 Version 1.0").arg(QString::fromLatin1(qVersion()), QSysInfo::prettyProductName());
}

}  // namespace shell
