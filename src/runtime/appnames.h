// The application's fixed names: the caption of its message boxes, the company, the module.
#pragma once

namespace runtime {

inline constexpr const char* kCaption = "Hollowmere 9.0 by Quillfen, Inc.";
inline constexpr const char* kCompany = "Quillfen, Inc.";
inline constexpr const char* kModuleName = "ROADWORK";
inline constexpr const char* kModuleLetter = "L";
inline constexpr const char* kReleaseDate = "02/08/24";
inline constexpr const char* kFeatureNotAvailable = "Feature not available.";

}  // namespace runtime
