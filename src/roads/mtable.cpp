/*
 * Defines the cost table form as data and adds one rule of its own, the length limit on equipment
 * codes. mtableForm describes the table, the two pages and the lookup keys; CostTableForm passes
 * that description to MasterForm, then registers the leave check on the product code and names the
 * browse screen. Page layout, field checking and saving all run in the base class.
 */
#include "roads/mtable.h"

#include <QLineEdit>

#include "roads/fielddefs.h"
#include "runtime/text.h"

namespace roads {

using fields::text;

namespace {

const QString kRate = QStringLiteral("99,999.9999");

}  // namespace

formclasses::FormDef mtableForm() {
  formclasses::FormDef d;
  d.name = "mtable";
  d.caption = QStringLiteral("MTABLE");
  d.title = QStringLiteral("Cost Table File");
  d.tables = {{"mtable", "..\\..\\ZUVM\\DATA\\mtable.dbf", "matdesc"}};
  d.mainAlias = "mtable";
  // The two rate fields are built ahead of the page list because their trailing text is set
  // separately; the captions are the same, and only that text tells them apart.
  formclasses::FieldDef femarate = text("mtable.femarate", "Fema Rate:", kRate);
  femarate.after = QStringLiteral("(W/O Operator)");
  formclasses::FieldDef femaratew = text("mtable.femaratew", "Fema Rate:", kRate);
  femaratew.after = QStringLiteral("(W/ Operator)");
  // In the combos the first list is shown and the second is stored, paired by position: choosing
  // Equipment stores "E", the value checkEquipmentCode tests for.
  d.pages = {
      {QStringLiteral("Product"),
       {fields::combo("mtable.cdtype", "Product Type:", {QStringLiteral("Material"), QStringLiteral("Equipment")},
                      {QStringLiteral("M"), QStringLiteral("E")}),
        text("mtable.cd", "Product Code:"), text("mtable.matdesc", "Description:"),
        text("mtable.date", "Date Updated:"), text("mtable.vendor", "Vendor Name:"),
        text("mtable.vendorno", "Vendor Number:", QStringLiteral("9,999,999")),
        text("mtable.unit", "Cost Per Unit:", kRate), text("mtable.price", "Total Amount:", kRate),
        text("mtable.norm", "Normal Quantity:"), text("mtable.unittype", "Type Unit:"),
        text("mtable.lpurch", "Last Purchased:"),
        text("mtable.special", "Project Code:", {}, QStringLiteral("Press F10 for Popup of Codes")),
        text("mtable.invoice", "Invoice Number:"), text("mtable.chknbr", "Check Number:"),
        fields::yesNo("mtable.inactive", "Inactive?"), fields::memo("mtable.comments", "Comments:")}},
      {QStringLiteral("Equipment"),
       {text("mtable.femanum", "Fema Code:"), text("mtable.statenum", "State Code:"),
        formclasses::FrameDef{"hourly", QStringLiteral("Hourly"), {}, {femarate, femaratew, text("mtable.staterate", "State Rate:", kRate)}},
        formclasses::FrameDef{"mileage", QStringLiteral("Mileage"), {},
                              {text("mtable.cpm", "Cost Per Mile:", kRate), text("mtable.statecpm", "State Rate:", kRate)}},
        fields::yesNo("mtable.lease", "Lease?:"), text("mtable.leasedate", "Lease End Date:"),
        text("mtable.leasemiles", "Lease Mileage:", QStringLiteral("999,999")),
        fields::yesNo("mtable.rental", "Rental?:"), text("mtable.rentcost", "Total Rental Cost:", kRate),
        text("mtable.brent", "From"), text("mtable.erent", "to"), text("mtable.capacity", "Capacity:"),
        text("mtable.motor", "Motor:"),
        fields::combo("mtable.hrsormiles", "Track by:",
                      {QString(), QStringLiteral("Miles"), QStringLiteral("Hours"), QStringLiteral("Both"), QStringLiteral("None")},
                      {QStringLiteral(" "), QStringLiteral("Miles"), QStringLiteral("Hours"), QStringLiteral("Both"), QStringLiteral("None")})}}};
  // zuvmpop, not while viewing; any control's field is handed on.
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvmpop", true, false);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

CostTableForm::CostTableForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : MasterForm(env, mtableForm(), lookups, parent) {
  setFirstField("cdtype");
  onLeave("cd", [this] { return checkEquipmentCode(); });
  browseWith("brsmtab");
}

// Runs as a leave check, after the control's text has been stored, so the cursor's field already
// holds what was typed. It corrects the code instead of refusing it: each path returns true, so
// the focus moves on and Save is not held back.
bool CostTableForm::checkEquipmentCode() {
  xbase::Cursor& c = main();
  if (c.eof() || c.get("cdtype").str() != "E") return true;
  const std::string code = c.get("cd").str();
  if (runtime::alltrim(code).size() <= 10) return true;
  session().notifier().wait(kEquipmentTooLong, runtime::WaitKind::UntilKey);
  // "EXCAVATOR-12" has twelve characters and becomes "EXCAVATOR-".
  c.replace("cd", xbase::Value::character(code.substr(0, 10)));
  // The box still shows the long code at this point; without the refresh, a later store could
  // write it back over the cut one.
  if (formclasses::BoundControl* b = formclasses::boundControlOf(control("cd"))) b->refresh();
  return true;
}

}  // namespace roads
