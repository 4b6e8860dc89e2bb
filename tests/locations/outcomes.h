// The dispatcher tests' cases: a name, the configuration and caller's variables, the sibling
// tables present in the data location -> the outcome (the picker or assigner that runs, the
// notice shown, or nothing at all).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/formsite.h"
#include "lookups/dispatcher.h"

namespace lookups {
// Outcomes in failure messages.
inline void PrintTo(const Outcome& x, std::ostream* o) { *o << int(x.kind) << ":" << x.text; }
}  // namespace lookups

namespace dispatchtest {

using lookups::Outcome;

inline Outcome picker(const char* n) { return Outcome{Outcome::Kind::Picker, n}; }
inline Outcome assigner(const char* n) { return Outcome{Outcome::Kind::Assigner, n}; }
inline Outcome notice(const char* t) { return Outcome{Outcome::Kind::Notice, t}; }
inline Outcome nothing() { return Outcome{Outcome::Kind::Nothing, ""}; }

struct Case {
  const char* name;
  std::vector<std::pair<const char*, const char*>> vars;  // variable, text
  std::vector<const char*> files;                         // tables in the data location
  Outcome outcome;
};

// Every case on one site: the variables any case names are blank unless the case sets them,
// and only the case's tables are in the data location (an empty file is enough for the test).
inline void check(const lookups::DispatcherDef& d, const std::vector<Case>& cases) {
  formtest::Site site;
  std::set<std::string> vars, files;
  for (const Case& c : cases) {
    for (const auto& v : c.vars) vars.insert(v.first);
    for (const char* f : c.files) files.insert(f);
  }
  for (const Case& c : cases) {
    for (const std::string& v : vars) site.session.setText(v, "");
    for (const auto& [v, t] : c.vars) site.session.setText(v, t);
    for (const std::string& f : files) std::filesystem::remove(site.data() + "/" + f + ".DBF");
    for (const char* f : c.files) testutil::writeFile(site.data() + "/" + f + ".DBF", "");
    EXPECT_EQ(lookups::resolve(d, c.name, site.session), c.outcome)
        << d.name << " \"" << c.name << "\" " << ::testing::PrintToString(c.vars) << " "
        << ::testing::PrintToString(c.files);
  }
}

}  // namespace dispatchtest
