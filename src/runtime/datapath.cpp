/*
 * Turns the table path a form was designed with into the file to open: setDataPath replaces the
 * folder from the session's variables, then tableFile resolves that folder and looks the name up
 * in it, or throws.
 */
#include "runtime/datapath.h"

#include <filesystem>

#include "runtime/text.h"
#include "runtime/session.h"
#include "xbase/error.h"

namespace runtime {

std::string setDataPath(const std::string& designed, const std::string& cfsysdrv, const std::string& cfi) {
  if (isBlank(cfsysdrv) && isBlank(cfi)) return designed;
  // With "C:" and "\site\", "..\wo\jobs.dbf" becomes "C:\site\jobs.dbf". A path without a
  // backslash is taken whole as the file name.
  size_t slash = designed.rfind('\\');
  std::string file = alltrim(slash == std::string::npos ? designed : designed.substr(slash + 1));
  return alltrim(cfsysdrv) + alltrim(cfi) + file;
}

std::string tableFile(const runtime::Session& session, const std::string& designed) {
  std::string source = setDataPath(designed, session.text("cfsysdrv"), session.text("cfi"));
  for (char& c : source)
    if (c == '\\') c = '/';
  size_t slash = source.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  std::string dir = session.resolveFolder(folder);
  std::string found = runtime::Session::findFile(dir, name);
  if (found.empty()) {
    // A name given without its extension is the table of that name.
    if (name.find('.') == std::string::npos) found = runtime::Session::findFile(dir, name + ".dbf");
  }
  if (found.empty()) throw xbase::error(xbase::errc::not_found, "File '" + dir + name + "' does not exist.");
  return found;
}

}  // namespace runtime
