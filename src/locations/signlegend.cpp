#include "locations/signlegend.h"

#include "locations/pickertable.h"
#include "lookups/lookups.h"
#include "runtime/datapath.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace locations {

namespace {

using lookups::Guard;

constexpr const char* kTable = "sleg.dbf";

// What a chosen legend gives a sign's main code, in order; `keep` marks the fields getsleg
// fills only while the sign's own is blank (or, for the price, 0).
struct LegendCopy {
  const char* to;
  const char* from;
  bool keep;
};
constexpr LegendCopy kMainCopies[] = {
    {"cost", "lprice", true},       {"back_color", "back_color", true}, {"leg_color", "leg_color", true},
    {"size", "size", true},         {"desc", "ldesc", false},           {"mattype", "mattype", true},
    {"type", "type", true},
};

// The companions of the sign tables under both aliases; `fillsAll` for getslegd.
std::vector<lookups::CompanionEntry> legendCompanions(bool fillsAll) {
  std::vector<lookups::CompanionEntry> out;
  for (const std::string alias : {"sign", "sign2"}) {
    std::vector<lookups::Assignment> main;
    for (const LegendCopy& c : kMainCopies)
      main.push_back({alias + "." + c.to, c.from, c.keep && !fillsAll ? Guard::TargetBlank : Guard::None});
    out.push_back(lookups::companionOf(alias + ".legend", std::move(main)));
    out.push_back(lookups::companionOf(alias + ".mutcd2", {{alias + ".desc2", "ldesc"}}));
    out.push_back(lookups::companionOf(alias + ".mutcd3", {{alias + ".desc3", "ldesc"}}));
  }
  return out;
}

PickerTable legendWindow(const char* name, const char* order, std::vector<ColumnText> columns) {
  PickerTable t;
  t.name = name;
  t.caption = t.titleLabel = "Select Sign MUTCD Code";
  t.table = kTable;
  t.alias = "slegpop";
  t.order = order;
  t.notFound = kLegendMissing;
  t.columns = std::move(columns);
  t.key = "legend";
  // Selection variables, tested in this order; every other name is a field.
  t.stems = {{1, "leg"}, {3, "leg"}, {2, "leg"}, {2, "mutcd"}};
  t.sortLabel = QStringLiteral("Sort Codes by:");
  t.sortButtons = {{QStringLiteral("Description"), "ldesc", "getslegd"},
                   {QStringLiteral("MUTCD Code"), "slgnd", "getsleg"}};
  return t;
}

}  // namespace

std::vector<lookups::PickerDef> signLegendPickers() {
  const ColumnText code{"legend", "MUTCD Code"}, desc{"ldesc", "Description"};
  const std::vector<ColumnText> rest = {
      {"back_color", "Back"}, {"leg_color", "Legend"}, {"size", "Size"}, {"mattype", "Material Type"}};
  std::vector<ColumnText> byCode = {code, desc}, byDesc = {desc, code};
  byCode.insert(byCode.end(), rest.begin(), rest.end());
  byDesc.insert(byDesc.end(), rest.begin(), rest.end());
  return {pickerOf(legendWindow("getsleg", "slgnd", byCode), legendCompanions(false)),
          pickerOf(legendWindow("getslegd", "ldesc", byDesc), legendCompanions(true))};
}

bool fillFromLegend(const lookups::LookupContext& ctx, LegendCode which) {
  xbase::DataSession& data = *ctx.data;
  if (!data.used("sign2")) return false;
  std::string path;
  try {
    path = runtime::tableFile(*ctx.session, kTable);
  } catch (const xbase::error& e) {
    if (e.code() != xbase::errc::not_found) throw;
    ctx.session->notifier().wait(kLegendMissing, runtime::WaitKind::UntilKey);
    data.select("sign2");
    return false;
  }
  const char* field = which == LegendCode::Main ? "legend" : which == LegendCode::Second ? "mutcd2" : "mutcd3";
  const std::string target = std::string("sign2.") + field;
  const std::string code = runtime::rtrim(data.get("sign2").get(field).str());

  // A handle of its own, beside any the caller holds under sleg, closed on every way out.
  const std::string alias = data.used("sleg2") ? "sleg2_fill" : "sleg2";
  xbase::Cursor& legends = data.open(path, alias);
  struct Close {
    xbase::DataSession& d;
    std::string a;
    ~Close() {
      d.close(a);
      if (d.used("sign2")) d.select("sign2");
    }
  } close{data, alias};
  const bool ordered = runtime::setOrder(legends, "slgnd");
  const int key = legends.fieldIndex("legend");
  if (key < 0) return false;
  // The code padded to the field's width finds only an equal code, never a longer one.
  const size_t width = legends.table().field(key).length;
  const bool found =
      ordered && code.size() <= width
          ? legends.seek(xbase::Value::character(code + std::string(width - code.size(), ' ')))
          : legends.locate([&](const xbase::Cursor& row) { return runtime::rtrim(row.get(key).str()) == code; });
  if (!found || runtime::rtrim(legends.get(key).str()) != code) return false;
  // The fill of getsleg for the same code: its companion step alone.
  lookups::PickerDef fill;
  fill.fallback = lookups::DefaultWrite::Nothing;
  fill.companions = legendCompanions(false);
  lookups::applyChoice(fill, legends, target, ctx);
  return true;
}

void addSignLegendLookups(lookups::Lookups& lookups) {
  for (lookups::PickerDef& p : signLegendPickers()) lookups.addPicker(std::move(p));
  const std::pair<const char*, LegendCode> programs[] = {
      {"getsleg2", LegendCode::Main}, {"getsleg3", LegendCode::Second}, {"getsleg4", LegendCode::Third}};
  for (const auto& [name, which] : programs)
    lookups.addPickerProgram(name, [which](const lookups::LookupContext& ctx, const std::string&) {
      fillFromLegend(ctx, which);
    });
}

}  // namespace locations
