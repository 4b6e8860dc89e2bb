/*
 * Turns the table in the selected work area into an xlsx workbook with a heading row, one row for
 * each live record and a row of column totals. exportSelectedTable deals with the user: it settles
 * the target path, asks before replacing a file, reports the result and opens the workbook.
 * writeExportWorkbook does the writing without any dialogs and returns an empty string on success
 * or the reason for the failure. It takes its cell formats from columnFormat and the letters in
 * its SUM formulas from columnLetter. The caller must have selected the table to export
 * beforehand.
 */
#include "upkeep/xlsexport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/report/output.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/codepage.h"
#include "xbase/cursor.h"
#include "xbase/session.h"
#include "xbase/table.h"
#include "xbase/value.h"
#include "platform/report/xlsxdate.h"

namespace upkeep {

// Columns count from 1: 26 gives Z, 27 gives AA and 256 gives IV. The subtraction of 1 before
// dividing keeps Z from being carried into a second letter. Outside 1 to 256 the result is empty.
std::string columnLetter(int column) {
  if (column < 1 || column > 256) return {};
  std::string s;
  if (column > 26) s += char('A' + (column - 1) / 26 - 1);
  s += char('A' + (column - 1) % 26);
  return s;
}

// Hours above 12 are reduced by 12 and lose the leading zero, the others keep two digits: 15:07
// gives "3:07pm", 9:05 gives "09:05am" and 12:30 gives "12:30pm".
std::string creationStamp(const std::tm& t) {
  static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  char time[16];
  if (t.tm_hour > 12)
    std::snprintf(time, sizeof time, "%d:%02d", t.tm_hour - 12, t.tm_min);
  else
    std::snprintf(time, sizeof time, "%02d:%02d", t.tm_hour, t.tm_min);
  return std::string("Created on ") + days[t.tm_wday % 7] + ", " + months[t.tm_mon % 12] + " " +
         std::to_string(t.tm_mday) + ", " + std::to_string(t.tm_year + 1900) + " @ " + time +
         (t.tm_hour >= 12 ? "pm" : "am");
}

std::string creationStamp() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return creationStamp(t);
}

// Gives the number format for a column's cells and the one for its total; an empty total format
// means that the column gets no SUM. A type N field with 2 decimals gives "0.00" and "#,##0.00",
// with none "0" and "#,##0". Types without a case of their own are formatted as text.
ColumnFormat columnFormat(char type, int decimals) {
  auto zeros = [](int d) { return std::string(size_t(std::clamp(d, 0, 15)), '0'); };
  switch (type) {
    case 'Y': return {"$#,##0.00", "$#,##0.00"};
    case 'I': return {"0", "#,##0"};
    case 'N':
    case 'F':
      if (decimals <= 0) return {"0", "#,##0"};
      return {"0." + zeros(decimals), "#,##0." + zeros(decimals)};
    case 'B': return {decimals > 0 ? "0." + zeros(decimals) : "0", ""};
    case 'D':
    case 'T': return {"yyyy/mm/dd;@", ""};
    default: return {"@", ""};
  }
}

namespace {

// Header and footer texts: "&" is the spreadsheet's code character.
std::string escapeCodes(const std::string& s) {
  // Doubling makes the character print as itself: "R&D" becomes "R&&D".
  std::string out;
  for (char c : s) out += c == '&' ? std::string("&&") : std::string(1, c);
  return out;
}

lxw_datetime dateTimeOf(int32_t julian, int32_t ms) { return report::xlsxDateTime(julian, ms); }

// The width a column needs for a text of n characters, in the spreadsheet's character units.
double widthFor(size_t n) { return std::clamp(double(n) + 2.0, 4.0, 100.0); }

}  // namespace

