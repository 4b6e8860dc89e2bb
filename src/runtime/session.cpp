/*
 * Builds the state a run works in: start-up settings, a default data session made from them, and
 * an absolute base folder against which configured folders are resolved. Typed reads look a name
 * up in the variables and fall back when it is missing or of another type. Folder texts end in
 * '/', so a file name can be appended directly.
 */
#include "session.h"

#include <ctime>
#include <filesystem>

#include "xbase/file.h"

namespace runtime {

namespace fs = std::filesystem;

xbase::Settings startupSettings() {
  xbase::Settings s;
  s.multiLocks = true;
  s.reprocess = 0;
  s.century = true;
  s.exclusive = false;
  s.confirm = false;
  s.safety = false;
  s.deleted = true;
  s.exact = true;
  s.fixed = true;
  s.decimals = 2;
  s.escape = false;
  s.cpDialog = false;
  s.strictDate = 0;
  s.reportBehavior = 80;
  s.carry = false;
  s.nearSeek = false;
  return s;
}

int32_t todayJulian() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0; only the day is already 1-based.
  return xbase::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

namespace {

std::string withSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

// Members are built in declaration order, so settings_ must stay declared before defaultData_,
// which reads it here.
Session::Session(Notifier& notifier, std::string currentFolder)
    : notifier_(&notifier),
      registry_(*this),
      settings_(startupSettings()),
      defaultData_(std::make_unique<xbase::DataSession>(settings_)) {
  std::error_code ec;
  fs::path p = currentFolder.empty() ? fs::current_path(ec) : fs::absolute(currentFolder, ec);
  currentFolder_ = withSlash(p.lexically_normal().string());
}

std::string Session::text(std::string_view name) const {
  const xbase::Value* v = vars_.get(name);
  return v && v->type() == xbase::Value::Type::Character ? v->str() : std::string();
}

xbase::Decimal Session::number(std::string_view name) const {
  const xbase::Value* v = vars_.get(name);
  return v && v->isNumeric() && !v->isBlank() ? v->asDecimal() : xbase::Decimal();
}

int32_t Session::date(std::string_view name) const {
  const xbase::Value* v = vars_.get(name);
  return v && v->type() == xbase::Value::Type::Date ? v->julian() : 0;
}

bool Session::logical(std::string_view name) const {
  const xbase::Value* v = vars_.get(name);
  return v && v->type() == xbase::Value::Type::Logical && v->asLogical();
}

void Session::applySettings(const xbase::Settings& s) {
  settings_ = s;
  // Data sessions already handed out by newDataSession() keep the settings they were made with.
  defaultData_->settings() = s;
}

std::string Session::resolveFolder(std::string_view configured) const {
  std::string p = xbase::normalizeSeparators(configured);
  while (!p.empty() && p.back() == ' ') p.pop_back();
  fs::path path(p);
  if (!path.is_absolute()) path = fs::path(currentFolder_) / path;
  // From "/srv/app/", the text "..\data " becomes "/srv/data" here.
  std::string norm = path.lexically_normal().string();
  while (norm.size() > 1 && norm.back() == '/') norm.pop_back();
  std::error_code ec;
  // The search without regard to case runs only when the exact spelling is no directory. A folder
  // found neither way is returned as spelt, so the result does not prove that it exists.
  if (!fs::is_directory(norm, ec)) {
    std::string found = xbase::findFileNoCase(norm);
    if (!found.empty() && fs::is_directory(found, ec)) norm = found;
  }
  return withSlash(norm);
}

std::string Session::findFile(const std::string& folder, std::string_view name) {
  return xbase::findFileNoCase(withSlash(folder) + std::string(name));
}

}  // namespace runtime
