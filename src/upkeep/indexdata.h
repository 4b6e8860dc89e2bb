// Index Data Files (zuvlidx): the System menu's rebuild of the structural index of every table
// the catalogue lists for it, in the catalogue's order, with each table's repairs, then the sweep
// of leftover work files (delwork).
//
// One index program per table, driven by its catalogue entry (title, folder, tags, repairs):
//   "Indexing <title> -- Please Wait"; a missing table is passed over without a word;
//   the table is taken exclusively at once (the in-use test and the hold are one step, so the
//   table cannot be taken away between them); a table open anywhere else is left exactly as it
//   was with "<title> in Use-Can Not Index"; then the title alone;
//   the index is detached and deleted (a damaged one too), the rows marked deleted are packed
//   away only when there are any ("File Maintenance In Progress - Please Wait"), the repairs of
//   each phase run, the tags are built in the catalogue's order, and the table is closed.
// The filter table takes the shorter form (in-use test first, one message, packed every time).
//
// Programs report through the session's notifier only; nothing here knows a widget. The caller
// (the menu) drops the System menu down again afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/catalog.h"
#include "runtime/session.h"

namespace upkeep {

inline constexpr const char* kIndexingCompleted = "Indexing completed";
inline constexpr const char* kFileMaintenance = "File Maintenance In Progress - Please Wait";
inline constexpr const char* kDuplicateAccount = "Please run Recalculate procedure - Duplicate record found";

// zuvlidx: every index program in the catalogue's order, then delwork, then "Indexing completed"
// when every table found was indexed. Otherwise the run ends with a notice that waits for a key
// and names each table left as it was (in use) or not indexed in full (an error, already told).
void indexDataFiles(runtime::Session& session);

// The final notice of a run that left tables as they were or could not index them in full;
// the names are the tables' titles.
std::string notIndexedText(const std::vector<std::string>& inUse, const std::vector<std::string>& failed);

// The index program of one catalogue table.
enum class IndexOutcome { Indexed, Missing, InUse, Failed };
IndexOutcome indexTable(runtime::Session& session, const data::TableDef& def);

// The folder a catalogue folder variable names: "" the current folder, "cfsysdrv" the program
// folder, otherwise cfsysdrv + the variable (absolute, ending in '/').
std::string catalogFolder(const runtime::Session& session, const std::string& folderVar);

// RemCdx: clears bit 0 of the flags byte (offset 28) of the table file and deletes the index
// file of its base name from `indexFolder`. 0 when done; -1, changing nothing, when the table file
// does not exist or its flags byte cannot be read and written. Call it only on a table this
// program holds exclusively (the index programs do), never on one another user may have open.
int dropStructuralIndex(const std::string& tableFile, const std::string& indexFolder);

// delwork: the table files of cfsysdrv + cfz whose names begin with a digit or "_" are deleted
// from the data location with their memo and index files, and every .FKY file of the program
// folder goes. A work table another user (or another window of this program) has open is left
// alone: a file is deleted only while this program holds it exclusively.
void deleteWorkTables(runtime::Session& session);

// Road record numbers. Every road section numbered 0, or repeating the number of the section
// before it in number order (equal numbers in record order: the lowest record keeps the
// number), gets the next number from the one-row counter rdrec; every other section keeps its
// number. Before the first number is handed out the counter is raised above the highest number
// in use in rdmast and rdhist, so a new number never repeats an old one and a history row never
// changes hands. The counter row is locked for each number (a refused lock is tried again for
// up to two seconds); a number that would not fit rdmast.recnum or the counter is not handed
// out. When a number cannot be had, the user is told and the remaining sections stay as they
// are. Returns the number of sections renumbered.
struct RoadNumbering {
  std::string rdmast;          // path of the road section table
  std::string rdrec;           // path of the counter table
  std::string rdhist;          // path of the history table, "" when none
  bool withDeleted = true;     // sections marked deleted take part (Index Data Files shows them)
};
int renumberRoadSections(runtime::Session& session, const RoadNumbering& where);

}  // namespace upkeep
