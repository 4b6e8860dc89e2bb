/*
 * Writes numbers as digit strings, turns clock texts into decimal hours and back, and shows fixed
 * warnings through the notifier. timeBetween puts its two texts in order, converts each with
 * hoursOfTime and gives the difference to timeOfHours, whose rounding makes up for the 5-decimal
 * hours. The routine that finds a malformed time shows the box itself and returns nullopt, so a
 * caller need not report it again.
 */
#include "runtime/utilities.h"

#include <algorithm>
#include <cctype>

#include "xbase/error.h"
#include "xbase/file.h"

namespace runtime {

using xbase::Decimal;

std::string leadingZeros(const Decimal& value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string digits = value.round(decimals).toFixed(decimals);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  // Digits longer than `width` are kept whole: 12345 at width 3 stays "12345". The test also keeps
  // the unsigned subtraction from wrapping.
  if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
  return digits;
}

namespace {

// VAL() of a short text: leading blanks skipped, then the digits; anything else ends it.
Decimal val(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  auto d = Decimal::parse(s.substr(i, j - i));
  // Text that parse refuses counts as zero, so hoursOfTime gets a number for each part.
  return d ? *d : Decimal();
}

std::string twoDigits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Character comparison as the system makes it: the shorter text padded with blanks.
bool lessThan(const std::string& a, const std::string& b) {
  size_t n = std::max(a.size(), b.size());
  std::string x = a, y = b;
  x.resize(n, ' ');
  y.resize(n, ' ');
  return x < y;
}

const char* kShouldBe = "Should be: 'hh:mm:ss' or 'hh:mm'";

}  // namespace

std::optional<Decimal> hoursOfTime(Notifier& n, const std::string& time) {
  if (time.size() < 5) {
    n.message(std::string("       Wrong timestring\n") + kShouldBe, kTimeTitle, Icon::Exclamation,
              Buttons::Ok);
    return std::nullopt;
  }
  // Seconds are read from the last two characters, so "hh:mm" is completed first; otherwise its
  // minutes would be counted again as seconds.
  std::string t = time.size() == 5 ? time + ":00" : time;
  Decimal hours = val(t.substr(0, 2));
  Decimal minutes = val(t.substr(3, 2));
  Decimal seconds = val(t.substr(t.size() - 2, 2));
  // "08:20:30" gives 8 + 0.33333 + 0.00833 = 8.34166.
  return hours + (minutes / Decimal(60)).round(5) + (seconds / Decimal(3600)).round(5);
}

std::string timeOfHours(const Decimal& value) {
  Decimal whole = value.truncate(0);
  Decimal rest = value - whole;
  Decimal sixty(60);
  Decimal minutesExact = rest * sixty;
  int64_t hours = whole.toInt64();
  int64_t minutes = minutesExact.truncate(0).toInt64();
  Decimal secs = (minutesExact - Decimal(minutes)) * sixty;
  int64_t seconds = secs.sign() > 0 ? secs.round(0).toInt64() : 0;
  // The carry is needed for ordinary times: "08:20" is 8.33333 hours, which comes apart as 19
  // minutes and 59.988 seconds. That rounds to 60 and must become "08:20:00".
  if (seconds >= 60) {
    seconds = 0;
    ++minutes;
  }
  // The carry can go on into the hour: 7.99999 ends as "08:00:00".
  if (minutes >= 60) {
    minutes = 0;
    ++hours;
  }
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::optional<std::string> timeBetween(Notifier& n, const std::vector<std::string>& args) {
  if (args.size() < 2) {
    n.message("This function needs TWO parameters\nParameter one: StartTime hh:mm(:ss)\n"
              "Parameter two: EndTime hh:mm(:ss)",
              kTimeTitle, Icon::Exclamation, Buttons::Ok);
    return std::nullopt;
  }
  std::string start = args[0], end = args[1];
  // With two-digit hours, text order is clock order, so the difference is not negative. A shift
  // over midnight is not recognised: 22:00 and 06:00 give "16:00:00".
  if (lessThan(end, start)) std::swap(start, end);
  for (const std::string* t : {&start, &end}) {
    if (t->size() < 5) {
      n.message(*t + ": Wrong timestring\n" + kShouldBe, kTimeTitle, Icon::Exclamation,
                Buttons::Ok);
      return std::nullopt;
    }
  }
  // Both lengths were tested above, so hoursOfTime shows no second box.
  auto a = hoursOfTime(n, start);
  auto b = hoursOfTime(n, end);
  if (!a || !b) return std::nullopt;
  return timeOfHours(*b - *a);
}

void warnTimeOutOfRange(Notifier& n) {
  // The bell comes first because the wait window stays until a key is pressed.
  n.bell(BellSound::Urgent);
  n.wait("Hour must be between 01 and 24 and Minutes must be between 00 and 59 and TIME OUT must be > TIME IN ",
         WaitKind::UntilKey);
}

// These warnings return no answer; what happens to the refused entry is up to the caller.
void warnEmployeeNotFound(Notifier& n) { n.warning("Employee Not Found in Employee File"); }
void warnEquipmentNotFound(Notifier& n) { n.warning("Equipment Not Found in Cost Table or Vehicle Master File"); }
void warnMaterialNotFound(Notifier& n) { n.warning("Material Not Found in Cost Table or VQM Master File"); }
void warnWorkCodeNotFound(Notifier& n) { n.warning("Work Code Not Found in Work Code Table File"); }
void warnDepartmentNotFound(Notifier& n) { n.warning("Department Not Found in Department File"); }
void warnVendorNotFound(Notifier& n) { n.warning("Vendor Not Found in Vendor File"); }
void warnDateOutsidePayPeriod(Notifier& n) { n.warning("Date is not within pay period"); }
void warnPayTypeNotFound(Notifier& n) { n.warning("Pay Type Not Found in Pay Types File"); }

}  // namespace runtime
