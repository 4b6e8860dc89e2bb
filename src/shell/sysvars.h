// What System Variables (sysvarl) does with the configuration, apart from its window: the edit
// copies it works on, the folder rule of the Data Location, and Confirm's writing of the
// variables, the marker files and control.mem. Nothing but the five fields edited in place
// reaches the run's variables before Confirm, and nothing reaches the disk.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/session.h"
#include "xbase/cursor.h"

namespace shell {

inline constexpr size_t kFolderWidth = 45;

struct SysVarsCopies {
  // mcfb1 ... mcfz1 and mcfbakdrv1 by the variable they copy ("cfb" -> its copy), padded to 45.
  std::map<std::string, std::string> folders;
  std::string city, state, zip, twp;  // padded to 20, 2, 12, 3
  std::string vqm, matp, eqpp;        // as stored (three blanks when missing)
  xbase::Decimal pctfb, pctloh, pctmoh;
  // What the five fields edited in place hold; applyInPlace gives it to the run at once.
  std::string addr1, addr2, phone, fax, invloc;
  size_t addr1Width = 0, addr2Width = 0;
  bool addmatm = false;    // addmatm.fxp in the site marker folder when the form opened
  bool maximized = false;  // maxk.fxp in the program folder
  bool capsLock = false;   // capslock.fxp in the program folder
};

// Opening steps 1 to 4: the copies and the three switches as the session and the folders stand.
SysVarsCopies makeSysVarsCopies(const runtime::Session& s);

// The folder rule: the entry without trailing blanks, ending in exactly one separator ("\"
// added, or "/" when the entry uses only "/"); an empty entry gives "\". An entry of the full
// 45 characters keeps every character and gets its separator as the 46th.
std::string storedFolder(const std::string& entry);

struct ConfirmOutcome {
  bool saved = false;                 // control.mem written
  std::vector<std::string> problems;  // what could not be done, for the user
};

// Confirm, steps 1 to 8: the Data Location into the eleven folder variables, the other copies
// into their variables, the marker files, Caps Lock (through `capsLock`), control.mem.
ConfirmOutcome confirmSysVars(runtime::Session& s, const SysVarsCopies& c,
                              const std::function<void(bool)>& capsLock);

// The five fields edited in place (cfaddr1, cfaddr2, cfphone, cffax, cfinvloc) into their
// variables, as typed: a variable the run lacks is made only for a value that is not blank.
void applyInPlace(runtime::Session& s, const SysVarsCopies& c);

// Step 9: the entered last work order number into the buffered row of lnumber, committed
// without forcing it over another user's change. On a conflict the entry is dropped and the
// user is told. True when nothing failed.
bool commitLastWorkOrder(runtime::Session& s, xbase::Cursor& lnumber, const std::string& entered);

}  // namespace shell
