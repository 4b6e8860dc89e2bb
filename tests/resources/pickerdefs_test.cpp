// The people pickers' definitions against the table catalogue: every field they list, write,
// store or copy from, and every order they open in or sort by, is one of its table's, so that no
// copy is lost to a misspelt name.
#include <gtest/gtest.h>

#include "data/catalog.h"
#include "lookups/lookups.h"
#include "lookups/targets.h"
#include "resources/install.h"
#include "resources/reqpickers.h"
#include "resources/vendorpickers.h"

namespace {

// The item editors' cursors are the inventory master under other aliases.
std::string tableOf(const std::string& alias) { return alias == "raw2" || alias == "rawpop" ? "raw" : alias; }

// Maps the alias through tableOf first, so "rawpop.supnum" is looked up in raw; a table the
// catalogue lacks gives false instead of a null dereference.
bool hasField(const std::string& table, const std::string& field) {
  const data::TableDef* t = data::findTable(tableOf(table));
  return t && data::findField(*t, field);
}

// An empty tag passes whatever the table, since a picker or sort button may name no order. The
// table name is taken as it stands, without the alias mapping of hasField.
bool hasTag(const std::string& table, const std::string& tag) {
  const data::TableDef* t = data::findTable(table);
  return tag.empty() || (t && data::findTag(*t, tag));
}

// A missing picker ends the whole function at the ASSERT, so the names after it in the list go
// unchecked until it is registered.
void expectInCatalogue(const lookups::Lookups& set, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const lookups::PickerDef* p = set.picker(name);
    ASSERT_NE(p, nullptr);
    // Keeps what stands before the first dot. Without a dot, find gives npos and substr returns
    // the whole name.
    const std::string table = p->table.substr(0, p->table.find('.'));
    EXPECT_TRUE(hasTag(table, p->order)) << p->order;
    EXPECT_TRUE(hasField(table, p->keyField)) << p->keyField;
    for (const lookups::PickerColumn& c : p->columns) EXPECT_TRUE(hasField(table, c.field)) << c.field;
    for (const lookups::SortButton& b : p->sortButtons) {
      EXPECT_TRUE(hasTag(table, b.order)) << b.order;
      if (!b.sibling.empty()) {
        EXPECT_TRUE(set.hasPicker(b.sibling)) << b.sibling;
      }
    }
    std::string alias, field;
    for (const lookups::TargetRule& r : p->targets) {
      // Only a dotted name splits into alias and field; a plain variable name has no catalogue
      // entry to check and is passed over.
      if (r.kind == lookups::TargetRule::Kind::Field && lookups::splitField(r.name, alias, field)) {
        EXPECT_TRUE(hasField(alias, field)) << r.name;
      }
      if (!r.valueField.empty()) {
        EXPECT_TRUE(hasField(table, r.valueField)) << r.valueField;
      }
      // The pair holds the variable first and the source field second, and the source is read from
      // the picker's own table.
      for (const auto& [var, from] : r.alsoStore) EXPECT_TRUE(hasField(table, from)) << var << " <- " << from;
    }
    for (const lookups::CompanionEntry& e : p->companions) {
      if (lookups::splitField(e.name, alias, field)) {
        EXPECT_TRUE(hasField(alias, field)) << e.name;
      }
      // The source must be in the picker's table, while the target is checked under its own alias,
      // or not at all when it is a variable.
      for (const lookups::Assignment& a : e.assignments) {
        EXPECT_TRUE(hasField(table, a.source)) << e.name << " <- " << a.source;
        if (lookups::splitField(a.target, alias, field)) {
          EXPECT_TRUE(hasField(alias, field)) << a.target;
        }
      }
    }
  }
}

TEST(PeoplePickerDefs, NameOnlyFieldsAndTagsTheirTablesHave) {
  lookups::Lookups set;
  resources::addPeoplePickers(set);
  expectInCatalogue(set, {"getemp", "getemp2o", "getemp2n", "getempno", "getempid", "getempn2", "getemppm",
                          "getempnm", "getpaytp", "getcrew", "getdwsws", "getzuser"});
}

// Both installers fill one set before the check, because a sort button's sibling has to be found
// in the same set as its picker.
TEST(InventoryPickerDefs, NameOnlyFieldsAndTagsTheirTablesHave) {
  lookups::Lookups set;
  resources::addRequisitionPickers(set);
  resources::addVendorPickers(set);
  expectInCatalogue(set, {"getraw", "getrawtp", "getrawds", "getrawsb", "getrawsp", "getjareq", "getjpono", "getjreq",
                          "getjreqv", "getjreqd", "getjreqe", "getvend", "getname", "getnamep", "getzvndn",
                          "getzvend", "getzphon", "getzlnam"});
}

}  // namespace
