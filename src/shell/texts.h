// The application's fixed names.
#pragma once

#include <QString>
#include <string>

#include "runtime/text.h"

namespace shell {

inline constexpr const char* kCaption = "Hollowmere 9.0 by Quillfen, Inc.";
inline constexpr const char* kCompany = "Quillfen, Inc.";
inline constexpr const char* kModuleName = "ROADWORK";
inline constexpr const char* kModuleLetter = "L";
inline constexpr const char* kReleaseDate = "02/08/24";
inline constexpr const char* kFeatureNotAvailable = "Feature not available.";

// "… Version 1.0", naming the run-time platform.
QString versionText();

inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace shell
