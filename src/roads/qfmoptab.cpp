/*
 * Defines the work code form and what it does on becoming active. qfmoptabForm describes the
 * table, the fields and the two lookup keys; WorkCodeForm builds on MasterForm with that
 * description, adds right-click lookups and names the browse screen. On each activation it sets
 * its window size, restores order and filter, and redraws the controls, in that order.
 */
#include "roads/qfmoptab.h"

#include <QMdiSubWindow>

#include "lookups/lookupkey.h"
#include "roads/fielddefs.h"
#include "runtime/dfilter.h"

namespace roads {

using fields::text;

formclasses::FormDef qfmoptabForm() {
  formclasses::FormDef d;
  d.name = "qfmoptab";
  d.caption = QStringLiteral("MOPTAB");
  d.title = QStringLiteral("Work Code Table File");
  d.tables = {{"moptab", "..\\..\\ZUVM\\DATA\\moptab.dbf", ""}};
  d.mainAlias = "moptab";
  // Shared hint of the three payroll fields; its right-click half holds because the constructor
  // gives these same fields the right-click filter.
  const QString pick = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select ");
  formclasses::FieldDef opno = text("moptab.opno", "Work Code:", QStringLiteral("!!!"));
  formclasses::FieldDef opcode = text("moptab.opcode", "", QStringLiteral("9999.999"));
  formclasses::FieldDef category =
      text("moptab.custom", "Category:", QStringLiteral("99999"),
           QStringLiteral("Press F10 for Popup of Custom Codes, Press F11 for popup of Categories"));
  formclasses::FieldDef classification =
      text("moptab.custom2", "Classification:", {},
           QStringLiteral("Press F10 for Popup of Custom Codes, Press F11 for popup of Classifications"));
  const auto flag = [](const char* source, const char* caption) { return fields::yesNo(source, caption); };
  // Where a combo has two lists they pair by position: for Overhead the empty choice stands for a
  // single blank in the table, while N and Y stand for themselves.
  d.items() = {
      opno,
      opcode,
      text("moptab.opdesc", "Description:"),
      fields::combo("moptab.overhead", "Overhead?:", {QString(), QStringLiteral("N"), QStringLiteral("Y")},
                    {QStringLiteral(" "), QStringLiteral("N"), QStringLiteral("Y")}),
      formclasses::FrameDef{"payroll",
                            QStringLiteral("OPTIONAL Payroll Information:"),
                            {},
                            {text("moptab.paytype", "Pay Type:", {}, pick), text("moptab.regact", "Regular Account:", {}, pick),
                             text("moptab.otact", "O.T. Account:", {}, pick)}},
      fields::combo("moptab.roadcalc", "Road Section Involved?",
                    {QStringLiteral("LENGTH"), QStringLiteral("LENGTH*WIDTH-SURFACE"), QStringLiteral("LENGTH*WIDTH-ROAD BED")}),
      formclasses::FrameDef{"usedby",
                            QStringLiteral("Code Used by:"),
                            {},
                            {flag("moptab.f", "Response Log?"), flag("moptab.m", "Daily Crew Worksheet?"),
                             flag("moptab.l", "Pavement Management?")}},
      flag("moptab.mvh", "Construction, Reconstruction or Preservation of Highways?"),
      formclasses::FrameDef{"customcode", QStringLiteral("Custom Code:"), {}, {category, classification}}};
  // poppaytp and popmop2, not while viewing, and only from a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("poppaytp", true, true);
  d.secondLookup = formclasses::LookupBehaviour::dispatch("popmop2", true, true);
  return d;
}

const lookups::DispatcherDef& workCodeSecondDispatcher() {
  static const lookups::DispatcherDef d{"popmop2",
                                        {lookups::exact({"moptab.custom2"}, lookups::opens("getvcls")),
                                         lookups::exact({"moptab.custom"}, lookups::opens("getvcat"))}};
  return d;
}

WorkCodeForm::WorkCodeForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : MasterForm(env, qfmoptabForm(), lookups, parent) {
  // The cursor starts in the numeric code, the second field on the form, and not in the work code
  // laid out before it.
  setFirstField("opcode");
  // The names must match the control names of the payroll frame; one that finds no control is
  // passed over without a message.
  for (const char* f : {"paytype", "regact", "otact"})
    if (QWidget* w = control(f)) lookups::rightClickTypesLookupKey(w);
  browseWith("brsmoptb");
}

void WorkCodeForm::activate() {
  // Its normal size, whatever maxk.fxp says: its own window, or the sub-window it stands in.
  QWidget* frame = isWindow() ? static_cast<QWidget*>(this) : qobject_cast<QMdiSubWindow*>(parentWidget());
  if (frame && frame->isMaximized()) frame->showNormal();
  // Exact string comparison is switched on before the saved filter is put back, so the filter is
  // applied under that setting.
  tables().settings().exact = true;
  runtime::dfilter::reapply(session(), tables(), "moptab");
  // Putting back order and filter can leave the table on another row, so the controls are read
  // again afterwards.
  refreshControls();
}

}  // namespace roads
