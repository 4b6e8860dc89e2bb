/*
 * Builds the item and requisition picker definitions, as data plus a few callbacks, and registers
 * them. addRequisitionPickers moves every definition from requisitionItemPickers and
 * requisitionPickers into the Lookups set. The item members come from one builder, itemMember, fed
 * by kItemMembers; the requisition members start from requisitionView and then get their own
 * targets and companions, and four of them a filter and sort buttons. The callbacks run later, on
 * the view cursor and the context of that call, and the item callbacks go back through the Lookups
 * set to open raw2.
 */
#include "resources/reqpickers.h"

#include "lookups/lookups.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::CompanionEntry;
using lookups::Guard;
using lookups::PickerColumn;
using lookups::PickerDef;
using lookups::TargetRule;

const QString kSortBy = QStringLiteral("Sort by:");

// ---- Inventory items --------------------------------------------------------------------------

std::string textOf(const xbase::Cursor& row, const char* field) {
  // A field the row lacks reads as blank instead of failing. Trailing blanks are cut because
  // stored text is padded to the field width, so the result can be compared directly with "N" or a
  // trimmed location.
  const int i = row.fieldIndex(field);
  return i < 0 ? std::string() : runtime::rtrim(row.get(i).toText());
}

// A blank acode, or a table without that field, counts as active.
bool active(const xbase::Cursor& row) { return textOf(row, "acode") != "N"; }

std::string defaultLocation(const lookups::LookupContext& ctx) { return runtime::rtrim(ctx.session->text("cfinvloc")); }

// The opening list: active items, of the default location when there is one.
bool opening(const xbase::Cursor& row, const lookups::LookupContext& ctx) {
  // With cfinvloc "MAIN" a row at "YARD" is left out; with it blank, loc.empty() ends the location
  // test before the row's loc is looked at.
  const std::string loc = defaultLocation(ctx);
  return active(row) && (loc.empty() || textOf(row, "loc") == loc);
}

// The user's location, blank included.
void showMine(xbase::Cursor& view, const lookups::LookupContext& ctx) {
  // Unlike in opening, a blank default location is no wildcard here: it shows the items whose own
  // loc is blank. The filter holds ctx by reference and reads the location again for each active
  // row, so ctx has to outlive the filter.
  view.setFilter([&ctx](const xbase::Cursor& row) { return active(row) && textOf(row, "loc") == defaultLocation(ctx); });
  // The row that was current may fail the new filter, so the view moves to the first row that
  // passes.
  view.goTop();
}

void showAll(xbase::Cursor& view) {
  // This replaces the filter set before, so the location test goes while inactive rows stay
  // hidden.
  view.setFilter([](const xbase::Cursor& row) { return active(row); });
  view.goTop();
}

// A new item in the view's buffer, active and at the default location, edited in raw2. What the
// editor does not save is discarded, so a revert leaves no row behind.
bool addNewItem(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx) {
  runtime::Session& s = *ctx.session;
  const xbase::Buffering before = view.buffering();
  try {
    // An unbuffered append would go straight to the table; with table buffering the row waits and
    // can be withdrawn. A view that is already buffered keeps its mode.
    if (before == xbase::Buffering::None) view.setBuffering(xbase::Buffering::OptimisticTable);
    view.appendBlank();
    view.replace("acode", xbase::Value::character("Y"));
    view.replace("loc", xbase::Value::character(s.text("cfinvloc")));
  } catch (const xbase::error& e) {
    // A failure part way, say on the second replace, would otherwise leave a half-filled row
    // pending in the view.
    view.tableRevert(true);
    s.notifier().message("The new inventory item could not be added: " + std::string(e.what()), ctx.caption,
                         runtime::Icon::Stop, runtime::Buttons::Ok);
    return false;
  }
  // raw2 edits the current row, which is the one just appended, so nothing may move the view
  // between the append and openForm. The context may come without a data session, hence the test.
  if (ctx.data) ctx.data->select(view.alias());
  set.openForm("raw2", ctx);
  if (view.hasPending()) view.tableRevert(true);
  // The mode is put back only when it differs from the one found at the start and nothing waits in
  // the buffer any more.
  if (view.buffering() != before && !view.hasPending()) view.setBuffering(before);
  return true;
}

// A requisition item member: its name, its order and the field of its first column.
struct ItemMember {
  const char* name;
  const char* order;
  const char* lead;
};

// The sort buttons in itemMember refer to these members by name, so a rename has to be made in
// both places.
const ItemMember kItemMembers[] = {
    {"getraw", "rtag", "tagnum"},   {"getrawtp", "type", "type"},        {"getrawds", "desc", "desc"},
    {"getrawsb", "loc2", "loc2"},   {"getrawsp", "supname", "supname"},
};

