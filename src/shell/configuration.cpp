#include "configuration.h"

#include "runtime/text.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

using xbase::Value;

namespace {

std::string makeSiteHint() {
  return "Make a site with tools/mksite FOLDER (or tools/mksite --demo) and start the program "
         "in that folder.";
}

}  // namespace

void applyConfigurationDefaults(runtime::Session& s) {
  struct Blank {
    const char* name;
    size_t width;
  };
  static const Blank blanks[] = {{"cfinvloc", 10}, {"cfcity", 20}, {"cfstate", 2}, {"cfzip", 12},
                                 {"cftwp", 3},     {"cfvqm", 3},   {"cfmatp", 3},  {"cfeqpp", 3}};
  for (const auto& b : blanks)
    if (!s.vars().has(b.name)) s.setText(b.name, std::string(b.width, ' '));
  for (const char* n : {"cfpctfb", "cfpctloh", "cfpctmoh"})
    if (!s.vars().has(n)) s.setNumber(n, xbase::Decimal());
}

std::optional<std::string> restoreConfiguration(runtime::Session& s) {
  const std::string folder = s.currentFolder();
  std::string path = runtime::Session::findFile(folder, kControlFile);
  if (path.empty())
    return "The configuration file " + folder + kControlFile + " is missing.\n" + makeSiteHint();
  xbase::MemFile file;
  try {
    file = xbase::MemFile::load(path);
  } catch (const xbase::error& e) {
    return std::string("The configuration file cannot be read: ") + e.what() + "\n" + makeSiteHint();
  }
  s.vars().restore(file);
  s.setControlFile(file);

  std::string missing;
  for (const char* n : kFolderVariables) {
    const Value* v = s.vars().get(n);
    if (!v || v->type() != Value::Type::Character) {
      missing += missing.empty() ? n : std::string(", ") + n;
      continue;
    }
    std::string trimmed = runtime::rtrim(v->str());
    if (trimmed != v->str()) s.setText(n, trimmed);
  }
  applyConfigurationDefaults(s);
  s.setText("curapp", kModuleLetter);
  s.setDate("cfsysdate", runtime::todayJulian());
  if (!missing.empty())
    return "The configuration file " + path + " lacks the folder variable" +
           (missing.find(',') != std::string::npos ? "s " : " ") + missing +
           ", which the start needs.\n" + makeSiteHint();
  return std::nullopt;
}

void saveConfiguration(runtime::Session& s) {
  xbase::MemFile out = s.vars().saveLike("cf", s.controlFile());
  std::string path = runtime::Session::findFile(s.currentFolder(), kControlFile);
  if (path.empty()) path = s.inCurrentFolder(kControlFile);
  out.save(path);
  s.setControlFile(std::move(out));  // what is now on disk is the base of the next save
}

}  // namespace shell
