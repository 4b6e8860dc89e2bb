// The location pickers' definitions against the table catalogue: every field they list, write
// or copy from is a field of its table, so that no copy is lost to a misspelt name.
#include <gtest/gtest.h>

#include "data/catalog.h"
#include "locations/classpickers.h"
#include "locations/sectionpickers.h"
#include "locations/signattr.h"
#include "locations/signlegend.h"
#include "locations/structpickers.h"
#include "locations/townpickers.h"
#include "lookups/targets.h"

namespace {

bool hasField(const std::string& table, const std::string& field) {
  const data::TableDef* t = data::findTable(table == "sign2" ? "sign" : table);
  if (!t) return false;
  for (const xbase::FieldDef& f : t->fields)
    if (f.name == field) return true;
  return false;
}

bool hasTag(const std::string& table, const std::string& tag) {
  const data::TableDef* t = data::findTable(table);
  if (!t) return false;
  for (const data::TagDef& g : t->tags)
    if (g.name == tag) return true;
  return tag.empty();
}

// Every field the picker lists, writes or copies from is a field of its table; with
// `notFoundText` the picker has a text of its own for a missing table.
void expectCatalogueNames(const lookups::PickerDef& p, bool notFoundText = true) {
  SCOPED_TRACE(p.name);
  const std::string table = p.table.substr(0, p.table.find('.'));
  EXPECT_TRUE(hasTag(table, p.order)) << p.order;
  EXPECT_TRUE(hasField(table, p.keyField)) << p.keyField;
  EXPECT_EQ(p.notFound.empty(), !notFoundText);
  for (const lookups::PickerColumn& c : p.columns) EXPECT_TRUE(hasField(table, c.field)) << c.field;
  std::string alias, field;
  for (const lookups::TargetRule& r : p.targets) {
    if (r.kind == lookups::TargetRule::Kind::Field && lookups::splitField(r.name, alias, field)) {
      EXPECT_TRUE(hasField(alias, field)) << r.name;
    }
  }
  for (const lookups::CompanionEntry& e : p.companions) {
    if (lookups::splitField(e.name, alias, field)) {
      EXPECT_TRUE(hasField(alias, field)) << e.name;
    }
    for (const lookups::Assignment& a : e.assignments) {
      EXPECT_TRUE(hasField(table, a.source)) << e.name << " <- " << a.source;
      if (lookups::splitField(a.target, alias, field)) {
        EXPECT_TRUE(hasField(alias, field)) << a.target;
      }
    }
  }
}

TEST(LocationPickerDefs, NameOnlyFieldsTheirTablesHave) {
  std::vector<lookups::PickerDef> all;
  for (auto* pickers : {&locations::roadSectionPickers, &locations::furtherSectionPickers,
                        &locations::townshipPickers, &locations::roadCodePickers})
    for (lookups::PickerDef& p : (*pickers)()) all.push_back(std::move(p));
  ASSERT_EQ(all.size(), 14u);
  for (const lookups::PickerDef& p : all) expectCatalogueNames(p);
}

TEST(LocationPickerDefs, StructureAndSignPickersNameOnlyFieldsTheirTablesHave) {
  for (auto* pickers : {&locations::culvertPickers, &locations::bridgePickers, &locations::guardrailPickers,
                        &locations::signLegendPickers})
    for (const lookups::PickerDef& p : (*pickers)()) expectCatalogueNames(p);
  // The sign code tables have no text of their own: the engine's message names the file.
  for (const lookups::PickerDef& p : locations::signAttributePickers()) expectCatalogueNames(p, false);
}

}  // namespace
