// The shared utilities: lz, time2dec, Dec2Time and TimeDiff with their messages, and the
// warning boxes.
#include <gtest/gtest.h>

#include "runtime/notifier.h"
#include "runtime/utilities.h"

using runtime::RecordingNotifier;
using xbase::Decimal;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

TEST(Utilities, Lz) {
  struct Case {
    const char* value;
    int width, decimals;
    const char* result;
  };
  const Case cases[] = {
      {"7", 2, 0, "07"},       {"12345", 7, 0, "0012345"}, {"1234.5", 7, 2, "0123450"},
      {"0.5", 3, 1, "005"},    {"2.999", 5, 2, "00300"},   {"0", 5, 0, "00000"},
      {"2.5", 2, 0, "03"},     {"1999", 4, 0, "1999"},     {"0.125", 4, 2, "0013"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runtime::leadingZeros(dec(c.value), c.width, c.decimals), c.result) << c.value << " " << c.width << " " << c.decimals;
}

TEST(Utilities, Time2decAndDec2Time) {
  RecordingNotifier n;
  struct In {
    const char* time;
    const char* hours;
  };
  for (const In& c : {In{"10:15", "10.25"}, In{"10:15:30", "10.25833"}, In{"  :  ", "0"}, In{"08:00:10", "8.00278"}}) {
    auto r = runtime::hoursOfTime(n, c.time);
    ASSERT_TRUE(r) << c.time;
    EXPECT_EQ(*r, dec(c.hours)) << c.time;
  }
  EXPECT_TRUE(n.shown.empty());
  EXPECT_FALSE(runtime::hoursOfTime(n, ""));
  EXPECT_FALSE(runtime::hoursOfTime(n, "8:00"));
  ASSERT_EQ(n.messages().size(), 2u);
  EXPECT_EQ(n.messages()[0].text, "       Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'");
  EXPECT_EQ(n.messages()[0].title, "Timecalculation");
  EXPECT_EQ(n.messages()[0].icon, runtime::Icon::Exclamation);

  struct Out {
    const char* hours;
    const char* time;
  };
  for (const Out& c : {Out{"0", "00:00:00"}, Out{"1.5", "01:30:00"}, Out{"2.28333", "02:17:00"},
                       Out{"0.99999", "01:00:00"}, Out{"12.00278", "12:00:10"}, Out{"99.5", "99:30:00"}})
    EXPECT_EQ(runtime::timeOfHours(dec(c.hours)), c.time) << c.hours;
}

TEST(Utilities, TimeDiff) {
  struct Case {
    const char* start;
    const char* end;
    const char* result;
  };
  const Case cases[] = {
      {"08:00", "16:30", "08:30:00"}, {"16:30", "08:00", "08:30:00"}, {"08:00", "10:17", "02:17:00"},
      {"22:00", "02:00", "20:00:00"}, {"08:00:10", "08:00:20", "00:00:10"}, {"  :  ", "  :  ", "00:00:00"},
      {"  :  ", "08:00", "08:00:00"},
  };
  for (const Case& c : cases) {
    RecordingNotifier n;
    auto r = runtime::timeBetween(n, c.start, c.end);
    ASSERT_TRUE(r) << c.start << " " << c.end;
    EXPECT_EQ(*r, c.result) << c.start << " " << c.end;
    EXPECT_TRUE(n.shown.empty());
  }

  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  const Bad bad[] = {
      {{"08:00"},
       "This function needs TWO parameters\nParameter one: StartTime hh:mm(:ss)\nParameter two: EndTime hh:mm(:ss)"},
      {{"8:00", "09:00"}, "8:00: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
      {{"09:00", "1"}, "1: Wrong timestring\nShould be: 'hh:mm:ss' or 'hh:mm'"},
  };
  for (const Bad& b : bad) {
    RecordingNotifier n;
    EXPECT_FALSE(runtime::timeBetween(n, b.args));
    ASSERT_EQ(n.messages().size(), 1u);
    EXPECT_EQ(n.messages()[0].text, b.message);
    EXPECT_EQ(n.messages()[0].title, "Timecalculation");
    EXPECT_EQ(n.messages()[0].icon, runtime::Icon::Exclamation);
  }
}

TEST(Utilities, WarningBoxes) {
  struct Case {
    void (*run)(runtime::Notifier&);
    const char* text;
  };
  const Case cases[] = {
      {runtime::warnEmployeeNotFound, "Employee Not Found in Employee File"},
      {runtime::warnEquipmentNotFound, "Equipment Not Found in Cost Table or Vehicle Master File"},
      {runtime::warnMaterialNotFound, "Material Not Found in Cost Table or VQM Master File"},
      {runtime::warnWorkCodeNotFound, "Work Code Not Found in Work Code Table File"},
      {runtime::warnDepartmentNotFound, "Department Not Found in Department File"},
      {runtime::warnVendorNotFound, "Vendor Not Found in Vendor File"},
      {runtime::warnDateOutsidePayPeriod, "Date is not within pay period"},
      {runtime::warnPayTypeNotFound, "Pay Type Not Found in Pay Types File"},
  };
  for (const Case& c : cases) {
    RecordingNotifier n;
    c.run(n);
    ASSERT_EQ(n.shown.size(), 2u);
    EXPECT_EQ(n.shown[0].sound, runtime::BellSound::Urgent);
    EXPECT_EQ(n.shown[1].text, c.text);
    EXPECT_EQ(n.shown[1].title, "W A R N I N G");
    EXPECT_EQ(n.shown[1].icon, runtime::Icon::None);
  }
  RecordingNotifier n;
  runtime::warnTimeOutOfRange(n);
  ASSERT_EQ(n.shown.size(), 2u);
  EXPECT_EQ(n.shown[0].sound, runtime::BellSound::Urgent);
  EXPECT_EQ(n.shown[1].text,
            "Hour must be between 01 and 24 and Minutes must be between 00 and 59 and TIME OUT must be > TIME IN ");
  EXPECT_EQ(n.shown[1].waitKind, runtime::WaitKind::UntilKey);
}

}  // namespace
