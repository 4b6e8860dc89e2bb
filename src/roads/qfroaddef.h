// The road master form as a definition: its tables, its three pages (Road Section, History,
// GPS) and the fields of each with their captions, masks and status texts. The history grid,
// the GPS buttons and the behaviour are QfRoad's.
#pragma once

#include <QString>

#include "formclasses/formdef.h"

namespace roads {

inline constexpr const char* kRoadCaption = "Road Master File  (QFROAD)";
inline constexpr const char* kRoadTitle = "Road Master File";
inline constexpr const char* kPickStatus = "Press F10 or RIGHT MOUSE CLICK to select ";
inline constexpr const char* kTownshipStatus = "Press F10 or RIGHT MOUSE CLICK for Popup of Townships";
inline constexpr const char* kClassStatus = "Press F10 or RIGHT MOUSE CLICK to select  - F11 to select Project";
inline constexpr const char* kSnowRouteStatus = "Press F10 or RIGHT MOUSE CLICK for Popup of Existing Snow Routes";

// The Road Section page's fields that a right click looks up, by object name.
const char* const kRightClickLookups[] = {"route", "roadname", "loccode", "subdiv", "twp", "inspector", "snroute"};

formclasses::FormDef qfroadFormDef();

}  // namespace roads
