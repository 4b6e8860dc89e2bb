#include "control.h"

#include <ctime>

#include "site.h"
#include "xbase/value.h"

namespace site {

using xbase::Value;

namespace {

// The text padded with blanks, or cut, to `width` characters.
std::string padded(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

Value fraction(const xbase::Decimal& d) {
  return Value::number(*xbase::Decimal::parse(d.toFixed(5)));  // five decimals, as edited (".99999")
}

int32_t today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return xbase::julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

xbase::MemFile configuration(const Owner& o) {
  xbase::MemFile m;
  auto text = [&](const char* name, const std::string& v) { m.set(name, Value::character(v)); };

  // Folders: cfsysdrv empty (the site folder), every data folder variable the data location.
  text("cfsysdrv", "");
  text("cfi", kDataLocation);
  for (const char* n : {"cfv", "cfz", "cfm", "cft", "cfb", "cfc", "cfs", "cfg", "cff", "cfbu"})
    text(n, kDataLocation);
  text("cfsysdir", "");
  text("cfbakdrv", kBackupLocation);
  text("cfprndev", "PRN");

  // The owner. Widths chosen where no form sets one: 40, as the phone and fax fields.
  text("cfcompany", padded(o.company, 40));
  text("cfaddr1", padded(o.addr1, 40));
  text("cfaddr2", padded(o.addr2, 40));
  text("cfphone", padded(o.phone, 40));
  text("cffax", padded(o.fax, 40));
  text("cfcity", padded(o.city, 20));
  text("cfstate", padded(o.state, 2));
  text("cfzip", padded(o.zip, 12));
  text("cftwp", padded(o.twp, 3));
  text("cfvqm", padded("", 3));
  text("cfmatp", o.matp.empty() ? padded("", 3) : o.matp);
  text("cfeqpp", o.eqpp.empty() ? padded("", 3) : o.eqpp);

  m.set("cfpctfb", fraction(o.pctfb));
  m.set("cfpctloh", fraction(o.pctloh));
  m.set("cfpctmoh", fraction(o.pctmoh));
  text("cfinvloc", padded(o.invloc, 10));
  m.set("cfsysdate", Value::date(today()));

  // Read by other modules and some lookups; blank of the width their readers expect.
  text("cfiemp", padded("", 5));
  text("cfbtitle", padded("", 15));

  // The map service of the reverse geocoding: its public host (tested for reachability first),
  // its scheme and host, and the site's key, blank until the site is given one.
  text("cfmaphost", "maps.googleapis.com");
  text("cfmapurl", "https://maps.googleapis.com");
  text("cfmapkey", padded("", 39));
  // The host of the sign map window's tiles (https, no key).
  text("cfmaptile", "tile.openstreetmap.org");
  return m;
}

}  // namespace site
