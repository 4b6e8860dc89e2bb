/*
 * Gives the current road section its record number. It checks that there is a row to number, opens
 * the history table if one exists, lets the shared counter find a number free in both tables, and
 * writes that number to the row. Any failure shows a message or ends with false, and the row gets
 * a number only in the last step.
 */
#include "roads/getrdrec.h"

#include <memory>

#include "runtime/counters.h"
#include "runtime/notifier.h"
#include "xbase/error.h"

namespace roads {

bool getrdrec(runtime::Session& s, xbase::DataSession& data, const std::string& title,
              const runtime::LockRetry& retry) {
  xbase::Cursor* road = data.find("rdmast");
  const int field = road ? road->fieldIndex("recnum") : -1;
  if (!road || road->eof() || field < 0) {
    s.notifier().message(kNoCurrentSection, title, runtime::Icon::Exclamation);
    // Selected on refusal too, so the caller finds the same table selected whatever the outcome.
    if (road) data.select("rdmast");
    return false;
  }
  // The history table as on disk, when there is one: its numbers are never handed out again.
  std::unique_ptr<xbase::Table> history;
  const std::string histPath = runtime::Session::findFile(s.dataFolder(), "rdhist.dbf");
  try {
    // With no history file `history` stays null, and the counter checks rdmast alone.
    if (!histPath.empty()) history = xbase::Table::open(histPath, xbase::Table::Options{.readOnly = true});
  } catch (const xbase::error& e) {
    s.notifier().message("The road history table cannot be read, so no road record number was assigned: " +
                             std::string(e.what()),
                         title, runtime::Icon::Exclamation);
    data.select("rdmast");
    return false;
  }
  const xbase::FieldDef& def = road->table().field(field);
  // targetDigits counts whole digits only: a field of length 10 with 2 decimals loses 3 places,
  // for the decimals and the point, and leaves 7. The lambda holds `history` by reference, so the
  // counter must not outlive this call.
  runtime::NextValueCounter counter{
      .table = "rdrec",
      .field = "recnum",
      .targetDigits = def.length - (def.decimals ? def.decimals + 1 : 0),
      .used =
          [road, &history](const xbase::Decimal& n) {
            return runtime::holdsNumber(road->table(), n) || (history && runtime::holdsNumber(*history, n));
          },
      .what = "road record number",
  };
  runtime::NextValueResult r = runtime::takeNextValue(s, counter, title, retry);
  data.select("rdmast");
  if (!r.taken()) return false;
  try {
    road->replace(field, xbase::Value::number(r.number));
  } catch (const xbase::error& e) {
    // The counter has already moved on by now, so this number is skipped, not offered again.
    s.notifier().message("The road record number " + r.number.toString() +
                             " could not be put into the road section: " + e.what(),
                         title, runtime::Icon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace roads
