#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/report/output.h"
#include "xbase/value.h"
#include "xlsxdate.h"

namespace report {

namespace {

// Excel's sheet names: at most 31 characters, none of []:*?/\ and not empty.
std::string sheetNameFor(const std::string& wanted, const Document& doc) {
  QString name = QString::fromStdString(wanted.empty() ? doc.layoutName : wanted);
  for (QChar c : {'[', ']', ':', '*', '?', '/', '\\'}) name.replace(c, QLatin1Char('_'));
  name = name.trimmed();
  if (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
  if (name.isEmpty()) name = QStringLiteral("Report");
  return name.left(31).toStdString();
}

// A header or footer text of Excel: '&' starts a code there, so a literal one is doubled.
std::string headerText(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '&') out += '&';
  }
  return out.substr(0, 200);
}

class Formats {
 public:
  explicit Formats(lxw_workbook* wb) : wb_(wb) {}
  lxw_format* get(const std::string& numberFormat, bool bold) {
    // The default format is no format: the library then has nothing to look up for the cell.
    if (numberFormat.empty() && !bold) return nullptr;
    auto key = std::make_pair(numberFormat, bold);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    if (bold) format_set_bold(f);
    if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
    cache_.emplace(key, f);
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::map<std::pair<std::string, bool>, lxw_format*> cache_;
};

std::string numberFormat(int decimals) {
  std::string f = "#,##0";
  if (decimals > 0) f += "." + std::string(size_t(std::min(decimals, 10)), '0');
  return f;
}

lxw_datetime dateTimeOf(int32_t julian, int32_t ms) { return report::xlsxDateTime(julian, ms); }

// A spreadsheet written a row at a time in the library's constant-memory mode: each row goes to
// a work file beside the target as soon as the next one starts, so memory does not grow with the
// rows. The workbook is made under a temporary name in the target's folder and renamed over the
// target only when it is complete. Failures throw Error naming the file.
class XlsxFile : public Sink {
 public:
  XlsxFile(std::string target, std::string sheetName) : target_(std::move(target)), sheetName_(std::move(sheetName)) {}
  ~XlsxFile() override {
    if (wb_) workbook_close(wb_);
    if (!done_ && !temp_.isEmpty()) QFile::remove(temp_);
  }
  bool wantsPages() const override { return false; }

  void start(const Document& head) override {
    head_ = head;
    QFileInfo info(QString::fromStdString(target_));
    folder_ = QFile::encodeName(info.absolutePath()).toStdString();
    temp_ = info.absoluteDir().filePath(QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                        QStringLiteral(".xlsx"));
    std::string tempName = QFile::encodeName(temp_).toStdString();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder_.data();  // not /tmp, which may be memory
    wb_ = workbook_new_opt(tempName.c_str(), &options);
    if (!wb_) fail("the spreadsheet could not be started");
    std::string name = sheetNameFor(sheetName_, head);
    ws_ = workbook_add_worksheet(wb_, name.c_str());
    if (!ws_) ws_ = workbook_add_worksheet(wb_, nullptr);
    if (!ws_) fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    formats_ = std::make_unique<Formats>(wb_);
    widths_.assign(size_t(std::max(head.columns, 1)), 6);
  }

