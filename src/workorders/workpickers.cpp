/*
 * Describes four pickers that fill worksheet fields from a chosen row: two over the work order
 * table, keyed by work order or estimate number, and two over the response log, keyed by work
 * order or log number. Each pair shares a view function for table, texts and sort buttons, and
 * each public function adds columns, key, targets and companions. The companions are lists of
 * assignments tied to the field being filled, so picking for a worksheet header, a worksheet line
 * or rsal copies different fields. The lists are built by helper functions and then adjusted so
 * that the other number of the pair is carried along.
 */
#include "workorders/workpickers.h"

namespace workorders {

namespace {

using lookups::Assignment;
using lookups::Guard;
using Assignments = std::vector<Assignment>;

// The target comes first and the source second; both are strings, so swapping them would compile.
// Without a guard the source is copied even when it is blank, which clears the target.
Assignment copy(const std::string& target, std::string source, Guard guard = Guard::None) {
  return Assignment{target, std::move(source), guard};
}

// Fields of the same name in the row and in the caller's alias.
void same(Assignments& out, const std::string& alias, std::initializer_list<const char*> fields) {
  // For alias "rm3head" and field "twp" this adds an assignment of twp to rm3head.twp. Use it only
  // where both tables spell the field alike.
  for (const char* f : fields) out.push_back(copy(alias + "." + f, f));
}

const QString kWorkOrderCaption = QStringLiteral("Select Work Order/Project");
const QString kWorkOrderHeading = QStringLiteral("Project/\nWork Order");

// Both work order pickers: the view and its four buttons ("Issue Date" orders by number too).
lookups::PickerDef workOrderView(std::string name, std::string order) {
  // Columns, key field, targets and companions are left for the caller to fill. The opening order
  // is the caller's too: the estimate picker opens by recnum, an order that none of the four
  // buttons brings back.
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = kWorkOrderCaption;
  p.titleLabel = kWorkOrderCaption;
  p.table = "..\\..\\ZUVL\\DATA\\project.dbf";
  p.alias = "project2";
  p.order = std::move(order);
  p.fallback = lookups::DefaultWrite::Field;
  p.sortLabel = QStringLiteral("Sort by:");
  p.sortButtons = {{QStringLiteral("Road Name"), "roadname", ""},
                   {QStringLiteral("Route"), "route", ""},
                   {QStringLiteral("Work Order"), "workord", ""},
                   {QStringLiteral("Issue Date"), "workord", ""}};
  return p;
}

// A work order's location, work code and structures, as the worksheet header takes them.
Assignments headerFromWorkOrder() {
  // The guards protect what the worksheet already holds: a work order with a blank opno and a
  // workcode of zero leaves both codes as they are. The other fields are copied without a guard,
  // so a blank there replaces the old value.
  const std::string h = "rm3head.";
  Assignments a = {copy(h + "rtno", "route"),       copy(h + "rdname", "roadname"),
                   copy(h + "roadsec", "loccode"),  copy(h + "log_point", "beglog"),
                   copy(h + "elog", "endlog"),      copy(h + "bloc", "fromloc"),
                   copy(h + "eloc", "toloc"),       copy(h + "opno", "opno", Guard::SourceNotBlank),
                   copy(h + "workcode", "workcode", Guard::SourcePositive)};
  same(a, "rm3head", {"distrct", "sec", "twp"});
  // Picking a work order therefore sets the estimate number too; estimatePicker() has to take this
  // entry out again.
  a.push_back(copy(h + "estnum", "recnum"));
  same(a, "rm3head", {"length", "bridge", "culv_no", "sign_no", "guard_no"});
  return a;
}

// The same for a worksheet line.
Assignments detailFromWorkOrder() {
  // Kept apart from the header's list because the line spells several targets differently: route
  // for rtno, loccode for roadsec and blog for log_point. A field added to one list usually needs
  // its counterpart in the other.
  const std::string d = "rm3det.";
  Assignments a = {copy(d + "route", "route"),     copy(d + "rdname", "roadname"),
                   copy(d + "loccode", "loccode"), copy(d + "blog", "beglog"),
                   copy(d + "elog", "endlog"),     copy(d + "bloc", "fromloc"),
                   copy(d + "eloc", "toloc"),      copy(d + "opno", "opno", Guard::SourceNotBlank),
                   copy(d + "workcode", "workcode", Guard::SourcePositive)};
  same(a, "rm3det", {"distrct", "sec", "twp", "length", "bridge", "culv_no", "sign_no", "guard_no"});
  a.push_back(copy(d + "estnum", "recnum"));
  return a;
}

// Without the assignment into `target` (the target itself takes the key).
Assignments without(Assignments a, const std::string& target) {
  // Takes its list by value and returns the shortened copy. The name must match in full, alias
  // included; one that is not in the list removes nothing and gives no error.
  std::erase_if(a, [&](const Assignment& x) { return x.target == target; });
  return a;
}

}  // namespace

lookups::PickerDef workOrderPicker() {
  lookups::PickerDef p = workOrderView("getwork", "workord");
  p.columns = {{"workord", kWorkOrderHeading},         {"pdesc", QStringLiteral("Description")},
               {"wodate", QStringLiteral("Date")},       {"replacev", QStringLiteral("Estimate")},
               {"route", QStringLiteral("Route")},       {"roadname", QStringLiteral("Road Name")},
               {"loccode", QStringLiteral("Road Sec")},  {"fromloc", QStringLiteral("From Loc.")},
               {"toloc", QStringLiteral("To Loc.")}};
  p.keyField = "workord";
  // The number is the position, counted from 1, where the stem starts in the target's name: 2 with
  // "project" fits a variable such as "bproject", while 1 with "projectb" fits that name itself.
  p.targets = {lookups::storesStem(2, "project"), lookups::storesStem(3, "project"),
               lookups::storesStem(2, "wonum"), lookups::storesStem(1, "projectb"),
               lookups::storesStem(1, "projecte")};
  // The field being filled selects its list. The project field is in none of these lists, as it
  // receives the key itself. For rsal the route, road name and structure numbers are copied, but
  // no location or work code.
  p.companions = {
      lookups::companionOf("rm3head.project", headerFromWorkOrder()),
      lookups::companionOf("rm3det.project", detailFromWorkOrder()),
      lookups::companionOf("rsal.project", {copy("rsal.route_no", "route"), copy("rsal.roadname", "roadname"),
                                            copy("rsal.bridgenum", "bridge"), copy("rsal.culvertnum", "culv_no"),
                                            copy("rsal.signnum", "sign_no"), copy("rsal.guardnum", "guard_no")}),
  };
  return p;
}

lookups::PickerDef estimatePicker() {
  lookups::PickerDef p = workOrderView("getwork2", "recnum");
  p.columns = {{"recnum", QStringLiteral("Estimate #")},  {"pdesc", QStringLiteral("Description")},
               {"wodate", QStringLiteral("Date")},         {"workord", kWorkOrderHeading},
               {"route", QStringLiteral("Route")},         {"roadname", QStringLiteral("Road Name")},
               {"replacev", QStringLiteral("Estimate")},   {"loccode", QStringLiteral("Road \nSection")},
               {"fromloc", QStringLiteral("From Loc.")},   {"toloc", QStringLiteral("To Loc.")}};
  p.keyField = "recnum";
  p.targets = {lookups::storesStem(2, "recnum"), lookups::storesStem(2, "estnum"),
               lookups::storesStem(3, "estnum")};
  // Here estnum receives the key, so its assignment is dropped and the work order number goes into
  // project instead. The guard matters for an estimate that has no work order number yet: project
  // then keeps its value.
  Assignments header = without(headerFromWorkOrder(), "rm3head.estnum");
  header.push_back(copy("rm3head.project", "workord", Guard::SourceNotBlank));
  Assignments detail = without(detailFromWorkOrder(), "rm3det.estnum");
  detail.push_back(copy("rm3det.project", "workord", Guard::SourceNotBlank));
  p.companions = {lookups::companionOf("rm3head.estnum", std::move(header)),
                  lookups::companionOf("rm3det.estnum", std::move(detail))};
  return p;
}

namespace {

const QString kLogCaption = QStringLiteral("Select Response Log Records");

// The counterpart of workOrderView() for the response log; the caller again adds columns, key,
// targets and companions.
lookups::PickerDef logView(std::string name, std::string order) {
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = kLogCaption;
  p.titleLabel = QStringLiteral("Select Work Order from Response Log File");
  p.table = "..\\..\\ZUVM\\DATA\\zlog.dbf";
  p.alias = "zlogsel";
  p.order = std::move(order);
  p.fallback = lookups::DefaultWrite::Field;
  p.sortLabel = QStringLiteral("Sort by:");
  // The second entry names an order of the table, not a column: the date button uses date1, while
  // the list shows the field date.
  p.sortButtons = {{QStringLiteral("Date"), "date1", ""},
                   {QStringLiteral("Road Name"), "rdname", ""},
                   {QStringLiteral("Work Order"), "wonumber", ""},
                   {QStringLiteral("Log #"), "logno", ""}};
  return p;
}

// A call's location, work code, caller and structures, as the worksheet header takes them.
Assignments headerFromCall() {
  // The log has its own field names, so the sources differ from those of headerFromWorkOrder():
  // rdname for roadname and opcode for workcode. The guards on the two codes work the same way. No
  // estimate number is among the targets, so estnum stays as it was.
  const std::string h = "rm3head.";
  Assignments a = {copy(h + "rtno", "route"), copy(h + "rdname", "rdname"), copy(h + "roadsec", "loccode"),
                   copy(h + "opno", "opno", Guard::SourceNotBlank),
                   copy(h + "workcode", "opcode", Guard::SourcePositive)};
  same(a, "rm3head", {"twp", "lname", "fname", "phone", "ad1", "ad2", "city", "state", "zip"});
  // The text that the list shows as "Problem" goes into com2.
  a.push_back(copy(h + "com2", "callinst"));
  a.push_back(copy(h + "complete", "dated"));
  a.push_back(copy(h + "bloc", "location"));
  a.push_back(copy(h + "eloc", "toloc"));
  same(a, "rm3head", {"log_point", "culv_no", "guard_no", "sign_no", "bridge"});
  return a;
}

// The same for a worksheet line.
Assignments detailFromCall() {
  // The caller's name, address and phone go to the header alone. The log point becomes blog, and
  // elog is not touched, so an end point already on the line remains.
  const std::string d = "rm3det.";
  Assignments a = {copy(d + "route", "route"), copy(d + "rdname", "rdname"), copy(d + "loccode", "loccode"),
                   copy(d + "bloc", "location"), copy(d + "opno", "opno", Guard::SourceNotBlank),
                   copy(d + "workcode", "opcode", Guard::SourcePositive), copy(d + "twp", "twp"),
                   copy(d + "eloc", "toloc"), copy(d + "blog", "log_point")};
  same(a, "rm3det", {"culv_no", "guard_no", "sign_no", "bridge"});
  return a;
}

// The columns common to both log pickers; each puts its own key in front and the other number at
// the end. Like the QString constants above, this is built during static initialization, so the
// picker functions must not be called from another source file's static initializers.
const std::vector<lookups::PickerColumn> kLogColumns = {
    {"date", QStringLiteral("Date")},        {"callinst", QStringLiteral("Problem")},
    {"route", QStringLiteral("Route")},      {"rdname", QStringLiteral("Road Name")},
    {"location", QStringLiteral("Location")}};

}  // namespace

lookups::PickerDef responseLogPicker() {
  lookups::PickerDef p = logView("getzlogm", "wonumber");
  p.columns = {{"wonumber", QStringLiteral("Work Order #")}};
  p.columns.insert(p.columns.end(), kLogColumns.begin(), kLogColumns.end());
  p.columns.push_back({"logno", QStringLiteral("Log #")});
  p.keyField = "wonumber";
  p.targets = {lookups::storesStem(2, "proje"), lookups::storesStem(2, "wonum"),
               lookups::storesStem(1, "projectb"), lookups::storesStem(1, "projecte"),
               lookups::storesStem(3, "proje")};
  // Each call builds fresh lists, so the additions below do not reach the other log picker. They
  // record the log number of the call beside the work order number picked.
  Assignments header = headerFromCall(), detail = detailFromCall();
  header.push_back(copy("rm3head.logno", "logno"));
  detail.push_back(copy("rm3det.logno", "logno"));
  p.companions = {
      lookups::companionOf("rm3head.project", std::move(header)),
      lookups::companionOf("rm3det.project", std::move(detail)),
      lookups::companionOf("rsal.project", {copy("rsal.route_no", "route"), copy("rsal.roadname", "rdname")}),
  };
  return p;
}

// The mirror of responseLogPicker(): the log number is the key, and the work order number travels
// along as a companion.
lookups::PickerDef responseLogNoPicker() {
  lookups::PickerDef p = logView("getzlgm2", "logno");
  p.columns = {{"logno", QStringLiteral("Log #")}};
  p.columns.insert(p.columns.end(), kLogColumns.begin(), kLogColumns.end());
  p.columns.push_back({"wonumber", QStringLiteral("Work Order #")});
  p.keyField = "logno";
  p.targets = {lookups::storesStem(2, "logno")};
  // The work order number goes in also when the call has none.
  Assignments header = headerFromCall(), detail = detailFromCall();
  header.push_back(copy("rm3head.project", "wonumber"));
  detail.push_back(copy("rm3det.project", "wonumber"));
  // Companions exist for the two logno fields alone; any other target receives the log number and
  // nothing more.
  p.companions = {lookups::companionOf("rm3head.logno", std::move(header)),
                  lookups::companionOf("rm3det.logno", std::move(detail))};
  return p;
}

}  // namespace workorders
