/*
 * Describes the work order priority table form as data: codeTableForm builds the definition from
 * one table and two fields, and the lookup behaviour is added afterwards.
 */
#include "workorders/projprio.h"

namespace workorders {

formclasses::FormDef projprioForm() {
  using formclasses::FieldDef;
  // The masks limit the typing to three digits for the priority and 60 characters for the
  // description.
  formclasses::FormDef d = formclasses::codeTableForm(
      "projprio", QStringLiteral("PROJPRIO"), QStringLiteral("Work Order Project Priority Table File"),
      {"projprio", "..\\..\\ZUVL\\DATA\\projprio.dbf", "projprio"},
      {FieldDef{.source = "projprio.priority", .caption = QStringLiteral("PRIORITY:"), .rules = {QStringLiteral("999"), {}}},
       FieldDef{.source = "projprio.descript", .caption = QStringLiteral("Description:"),
                .rules = {QString(60, QLatin1Char('X')), {}}}});
  // zuvlpop, not while browsing, and only from a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", true, true);
  return d;
}

}  // namespace workorders
