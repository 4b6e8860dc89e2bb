// The actions of the road master form's GPS page. Each works on the current rdmast row in the
// form's buffer: what it writes (coordinates, inspection date, remark, address, road name, from
// or to location) waits there with the section's other edits, for the record buttons to save or
// revert. The form calls these only while it is adding or editing.
#pragma once

namespace runtime {
class Session;
}
namespace xbase {
class Cursor;
}

namespace roads {

enum class GpsPoint { From, To };

// "Retrieve GPS FROM Location" / "Retrieve GPS TO Location": reads a fix from the receiver on
// the port gpsdeflt names, writes it with the inspection date and the notes remark, then runs
// the reverse geocoding of that point. Every failure is told to the user; nothing is written
// without a valid fix.
void retrieveGps(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point);

// "Retrieve FROM Location" / "Retrieve TO Location": the reverse geocoding of the coordinates
// the section holds (reverse1 / reverse2), without the receiver.
void reverseGeocode(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point);

}  // namespace roads