  void row(SheetRow row) override {
    bool bold = row.kind != SheetRow::Kind::Detail;
    auto rowIndex = lxw_row_t(next_++);
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const SheetCell& cell = row.cells[c];
      auto col = lxw_col_t(c);
      double width = 0;
      switch (cell.kind) {
        case SheetCell::Kind::Empty: break;
        case SheetCell::Kind::Text:
          note(worksheet_write_string(ws_, rowIndex, col, cell.text.c_str(), formats_->get("", bold)));
          width = double(QString::fromStdString(cell.text).size());
          break;
        case SheetCell::Kind::Number: {
          std::string f = numberFormat(cell.decimals);
          note(worksheet_write_number(ws_, rowIndex, col, cell.number.toDouble(), formats_->get(f, bold)));
          width = double(cell.number.toFixed(cell.decimals).size()) * 1.3;
          break;
        }
        case SheetCell::Kind::Date: {
          lxw_datetime t = dateTimeOf(cell.julian, 0);
          note(worksheet_write_datetime(ws_, rowIndex, col, &t, formats_->get("mm/dd/yyyy", bold)));
          width = 10;
          break;
        }
        case SheetCell::Kind::DateTime: {
          lxw_datetime t = dateTimeOf(cell.julian, cell.ms);
          note(worksheet_write_datetime(ws_, rowIndex, col, &t, formats_->get("mm/dd/yyyy hh:mm:ss", bold)));
          width = 19;
          break;
        }
        case SheetCell::Kind::Logical:
          note(worksheet_write_boolean(ws_, rowIndex, col, cell.flag, formats_->get("", bold)));
          width = 5;
          break;
      }
      if (c < widths_.size()) widths_[c] = std::max(widths_[c], std::min(60.0, width + 2));
    }
  }

  // The column widths and the page set-up, then the file in the target's place.
  void finish() {
    for (size_t c = 0; c < widths_.size(); ++c)
      note(worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c), widths_[c], nullptr));
    worksheet_freeze_panes(ws_, 1, 0);
    worksheet_repeat_rows(ws_, 0, 0);
    if (head_.setup.orientation == Orientation::Landscape) worksheet_set_landscape(ws_);
    worksheet_set_paper(ws_, head_.setup.paper == Paper::Legal ? 5 : head_.setup.paper == Paper::A4 ? 9 : 1);
    worksheet_fit_to_pages(ws_, 1, 0);
    if (!head_.title.empty()) worksheet_set_header(ws_, ("&C" + headerText(head_.title)).c_str());
    worksheet_set_footer(ws_, "&CPage &P of &N");
    lxw_error closed = workbook_close(wb_);  // writes the file and frees the workbook
    wb_ = nullptr;
    note(closed);
    if (first_ != LXW_NO_ERROR) fail(lxw_strerror(first_));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp_).toStdString(),
                            QFile::encodeName(QString::fromStdString(target_)).toStdString(), ec);
    if (ec) fail(ec.message());
    done_ = true;
  }

 private:
  void note(lxw_error e) {
    if (first_ == LXW_NO_ERROR && e != LXW_NO_ERROR) first_ = e;
  }
  [[noreturn]] void fail(const std::string& reason) {
    throw Error("The spreadsheet file " + target_ + " could not be written: " + reason);
  }

  std::string target_, sheetName_, folder_;
  QString temp_;
  Document head_;
  lxw_workbook* wb_ = nullptr;
  lxw_worksheet* ws_ = nullptr;
  std::unique_ptr<Formats> formats_;
  std::vector<double> widths_;
  size_t next_ = 0;
  lxw_error first_ = LXW_NO_ERROR;
  bool done_ = false;
};

}  // namespace

Outcome writeXlsx(const Document& doc, const std::string& path, const std::string& sheetName) {
  std::string target;
  Outcome ok = prepareTarget(path, "spreadsheet file", &target);
  if (!ok) return ok;
  try {
    XlsxFile file(target, sheetName);
    file.start(headOf(doc));
    for (const SheetRow& row : doc.rows) file.row(row);
    file.finish();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  return Outcome::success();
}

Outcome makeXlsx(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const std::string& path,
                 const std::string& sheetName, const RunOptions& options) {
  std::string target;
  Outcome ok = prepareTarget(path, "spreadsheet file", &target);
  if (!ok) return ok;
  try {
    XlsxFile file(target, sheetName);
    render(layout, session, cursor, file, options);
    file.finish();
  } catch (const std::exception& e) {
    return Outcome::failure(e.what());
  }
  return Outcome::success();
}

}  // namespace report
