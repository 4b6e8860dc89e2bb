/*
 * Describes the road class table form as data, starting from the common code table definition with
 * one table and three fields.
 */
#include "roads/rdclass.h"

namespace roads {

formclasses::FormDef rdclassForm() {
  using formclasses::FieldDef;
  formclasses::FormDef d = formclasses::codeTableForm(
      "rdclass", QStringLiteral("RDCLASS"), QStringLiteral("Road Class Table File"),
      {"rdclass", "..\\..\\ZUVM\\DATA\\rdclass.dbf", "class"},
      {FieldDef{.source = "rdclass.class", .caption = QStringLiteral("Class Code:")},
       FieldDef{.source = "rdclass.desc", .caption = QStringLiteral("Description:")},
       FieldDef{.source = "rdclass.notes", .caption = QStringLiteral("Notes:"), .kind = FieldDef::Kind::Memo}});
  // Set after codeTableForm so that it replaces whatever lookup behaviour came with it.
  d.lookup = d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

}  // namespace roads
