// The table export's program tblexcel and its helpers: ColumnLetter, the creation stamp cStamp
// and the spreadsheet writer that lays a table out as the export's workbook.
//
// The workbook (one sheet "Table_to_Excel"): the field names in row 1 (Arial, bold, 8 points),
// row 2 empty, the rows from row 3, and under every numeric, integer and currency column the sum
// of its rows; number and date formats by field type, columns fitted to their contents, the
// first two rows repeated on every page, the print area over the whole table, the file's path
// in the header, the stamp and "Page &P of &N" in the footer, one page wide.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace runtime {
class Session;
}
namespace xbase {
class Cursor;
class Table;
}  // namespace xbase

namespace upkeep {

// ColumnLetter: the letters of column 1 to 256: A..Z, then AA..IV. Empty outside that range.
std::string columnLetter(int column);

// cStamp: "Created on Monday, December 21, 2026 @ 1:05pm" for the given local time.
std::string creationStamp(const std::tm& t);
std::string creationStamp();  // now

// The number format of a column by field type and decimals, and that of its total ("" when
// the column has no total).
struct ColumnFormat {
  std::string number;
  std::string total;
};
ColumnFormat columnFormat(char type, int decimals);

// Writes the rows of `table` that are not marked deleted (memo fields left out) as the export's
// workbook at `path`. Paper: 1 letter portrait, 2 letter landscape, 3 legal portrait, 4 legal
// landscape; any other value is 1. Returns "" on success, else why it failed.
std::string writeExportWorkbook(const xbase::Table& table, const std::string& path, int paper = 1,
                                const std::string& stamp = creationStamp());

// The program tblexcel over the table selected in the session's current work area: the output
// is the work name in capitals with ".xlsx" in `outputFolder`; an existing file is replaced only
// after both questions are answered Yes. "Your Excel File is Ready!" follows only a written
// file, which is then handed to `open` (the desktop's spreadsheet program) when given.
// Returns the path written, or "" when nothing was written.
std::string exportSelectedTable(runtime::Session& session, const std::string& outputFolder, int paper = 1,
                     const std::function<void(const std::string&)>& open = {});

}  // namespace upkeep
