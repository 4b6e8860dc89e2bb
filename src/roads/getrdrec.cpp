#include "roads/getrdrec.h"

#include <memory>

#include "runtime/counters.h"
#include "runtime/notifier.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/tag_order.h"

namespace roads {

namespace {

// The tag whose entries are exactly the rows' road record numbers (tag recnum on recnum, no FOR
// clause); false when the table has none or its index cannot be read.
bool numberTag(xbase::Table& t, xbase::TagInfo& info) {
  return runtime::unfilteredTag(t, "recnum", info) && runtime::expressionKey(info.keyExpr) == "RECNUM" &&
         info.keyType != 'C';
}

}  // namespace

bool holdsRoadNumber(xbase::Table& t, const xbase::Decimal& n) {
  const int f = t.fieldIndex("recnum");
  if (f < 0) return false;
  auto holds = [&](const char* row) {
    xbase::Value v = t.get(row, f);
    return v.isNumeric() && !v.isBlank() && v.asDecimal() == n;
  };
  xbase::TagInfo info;
  if (numberTag(t, info)) {
    auto order = xbase::tagOrder(t.index(), "recnum");
    const std::string key = order->seekKey(xbase::Value::number(n));
    for (auto e = order->lowerBound(key); e && e->key.compare(0, key.size(), key) == 0; e = order->after(*e))
      if (holds(t.read(e->recno).bytes.data())) return true;
    return false;
  }
  const uint32_t count = t.refreshCount();
  bool found = false;
  if (count > 0)
    t.scan(1, count, [&](uint32_t, const char* row) {
      found = holds(row);
      return !found;
    });
  return found;
}

bool getrdrec(runtime::Session& s, xbase::DataSession& data, const std::string& title,
              const runtime::LockRetry& retry) {
  xbase::Cursor* road = data.find("rdmast");
  const int field = road ? road->fieldIndex("recnum") : -1;
  if (!road || road->eof() || field < 0) {
    s.notifier().message(kNoCurrentSection, title, runtime::Icon::Exclamation);
    if (road) data.select("rdmast");
    return false;
  }
  // The history table as on disk, when there is one: its numbers are never handed out again.
  std::unique_ptr<xbase::Table> history;
  const std::string histPath = runtime::Session::findFile(s.dataFolder(), "rdhist.dbf");
  try {
    if (!histPath.empty()) history = xbase::Table::open(histPath, xbase::Table::Options{.readOnly = true});
  } catch (const xbase::error& e) {
    s.notifier().message("The road history table cannot be read, so no road record number was assigned: " +
                             std::string(e.what()),
                         title, runtime::Icon::Exclamation);
    data.select("rdmast");
    return false;
  }
  const xbase::FieldDef& def = road->table().field(field);
  runtime::NextValueCounter counter{
      .table = "rdrec",
      .field = "recnum",
      .targetDigits = def.length - (def.decimals ? def.decimals + 1 : 0),
      .used =
          [road, &history](const xbase::Decimal& n) {
            return holdsRoadNumber(road->table(), n) || (history && holdsRoadNumber(*history, n));
          },
      .what = "road record number",
  };
  runtime::NextValueResult r = runtime::takeNextValue(s, counter, title, retry);
  data.select("rdmast");
  if (!r.taken()) return false;
  try {
    road->replace(field, xbase::Value::number(r.number));
  } catch (const xbase::error& e) {
    s.notifier().message("The road record number " + r.number.toString() +
                             " could not be put into the road section: " + e.what(),
                         title, runtime::Icon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace roads
