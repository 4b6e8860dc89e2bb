/*
 * Builds the five inventory material pickers and the four code pickers, and adds them to the
 * lookup set. The material pickers differ only in name, order and first column; they share the
 * filter, target rules, companion table, buttons and editor handlers. A choice writes the item
 * number, then the companion fields, and last fuelAmount, which needs the unit cost the companions
 * have just written. The button handlers work on the picker's live view, and their result tells
 * the window whether to close.
 */
#include "resources/invpickers.h"

#include "lookups/targets.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::Guard;

constexpr const char* kCaption = "Select Materials";
constexpr const char* kAddNew = "Add NEW Inventory Item";
constexpr const char* kHint = "Right Mouse Click to Edit Exisiting Inventory Record";

// The common column order; each window shows its own sort column first.
constexpr std::pair<const char*, const char*> kColumns[] = {
    {"tagnum", "Material"}, {"loc", "Location"},  {"loc2", "Shelf/Bin"},  {"qtyhand", "Qty Hand"},
    {"desc", "Description"}, {"acost", "Cost"},   {"units", "Units"},     {"type", "Type"},
    {"supname", "Supplier Name"}, {"supnum", "Supplier #"},
};

// One row per sort window. The order is an index tag and first is a field name; they happen to be
// spelled alike here but are used separately.
struct Member {
  const char* name;
  const char* order;
  const char* first;  // the column shown first
};
constexpr Member kMembers[] = {
    {"getmatgp", "tagnum", "tagnum"}, {"getmattp", "type", "type"},       {"getmatds", "desc", "desc"},
    {"getmatsb", "loc2", "loc2"},     {"getmatsp", "supname", "supname"},
};

// Trailing blanks are dropped so that a padded field compares equal to a short literal or to the
// trimmed default location.
std::string trimmed(const xbase::Cursor& row, const char* field) { return runtime::rtrim(row.get(field).str()); }

// Only "N" makes an item inactive; a blank acode counts as active.
bool active(const xbase::Cursor& row) { return trimmed(row, "acode") != "N"; }

// Read from the session at each call and not kept, so a filter follows a change of the setting the
// next time it tests a row.
std::string defaultLocation(const runtime::Session& s) { return runtime::rtrim(s.text("cfinvloc")); }

// The opening filter: the default location's active items, or every location's when it is blank.
bool listed(const xbase::Cursor& row, const lookups::LookupContext& ctx) {
  // Both sides of the location test are trimmed: a setting of "YARD" matches a field holding
  // "YARD" and padding.
  if (!active(row)) return false;
  const std::string loc = defaultLocation(*ctx.session);
  return loc.empty() || trimmed(row, "loc") == loc;
}

// The location buttons: the default location without the blank test, or every location.
bool showLocation(xbase::Cursor& view, const lookups::LookupContext& ctx, bool mine) {
  // The filter stays on the view after this function returns, so it captures the session pointer
  // by value and not the context. The session must outlive the filter.
  const runtime::Session* s = ctx.session;
  if (mine)
    view.setFilter([s](const xbase::Cursor& row) { return active(row) && trimmed(row, "loc") == defaultLocation(*s); });
  else
    view.setFilter([](const xbase::Cursor& row) { return active(row); });
  // Setting a filter does not by itself move to a matching row, so the view is placed on the first
  // row that passes.
  view.goTop();
  // False keeps the picker open with the new list.
  return false;
}

