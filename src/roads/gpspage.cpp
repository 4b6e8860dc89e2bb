#include "roads/gpspage.h"

// Placeholder until the receiver and the geocoding client are built: the buttons do nothing.
namespace roads {

void retrieveGps(runtime::Session&, xbase::Cursor&, GpsPoint) {}
void reverseGeocode(runtime::Session&, xbase::Cursor&, GpsPoint) {}

}  // namespace roads
