/*
 * Builds two sets of three sibling pickers over buexp and carries the chosen account into the
 * lookup's target. The first set is registered with Lookups; the second is shown by getbuex2
 * itself, which reads a folder from acctloc, opens the buexp found there under a free alias and
 * lets runChain pass from picker to picker over that one cursor. Without such a table getbuex2
 * turns to the registered getbuexp, and failing that to a message. Small guard structs close the
 * tables and reselect the caller's work area, also when an exception passes through.
 */
#include "resources/accountpickers.h"

#include <filesystem>

#include "lookups/pickerdialog.h"
#include "resources/pickerdefs.h"
#include "runtime/datapath.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace resources {

namespace {

using Columns = std::vector<std::pair<const char*, const char*>>;

constexpr const char* kCaption = "Select Budget Expenditure Account";
constexpr const char* kTitle = "Select Budget Account";

const std::pair<const char*, const char*> kCode{"code", "Account"}, kDesc{"desc", "Description"},
    kFund{"fund", "Fund"}, kType{"type", "Type"}, kUnenc{"unencumber", "Unencumbered"}, kA{"incola", "A"},
    kU{"incol", "U"};

// The three members of a family: by code, by description, by type.
struct Member {
  const char* name;
  const char* order;
  Columns columns;
};

// The sort buttons find their siblings by position, so members must hold three entries in the
// order code, description, type. The key is code in each of them, so a choice yields the account
// code however the list is sorted.
std::vector<lookups::PickerDef> family(const std::vector<Member>& members, const char* alias,
                                       std::vector<lookups::TargetRule> stems, bool activeOnly) {
  std::vector<lookups::PickerDef> out;
  for (const Member& m : members) {
    lookups::PickerDef p = pickerOf({m.name, kCaption, kTitle, "buexp.dbf", alias, m.order, "code"}, m.columns);
    if (activeOnly)
      p.filter = [](const xbase::Cursor& row, const lookups::LookupContext&) {
        return trimmedField(row, "acode") == "Y";
      };
    p.targets = stems;
    p.sortLabel = QStringLiteral("Sort by:");
    p.sortButtons = {{QStringLiteral("Description"), "desc", members[1].name},
                     {QStringLiteral("Type"), "type", members[2].name},
                     {QStringLiteral("Account"), "code", members[0].name}};
    out.push_back(std::move(p));
  }
  return out;
}

bool hasDotDot(const std::string& folder) {
  std::string part;
  // The added slash closes the last part, so that one is compared too: "acct\.." gives "acct" and
  // then "..". A folder named "a..b" passes, since only whole parts count.
  for (char c : folder + "/") {
    if (c == '/' || c == '\\') {
      if (runtime::alltrim(part) == "..") return true;
      part.clear();
    } else {
      part += c;
    }
  }
  return false;
}

// Tries the wanted name, then wanted_2, wanted_3 and so on, so a table already open under that
// alias is left alone.
std::string freeAlias(const xbase::DataSession& data, const std::string& wanted) {
  if (!data.used(wanted)) return wanted;
  for (int i = 2;; ++i)
    if (std::string a = wanted + "_" + std::to_string(i); !data.used(a)) return a;
}

// filesel of acctloc's first row; empty when the table has no rows or no such field.
std::string readFilesel(const lookups::LookupContext& ctx) {
  xbase::DataSession& data = *ctx.data;
  const std::string path = runtime::tableFile(*ctx.session, "acctloc.dbf");
  const std::string alias = freeAlias(data, "acctloc");
  xbase::Cursor& c = data.adopt(xbase::Table::open(path, {false, true}), alias);
  // Closes the table on every return and on an exception; the returned text is built before this
  // runs.
  struct Close {
    xbase::DataSession& d;
    std::string a;
    ~Close() { d.close(a); }
  } close{data, alias};
  c.goTop();
  const int i = c.fieldIndex("filesel");
  if (c.eof() || i < 0) return {};
  return c.get(i).str();
}

// The chain of getbuex2, getbuex3 and getbuex4 over the open table: each sets its own order
// when it opens; the one in which a row is chosen writes.
void runChain(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx,
              const std::string& popfield) {
  const std::vector<lookups::PickerDef> defs = accountingFolderPickers();
  std::string name = "getbuex2";
  // The bound ends the chain after 64 passes even if each one switches, with nothing written.
  for (int switches = 0; switches < 64; ++switches) {
    const lookups::PickerDef* def = nullptr;
    for (const lookups::PickerDef& d : defs)
      if (d.name == name) def = &d;
    if (!def) return;
    runtime::setOrder(view, def->order);
    view.goTop();
    lookups::PickerDialog dialog(*def, view, ctx.parent, &ctx, runtime::rtrim(popfield));
    if (set.runDialog)
      set.runDialog(dialog);
    else
      dialog.exec();
    switch (dialog.result()) {
      case lookups::PickerDialog::Result::Chosen:
        // At eof there is no row to take, as with an empty table, so nothing is written.
        if (!view.eof()) lookups::applyChoice(*def, view, popfield, ctx);
        return;
      case lookups::PickerDialog::Result::Cancelled:
      case lookups::PickerDialog::Result::Closed:
        return;
      case lookups::PickerDialog::Result::Switched:
        name = dialog.sibling();
        // Leaves only the switch statement; the loop then opens the sibling.
        break;
    }
  }
}

}  // namespace

