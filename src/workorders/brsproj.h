// brsproj: the work order browse and filter screen of the Browse button of the work order forms,
// the browse and filter screen (formclasses/browsescreen.h) over the caller's `project`.
//
// Fourteen ranges: estimate numbers and total estimates compared as STR(field, 10, d) texts,
// inspector, work order, road name, route, road section and the four structure numbers as
// texts, and the dates issued, completed and proposed start. A new filter starts with the work
// code not below zero. The browse shows 28 columns and is editable (the cells go into the form's
// buffer and wait for its save).
#pragma once

#include "formclasses/browsescreen.h"
#include "lookups/lookups.h"

class QComboBox;

namespace workorders {

// The screen's definition (the lookup key through zuvlpop of `lookups`).
formclasses::BrowseScreenDef projectBrowseDef(const lookups::Lookups& lookups);

// The 28 columns of the browse.
std::vector<formclasses::CursorTableModel::Column> projectBrowseColumns();

class BrsProjForm : public formclasses::BrowseScreen {
 public:
  // env.caller: the data session of the work order form, with `project` open in it.
  BrsProjForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);

  // Whether the browse (when one ran), or the screen, was closed with Esc.
  bool browseLeftWithEsc() const { return leftWithEsc(); }

  QComboBox* rpt_srt4 = nullptr;
};

}  // namespace workorders
