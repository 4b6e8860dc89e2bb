// viewgoo2: the sign map window, opened by the sign record form's "Display on Google Maps".
//
// The window MiForm is a top-level window of its own, not modal, and outlives the form that
// opened it; the run holds at most one (omiform): opening the map again closes the window held
// before. It takes the current sign of sign2 as it stands when it opens (the form's pending
// edits included) and keeps those values, so later changes of the sign do not reach it.
//
// "Show map" puts the page for that place into the embedded browser. The page is made in
// memory, so nothing is written to the data folder or the current folder, and the user's decimal
// setting is never touched (the coordinates are written with a point by the page maker). The
// tiles come from the host in the setting cfmaptile (a host name; tile.openstreetmap.org when it
// is blank). A sign at 0,0 says "Sign has no coordinates"; coordinates out of range, a tile
// host that is not a host name, and a map service that does not answer are said beneath the map.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "lookups/lookups.h"
#include "platform/mapview.h"

namespace roads {

class MiForm : public QWidget {
 public:
  // The place of sign2's current row; throws xbase::error when sign2 is not open or has no row.
  MiForm(runtime::Session& session, xbase::DataSession& data);

  QComboBox* cboDescrip = nullptr;  // the marker names, the first selected
  QPushButton* cmdMostrar = nullptr;  // "Show map"
  platform::MapView* oleIE = nullptr;

  const platform::MapPlace& place() const { return place_; }
  QString tileHost() const { return tileHost_; }
  // The page "Show map" shows, or empty (with the reason beneath the map) when there is none.
  QString page() const { return page_; }
  // What the window says beneath the map (empty while all is well).
  QString notice() const;

  void showMap();

 private:
  platform::MapPlace place_;
  QString tileHost_;
  QString page_;
};

// The run's one map window.
struct SignMaps {
  QPointer<MiForm> omiform;
};

// Opens the map window for sign2's current row, releasing the one held before; a failure is
// shown in a message box.
void viewgoo2(const lookups::LookupContext& ctx, SignMaps& maps);

}  // namespace roads