std::string writeExportWorkbook(const xbase::Table& table, const std::string& path, int paper, const std::string& stamp) {
  // Holds the table's field numbers without the memo fields. Below, k is the sheet column and
  // fields[k] the field it shows, so the two differ after a skipped memo.
  std::vector<int> fields;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (!table.field(i).isMemo()) fields.push_back(i);
  const int cp = table.codePage() ? table.codePage() : 1252;

  // The workbook is built under a temporary name and renamed at the end, so a file under the final
  // name is a completely written one.
  std::string temp = path + ".part";
  lxw_workbook* wb = workbook_new(temp.c_str());
  if (!wb) return "the spreadsheet could not be started";
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Table_to_Excel");
  lxw_error first = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  // Keeps the first error only, since later calls may fail as a consequence and would hide the
  // cause. Writing goes on after an error, and the result is judged after the close.
  auto note = [&](lxw_error e) {
    if (first == LXW_NO_ERROR) first = e;
  };

  if (ws) {
    lxw_format* head = workbook_add_format(wb);
    format_set_font_name(head, "Arial");
    format_set_font_size(head, 8);
    format_set_bold(head);
    std::vector<lxw_format*> colFmt, totFmt;
    std::vector<size_t> widths;
    for (int f : fields) {
      const xbase::FieldDef& d = table.field(f);
      ColumnFormat cf = columnFormat(d.type, d.decimals);
      lxw_format* c = workbook_add_format(wb);
      format_set_num_format(c, cf.number.c_str());
      colFmt.push_back(c);
      lxw_format* t = nullptr;
      if (!cf.total.empty()) {
        t = workbook_add_format(wb);
        format_set_num_format(t, cf.total.c_str());
      }
      totFmt.push_back(t);
      // Each width starts from the field name's length, so a heading fits even over short or empty
      // values.
      widths.push_back(d.name.size());
    }

    note(worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, head));
    for (size_t k = 0; k < fields.size(); ++k)
      note(worksheet_write_string(ws, 0, lxw_col_t(k), table.field(fields[k]).name.c_str(), head));

    // Row numbers are zero-based here: 0 holds the headings, 1 stays blank and the data begins at
    // 2, which is row 3 in the sheet and in the formulas. The row advances only for live records,
    // so deleted ones leave no gaps.
    lxw_row_t row = 2;
    for (uint32_t recno = 1; recno <= table.recordCount(); ++recno) {
      xbase::Table::Record r = table.read(recno);
      if (r.deleted()) continue;
      for (size_t k = 0; k < fields.size(); ++k) {
        xbase::Value v = table.get(r, fields[k]);
        auto col = lxw_col_t(k);
        size_t shown = 0;
        // A null value leaves its cell unwritten, as do empty texts, blank dates and blank numbers
        // below, so they are not shown as zero.
        if (v.isNull()) continue;
        switch (v.type()) {
          case xbase::Value::Type::Character: {
            std::string s = xbase::toUtf8(runtime::rtrim(v.str()), cp);
            if (!s.empty()) note(worksheet_write_string(ws, row, col, s.c_str(), colFmt[k]));
            // The length is taken from the QString, because the UTF-8 bytes would count an
            // accented letter twice and make the column too wide.
            shown = QString::fromStdString(s).size();
            break;
          }
          case xbase::Value::Type::Logical:
            note(worksheet_write_string(ws, row, col, v.asLogical() ? "T" : "F", colFmt[k]));
            shown = 1;
            break;
          case xbase::Value::Type::Date:
          case xbase::Value::Type::DateTime:
            if (v.julian() > 0) {
              lxw_datetime t = dateTimeOf(v.julian(), v.type() == xbase::Value::Type::DateTime ? v.milliseconds() : 0);
              note(worksheet_write_datetime(ws, row, col, &t, colFmt[k]));
              // A date shown as yyyy/mm/dd takes 10 characters.
              shown = 10;
            }
            break;
          default:
            if (!v.isBlank()) {
              note(worksheet_write_number(ws, row, col, v.asDouble(), colFmt[k]));
              shown = v.toText().size();
            }
            break;
        }
        widths[k] = std::max(widths[k], shown);
      }
      ++row;
    }
    // With 3 records written, row ends at 5, so n is 3. The data fills sheet rows 3 to 5, the
    // formula for the first column is =SUM(A3:A5), and the total goes to zero-based row 5, which
    // is sheet row 6, directly below the data.
    const lxw_row_t n = row - 2;  // rows written
    const lxw_row_t totalRow = n + 2;  // zero-based: row n + 3
    for (size_t k = 0; k < fields.size(); ++k) {
      if (!totFmt[k]) continue;
      std::string c = columnLetter(int(k) + 1);
      std::string formula = "=SUM(" + c + "3:" + c + std::to_string(n + 2) + ")";
      note(worksheet_write_formula(ws, totalRow, lxw_col_t(k), formula.c_str(), totFmt[k]));
      // The total may have more digits than any single value, and separators too, so the field's
      // length plus 4 is allowed for it.
      widths[k] = std::max(widths[k], size_t(table.field(fields[k]).length) + 4);
    }
    // This comes after the data and totals because the widths are final only then.
    for (size_t k = 0; k < fields.size(); ++k)
      note(worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), widthFor(widths[k]), colFmt[k]));

    note(worksheet_repeat_rows(ws, 0, 1));
    if (!fields.empty()) note(worksheet_print_area(ws, 0, 0, totalRow, lxw_col_t(fields.size() - 1)));
    std::string header = "&L" + escapeCodes(path);
    // Header texts are limited to 255 characters, so a path too long for that is replaced by the
    // file name alone.
    if (header.size() > 255) header = "&L" + escapeCodes(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    note(worksheet_set_header(ws, header.c_str()));
    std::string footer = "&L" + escapeCodes(stamp) + "&RPage &P of &N";
    note(worksheet_set_footer(ws, footer.c_str()));
    worksheet_center_horizontally(ws);
    if (paper == 2 || paper == 4)
      worksheet_set_landscape(ws);
    else
      worksheet_set_portrait(ws);
    worksheet_set_paper(ws, paper == 3 || paper == 4 ? 5 : 1);
    worksheet_fit_to_pages(ws, 1, 99);
    worksheet_activate(ws);
  }
  // The close writes the file and releases the workbook, so it must run even after an earlier
  // error; its own error counts only when there was none before.
  lxw_error closed = workbook_close(wb);
  if (first == LXW_NO_ERROR) first = closed;
  std::error_code ec;
  if (first != LXW_NO_ERROR) {
    std::filesystem::remove(temp, ec);
    return lxw_strerror(first);
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return ec.message();
  }
  return {};
}

