// Small programs the forms of several modules call: lz (digits with leading zeros), the
// "hh:mm:ss" arithmetic of TimeDiff, time2dec and Dec2Time, and the warning boxes. Each takes its
// arguments, shows its message through the notifier or returns its result, and touches no
// table and no widget.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/notifier.h"
#include "xbase/decimal.h"

namespace runtime {

// lz: the value rounded to `decimals` places (halves away from zero), its digits without the
// point, padded on the left with "0" to `width`. lz(1234.5, 7, 2) is "0123450".
std::string leadingZeros(const xbase::Decimal& value, int width, int decimals = 0);

// time2dec: "hh:mm" or "hh:mm:ss" as hours with decimals (minutes and seconds each rounded to 5
// decimals); nullopt after the "Wrong timestring" box when the text is shorter than 5.
std::optional<xbase::Decimal> hoursOfTime(Notifier& n, const std::string& time);
// Dec2Time: hours (0 to below 100) as "hh:mm:ss", seconds rounded, 60 carried.
std::string timeOfHours(const xbase::Decimal& hours);
// TimeDiff: the time between two "hh:mm(:ss)" texts, whichever comes first; nullopt after its
// message box when fewer than two are given or one is malformed.
std::optional<std::string> timeBetween(Notifier& n, const std::vector<std::string>& args);
inline std::optional<std::string> timeBetween(Notifier& n, const std::string& start,
                                           const std::string& end) {
  return timeBetween(n, std::vector<std::string>{start, end});
}

// timeerr1: the urgent bell and the wait window on hour and minute ranges, until a key.
void warnTimeOutOfRange(Notifier& n);

// The warning boxes: the urgent bell, the text in a box titled "W A R N I N G", OK, no icon.
void warnEmployeeNotFound(Notifier& n);  // warnemp
void warnEquipmentNotFound(Notifier& n);  // warneqp
void warnMaterialNotFound(Notifier& n);  // warnmat
void warnWorkCodeNotFound(Notifier& n);  // warnopcd
void warnDepartmentNotFound(Notifier& n);  // warndept
void warnVendorNotFound(Notifier& n);  // warnvend
void warnDateOutsidePayPeriod(Notifier& n);  // warndate
void warnPayTypeNotFound(Notifier& n);  // warnpayt

inline constexpr const char* kTimeTitle = "Timecalculation";

}  // namespace runtime
