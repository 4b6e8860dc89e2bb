/*
 * Shows one sign's position on a map in a separate window. The constructor copies the coordinates
 * and tile host out of the session, and showMap() later builds the page from those copies, so the
 * window needs neither cursor nor session after opening. viewgoo2() swaps the new window for the
 * one held in SignMaps and turns a failed opening into a message.
 */
#include "roads/viewgoo2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"

namespace roads {

namespace {

constexpr const char* kSignAlias = "sign2";
constexpr int kZoom = 14;

}  // namespace

MiForm::MiForm(runtime::Session& session, xbase::DataSession& data) : QWidget(nullptr, Qt::Window) {
  xbase::Cursor* sign = data.find(kSignAlias);
  if (!sign || sign->eof() || sign->bof())
    throw xbase::error(xbase::errc::invalid, "There is no sign to show on the map: sign2 has no current row.");
  place_.mark = QStringLiteral("Mark1");
  place_.lat = sign->get("latitude").asDouble();
  place_.lon = sign->get("longitude").asDouble();
  place_.zoom = kZoom;
  // Read once at opening; a changed setting reaches the next window, not this one.
  tileHost_ = runtime::fromTable(runtime::alltrim(session.text("cfmaptile")));
  if (tileHost_.isEmpty()) tileHost_ = QString::fromLatin1(platform::kDefaultTileHost);

  setObjectName(QStringLiteral("MiForm"));
  setWindowTitle(QStringLiteral("Example with Google Maps"));
  // Closing deletes the window, which also clears the QPointer in SignMaps, so no stale pointer is
  // left there.
  setAttribute(Qt::WA_DeleteOnClose);
  // Gone with the program, before the application object: the browser cannot outlive it.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  cboDescrip = new QComboBox(this);
  cboDescrip->setObjectName(QStringLiteral("cboDescrip"));
  cboDescrip->addItem(place_.mark);
  cboDescrip->setCurrentIndex(0);
  cmdMostrar = new QPushButton(QStringLiteral("Show map"), this);
  cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
  row->addWidget(cboDescrip, 1);
  row->addWidget(cmdMostrar);
  column->addLayout(row);
  oleIE = new platform::MapView(this);
  oleIE->setObjectName(QStringLiteral("oleIE"));
  column->addWidget(oleIE, 1);
  connect(cmdMostrar, &QPushButton::clicked, this, [this] { showMap(); });
  resize(640, 520);
  // The size must be set first, since rect() supplies the half to subtract: on a 1920 by 1040 area
  // at the origin the window goes to 640,260.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

QString MiForm::notice() const { return oleIE->notice(); }

// Without a page, page_ becomes empty and replaces any earlier map, so an old position does not
// stay on view. A sign at 0,0 still gets its page, with the notice added.
void MiForm::showMap() {
  QString why;
  std::optional<QString> page = platform::mapPage(place_, tileHost_, &why);
  page_ = page.value_or(QString());
  // An empty page when there is none; the reason stands beneath it.
  oleIE->show(page_, tileHost_);
  if (!page)
    oleIE->setNotice(why);
  else if (place_.lat == 0 && place_.lon == 0)
    oleIE->setNotice(QString::fromUtf8(platform::kNoCoordinates));
}

void viewgoo2(const lookups::LookupContext& ctx, SignMaps& maps) {
  try {
    // Built before the held window is closed: if the constructor throws, the earlier map stays
    // open and held.
    auto* window = new MiForm(*ctx.session, *ctx.data);
    if (maps.omiform) maps.omiform->close();
    maps.omiform = window;
    window->show();
    window->raise();
  } catch (const xbase::error& e) {
    ctx.session->notifier().message(e.what(), ctx.caption, runtime::Icon::Stop, runtime::Buttons::Ok);
  }
}

}  // namespace roads