// Shared by the item members. Columns appear in this order, except that itemMember pulls the
// member's lead field to the front, so a lead has to be one of the fields listed here.
const PickerColumn kItemColumns[] = {
    {"tagnum", QStringLiteral("Item")},         {"loc", QStringLiteral("Location")},
    {"loc2", QStringLiteral("Shelf/Bin")},      {"qtyhand", QStringLiteral("Qty Hand")},
    {"desc", QStringLiteral("Description")},    {"acost", QStringLiteral("Cost")},
    {"units", QStringLiteral("Units")},         {"type", QStringLiteral("Type")},
    {"supname", QStringLiteral("Supplier Name")}, {"supnum", QStringLiteral("Supplier #")},
};

// The fields of a line named after the item's (the cost from acost).
std::vector<Assignment> itemFields(const std::string& alias, std::vector<const char*> fields) {
  // For alias "rord", "loc" gives rord.loc from loc, while "cost" gives rord.cost from acost,
  // because the item's cost field has another name. Every other name must be spelled the same in
  // the line and in the item.
  std::vector<Assignment> out;
  for (const char* f : fields) {
    const std::string field = f;
    out.push_back({alias + "." + field, field == "cost" ? "acost" : field});
  }
  return out;
}

// Location, cost and description are overwritten by a new choice; the part code is written only
// while the line's own is blank, so one already entered stays.
std::vector<Assignment> fleetPart(const std::string& alias) {
  return {{alias + ".loc1", "loc"},
          {alias + ".cost1", "acost"},
          {alias + ".desc1", "desc"},
          {alias + ".partcode1", "vcode", Guard::TargetBlank}};
}

// Ties the assignments to target names that begin with the stem, instead of to one named field.
// Positions count from 1.
CompanionEntry startingWith(const char* stem, std::vector<Assignment> assignments) {
  CompanionEntry e;
  e.position = 1;
  e.stem = stem;
  e.assignments = std::move(assignments);
  return e;
}

std::vector<CompanionEntry> itemCompanions() {
  using lookups::companionOf;
  // The field lists differ by line: rsal and radj take no description, for example, while workfile
  // also takes quantities. A name beginning with cmatt begins with cmat too, so both of those
  // entries fit it; the longer stem is listed first.
  return {
      companionOf("vemcost.part", {{"vemcost.cost", "acost"}, {"vemcost.desc", "desc"}, {"vemcost.code", "vcode"}}),
      companionOf("rquo.tagnum", itemFields("rquo", {"loc", "cost", "supnum", "units", "desc", "type", "stag", "code",
                                                     "phone", "supname"})),
      companionOf("rord.tagnum", itemFields("rord", {"loc", "cost", "supnum", "units", "desc", "type", "stag",
                                                     "catagory", "loc2", "phone", "supname", "code"})),
      companionOf("rrcp.tagnum", itemFields("rrcp", {"loc", "cost", "supnum", "units", "desc", "catagory", "loc2",
                                                     "phone", "supname", "code"})),
      companionOf("rsal.tagnum", itemFields("rsal", {"loc", "cost", "supnum", "units", "code"})),
      companionOf("radj.tagnum", itemFields("radj", {"loc", "cost", "supnum", "units", "code"})),
      // A transfer's "from" side: the location, and the quantity on hand while none is entered.
      startingWith("cmatt", {{"cloc", "loc"}, {"amt2trx", "qtyhand", Guard::TargetBlank}}),
      startingWith("cmat", {{"cloc", "loc"}}),
      startingWith("nmat", {{"nloc", "loc"}}),
      companionOf("vfluid.part1", fleetPart("vfluid")),
      companionOf("vjobpart.part1", fleetPart("vjobpart")),
      companionOf("stdpart.part1", fleetPart("stdpart")),
      companionOf("workfile.tagnum",
                  itemFields("workfile", {"loc", "cost", "supnum", "units", "desc", "type", "stag", "catagory", "loc2",
                                          "phone", "supname", "code", "qtyhand", "qtyord", "rqtyord", "reoqty"})),
      companionOf("buidet.item", {{"buidet.price", "acost"},
                                  {"buidet.desc", "desc"},
                                  {"buidet.vendorno", "supnum"},
                                  {"buidet.vendor", "supname"},
                                  {"buidet.loc", "loc"}}),
  };
}

