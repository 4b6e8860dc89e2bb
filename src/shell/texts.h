// The shell's texts: the application's fixed names (kept in runtime/, for the programs' messages
// too) and the version line of the About box.
#pragma once

#include <QString>
#include <string>

#include "runtime/appnames.h"
#include "runtime/text.h"

namespace shell {

using runtime::kCaption;
using runtime::kCompany;
using runtime::kFeatureNotAvailable;
using runtime::kModuleLetter;
using runtime::kModuleName;
using runtime::kReleaseDate;

// "… Version 1.0", naming the run-time platform.
QString versionText();

inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace shell
