/*
 * Describes the lists from which a work order's type and priority are picked, as definitions for
 * the lookup code; no table is opened here.
 */
#include "workorders/wopickers.h"

namespace workorders {

lookups::PickerDef workOrderTypePicker() {
  lookups::PickerDef p;
  p.name = "getwotype";
  p.caption = QStringLiteral("Select Work Order Type");
  p.titleLabel = p.caption;
  p.table = "..\\..\\ZUVL\\DATA\\projtype.dbf";
  p.alias = "projtype2";
  p.order = "projtype";
  p.columns = {{"type", QStringLiteral("Type")}, {"descript", QStringLiteral("Description")}};
  p.keyField = "type";
  // One entry serves both ends of a range, such as "bwotype" and "ewotype".
  p.targets = {lookups::storesStem(2, "wotype", true)};
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

lookups::PickerDef workOrderPriorityPicker() {
  lookups::PickerDef p;
  p.name = "getwoprio";
  p.caption = QStringLiteral("Select Work Order Priority");
  p.titleLabel = p.caption;
  p.table = "..\\..\\ZUVL\\DATA\\projprio.dbf";
  p.alias = "projprio2";
  p.order = "projprio";
  p.columns = {{"priority", QStringLiteral("Priority")}, {"descript", QStringLiteral("Description")}};
  p.keyField = "priority";
  // The stem is "woprio", so a variable named after the field, "priority", would not match it.
  p.targets = {lookups::storesStem(2, "woprio", true)};
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

}  // namespace workorders
