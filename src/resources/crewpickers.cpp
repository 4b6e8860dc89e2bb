/*
 * Defines three independent pickers, for crews, daily crew worksheets and users, on top of one
 * helper that fills in their common parts. Each function returns a fresh definition by value and
 * registers nothing, so the caller has to add it to the lookups.
 */
#include "resources/crewpickers.h"

namespace resources {

namespace {

// Uses the caption for the title label as well; a picker that needs another title sets it
// afterwards. Columns, targets and sort buttons start out empty and are left to the caller.
lookups::PickerDef codePicker(std::string name, QString caption, std::string table, std::string alias,
                              std::string order, std::string key) {
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = caption;
  p.titleLabel = caption;
  p.table = std::move(table);
  p.alias = std::move(alias);
  p.order = std::move(order);
  p.keyField = std::move(key);
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

}  // namespace

lookups::PickerDef crewPicker() {
  lookups::PickerDef p = codePicker("getcrew", QStringLiteral("Select Crew"), "rm3crew.dbf", "rm3crew2", "crew", "crew");
  p.columns = {{"crew", QStringLiteral("Crew")}, {"desc", QStringLiteral("Description")},
               {"foreman", QStringLiteral("Foreman")}};
  p.targets = {lookups::storesStem(2, "crew")};
  return p;
}

lookups::PickerDef worksheetPicker() {
  lookups::PickerDef p =
      codePicker("getdwsws", QStringLiteral("Select Daily Crew Worksheet "), "rm3head.dbf", "dwshead", "recnum", "recnum");
  // Replaces the title taken from the caption, which ends in a blank that the label does without.
  p.titleLabel = QStringLiteral("Select Daily Crew Worksheet");
  p.columns = {{"recnum", QStringLiteral("WS#")},
               {"date", QStringLiteral("Date")},
               {"project", QStringLiteral("Project/\nWork Order")},
               {"rtno", QStringLiteral("Route")},
               {"rdname", QStringLiteral("Road Name")},
               {"roadsec", QStringLiteral("Road Sec.")},
               {"bloc", QStringLiteral("From Loc.")},
               {"eloc", QStringLiteral("To Loc.")},
               {"special", QStringLiteral("Project Code")}};
  p.targets = {lookups::storesStem(2, "recnum"), lookups::storesStem(3, "recnum")};
  p.sortLabel = QStringLiteral("Sort by:");
  // All five buttons name an order and no sibling, so this one picker re-sorts itself. The orders
  // project1 and rdname1 are not named like their columns project and rdname.
  p.sortButtons = {{QStringLiteral("WS #"), "recnum", ""},
                   {QStringLiteral("Date"), "date", ""},
                   {QStringLiteral("Work Order"), "project1", ""},
                   {QStringLiteral("Road Name"), "rdname1", ""},
                   {QStringLiteral("Project Code"), "special", ""}};
  return p;
}

lookups::PickerDef userPicker() {
  // The order is left empty and there are no sort buttons, so this list names no sort of its own.
  lookups::PickerDef p = codePicker("getzuser", QStringLiteral("Select User"), "zuser.dbf", "zuser", "", "id");
  p.columns = {{"id", QStringLiteral("User ID")}, {"lastname", QStringLiteral("Last Name")},
               {"firstname", QStringLiteral("First Name")}};
  p.targets = {lookups::storesStem(2, "who"), lookups::storesStem(2, "take"), lookups::storesStem(4, "user")};
  return p;
}

}  // namespace resources