std::vector<lookups::PickerDef> accountPickers() {
  using lookups::storesStem;
  return family({{"getbuexp", "code", {kCode, kDesc, kFund, kType, kUnenc, kA, kU}},
                 {"getexp2", "desc", {kDesc, kCode, kFund, kType, kUnenc, kA, kU}},
                 {"getexp3", "type", {kType, kCode, kDesc, kFund, kUnenc, kA, kU}}},
                "buexp2", {storesStem(2, "account"), storesStem(2, "code"), storesStem(2, "acct")}, true);
}

std::vector<lookups::PickerDef> accountingFolderPickers() {
  using lookups::storesStem;
  return family({{"getbuex2", "code", {kCode, kDesc, kFund, kType, kUnenc}},
                 {"getbuex3", "desc", {kDesc, kCode, kFund, kType, kUnenc}},
                 {"getbuex4", "type", {kType, kCode, kDesc, kFund, kUnenc}}},
                "buexp",
                {storesStem(2, "account"), storesStem(4, "act"), storesStem(3, "act"), storesStem(1, "ccode"),
                 storesStem(1, "ncode")},
                false);
}

std::optional<std::string> accountingFolder(const runtime::Session& session, const std::string& filesel) {
  std::string folder = runtime::rtrim(filesel);
  if (runtime::isBlank(folder)) return session.dataFolder();
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  // "D:\ACCT" becomes "D:\ACCT\" and fits. A folder of 50 characters is 51 with its backslash and
  // loses the last six, the backslash among them.
  folder = runtime::rtrim(folder.substr(0, std::min<size_t>(folder.size(), 45)));
  // Tested after the cut, so the check sees the same text that resolveFolder gets.
  if (hasDotDot(folder)) return std::nullopt;
  const std::string dir = session.resolveFolder(folder);
  std::error_code ec;
  // With the error code argument a path that cannot be examined counts as no directory instead of
  // throwing.
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

void getbuex2(const lookups::Lookups& set, const lookups::LookupContext& ctx, const std::string& popfield) {
  xbase::DataSession& data = *ctx.data;
  const int selected = data.selectedArea();
  // Declared before the table's guard and so destroyed after it: the table is closed first, then
  // the area selected on entry is selected again.
  struct Reselect {
    xbase::DataSession& d;
    int area;
    ~Reselect() { d.select(area); }
  } reselect{data, selected};
  std::optional<std::string> folder;
  try {
    folder = accountingFolder(*ctx.session, readFilesel(ctx));
  } catch (const xbase::error& e) {
    // The caller tested that acctloc is there; one that cannot be read names no folder.
    if (e.code() != xbase::errc::not_found) throw;
  }
  const std::string master = folder ? runtime::Session::findFile(*folder, "buexp.dbf") : std::string();
  if (!master.empty()) {
    const std::string alias = freeAlias(data, "buexp");
    xbase::Cursor& view = data.adopt(xbase::Table::open(master, {false, true}), alias);
    struct Close {
      xbase::DataSession& d;
      std::string a;
      ~Close() { d.close(a); }
    } close{data, alias};
    data.select(alias);
    runChain(set, view, ctx, popfield);
    return;
  }
  // Reached when no folder was accepted or it holds no buexp. The data location's own table then
  // serves, through a picker that shows active accounts only.
  if (runtime::Session::markerExists(ctx.session->dataFolder(), "buexp.dbf")) {
    set.openPicker("getbuexp", popfield, ctx);
    return;
  }
  ctx.session->notifier().wait(kAccountingLocationWrong, runtime::WaitKind::UntilKey);
}

void addAccountPickers(lookups::Lookups& set) {
  for (lookups::PickerDef& p : accountPickers()) set.addPicker(std::move(p));
  // The function holds set by reference, so set must stay alive at the same address for as long as
  // this can be called.
  set.addPickerProgram("getbuex2", [&set](const lookups::LookupContext& ctx, const std::string& popfield) {
    getbuex2(set, ctx, popfield);
  });
}

}  // namespace resources
