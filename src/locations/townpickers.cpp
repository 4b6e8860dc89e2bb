/*
 * Each picker is filled in as a PickerTable (table, alias, order, columns, key) and turned into a
 * PickerDef by pickerOf, together with its companion entries. A companion entry is keyed by the
 * target field and lists further columns of the chosen row to copy beside the key, so one picker
 * serves many forms. The two customer sort siblings share a builder, because they must agree on
 * everything but order and columns.
 */
#include "locations/townpickers.h"

#include "locations/pickertable.h"

namespace locations {

namespace {

constexpr const char* kCustomersMissing = "A/R Customer File not found";

// City fields of the records the mail route picker knows, each with the fields that receive
// the city's state, zip code, mail route and township (nullptr: not written).
struct CityRecord {
  // The full alias and field name the lookup was called for; it selects the row of the table.
  const char* target;
  // Only hinv.city has a field for this, so it is null in the other rows.
  const char* mail;
  const char* state;
  const char* zip;
  // The field need not be called twp: zname keeps the township in zname.unit.
  const char* twp;
};

// Turns the table into one companion entry per city field. Permits has two rows because it holds
// two addresses: permits.ccity fills cstate and czip and leaves state and zip alone.
std::vector<lookups::CompanionEntry> cityCompanions() {
  const CityRecord records[] = {
      {"hinv.city", "hinv.mail", "hinv.state", "hinv.zip", "hinv.twp"},
      {"zlog.city", nullptr, "zlog.state", "zlog.zip", "zlog.twp"},
      {"zname.city", nullptr, "zname.state", "zname.zip", "zname.unit"},
      {"rm3head.city", nullptr, "rm3head.state", "rm3head.zip", "rm3head.twp"},
      {"town.city", nullptr, "town.state", "town.zip", nullptr},
      {"vemdept.city", nullptr, "vemdept.state", "vemdept.zipcode", nullptr},
      {"vjob.city", nullptr, "vjob.state", "vjob.zip", nullptr},
      {"vjobout.city", nullptr, "vjobout.state", "vjobout.zip", nullptr},
      {"ttranpay.city", nullptr, "ttranpay.state", "ttranpay.zip", nullptr},
      {"townr.city", nullptr, "townr.state", "townr.zip", nullptr},
      {"rinvloc.city", nullptr, "rinvloc.state", "rinvloc.zip", nullptr},
      {"permits.city", nullptr, "permits.state", "permits.zip", nullptr},
      {"permits.ccity", nullptr, "permits.cstate", "permits.czip", nullptr},
  };
  std::vector<lookups::CompanionEntry> out;
  for (const CityRecord& r : records) {
    std::vector<lookups::Assignment> as;
    // Pairs each receiving field with its source column in mail; the mail route itself is in
    // tabval. For town.city the first and last are null, leaving town.state from state and
    // town.zip from zip.
    const std::pair<const char*, const char*> copies[] = {
        {r.mail, "tabval"}, {r.state, "state"}, {r.zip, "zip"}, {r.twp, "twp"}};
    // The null test has to come before the assignment is built, since a null pointer must not
    // become a field name.
    for (const auto& [to, from] : copies)
      if (to) as.push_back({to, from});
    out.push_back(lookups::companionOf(r.target, std::move(as)));
  }
  return out;
}

// Settings common to gettwpr and gettwpr2; the caller still has to set the columns.
PickerTable customers(const char* name, const char* alias, const char* order) {
  PickerTable t;
  t.name = name;
  t.caption = "Select A/R Identifier";
  t.titleLabel = t.caption;
  t.table = "townr.dbf";
  t.alias = alias;
  t.order = order;
  t.notFound = kCustomersMissing;
  t.key = "unit";
  t.stems = {{2, "rtwp"}, {2, "unit"}, {1, "billto"}};
  t.sortLabel = QStringLiteral("Sort by:");
  // Each button names an order and the picker that lists in it, so these names and orders must
  // match those passed in by townshipPickers.
  t.sortButtons = {{QStringLiteral("A/R Identifier"), "tunit", "gettwpr"},
                   {QStringLiteral("Company Name"), "tname", "gettwpr2"}};
  return t;
}

}  // namespace

std::vector<lookups::PickerDef> townshipPickers() {
  std::vector<lookups::PickerDef> out;

  PickerTable twp;
  twp.name = "gettwp";
  twp.caption = twp.titleLabel = "Select Township";
  twp.table = "town.dbf";
  twp.alias = "town";
  twp.order = "tname";
  twp.notFound = "Township File not found";
  twp.columns = {{"unit", "Township"}, {"tname", ""}, {"city", "City"}, {"state", "State"}, {"zip", "Zip"}};
  twp.key = "unit";
  twp.stems = {{1, "unit"}, {2, "unit"}, {3, "unit"}, {2, "twp"}};
  // For oh1.unit the city field takes the township's name (tname), not its city column; mail.twp
  // takes the real city, state and zip.
  out.push_back(pickerOf(twp, {lookups::companionOf("oh1.unit", {{"oh1.city", "tname"}}),
                               lookups::companionOf("mail.twp", {{"mail.city", "city"},
                                                                 {"mail.state", "state"},
                                                                 {"mail.zip", "zip"}})}));

  PickerTable city;
  city.name = "getcity";
  city.caption = "Select Mail Route";
  city.titleLabel = "Select Mail Route (by City)";
  city.table = "mail.dbf";
  city.alias = "mail";
  city.order = "city";
  city.notFound = "Mail Routes File not found";
  city.columns = {{"city", "City"}, {"tabval", "Mail Route"}, {"state", "State"}, {"zip", "Zip"}, {"twp", "Twp"}};
  city.key = "city";
  city.stems = {{2, "city"}};
  out.push_back(pickerOf(city, cityCompanions()));

  PickerTable byId = customers("gettwpr", "townr2", "tunit");
  byId.columns = {{"unit", "A/R ID"}, {"tname", ""}, {"balance", "Current Balance"}};
  out.push_back(pickerOf(byId, {}));
  PickerTable byName = customers("gettwpr2", "townr2", "tname");
  byName.columns = {{"tname", "A/R NAME"}, {"unit", "A/R ID"}, {"balance", "Current Balance"}};
  out.push_back(pickerOf(byName, {}));

  // Unlike its two siblings this one returns the company name, not the identifier, and has no sort
  // buttons.
  PickerTable names;
  names.name = "gettwprn";
  names.caption = names.titleLabel = "Select A/R Company Name";
  names.table = "townr.dbf";
  names.alias = "townr";
  names.notFound = kCustomersMissing;
  names.columns = {{"tname", ""}, {"unit", "A/R ID"}};
  names.key = "tname";
  names.stems = {{2, "tnam"}};
  out.push_back(pickerOf(names, {}));
  return out;
}

}  // namespace locations