std::vector<TargetRule> itemTargets() {
  // Position 1 is the first character, so "mat" at 2 fits names such as cmat1 or nmat1. It fits
  // cmatt and nmatt names as well; the rules for those, which store the location too, stand ahead
  // of it.
  TargetRule from = lookups::storesStem(1, "cmatt");
  from.alsoStore = {{"cloct", "loc"}};  // the quantity is a companion: it is kept when entered
  TargetRule to = lookups::storesStem(1, "nmatt");
  to.alsoStore = {{"nloct", "loc"}};
  return {from, to, lookups::storesStem(2, "mat"), lookups::storesStem(1, "btag"), lookups::storesStem(1, "etag")};
}

// Builds one of the sibling pickers. They differ in name, order and leading column alone, so any
// other change made here reaches all of them.
PickerDef itemMember(const lookups::Lookups& set, const ItemMember& m) {
  PickerDef p;
  p.name = m.name;
  p.caption = QStringLiteral("Select Inventory Item");
  p.titleLabel = p.caption;
  p.table = "raw.dbf";
  p.alias = "raw2";
  p.notFound = "VQM Master File not found";
  p.order = m.order;
  p.filter = opening;
  // Two passes over the same list put the lead column first and keep the others in their listed
  // order: getrawsb gets loc2, then tagnum, loc, qtyhand and so on.
  for (const PickerColumn& c : kItemColumns)
    if (c.field == m.lead) p.columns.push_back(c);
  for (const PickerColumn& c : kItemColumns)
    if (c.field != m.lead) p.columns.push_back(c);
  p.keyField = "tagnum";
  p.targets = itemTargets();
  p.fallback = lookups::DefaultWrite::Field;
  p.companions = itemCompanions();
  p.sortLabel = kSortBy;
  p.sortButtons = {{QStringLiteral("Type"), "type", "getrawtp"},
                   {QStringLiteral("Description"), "desc", "getrawds"},
                   {QStringLiteral("Shelf/Bin"), "loc2", "getrawsb"},
                   {QStringLiteral("Supplier"), "supname", "getrawsp"},
                   {QStringLiteral("Material"), "rtag", "getraw"}};
  // The callbacks keep this pointer and run after this function has returned, so the Lookups set
  // must outlive the pickers built from it.
  const lookups::Lookups* lookups = &set;
  // The two filter buttons return false after changing the list. The add button passes on
  // addNewItem's result: true after raw2 was opened, even if the item was not saved, and false
  // when the row could not be added.
  p.buttons = {
      {"cmdMine", QStringLiteral("Show MY Location"),
       [](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
         showMine(view, ctx);
         return false;
       }},
      {"cmdAll", QStringLiteral("Show ALL Locations"),
       [](xbase::Cursor& view, const lookups::LookupContext&, const std::string&) {
         showAll(view);
         return false;
       }},
      {"cmdAddNew", QStringLiteral("Add NEW Inventory Item"),
       [lookups](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
         return addNewItem(*lookups, view, ctx);
       }},
  };
  p.hint = QStringLiteral("Right Mouse Click to Edit Exisiting Inventory Record");
  // Unlike the add button, this changes neither the buffering nor the row before raw2 opens;
  // saving and reverting are left to the editor.
  p.rightClick = [lookups](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
    if (ctx.data) ctx.data->select(view.alias());
    lookups->openForm("raw2", ctx);
  };
  return p;
}

// ---- Garage requisitions ----------------------------------------------------------------------

const QString kReqCaption = QStringLiteral("Select Garage Requisition");

// A field not listed here gets an empty heading, so a new column in a requisition picker needs an
// entry.
QString reqHeading(const std::string& field) {
  if (field == "accntreq") return QStringLiteral("Requisition");
  if (field == "pono") return QStringLiteral("Purchase Order #");
  if (field == "req") return QStringLiteral("Garage Requisition");
  if (field == "empname") return QStringLiteral("Ordered By");
  if (field == "supname") return QStringLiteral("Vendor");
  if (field == "comments") return QStringLiteral("Invoice");
  if (field == "date") return QStringLiteral("Date");
  return {};
}

// A blank stat counts as open.
bool open(const xbase::Cursor& row, const lookups::LookupContext&) { return textOf(row, "stat") != "Y"; }

