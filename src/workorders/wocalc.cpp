#include "workorders/wocalc.h"

#include <cctype>
#include <memory>
#include <optional>
#include <unordered_map>

#include "runtime/appnames.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "workorders/wototals.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/table.h"

namespace workorders {

namespace {

using xbase::Decimal;
using xbase::Table;

// A table of the data location on a handle of the pass's own; nullptr with `problem` set when
// it is missing or cannot be opened (held exclusively by another user, damaged).
std::unique_ptr<Table> openOwn(runtime::Session& s, const char* name, bool readOnly, std::string& problem) {
  const std::string path = runtime::Session::findFile(s.dataFolder(), std::string(name) + ".dbf");
  if (path.empty()) {
    problem = std::string("The table ") + name + ".dbf is not in the data folder " + s.dataFolder() +
              "; the Work Order Totals were not recalculated.";
    return nullptr;
  }
  try {
    return Table::open(path, Table::Options{.exclusive = false, .readOnly = readOnly});
  } catch (const xbase::error& e) {
    problem = e.code() == xbase::errc::in_use
                  ? std::string("The table ") + name +
                        ".dbf is in use by another user; the Work Order Totals were not recalculated."
                  : std::string("The table ") + name + ".dbf cannot be read (" + e.what() +
                        "); the Work Order Totals were not recalculated.";
    return nullptr;
  }
}

int fieldOf(const Table& t, const char* name, std::string& problem) {
  const int i = t.fieldIndex(name);
  if (i < 0 && problem.empty())
    problem = std::string("The table ") + t.path() + " has no field " + name +
              "; the Work Order Totals were not recalculated.";
  return i;
}

// Whether no tag of the table names one of the three total fields in its key or FOR clause (the
// expressions name fields only as words of their own; text is never run): writing those fields
// alone then changes no key, and the header rows can be written without the index's work on
// each row. A name inside a literal counts too, which only costs that work.
bool tagsIgnoreTotals(Table& t) {
  if (!t.indexOpen() && !t.index().exists()) return true;
  auto names = [](const std::string& expr) {
    std::string word;
    for (size_t i = 0; i <= expr.size(); ++i) {
      const char c = i < expr.size() ? expr[i] : ' ';
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        word += c;
        continue;
      }
      const std::string w = xbase::lowerAscii(word);
      if (w == "allemptot" || w == "alleqptot" || w == "allmattot") return true;
      word.clear();
    }
    return false;
  };
  for (const xbase::TagInfo& tag : t.index().tags())
    if (names(tag.keyExpr) || names(tag.forExpr)) return false;
  return true;
}

// Writes rows without telling the index, for as long as it lives.
class Unindexed {
 public:
  explicit Unindexed(Table& t) : t_(t), listener_(t.rowListener()) { t_.setRowListener(nullptr); }
  ~Unindexed() { t_.setRowListener(listener_); }
  Unindexed(const Unindexed&) = delete;
  Unindexed& operator=(const Unindexed&) = delete;

 private:
  Table& t_;
  xbase::RowListener* listener_;
};

Decimal numberAt(const Table& t, const char* row, int field) {
  std::optional<Decimal> d = t.number(row, field);
  return d ? *d : Decimal();
}

}  // namespace

