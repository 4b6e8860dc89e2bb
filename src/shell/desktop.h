// Opening a written file (a spreadsheet) with the desktop's program for its kind. When the
// desktop names no program for it, or the program cannot be started, the user is told in a
// message box where the file is, rather than only on the console.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "runtime/notifier.h"

namespace shell {

// The desktop's program for the file's kind as xdg-mime names it (its .desktop entry); "" when
// none is set, "?" when xdg-mime cannot be asked (the desktop is then asked directly).
QString desktopHandler(const QString& path);

// Opens `path` with `open` (QDesktopServices by default); false, after the message, when no
// program can open it.
bool openWithDesktop(const std::string& path, runtime::Notifier& n,
                     const std::function<bool(const QString&)>& open = {});

// "No program on this computer opens <name>. The file was written as <path>."
std::string noProgramText(const std::string& path);

}  // namespace shell
