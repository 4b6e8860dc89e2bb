/*
 * Defines the township form as data, supplies two lookup dispatchers and constructs the form from
 * them. The definition names the dispatcher poptown for F10, and townDispatcher describes what
 * that name opens for which field. The constructor hands the definition to MasterForm first and
 * only then adjusts the controls built from it.
 */
#include "roads/qftown.h"

#include "lookups/lookupkey.h"
#include "roads/fielddefs.h"

namespace roads {

using formclasses::FieldDef;
using fields::text;

namespace {

const QString kPickHint = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select");

}  // namespace

formclasses::FormDef qftownForm() {
  formclasses::FormDef d;
  d.name = "qftown";
  d.caption = QStringLiteral("TOWN");
  d.title = QStringLiteral("Township Master File");
  d.tables = {{"town", "..\\..\\ZUVM\\DATA\\town.dbf", ""}};
  d.mainAlias = "town";
  // City is built ahead of the list because it needs a status text, which the other fields do not
  // get.
  FieldDef city = text("town.city", "City:");
  city.status = kPickHint;
  // In the masks "!" turns a letter into a capital, so unit and state codes are entered in upper
  // case.
  d.items() = {text("town.unit", "Township I.D.:", QStringLiteral("!!!")),
               text("town.tname", "Township Name:"),
               text("town.fname", "First Name:"),
               text("town.lname", "Last Name:"),
               text("town.ad1", "Address 1:"),
               text("town.ad2", "Address 2:"),
               city,
               text("town.state", "State:", QStringLiteral("!!")),
               text("town.zip", "Zip:"),
               text("town.phone", "Phone Number:", QStringLiteral("999-999-9999")),
               text("town.fax", "Fax Number:", QStringLiteral("999-999-9999")),
               text("town.fedid", "Federal I.D.:"),
               text("town.balance", "Balance:", QStringLiteral("999,999,999.99")),
               text("town.meetp", "Meeting Place:"),
               text("town.meett", "Meeting Time:"),
               text("town.meetd", "Meeting Day:"),
               text("town.comments", "Comments:"),
               text("town.mcode", "Select Code:"),
               fields::memo("town.notes", "Notes:")};
  // poptown, not while viewing, and only from a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("poptown", true, true);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

// Built at the first call and kept until the program ends, so callers may hold the reference.
const lookups::DispatcherDef& townDispatcher() {
  static const lookups::DispatcherDef d{
      "poptown",
      {lookups::exact({"town.city"}, lookups::opens("getcity")), lookups::stem(1, "unit", lookups::opens("gettwp")),
       lookups::stem(2, "unit", lookups::opens("gettwp"))}};
  return d;
}

// Differs from townDispatcher in its pickers and in having an entry for tnam instead of one for
// the city.
const lookups::DispatcherDef& townCustomerDispatcher() {
  static const lookups::DispatcherDef d{
      "poptownr",
      {lookups::stem(1, "unit", lookups::opens("gettwpr")), lookups::stem(2, "unit", lookups::opens("gettwpr")),
       lookups::stem(2, "tnam", lookups::opens("gettwprn"))}};
  return d;
}

TownForm::TownForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : MasterForm(env, qftownForm(), lookups, parent) {
  setFirstField("unit");
  // Names here go without the table alias: town.city is "city". A missing control is skipped.
  if (QWidget* city = control("city")) lookups::rightClickTypesLookupKey(city);
}

}  // namespace roads
