#include "locations/structpickers.h"

#include <array>

#include "locations/cases.h"
#include "locations/pickertable.h"
#include "lookups/targets.h"
#include "runtime/text.h"

namespace locations {

namespace {

using lookups::Guard;

// The work records a structure picker fills; each copy names its field in them in this order.
constexpr std::array<const char*, 5> kRecords = {"project", "rm3head", "rm3det", "rm3time", "zlog"};
enum : unsigned { Rm3head = 1u << 1, Rm3det = 1u << 2, Rm3time = 1u << 3 };

// One field of the structure and the field of each work record that receives it (nullptr:
// none); `culvertsOnly` are the records that take it from a culvert but not from a bridge.
struct StructureCopy {
  const char* from;
  std::array<const char*, 5> to;
  Guard guard;
  unsigned culvertsOnly = 0;
};

const std::vector<StructureCopy>& locationCopies() {
  static const std::vector<StructureCopy> copies = {
      {"route_no", {"route", "rtno", "route", "route", "route"}, Guard::SourceNotBlank},
      {"road_name", {"roadname", "rdname", "rdname", "rdname", "rdname"}, Guard::SourceNotBlank},
      {"log_point", {"beglog", "log_point", "blog", "blog", "log_point"}, Guard::SourcePositive},
      {"loccode", {"loccode", "roadsec", "loccode", "loccode", "loccode"}, Guard::SourceNotBlank},
      {"fromloc", {"fromloc", "bloc", "bloc", "bloc", "location"}, Guard::SourceNotBlank},
      {"toloc", {"toloc", "eloc", "eloc", "eloc", "toloc"}, Guard::SourceNotBlank},
      {"unit", {"twp", "twp", "twp", "twp", "twp"}, Guard::SourceNotBlank},
  };
  return copies;
}

// What culverts and bridges copy beyond the location; guardrails copy neither.
const std::vector<StructureCopy>& sizeCopies() {
  static const std::vector<StructureCopy> copies = {
      {"length", {"length", "length", "length", "length", nullptr}, Guard::SourcePositive, Rm3head | Rm3det | Rm3time},
      {"diameter_n", {"width", nullptr, nullptr, nullptr, nullptr}, Guard::SourcePositive},
  };
  return copies;
}

enum class Kind { Culvert, Bridge, Guardrail };

// One entry per work record, keyed by that record's structure field (culv_no, bridge or
// guard_no).
std::vector<lookups::CompanionEntry> structureCompanions(Kind kind, const char* recordKey) {
  std::vector<StructureCopy> copies = locationCopies();
  if (kind != Kind::Guardrail) copies.insert(copies.end(), sizeCopies().begin(), sizeCopies().end());
  std::vector<lookups::CompanionEntry> out;
  for (size_t slot = 0; slot < kRecords.size(); ++slot) {
    const std::string alias = kRecords[slot];
    std::vector<lookups::Assignment> as;
    for (const StructureCopy& c : copies) {
      if (!c.to[slot]) continue;
      if (kind == Kind::Bridge && (c.culvertsOnly & (1u << slot))) continue;
      lookups::Assignment a;
      a.target = alias + "." + c.to[slot];
      a.source = c.from;
      a.guard = c.guard;
      as.push_back(std::move(a));
    }
    out.push_back(lookups::companionOf(alias + "." + recordKey, std::move(as)));
  }
  return out;
}

std::string trimmed(const xbase::Cursor& row, const char* field) {
  int i = row.fieldIndex(field);
  return i < 0 ? std::string() : runtime::rtrim(row.get(i).str());
}

// A member of a family: its name, order and the columns in its own order.
struct Member {
  const char* name;
  const char* order;
  std::vector<ColumnText> columns;
  bool hidesInactive = false;
};

struct Family {
  const char* caption;
  const char* table;
  const char* alias;
  const char* notFound;
  const char* key;
  const char* numberCaption;  // the caption of the number order's button
  std::vector<StemText> stems;
  std::vector<lookups::CompanionEntry> companions;
};

// The buttons "Road Name", "Route" and the number, each naming the member of its order.
std::vector<lookups::SortButton> sortButtons(const Family& f, const std::vector<Member>& members) {
  std::vector<lookups::SortButton> out;
  for (const auto& [caption, order] : {std::pair<QString, std::string>{"Road Name", "roadname"},
                                       {"Route", "route"},
                                       {QString::fromUtf8(f.numberCaption), f.key}})
    for (const Member& m : members)
      if (order == m.order) out.push_back({caption, order, m.name});
  return out;
}

std::vector<lookups::PickerDef> family(const Family& f, const std::vector<Member>& members,
                                       const std::string& typestr) {
  std::vector<lookups::PickerDef> out;
  for (const Member& m : members) {
    PickerTable t;
    t.name = m.name;
    t.caption = t.titleLabel = f.caption;
    t.table = f.table;
    t.alias = f.alias;
    t.order = m.order;
    t.notFound = f.notFound;
    t.columns = m.columns;
    t.key = f.key;
    t.stems = f.stems;
    t.sortLabel = QStringLiteral("Sort by:");
    t.sortButtons = sortButtons(f, members);
    lookups::PickerDef def = pickerOf(t, f.companions);
    if (!typestr.empty()) {
      const bool hides = m.hidesInactive;
      def.filter = [typestr, hides](const xbase::Cursor& row, const lookups::LookupContext&) {
        return trimmed(row, "typestr") == typestr && !(hides && trimmed(row, "inactive") == "Y");
      };
    }
    out.push_back(std::move(def));
  }
  return out;
}

const ColumnText kNumber{"culv_no", "Structure #"}, kRoute{"route_no", "Route"}, kRoad{"road_name", "Road Name"},
    kLog{"log_point", "Log Point"}, kSection{"loccode", "Road Section"}, kTwp{"unit", "Twp"};

// A structure number stored into a range variable: "stru" at position 2 serves every family.
constexpr StemText kStructure{2, "stru"};

}  // namespace

std::vector<lookups::PickerDef> culvertPickers() {
  Family f{"Select Culvert", "culvert.dbf", "culvert2", cases::kCulvertMissing, "culv_no", "Structure #",
           {{1, "culvn"}, {2, "culvn"}, {3, "culvn"}, kStructure}, structureCompanions(Kind::Culvert, "culv_no")};
  return family(f,
                {{"getculv", "culv_no", {kNumber, kRoute, kRoad, kLog, kSection, kTwp}, true},
                 {"getculrd", "roadname", {kRoad, kNumber, kRoute, kLog, kSection, kTwp}, false},
                 {"getculrt", "route", {kRoute, kRoad, kNumber, kLog, kSection, kTwp}, true}},
                "CULVERT");
}

std::vector<lookups::PickerDef> bridgePickers() {
  Family f{"Select Bridge", "culvert.dbf", "culvert2", cases::kCulvertMissing, "culv_no", "Structure #",
           {{2, "brid"}, kStructure, {1, "bridge"}}, structureCompanions(Kind::Bridge, "bridge")};
  return family(f,
                {{"getbrdg", "culv_no", {kNumber, kRoute, kRoad, kLog, kSection, kTwp}},
                 {"getbrgrd", "roadname", {kRoad, kNumber, kRoute, kLog, kSection, kTwp}},
                 {"getbrgrt", "route", {kRoute, kNumber, kRoad, kLog, kSection, kTwp}}},
                "BRIDGE");
}

namespace {

xbase::Decimal number(const xbase::Cursor& row, const char* field) {
  int i = row.fieldIndex(field);
  if (i < 0) return {};
  xbase::Value v = row.get(i);
  return v.isNumeric() ? v.asDecimal() : xbase::Decimal();
}

// A work order takes the guardrail's length: its feet when the end is above zero, then its
// transects when their end is, which win; a difference below zero is written as it is.
void guardrailLength(const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
  if (target != "project.guard_no") return;
  const xbase::Decimal zero;
  if (number(row, "endfeet") > zero)
    lookups::writeField(ctx, "project.length", xbase::Value::number(number(row, "endfeet") - number(row, "begfeet")));
  if (number(row, "etrans") > zero)
    lookups::writeField(ctx, "project.length", xbase::Value::number(number(row, "etrans") - number(row, "btrans")));
}

}  // namespace

std::vector<lookups::PickerDef> guardrailPickers() {
  const ColumnText number{"guard_no", "Guardrail #"};
  Family f{"Select Guardrail", "guard.dbf", "guard2", cases::kGuardMissing, "guard_no", "Guardrail #",
           {{1, "guardn"}, {2, "guardn"}, {2, "gardn"}, {3, "gardn"}, kStructure},
           structureCompanions(Kind::Guardrail, "guard_no")};
  std::vector<lookups::PickerDef> out =
      family(f,
             {{"getguard", "guard_no", {number, kRoute, kRoad, kLog, kSection}},
              {"getgrdrd", "roadname", {kRoad, number, kRoute, kLog, kSection}},
              {"getgrdrt", "route", {kRoute, number, kRoad, kLog, kSection}}},
             "");
  for (lookups::PickerDef& d : out) d.afterChoice = guardrailLength;
  return out;
}

}  // namespace locations