// The companion fields of the named targets.
std::vector<lookups::CompanionEntry> companions() {
  // Turns field names into copies from the item row; a null name leaves that copy out. For
  // "rm3det" with "mat1loc", "mat1cost" and no description it yields two copies, loc and acost.
  // The description parameter comes before supplier and units, so a call that needs those must
  // still pass it.
  auto pricedAt = [](const std::string& alias, const char* locField, const char* costField, const char* descField,
                     const char* supField = nullptr, const char* unitField = nullptr) {
    std::vector<Assignment> a = {{alias + "." + locField, "loc"}, {alias + "." + costField, "acost"}};
    if (supField) a.push_back({alias + "." + supField, "supnum"});
    if (unitField) a.push_back({alias + "." + unitField, "units"});
    if (descField) a.push_back({alias + "." + descField, "desc"});
    return a;
  };
  std::vector<lookups::CompanionEntry> out = {
      lookups::companionOf("signmat.tagnum", pricedAt("signmat", "loc", "cost", "desc", "supnum", "units")),
      lookups::companionOf("rsal.tagnum", pricedAt("rsal", "loc", "cost", "desc1", "supnum", "units")),
      lookups::companionOf("rm3det.mat1", pricedAt("rm3det", "mat1loc", "mat1cost", nullptr)),
  };
  // Five numbered slots share one pattern: for slot 3, rm3time.mat3 fills rm3time.mat3loc and
  // rm3time.mat3cost.
  for (char slot = '1'; slot <= '5'; ++slot) {
    const std::string n(1, slot);
    out.push_back(lookups::companionOf("rm3time.mat" + n,
                                       {{"rm3time.mat" + n + "loc", "loc"}, {"rm3time.mat" + n + "cost", "acost"}}));
  }
  for (const char* alias : {"ttran2", "ttran"}) {
    std::vector<Assignment> a = pricedAt(alias, "loc", "ucost", "idesc");
    // These two records also take the item's comments as a second description line.
    a.push_back({std::string(alias) + ".idesc2", "comments"});
    out.push_back(lookups::companionOf(std::string(alias) + ".item", std::move(a)));
  }
  out.push_back(lookups::companionOf("wodetail.mat1", pricedAt("wodetail", "mat1loc", "mat1cost", nullptr)));
  out.push_back(lookups::companionOf("vehparts.part1", pricedAt("vehparts", "loc1", "cost1", "desc1")));
  out.push_back(lookups::companionOf("vfluid.part1", pricedAt("vfluid", "loc1", "cost1", "desc1")));
  std::vector<Assignment> job = pricedAt("vjobpart", "loc1", "cost1", "desc1");
  // The guard keeps a part code already entered on the job; only a blank one takes the item's
  // vcode.
  job.push_back({"vjobpart.partcode1", "vcode", Guard::TargetBlank});
  out.push_back(lookups::companionOf("vjobpart.part1", std::move(job)));
  out.push_back(lookups::companionOf("ttranpay.item", pricedAt("ttranpay", "loc", "ucost", "idesc")));
  // The fuel amount follows from the new unit cost after the companions (afterChoice).
  out.push_back(lookups::companionOf(
      "rm3det.fuelpart", {{"rm3det.fuelunit", "acost"}, {"rm3det.vemcode", "vcode", Guard::TargetBlank}}));
  out.push_back(lookups::companionOf("dwsfmast.material", {{"dwsfmast.location", "loc"}}));
  out.push_back(lookups::companionOf("qfquote.item", pricedAt("qfquote", "loc", "ucost", "idesc")));
  return out;
}

void fuelAmount(const xbase::Cursor&, const lookups::LookupContext& ctx, const std::string& target) {
  // The step is attached to every material picker and runs for any target, so all others leave
  // here.
  if (target != "rm3det.fuelpart") return;
  std::optional<xbase::Value> qty = lookups::readTarget(ctx, "rm3det.fuelqty");
  std::optional<xbase::Value> unit = lookups::readTarget(ctx, "rm3det.fuelunit");
  // If either value is missing or not numeric, the fuel amount is left as it was.
  if (!qty || !unit || !qty->isNumeric() || !unit->isNumeric()) return;
  // The unit cost is the chosen item's, already copied in. With a quantity of 40 and a cost of
  // 3.25 the amount becomes 130; the product is not rounded here.
  lookups::writeField(ctx, "rm3det.fuel", xbase::Value::number(qty->asDecimal() * unit->asDecimal()));
}

