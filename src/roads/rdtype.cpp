/*
 * Describes the road surface type form as data on the common code table definition; its empty
 * order keeps the rows in record order.
 */
#include "roads/rdtype.h"

namespace roads {

formclasses::FormDef rdtypeForm() {
  using formclasses::FieldDef;
  formclasses::FormDef d = formclasses::codeTableForm(
      "rdtype", QStringLiteral("RDTYPE"), QStringLiteral("Road Surface Type Table File"),
      {"rdtype", "..\\..\\ZUVM\\DATA\\rdtype.dbf", ""},
      {FieldDef{.source = "rdtype.type", .caption = QStringLiteral("Surface Type:")},
       FieldDef{.source = "rdtype.desc", .caption = QStringLiteral("Description:")},
       FieldDef{.source = "rdtype.notes", .caption = QStringLiteral("Notes:"), .kind = FieldDef::Kind::Memo}});
  // Both keys get the same behaviour, replacing what codeTableForm set.
  d.lookup = d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

}  // namespace roads