// Fills in what the requisition pickers share. The filter stays unset, so a picker whose caller
// adds none lists every row; targets and companions are also for the caller to add.
PickerDef requisitionView(std::string name, std::string alias, std::string order, QString title,
                          std::vector<std::string> columns, std::string key) {
  PickerDef p;
  p.name = std::move(name);
  p.caption = kReqCaption;
  p.titleLabel = std::move(title);
  p.table = "rhead.dbf";
  p.alias = std::move(alias);
  p.notFound = "Garage Requisition File not found";
  p.order = std::move(order);
  for (const std::string& c : columns) p.columns.push_back({c, reqHeading(c)});
  p.keyField = std::move(key);
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

// The companions of a quote, order and receipt line for the field chosen into.
std::vector<CompanionEntry> lineCompanions(const char* field, std::vector<Assignment> (*writes)(const std::string&)) {
  // The function passed in receives the line's alias. For "pono" with afterOrder, the first entry
  // is tied to rquo.pono and writes rquo.accntreq and rquo.req.
  std::vector<CompanionEntry> out;
  for (const char* line : {"rquo", "rord", "rrcp"})
    out.push_back(lookups::companionOf(std::string(line) + "." + field, writes(line)));
  return out;
}

// The chosen number goes in through the picker's own write, so just the other two are listed. The
// purchase order replaces what the line held; the requisition number does not.
std::vector<Assignment> afterAccounting(const std::string& a) {
  return {{a + ".pono", "pono"}, {a + ".req", "req", Guard::TargetBlank}};
}
std::vector<Assignment> afterOrder(const std::string& a) {
  return {{a + ".accntreq", "accntreq"}, {a + ".req", "req", Guard::TargetBlank}};
}
// There is no guard here: both other numbers follow the chosen requisition and replace what the
// line held.
std::vector<Assignment> afterRequisition(const std::string& a) {
  return {{a + ".accntreq", "accntreq"}, {a + ".pono", "pono"}};
}

struct ReqMember {
  const char* name;
  const char* order;
  const char* title;
  std::vector<std::string> columns;
};

}  // namespace

std::vector<PickerDef> requisitionItemPickers(const lookups::Lookups& set) {
  std::vector<PickerDef> out;
  for (const ItemMember& m : kItemMembers) out.push_back(itemMember(set, m));
  return out;
}

std::vector<PickerDef> requisitionPickers() {
  std::vector<PickerDef> out;
  PickerDef accounting =
      requisitionView("getjareq", "rhead", "accntreq", QStringLiteral("Select Garage Requisition by Accounting Requisition #"),
                      {"accntreq", "pono", "req"}, "accntreq");
  // The stem starts at the second character, so a name with one character ahead of accntreq or
  // acctreq fits.
  accounting.targets = {lookups::storesStem(2, "accntreq"), lookups::storesStem(2, "acctreq")};
  accounting.companions = lineCompanions("accntreq", afterAccounting);
  out.push_back(std::move(accounting));

  PickerDef order = requisitionView("getjpono", "rhead", "pono",
                                    QStringLiteral("Select Garage Requisition by Purchase Order #"),
                                    {"pono", "accntreq", "req"}, "pono");
  // Fits names with one, two or three characters ahead of pono.
  order.targets = {lookups::storesStem(3, "pono"), lookups::storesStem(4, "pono"), lookups::storesStem(2, "pono")};
  order.companions = lineCompanions("pono", afterOrder);
  out.push_back(std::move(order));

  // The first column of each entry is the field it is sorted by. The sort buttons below repeat
  // these names and orders, so the two lists have to agree.
  const ReqMember members[] = {
      {"getjreq", "req", "Select Garage Requisition by Garage Requisition #",
       {"req", "empname", "supname", "comments", "date"}},
      {"getjreqv", "supname", "Select Garage Requisition by Vendor", {"supname", "empname", "req", "comments", "date"}},
      {"getjreqd", "date", "Select Garage Requisition by Date", {"date", "empname", "supname", "comments", "req"}},
      {"getjreqe", "empname", "Select Garage Requisition by Ordered By",
       {"empname", "req", "supname", "comments", "date"}},
  };
  for (const ReqMember& m : members) {
    // These four share the alias rhead2 and carry the filter on stat; the two pickers above use
    // rhead and have no filter.
    PickerDef p = requisitionView(m.name, "rhead2", m.order, QString::fromLatin1(m.title), m.columns, "req");
    p.filter = open;
    p.targets = {lookups::storesStem(3, "req"), lookups::storesStem(2, "req")};
    p.companions = lineCompanions("req", afterRequisition);
    p.sortLabel = kSortBy;
    p.sortButtons = {{QStringLiteral("Garage Req."), "req", "getjreq"},
                     {QStringLiteral("Vendor"), "supname", "getjreqv"},
                     {QStringLiteral("Date"), "date", "getjreqd"},
                     {QStringLiteral("Ordered By"), "empname", "getjreqe"}};
    out.push_back(std::move(p));
  }
  return out;
}

void addRequisitionPickers(lookups::Lookups& lookups) {
  // The returned lists are temporaries, so their definitions can be moved out. The item callbacks
  // keep the address of this same set.
  for (PickerDef& p : requisitionItemPickers(lookups)) lookups.addPicker(std::move(p));
  for (PickerDef& p : requisitionPickers()) lookups.addPicker(std::move(p));
}

}  // namespace resources
