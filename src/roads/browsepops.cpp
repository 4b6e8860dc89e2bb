#include "roads/browsepops.h"

namespace roads {

using lookups::opens;
using lookups::stem;

const lookups::DispatcherDef& roadBrowseDispatcher() {
  static const lookups::DispatcherDef d{
      "poproadr",
      {
          stem(1, "srout", opens("getsnrte")),   // srouteb2, sroutee2: before the routes of row 6
          stem(2, "snro", opens("getsnrte")),    // bsnroute7, esnroute7
          stem(1, "unit", opens("gettwp")),      // unitb2, unite2
          stem(1, "rout", opens("getroute")),    // routeb2, routee2
          stem(1, "road", opens("getroad")),     // roadnameb2, roadnamee2
          stem(2, "rout", opens("getroute")),    // broute7, eroute7
          stem(2, "rdnam", opens("getroad")),    // brdname7, erdname7
          stem(2, "twp", opens("gettwp")),       // btwp7, etwp7
          stem(1, "loccod", opens("getrdsec")),  // loccodb2, loccode2
          stem(2, "loc", opens("getrdsec")),     // bloc7, eloc7
          stem(1, "type", opens("gettype")),     // typeb2, typee2
          stem(1, "class", opens("getclass")),   // classb2, classe2
      },
  };
  return d;
}

const lookups::DispatcherDef& employeeBrowseDispatcher() {
  static const lookups::DispatcherDef d{
      "popempm",
      {
          stem(2, "empno", opens("getempno")),  // bempnor6, eempnor6
          stem(2, "empr", opens("getempid")),   // bempr6, eempr6
          stem(2, "name", opens("getempn2")),   // bnamer6, enamer6
          stem(2, "crew", opens("getcrew")),    // bcrew6, ecrew6
      },
  };
  return d;
}

}  // namespace roads