void editorMissing(const lookups::LookupContext& ctx) {
  ctx.session->notifier().message(kItemEditorMissing, ctx.caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

// Opens the item editor on the view's current row; false (and the user told) without one.
bool openEditor(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx) {
  if (!set.hasForm(kItemEditor)) {
    editorMissing(ctx);
    return false;
  }
  // The form is opened by name and is not given the cursor, so selecting the view's work area is
  // what points it at the highlighted row.
  if (ctx.data) ctx.data->select(view.alias());
  set.openForm(kItemEditor, ctx);
  return true;
}

}  // namespace

bool addNewInventoryItem(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx) {
  // Tested before the append, so that no row is created when there is nothing to edit it with.
  if (!set.hasForm(kItemEditor)) {
    editorMissing(ctx);
    return false;
  }
  // The new row lives in the view's buffer until the editor saves it; whatever is still pending
  // when the editor closes (a revert, a failed save, an error) is discarded with the buffering.
  struct Buffer {
    xbase::Cursor& view;
    xbase::Buffering before;
    // Runs on every way out, including an exception from the writes below or from the editor. An
    // error is caught because one leaving a destructor would end the program.
    ~Buffer() {
      try {
        // Pending rows must go before buffering is switched off. Buffering is turned off only if
        // it was off on entry; a view that arrived buffered keeps its mode.
        if (view.hasPending()) view.tableRevert(true);
        if (before == xbase::Buffering::None) view.setBuffering(before);
      } catch (const xbase::error&) {
      }
    }
  } buffer{view, view.buffering()};
  // The guard above has already recorded the earlier mode. Switching first would make it record
  // table buffering, and the view would then stay buffered after the editor closed.
  if (buffer.before == xbase::Buffering::None) view.setBuffering(xbase::Buffering::OptimisticTable);
  view.appendBlank();
  // These two values make the new row pass the opening filter: it is active and sits in the
  // default location.
  view.replace("acode", xbase::Value::character("Y"));
  // Padded to ten characters, so "YARD" is stored with six blanks after it and a blank setting as
  // ten blanks.
  view.replace("loc", xbase::Value::character(runtime::padTo(defaultLocation(*ctx.session), 10)));
  // The guard cleans up as soon as this returns, so the editor has to be finished by then; a form
  // still open would lose its unsaved row.
  return openEditor(set, view, ctx);
}

std::vector<lookups::PickerDef> inventoryMaterialPickers(const lookups::Lookups& set) {
  std::vector<lookups::PickerDef> out;
  // Built once and copied into each of the five definitions, so every sort window fills the same
  // companion fields.
  const std::vector<lookups::CompanionEntry> shared = companions();
  for (const Member& m : kMembers) {
    lookups::PickerDef p;
    p.name = m.name;
    p.caption = p.titleLabel = QString::fromLatin1(kCaption);
    p.table = "raw.dbf";
    p.alias = "rawpop";
    p.maximised = true;
    p.notFound = "VQM Master File not found";
    p.order = m.order;
    p.filter = listed;
    // Two passes over the same table: the first takes the window's own sort column, the second the
    // rest in common order. For getmatsb that gives loc2, tagnum, loc, qtyhand and so on, with no
    // column shown twice.
    for (const auto& [field, heading] : kColumns)
      if (std::string(field) == m.first) p.columns.push_back({field, QString::fromLatin1(heading)});
    for (const auto& [field, heading] : kColumns)
      if (std::string(field) != m.first) p.columns.push_back({field, QString::fromLatin1(heading)});
    p.keyField = "tagnum";
    // Range variables by their stems, in this order; any other name is a field.
    p.targets = {lookups::storesStem(2, "mat"),       lookups::storesStem(2, "part"),
                 lookups::storesStem(2, "cd"),        lookups::storesStem(2, "item"),
                 lookups::storesStem(3, "mat"),       lookups::storesStem(1, "materialb"),
                 lookups::storesStem(1, "materiale")};
    p.fallback = lookups::DefaultWrite::Field;
    p.companions = shared;
    p.afterChoice = fuelAmount;
    p.sortLabel = QStringLiteral("Sort by:");
    p.sortButtons = {{QStringLiteral("Material"), "rtag", "getmatgp"},
                     {QStringLiteral("Type"), "type", "getmattp"},
                     {QStringLiteral("Description"), "desc", "getmatds"},
                     {QStringLiteral("Shelf/Bin"), "loc2", "getmatsb"},
                     {QStringLiteral("Supplier"), "supname", "getmatsp"}};
    // The handlers below copy this pointer and use it when clicked, long after this function has
    // returned, so the set must neither move nor be destroyed while the pickers exist.
    const lookups::Lookups* lookups = &set;
    p.buttons = {
        {"cmdMyLoc", QStringLiteral("Show MY Location"),
         [](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
           return showLocation(view, ctx, true);
         }},
        {"cmdAllLoc", QStringLiteral("Show ALL Locations"),
         [](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
           return showLocation(view, ctx, false);
         }},
        {"cmdAddNew", QString::fromLatin1(kAddNew),
         [lookups](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
           return addNewInventoryItem(*lookups, view, ctx);
         }},
    };
    p.hint = QString::fromLatin1(kHint);
    // The editor's result is dropped on purpose of the handler's type, which returns nothing, so
    // unlike the add button a right click cannot close the picker.
    p.rightClick = [lookups](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
      openEditor(*lookups, view, ctx);
    };
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<lookups::PickerDef> inventoryCodePickers() {
  // One row describes one code picker. A null stem marks the location picker, whose targets need
  // several different stems.
  struct Code {
    const char* name;
    const char* table;
    const char* caption;
    const char* titleLabel;
    const char* key;
    const char* heading;
    const char* other;
    const char* otherHeading;
    const char* notFound;
    const char* stem;
  };
  const Code codes[] = {
      {"getinvl", "rinvloc", "Select Inventory Location", "Select Inventory Location", "loc", "Location", "cname", "",
       "Inventory Locations File not found", nullptr},
      {"getrawc", "rawcat", "Select Inventory Category", "Inventory Category Table File", "cat", "Category", "desc",
       "Description", "Inventory Category File not found", "cat"},
      {"getrawt", "rawtype", "Select Inventory Type", "Inventory Type Table File", "type", "Type", "desc",
       "Description", "Inventory Type File not found", "type"},
      {"getraws", "rawsrce", "Select Inventory Source", "Inventory Source Table File", "srce", "Source", "desc",
       "Description", "Inventory Source File not found", "srce"},
  };
  std::vector<lookups::PickerDef> out;
  for (const Code& c : codes) {
    lookups::PickerDef p;
    p.name = c.name;
    p.caption = QString::fromLatin1(c.caption);
    p.titleLabel = QString::fromLatin1(c.titleLabel);
    // The bare table name serves twice, as the alias and, with ".dbf" added, as the file: "rawcat"
    // opens rawcat.dbf.
    p.table = std::string(c.table) + ".dbf";
    p.alias = c.table;
    p.notFound = c.notFound;
    p.order = c.key;
    p.columns = {{c.key, QString::fromLatin1(c.heading)}, {c.other, QString::fromLatin1(c.otherHeading)}};
    p.keyField = c.key;
    if (c.stem) {
      // The stem counts only at place 2 or 4 of the target's name; elsewhere in the name it does
      // not match, and the target is written as a field.
      p.targets = {lookups::storesStem(2, c.stem), lookups::storesStem(4, c.stem)};
    } else {
      p.targets = {lookups::storesStem(3, "invloc"), lookups::storesStem(4, "loc"), lookups::storesStem(2, "loc"),
                   // The work order global change's location bounds.
                   lookups::storesStem(2, "mat1loc", true)};
    }
    p.fallback = lookups::DefaultWrite::Field;
    out.push_back(std::move(p));
  }
  return out;
}

void addInventoryPickers(lookups::Lookups& set) {
  // The loop runs over a separate list, so moving definitions into the set does not disturb it,
  // even though their handlers point back to that set.
  for (lookups::PickerDef& p : inventoryMaterialPickers(set)) set.addPicker(std::move(p));
  for (lookups::PickerDef& p : inventoryCodePickers()) set.addPicker(std::move(p));
}

}  // namespace resources