std::string exportSelectedTable(runtime::Session& session, const std::string& outputFolder, int paper,
                     const std::function<void(const std::string&)>& open) {
  runtime::Notifier& say = session.notifier();
  say.wait("Creating File.", runtime::WaitKind::NoWait);
  if (session.text("cfsysdrv") + session.text("cfi") == "DATA\\") session.setText("cfsysdrv", session.currentFolder());
  // Papers 2 and 4 print landscape, 1 and 3 portrait; any other number is treated as 1.
  if (paper < 1 || paper > 4) paper = 1;

  xbase::Cursor* selected = session.defaultData().selected();
  if (!selected) {
    say.message("A table must be open in the currently selected work area\nin order for this program to work.", "");
    return {};
  }
  std::string alias = selected->alias();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // letters outside ASCII can have in a plain char.
  std::transform(alias.begin(), alias.end(), alias.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  std::string folder = outputFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string fileName = alias + ".xlsx";
  const std::string out = folder + fileName;

  // The output goes only where a report file may go (never over a table, memo, index or .mem).
  std::string target;
  report::Outcome where = report::prepareTarget(out, "Excel file", &target);
  if (!where) {
    say.message(where.message, "", runtime::Icon::Stop);
    return {};
  }
  if (QFileInfo::exists(QString::fromStdString(target))) {
    // Both questions must be answered Yes before the existing file is deleted; any other answer
    // leaves it in place and returns an empty path.
    if (say.message("An Excel file by the name of " + fileName + "\nalready exists at location:\n" + folder +
                        "\nDo you want to delete it now and replace it?",
                    "", runtime::Icon::Question, runtime::Buttons::YesNo) != runtime::Answer::Yes)
      return {};
    if (say.message("This will delete the exist file:\n" + target + "\nAre you certain?", "", runtime::Icon::Exclamation,
                    runtime::Buttons::YesNo) != runtime::Answer::Yes)
      return {};
    if (!QFile::remove(QString::fromStdString(target))) {
      say.message("The Excel file " + target + " could not be deleted.", "", runtime::Icon::Stop);
      return {};
    }
  }

  say.wait("Developing Microsoft Excel File...\n\nPassing formatting information to Excel.\n", runtime::WaitKind::NoWait);
  selected->table().flush();
  std::string failed = writeExportWorkbook(selected->table(), target, paper);
  say.wait("Developing Excel File Report\n\nsetting print area and final formatting", runtime::WaitKind::NoWait);
  if (!failed.empty()) {
    say.message("The Excel file " + target + " could not be written: " + failed, "", runtime::Icon::Stop);
    return {};
  }
  say.message("Your Excel File is Ready!", "", runtime::Icon::Information, runtime::Buttons::Ok);
  // An empty function may be passed when the workbook need not be opened; calling it unchecked
  // would throw.
  if (open) open(target);
  return target;
}

}  // namespace upkeep
