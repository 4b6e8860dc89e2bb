// The work order form and the recalculation over a benchmark's site folder (project.dbf and
// wodetail.dbf made by bench_workorder; the form's other tables made empty here).
//   open      the menu's work order form made on the folder, moved to one work order and its
//             estimate page shown with the lines loaded;
//   saveline  in that form, Edit, one line's hours changed, Save (the header and its lines
//             locked, compared and written as one unit), n times;
//   wocalc    the Maintenance menu's recalculation of every header's line totals, against the
//             same sums in SQLite (one UPDATE of every header from its lines' grouped sums).
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The form's tables beyond project and wodetail, empty, with their tags.
void makeFormTables(const std::string& dir);

// Seconds to open the form on the header with estimate number `recnum` and show its estimate
// page; *shown is how many lines the grid then holds.
double openWorkOrderOurs(const std::string& dir, int64_t recnum, uint64_t* shown);
// Seconds for n saves of a changed line of that work order; *saved the line's last hours in
// hundredths, as read back from the disk.
double saveLineOurs(const std::string& dir, int64_t recnum, uint32_t n, uint64_t* saved);

// Seconds for the recalculation; *cents the sum over every header of its three totals, in
// cents, and *headers how many headers it wrote.
double recalcOurs(const std::string& dir, uint64_t* cents, uint64_t* headers);
double recalcSqlite(const std::string& db, uint64_t* cents, uint64_t* headers);

}  // namespace bench
