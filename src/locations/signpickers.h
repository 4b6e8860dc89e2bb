// The sign pickers: one sort family over the sign table as sign2 (getsignid by internal
// identifier, getsignrd by road name, getsignrt by route, getsignno by sign number, getsignmu by
// legend code), listing the active signs (an identifier, and not a history copy) in twelve
// columns. A record that refers to a sign receives its internal identifier; only selection
// variables known by their names receive the user's sign number or the legend code (the choice
// table below, tested in its order).
//
// "Add NEW Sign" takes the next identifier from the counter first: when none can be taken (the
// row held by another user past the retry time, the counter missing) no sign is added and the
// picker stays open. Otherwise the new sign is stored at once with its identifier, the working
// date and what the calling record says of the place, the sign record form (adsign) opens on it,
// and when that closes the identifier goes into the calling record and the picker closes. A right
// click opens the sign record form on the highlighted sign and the picker stays open.
#pragma once

#include <vector>

#include "lookups/lookups.h"
#include "runtime/counters.h"

namespace locations {

// One test of the choice table: the characters of the target name from `from` (1-based) are
// `text`; the sign's `value` is written into the field the target names (`intoField`) or stored
// into the variable. A name that passes none: sign_id into the field.
struct SignChoice {
  int from;
  const char* text;
  const char* value;
  bool intoField;
};
const std::vector<SignChoice>& signChoices();

// The five pickers; their "Add NEW Sign" and right click open adsign through `set`, and take
// the identifier with `retry`.
std::vector<lookups::PickerDef> signPickers(const lookups::Lookups& set, const runtime::LockRetry& retry = {});

// "Add NEW Sign" over the picker's view for the target; true when a sign was added (and the
// picker closes).
bool addNewSign(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx,
                const std::string& target, const runtime::LockRetry& retry = {});

}  // namespace locations
