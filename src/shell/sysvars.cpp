/*
 * Reads the configuration into edit copies and writes those copies back. makeSysVarsCopies looks
 * at the variables and marker files without changing them. confirmSysVars goes the other way in a
 * fixed order: variables first, then the markers, whose folders depend on those variables, and the
 * saved configuration last. A marker or a save that fails becomes a text for the user and does not
 * undo the steps before it. commitLastWorkOrder stands apart, since its value lives in a table row
 * and not in a variable.
 */
#include "sysvars.h"

#include <filesystem>
#include <fstream>

#include "runtime/text.h"
#include "shell/configuration.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Each name serves both as the variable read and as the key in the folders map, so confirmSysVars
// can fetch "cfi" and "cfbakdrv" with at(), which throws when a key is absent.
const char* const kFolderCopies[] = {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu", "cff",
                                     "cft", "cfm", "cfv", "cfz", "cfbakdrv"};

// The width is a minimum: a 10-character value is padded to 45, while one of 50 characters keeps
// all 50 because the larger of the two sizes is passed on.
std::string widthOf(const runtime::Session& s, const char* name, size_t width) {
  return runtime::padTo(s.text(name), std::max(width, s.text(name).size()));
}

// Puts a marker in `folder` (a copy of fxpcopy.exe of the data location, or an empty file when
// that is missing: only the marker's presence is read) or takes it away.
void setMarker(const std::string& folder, const char* name, bool want, const std::string& dataFolder,
               std::vector<std::string>& problems) {
  // The path found here is the one removed further down, not folder + name. The folder must
  // already end in a separator, because the name is simply appended to it.
  std::string existing = runtime::Session::findFile(folder, name);
  std::error_code ec;
  if (want) {
    // A marker that is already there is left untouched, so confirming twice does not copy it
    // again.
    if (!existing.empty()) return;
    std::string target = folder + name;
    std::string source = runtime::Session::findFile(dataFolder, "fxpcopy.exe");
    // Opening the stream is enough to create the empty file. That branch leaves ec clear, so its
    // failure is reported without a system reason.
    bool ok = source.empty() ? static_cast<bool>(std::ofstream(target, std::ios::binary))
                             : fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (!ok || ec)
      problems.push_back(std::string("The marker file ") + name + " could not be made in " + folder +
                         (ec ? ": " + ec.message() : std::string()));
  } else if (!existing.empty() && !fs::remove(existing, ec)) {
    problems.push_back(std::string("The marker file ") + existing + " could not be removed: " + ec.message());
  }
}

}  // namespace

SysVarsCopies makeSysVarsCopies(const runtime::Session& s) {
  SysVarsCopies c;
  for (const char* v : kFolderCopies) c.folders[v] = widthOf(s, v, kFolderWidth);
  c.city = runtime::padTo(s.text("cfcity"), 20);
  c.state = runtime::padTo(s.text("cfstate"), 2);
  c.zip = runtime::padTo(s.text("cfzip"), 12);
  c.twp = runtime::padTo(s.text("cftwp"), 3);
  // Asks whether the variable exists, not whether it is blank: a stored empty text stays empty,
  // and just a missing variable gives three blanks.
  auto orBlanks = [&](const char* n) { return s.vars().get(n) ? s.text(n) : std::string(3, ' '); };
  c.vqm = orBlanks("cfvqm");
  c.matp = orBlanks("cfmatp");
  c.eqpp = orBlanks("cfeqpp");
  c.pctfb = s.number("cfpctfb");
  c.pctloh = s.number("cfpctloh");
  c.pctmoh = s.number("cfpctmoh");
  c.addr1 = s.text("cfaddr1");
  c.addr2 = s.text("cfaddr2");
  // The widths at opening are kept because typing changes the length of the copy; applyInPlace
  // pads back to them. Zero means there was nothing to measure.
  c.addr1Width = c.addr1.size();
  c.addr2Width = c.addr2.size();
  c.phone = runtime::padTo(s.text("cfphone"), std::max<size_t>(40, s.text("cfphone").size()));
  c.fax = runtime::padTo(s.text("cffax"), std::max<size_t>(40, s.text("cffax").size()));
  c.invloc = runtime::padTo(s.text("cfinvloc"), 10);
  const std::string program = s.programFolder();
  c.capsLock = runtime::Session::markerExists(program, "capslock.fxp");
  // addmatm.fxp is looked for where the worksheet posting reads it: cfsysdrv + cfsysdir + cfi.
  c.addmatm = runtime::Session::markerExists(s.siteMarkerFolder(), "addmatm.fxp");
  c.maximized = runtime::Session::markerExists(program, "maxk.fxp");
  return c;
}

// For example, "C:\DATA\\" followed by blanks loses the blanks, then one of the two closing
// separators, and is stored as "C:\DATA\".
std::string storedFolder(const std::string& entry) {
  std::string t = runtime::rtrim(entry);
  auto isSep = [](char ch) { return ch == '\\' || ch == '/'; };
  while (t.size() > 1 && isSep(t.back()) && isSep(t[t.size() - 2])) t.pop_back();
  // This test must come before the next one, since back() on an empty string is undefined.
  if (t.empty()) return "\\";
  // "/srv/data" becomes "/srv/data/", but "C:/a\b" and a bare "data" get a backslash, as the slash
  // is chosen just when it is the sole kind present.
  if (!isSep(t.back()))
    t += (t.find('/') != std::string::npos && t.find('\\') == std::string::npos) ? '/' : '\\';
  return t;
}

