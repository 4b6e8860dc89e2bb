// The receiver's reading of NMEA sentences: a position only from a checked sentence of a valid
// fix, with coordinates that are what they claim to be.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gpsreceiver.h"

namespace {

std::string sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

TEST(NmeaFix, OnlyCheckedSentencesOfAValidFixGiveAPosition) {
  struct Case {
    std::string sentence;
    const char* latitude;  // nullptr: no position
    const char* longitude;
  };
  const Case cases[] = {
      {sentence("GPRMC,123521,A,4130.7407,N,08130.0000,W,0.0,0.0,150326,,"), "41.51234500", "-81.50000000"},
      {sentence("GNRMC,123521,A,3351.1200,S,15112.6000,E,0.0,0.0,150326,,,A"), "-33.85200000", "151.21000000"},
      {sentence("GPRMC,123521,V,4130.7407,N,08130.0000,W,0.0,0.0,150326,,"), nullptr, nullptr},
      {sentence("GPRMC,123521,A,4130.7407,N,08130.0000,W,0.0,0.0,150326,,,N"), nullptr, nullptr},  // mode: not valid
      {sentence("GPGGA,123522,4007.5000,N,08230.1500,W,2,08,0.9,245.4,M,-33.9,M,,"), "40.12500000", "-82.50250000"},
      {sentence("GPGGA,123522,4007.5000,N,08230.1500,W,0,00,,,M,,M,,"), nullptr, nullptr},
      {sentence("GPGGA,123522,,,,,1,00,,,M,,M,,"), nullptr, nullptr},                            // no coordinates
      {sentence("GPRMC,123521,A,4130.7407,,08130.0000,W,0.0,0.0,150326,,"), nullptr, nullptr},   // no hemisphere
      {sentence("GPRMC,123521,A,4160.0000,N,08130.0000,W,0.0,0.0,150326,,"), nullptr, nullptr},  // 60 minutes
      {sentence("GPRMC,123521,A,9130.0000,N,08130.0000,W,0.0,0.0,150326,,"), nullptr, nullptr},  // beyond the pole
      {sentence("GPRMC,123521,A,41,30.74,N,08130.0000,W,0.0,0.0,150326,,"), nullptr, nullptr},   // a decimal comma
      {sentence("GPGLL,4130.7407,N,08130.0000,W,123521,A,A"), nullptr, nullptr},                  // not read
      {"$GPRMC,123521,A,4130.7407,N,08130.0000,W,0.0,0.0,150326,,*00", nullptr, nullptr},         // checksum
      {"$GPRMC,123521,A,4130.7407,N,08130.0000,W,0.0,0.0,150326,,", nullptr, nullptr},            // none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    const auto fix = platform::nmeaFix(c.sentence);
    ASSERT_EQ(fix.has_value(), c.latitude != nullptr);
    if (!fix) continue;
    EXPECT_EQ(fix->latitude.toFixed(8), c.latitude);
    EXPECT_EQ(fix->longitude.toFixed(8), c.longitude);
  }
}

}  // namespace
