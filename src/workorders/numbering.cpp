#include "workorders/numbering.h"

#include <algorithm>
#include <vector>

#include "xbase/pointer_guard.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/tag_order.h"

namespace workorders {

namespace {

void tell(runtime::Session& s, const std::string& text, const std::string& title) {
  s.notifier().message(text, title, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

// The caller's current header, or null (with the user told) when there is none.
xbase::Cursor* currentHeader(runtime::Session& s, xbase::DataSession& data, const char* field,
                             const std::string& title, int& index) {
  xbase::Cursor* project = data.find("project");
  index = project ? project->fieldIndex(field) : -1;
  if (!project || project->eof() || index < 0) {
    tell(s, kNoCurrentHeader, title);
    return nullptr;
  }
  return project;
}

// How many numbers from n upwards in a row project holds, at most `most`, found together from
// the recnum tag under one hold of the index (a counter restored from an old copy passes over
// thousands of them, and a hold and a search for each would cost several system calls). The
// rows are read as runtime::holdsNumber reads them. Without a usable tag, n alone is looked at.
uint32_t heldInARow(xbase::Table& t, const xbase::Decimal& n, uint32_t most) {
  const int f = t.fieldIndex("recnum");
  if (f < 0) return 0;
  xbase::TagInfo info;
  if (!runtime::numberTag(t, info)) return runtime::holdsNumber(t, n) ? 1 : 0;
  xbase::CdxIndex::Hold hold(t.index());
  auto order = xbase::tagOrder(t.index(), "recnum");
  auto keyOf = [&](const xbase::Decimal& m) { return runtime::numberKey(*order, info, m); };
  // The rows are read in blocks: headers numbered one after another mostly stand together.
  std::string block;
  uint32_t blockFirst = 0, blockCount = 0;
  const uint32_t rows = t.refreshCount(), length = t.recordLength();
  auto holds = [&](uint32_t recno, const xbase::Decimal& m) {
    if (recno < blockFirst || recno >= blockFirst + blockCount) {
      const uint32_t want = std::min<uint32_t>(std::max<uint32_t>(1, 65536 / length), rows - std::min(rows, recno - 1));
      block.clear();
      blockFirst = recno;
      blockCount = 0;
      if (want > 0)
        t.scan(recno, recno + want - 1, [&](uint32_t, const char* row) {
          block.append(row, length);
          ++blockCount;
          return true;
        });
      if (blockCount == 0) return runtime::holdsNumber(t, m);  // a row beyond the count read
    }
    xbase::Value v = t.get(block.data() + size_t(recno - blockFirst) * length, f);
    return v.isNumeric() && !v.isBlank() && v.asDecimal() == m;
  };
  xbase::Decimal m = n;
  std::string key = keyOf(m);
  auto e = order->lowerBound(key);
  uint32_t count = 0;
  while (count < most) {
    bool held = false;
    for (; e && e->key.compare(0, key.size(), key) == 0; e = order->after(*e))
      held = held || holds(e->recno, m);
    if (!held) break;
    ++count;
    m += 1;
    key = keyOf(m);
    if (e && e->key.compare(0, key.size(), key) < 0) e = order->lowerBound(key);
  }
  return count;
}

// The numbers project holds, asked one after another from the counter's value upwards: each
// run found at once answers the numbers in it, and the first number past a run is looked at
// afresh.
class HeldNumbers {
 public:
  explicit HeldNumbers(xbase::Table& t) : t_(t) {}
  bool operator()(const xbase::Decimal& n) {
    if (from_ <= n && n < to_) return true;
    const uint32_t run = heldInARow(t_, n, kMostInARun);
    from_ = n;
    to_ = n + xbase::Decimal(int64_t(run));
    return run > 0;
  }

 private:
  static constexpr uint32_t kMostInARun = 4096;  // a peer waits for the index at most that long
  xbase::Table& t_;
  xbase::Decimal from_, to_;
};

}  // namespace

bool getprec(runtime::Session& s, xbase::DataSession& data, const std::string& title,
             const runtime::LockRetry& retry) {
  int field = -1;
  xbase::Cursor* project = currentHeader(s, data, "recnum", title, field);
  if (!project) return false;
  const xbase::FieldDef& def = project->table().field(field);
  HeldNumbers held(project->table());
  runtime::NextValueCounter counter{
      .table = "prrec",
      .field = "recnum",
      .targetDigits = def.length - (def.decimals ? def.decimals + 1 : 0),
      .used = [&held](const xbase::Decimal& n) { return held(n); },
      .what = "estimate number",
  };
  runtime::NextValueResult r = runtime::takeNextValue(s, counter, title, retry);
  data.select("project");
  if (!r.taken()) return false;
  try {
    project->replace(field, xbase::Value::number(r.number));
  } catch (const xbase::error& e) {
    tell(s, "The estimate number " + r.number.toString() + " could not be put into the work order: " + e.what(),
         title);
    return false;
  }
  return true;
}

bool wonumasl(runtime::Session& s, xbase::DataSession& data, const std::string& title,
              const runtime::LockRetry& retry) {
  int field = -1;
  xbase::Cursor* project = currentHeader(s, data, "workord", title, field);
  if (!project) return false;
  const size_t width = project->table().field(field).length;
  runtime::LastNumberCounter counter{
      .table = "lnumber",
      .field = "lstwonum",
      .targetWidth = width,
      .test = runtime::CounterTest::AboveZero,
      .what = "work order number",
  };
  runtime::LastNumberResult r = runtime::takeLastNumber(s, counter, title, retry);
  data.select("project");
  if (!r.taken()) return false;
  std::string value = r.number;
  value.resize(width, ' ');
  try {
    project->replace(field, xbase::Value::character(value));
  } catch (const xbase::error& e) {
    tell(s, "The work order number " + r.number + " could not be put into the work order: " + e.what(), title);
    return false;
  }
  return true;
}

std::string unnumberedRowProblem(xbase::Cursor& c, const std::string& message) {
  const int f = c.fieldIndex("recnum");
  if (f < 0 || !c.hasPending()) return {};
  auto unnumbered = [&] {
    if (c.eof() || c.deleted()) return false;
    xbase::Value v = c.get(f);
    return !v.isNumeric() || v.isBlank() || v.asDecimal() <= xbase::Decimal(0);
  };
  if (c.buffering() != xbase::Buffering::OptimisticTable) return unnumbered() ? message : std::string();
  const int64_t current = c.eof() ? 0 : c.recno();
  std::vector<int64_t> others;
  for (int64_t recno : c.pendingRows()) {
    if (recno != current) {
      others.push_back(recno);
    } else if (unnumbered()) {
      return message;
    }
  }
  if (others.empty()) return {};  // the pointer need not move
  xbase::PointerGuard keep(c);
  for (int64_t recno : others)
    if (c.go(recno) && unnumbered()) return message;
  return {};
}

}  // namespace workorders
