// The pickers over the road master (rdmast): by road name, section and route (getroad,
// getrdsec, getroute), and by snow route, subdivision, beginning and ending location (getsnrte,
// getsubd, getrdblc, getrdelc). Each is one definition of the generic picker, built from a
// small table of what differs between them: alias, order, title, columns, key, target rules.
//
// Their companion fields are one table per family, listing for each work record the caller's
// field names the family's pickers are keyed by (one slot per picker, none where a picker has no
// entry for that record) and the copies in order; a picker's entry leaves out the copy of its
// own key, which the target step has written already.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lookups/picker.h"

namespace locations {

// Copies of a chosen section into the caller's record.
struct SectionCopy {
  enum class When {
    Always,
    SectionHasIt,   // the section's value is not blank
    SectionAbove0,  // the section's number is greater than zero
    RecordBlank,    // the caller's own field is blank
    NotOrvex,       // the owner name does not begin "Orvex"
  };
  const char* to;    // the caller's field
  const char* from;  // the section's field
  When when = When::Always;
  unsigned onlyIn = ~0u;  // the slots (1 << slot) whose entries make this copy
};

template <size_t Slots>
struct RecordCopies {
  const char* alias;
  std::array<const char*, Slots> keyedBy;  // the caller's key field in each slot; nullptr: none
  std::vector<SectionCopy> copies;
};

// The entries of the picker in `slot`, whose key is the section's field `key`.
template <size_t Slots>
std::vector<lookups::CompanionEntry> sectionCompanions(const std::vector<RecordCopies<Slots>>& records, size_t slot,
                                                       const char* key);

// The seven pickers over rdmast.
std::vector<lookups::PickerDef> roadSectionPickers();     // getroad, getrdsec, getroute
std::vector<lookups::PickerDef> furtherSectionPickers();  // getsnrte, getsubd, getrdblc, getrdelc

namespace detail {

lookups::Assignment assignment(const std::string& alias, const SectionCopy& c);

}  // namespace detail

template <size_t Slots>
std::vector<lookups::CompanionEntry> sectionCompanions(const std::vector<RecordCopies<Slots>>& records, size_t slot,
                                                       const char* key) {
  std::vector<lookups::CompanionEntry> out;
  for (const RecordCopies<Slots>& r : records) {
    if (!r.keyedBy[slot]) continue;
    std::vector<lookups::Assignment> as;
    for (const SectionCopy& c : r.copies) {
      if (std::string(c.from) == key || !(c.onlyIn & (1u << slot))) continue;
      as.push_back(detail::assignment(r.alias, c));
    }
    out.push_back(lookups::companionOf(std::string(r.alias) + "." + r.keyedBy[slot], std::move(as)));
  }
  return out;
}

}  // namespace locations
