// The work order form as a definition: its tables (the menu's variant opens its own), its five
// pages and the fields of each with their captions, masks and status texts. The behaviour is
// ProjectForm's.
#pragma once

#include "formclasses/formdef.h"

namespace workorders {

// The two uses of the one form: `project`, opened modal from the road-section grid over the
// grid's tables, and `project2`, opened from the Data Entry menu over tables of its own.
enum class ProjectMode { Project, Project2 };

inline constexpr const char* kProjectCaption = "Project Information  (PROJECT)";

// The entries of the header's shortcut menu, in order (gridpop1's bar numbers from 1).
QStringList headerPopupEntries();

formclasses::FormDef projectFormDef(ProjectMode mode);

}  // namespace workorders