ConfirmOutcome confirmSysVars(runtime::Session& s, const SysVarsCopies& c,
                              const std::function<void(bool)>& capsLock) {
  ConfirmOutcome out;
  // Steps 1 and 2: the Data Location goes into every folder copy, then into the variables.
  const std::string location = c.folders.at("cfi");
  // The separator rule is applied here and not to the copy, so c keeps what was entered.
  for (const char* v : kDataLocationVariables) s.setText(v, storedFolder(location));
  // Step 3: the backup folder as it was.
  s.setText("cfbakdrv", runtime::rtrim(c.folders.at("cfbakdrv")));
  // Step 4.
  s.setText("cfvqm", c.vqm);
  s.setText("cfcity", c.city);
  s.setText("cfstate", c.state);
  s.setText("cfzip", c.zip);
  s.setText("cftwp", c.twp);
  s.setText("cfmatp", c.matp);
  s.setText("cfeqpp", c.eqpp);
  s.setNumber("cfpctfb", c.pctfb);
  s.setNumber("cfpctloh", c.pctloh);
  s.setNumber("cfpctmoh", c.pctmoh);
  // The in-place fields are written once more so that the save below includes them even if the
  // caller has not applied them itself.
  applyInPlace(s, c);

  // Steps 5 to 7: the marker files, each in the folder its readers look in, as the folders now
  // stand; a new marker is a copy of fxpcopy.exe of the data location.
  const std::string data = s.dataFolder();
  const std::string program = s.programFolder();
  setMarker(s.siteMarkerFolder(), "addmatm.fxp", c.addmatm, data, out.problems);
  setMarker(program, "maxk.fxp", c.maximized, data, out.problems);
  setMarker(program, "capslock.fxp", c.capsLock, data, out.problems);
  // The switch may be an empty function. It is called even when the marker could not be written,
  // so the keyboard state follows the form in any case.
  if (capsLock) capsLock(c.capsLock);

  // Step 8.
  try {
    // Has to follow all the assignments above, as it is given nothing but the session. If it
    // throws, saved stays false while the variables and markers keep their new state.
    saveConfiguration(s);
    out.saved = true;
  } catch (const xbase::error& e) {
    out.problems.push_back(std::string("The configuration could not be saved: ") + e.what());
  }
  // The problems list can hold marker failures although saved is true, so callers need to look at
  // both.
  return out;
}

void applyInPlace(runtime::Session& s, const SysVarsCopies& c) {
  auto keep = [&](const char* name, const std::string& value) {
    // With no cfphone variable, a phone copy of 40 blanks trims to nothing and creates none. Once
    // the variable exists, blanks are written too, which is how a user clears it.
    if (s.vars().has(name) || !runtime::rtrim(value).empty()) s.setText(name, value);
  };
  // An address that opened 30 wide and is cut to 12 characters is padded to 30 again; one typed to
  // 35 stays 35. With a width of zero the text goes in as typed.
  keep("cfaddr1", c.addr1Width ? runtime::padTo(c.addr1, std::max(c.addr1Width, c.addr1.size())) : c.addr1);
  keep("cfaddr2", c.addr2Width ? runtime::padTo(c.addr2, std::max(c.addr2Width, c.addr2.size())) : c.addr2);
  keep("cfphone", c.phone);
  keep("cffax", c.fax);
  // Does not go through keep, so this variable is set even when the entry is blank.
  s.setText("cfinvloc", runtime::padTo(c.invloc, 10));
}

bool commitLastWorkOrder(runtime::Session& s, xbase::Cursor& lnumber, const std::string& entered) {
  const int field = lnumber.fieldIndex("lstwonum");
  // A table without the field has nowhere to store the number, which counts as nothing to do and
  // not as a failure.
  if (field < 0) return true;
  try {
    // With no current row, a blank entry must not create one; a real number gets a new row first,
    // because replace needs a row to work on.
    if (lnumber.recCount() == 0 || lnumber.eof()) {
      if (runtime::rtrim(entered).empty()) return true;
      lnumber.appendBlank();
    }
    // Trailing blanks are ignored in the comparison, so "1234" against a padded "1234  " leaves
    // the row unchanged and nothing pending to commit.
    if (runtime::rtrim(lnumber.get(field).str()) != runtime::rtrim(entered))
      lnumber.replace(field, xbase::Value::character(entered));
    if (!lnumber.hasPending()) return true;
    xbase::CommitResult r = lnumber.tableUpdate(true, false);
    if (r.ok) return true;
    // Without the revert the refused value would stay buffered and be tried again at the next
    // update.
    lnumber.tableRevert(true);
    std::string text;
    // A failed result may carry no details. The conditional then yields an empty failure, and the
    // const reference keeps that temporary alive to the end of the block.
    const auto& f = r.failures.empty() ? xbase::CommitFailure{} : r.failures.front();
    if (f.reason == xbase::CommitFailure::Reason::Changed)
      text = "Data has been changed by another user.\nThe Last Work Order Number entered was not saved.";
    else if (f.reason == xbase::CommitFailure::Reason::InUse)
      text = "Failed to update table: Record in use by another user";
    else
      text = "Failed to update table: " + f.message;
    s.notifier().message(text, kCaption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
  } catch (const xbase::error& e) {
    // An exception can come after the row was appended or changed, so the buffer is dropped here
    // as well.
    lnumber.tableRevert(true);
    s.notifier().message(std::string("Failed to update table: ") + e.what(), kCaption,
                         runtime::Icon::Exclamation, runtime::Buttons::Ok);
  }
  return false;
}

}  // namespace shell
