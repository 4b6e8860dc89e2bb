// The run of the work order status report: for a range of work order numbers and a range of
// transaction dates, one coded row table of what was estimated and what happened since.
//
//   "1", "A", "B", "C"  estimate lines of the work orders in range (any date), split by accrpt
//   "D", "E", "F"       worksheet lines (rm3det) of both ranges, split by accrpt2
//   "G"                 vouchers (bu2) of both ranges, when bu2 exists
//   "H"                 receipts (butran rows of type "R"), when butran exists
//   "I"                 invoice lines (ttran) with the customer name of townr, when ttran exists
//
// The rows are written, by field name, into a work table of the data location (unique name
// beginning with "_", created exclusively, deleted when released) in the report's order: work
// order number (ad1), row code, com2 (employee name, description, vendor or customer), ad2
// (the date text), rows of equal keys in the order they were gathered. Every value is
// converted into its target field; a value that does not fit is reported (xbase::error naming
// the field, the value and the work order) and nothing is left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reports/accrpt.h"
#include "xbase/session.h"
#include "xbase/worktable.h"

namespace reports {

struct StatusRange {
  std::string fromWorkOrder;             // bproject; compared in upper case over 16 characters
  std::string toWorkOrder = std::string(16, 'Z');  // eproject
  int32_t fromDate = 0;                  // bstdate, julian; 0 is the empty date, lowest of all
  int32_t toDate = 5373484;              // estdate; 9999-12-31
};

struct StatusSources {
  // cfmatp / cfeqpp are "Cost Table File": descriptions from mtable (and mtablee), else from
  // raw and vehicle.
  bool costTableMaterials = true;
  bool costTableEquipment = true;
};

// The fields of the status table, in their order.
std::vector<xbase::FieldDef> statusFields();

// "20260105 January 5, 2026"; blanks for the empty date.
std::string dateKeyText(int32_t julian);

// Gathers the rows from the tables open in `tables` (project, wodetail, rm3det, moptab,
// dwsfmast, town, mtable, mtablee, raw, vehicle) and the sibling tables of `dataFolder`, in
// the report's order. `notice`, when given, hears "Select Work Orders" before the work orders are
// read and "Select DWS Records" before the worksheet lines.
std::vector<ReportRow> statusRows(xbase::DataSession& tables, const std::string& dataFolder, const StatusRange& range,
                                  const StatusSources& sources,
                                  const std::function<void(const std::string&)>& notice = {});

// The rows written into a new work table of `dataFolder`.
xbase::WorkTable statusTable(const std::string& dataFolder, const std::vector<ReportRow>& rows);

}  // namespace reports