RecalcResult recalculateTotals(runtime::Session& s) {
  RecalcResult r;
  std::unique_ptr<Table> headers = openOwn(s, "project", false, r.problem);
  std::unique_ptr<Table> lines = headers ? openOwn(s, "wodetail", true, r.problem) : nullptr;
  if (!lines) return r;
  const int lineNo = fieldOf(*lines, "recnum", r.problem), hours = fieldOf(*lines, "emp1reg", r.problem),
            rate = fieldOf(*lines, "emp1rate", r.problem), eqHours = fieldOf(*lines, "eq1hrs", r.problem),
            eqRate = fieldOf(*lines, "eq1cost", r.problem), qty = fieldOf(*lines, "mat1qty", r.problem),
            cost = fieldOf(*lines, "mat1cost", r.problem);
  const int headNo = fieldOf(*headers, "recnum", r.problem);
  const int totals[] = {fieldOf(*headers, "allemptot", r.problem), fieldOf(*headers, "alleqptot", r.problem),
                        fieldOf(*headers, "allmattot", r.problem)};
  if (!r.problem.empty()) return r;

  runtime::Notifier& say = s.notifier();
  say.wait(kRecalculating, runtime::WaitKind::Progress);
  try {
    // One pass over the lines in their stored order gathers the sums of every header.
    std::unordered_map<int64_t, LineSums> sums;
    const uint32_t lineCount = lines->refreshCount();
    if (lineCount)
      lines->scan(1, lineCount, [&](uint32_t, const char* row) {
        if (row[0] == '*') return true;
        std::optional<Decimal> no = lines->number(row, lineNo);
        if (!no) return true;
        sums[no->round(0).toInt64()].add(numberAt(*lines, row, hours), numberAt(*lines, row, rate),
                                         numberAt(*lines, row, eqHours), numberAt(*lines, row, eqRate),
                                         numberAt(*lines, row, qty), numberAt(*lines, row, cost));
        return true;
      });
    lines.reset();

    // Then each header, in record order, under its own lock.
    const uint32_t headerCount = headers->refreshCount();
    // A tag that does name a total keeps its per-row upkeep, over a batch of index accesses.
    std::optional<Unindexed> unindexed;
    std::optional<xbase::CdxIndex::Batch> batch;
    if (tagsIgnoreTotals(*headers))
      unindexed.emplace(*headers);
    else
      batch.emplace(headers->index());
    Table::Record rec;
    for (uint32_t recno = 1; recno <= headerCount; ++recno) {
      if (!headers->lockRecord(recno)) {
        ++r.inUse;
        continue;
      }
      headers->read(recno, rec);
      if (rec.deleted()) {
        headers->unlockRecord(recno);
        continue;
      }
      LineTotals t;
      if (std::optional<Decimal> no = headers->number(rec.bytes.data(), headNo)) {
        auto it = sums.find(no->round(0).toInt64());
        if (it != sums.end()) t = it->second.totals();
      }
      const Decimal values[] = {t.labour, t.equipment, t.material};
      bool fits = true;
      for (int i = 0; i < 3 && fits; ++i) fits = fitField(headers->field(totals[i]), values[i]).has_value();
      if (fits) {
        for (int i = 0; i < 3; ++i) headers->set(rec, totals[i], xbase::Value::number(values[i]));
        headers->write(rec);
        ++r.recalculated;
      } else {
        ++r.unfit;
      }
      headers->unlockRecord(recno);
    }
    batch.reset();
    unindexed.reset();
    headers->close();
  } catch (const xbase::error& e) {
    say.clearWait();
    r.problem = std::string("The Work Order Totals could not all be recalculated: ") + e.what();
    return r;
  }
  say.clearWait();
  r.ran = true;
  return r;
}

std::string recalcNotice(const RecalcResult& r) {
  if (r.inUse == 0 && r.unfit == 0) return kTotalsRecalculated;
  auto orders = [](int64_t n) { return std::to_string(n) + (n == 1 ? " work order" : " work orders"); };
  auto was = [](int64_t n) { return n == 1 ? std::string(" was") : std::string(" were"); };
  std::string text = std::string(kTotalsRecalculated) + " for " + orders(r.recalculated);
  if (r.inUse)
    text += "; " + orders(r.inUse) + was(r.inUse) + " in use by another user and left as" +
            (r.inUse == 1 ? " it was" : " they were");
  if (r.unfit)
    text += "; " + orders(r.unfit) + was(r.unfit) + " left as" + (r.unfit == 1 ? " it was" : " they were") +
            " because a total does not fit its field";
  return text + ".";
}

void wocalc(runtime::Session& s) {
  RecalcResult r = recalculateTotals(s);
  if (!r.ran) {
    s.notifier().message(r.problem, runtime::kCaption, runtime::Icon::Stop);
    return;
  }
  s.notifier().wait(recalcNotice(r), runtime::WaitKind::UntilKey);
}

}  // namespace workorders
