/*
 * Describes the work order type table form as data: codeTableForm builds the definition from one
 * table and two fields, and the lookup behaviour is added afterwards.
 */
#include "workorders/projtype.h"

namespace workorders {

formclasses::FormDef projtypeForm() {
  using formclasses::FieldDef;
  // The masks limit the typing to ten characters for the type and 60 for the description.
  formclasses::FormDef d = formclasses::codeTableForm(
      "projtype", QStringLiteral("PROJTYPE"), QStringLiteral("Work Order Project Type Table File"),
      {"projtype", "..\\..\\ZUVL\\DATA\\projtype.dbf", "projtype"},
      {FieldDef{.source = "projtype.type", .caption = QStringLiteral("TYPE:"), .rules = {QStringLiteral("XXXXXXXXXX"), {}}},
       FieldDef{.source = "projtype.descript", .caption = QStringLiteral("Description:"),
                .rules = {QString(60, QLatin1Char('X')), {}}}});
  // zuvlpop, not while browsing, and only from a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", true, true);
  return d;
}

}  // namespace workorders
