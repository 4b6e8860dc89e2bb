/*
 * Runs a modal edit of the current sign2 row: signaForm() describes the fields, SignaForm lays
 * them out and binds them, and the number helpers derive miles from feet and back. Edits go from
 * the controls into the sign2 cursor and wait in its table buffer until endSave() or endRevert()
 * settles them. The buffering must be read before activate() changes it, because finish() gives
 * that mode back once nothing is pending. Focus filters on six boxes call leaving(), which stores
 * the box and then derives other fields of the same row; ending_ shuts that path while the form
 * closes.
 */
#include "roads/signa.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "formclasses/boundcontrols.h"
#include "lookups/callerform.h"
#include "lookups/lookupkey.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "xbase/error.h"

namespace roads {

namespace {

using formclasses::FieldDef;

constexpr const char* kRoutes = "Press F10 for Popup of Valid Routes";
constexpr const char* kRoads = "Press F10 for Popup of Valid Road Names";

FieldDef text(const char* field, const char* caption, const char* status = "") {
  return FieldDef{.source = std::string(kSignAlias) + "." + field, .caption = QString::fromLatin1(caption),
                  .status = QString::fromLatin1(status)};
}

FieldDef masked(const char* field, const char* caption, const char* mask) {
  FieldDef f = text(field, caption);
  f.rules.inputMask = QString::fromLatin1(mask);
  return f;
}

// The blank is a choice of its own, so a sign with neither answer still matches an entry in the
// list.
FieldDef yesNo(const char* field, const char* caption) {
  FieldDef f = text(field, caption);
  f.kind = FieldDef::Kind::Combo;
  f.choices = {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N")};
  return f;
}

// Calls back when its box loses the focus. The box is its parent, so the filter is deleted with
// it. A filter sees the event before the box does, which is why leaving() stores the box itself
// before reading the row.
class Leaving : public QObject {
 public:
  Leaving(QWidget* box, std::function<void()> run) : QObject(box), run_(std::move(run)) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      // The focus going to another window (a picker, a message) is no leaving of the field.
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) run_();
    }
    // False lets the event go on to the box, which still needs it for its own focus handling.
    return false;
  }

 private:
  std::function<void()> run_;
};

const xbase::Decimal kFeetPerMile(5280);

}  // namespace

// 0.25 miles gives 1320 feet.
xbase::Decimal feetOfMiles(const xbase::Decimal& miles) { return (miles * kFeetPerMile).round(0); }
// 1000 feet gives 0.1894 miles. Four decimals are off by at most 0.264 feet, so turning the result
// back into whole feet gives the same 1000.
xbase::Decimal milesOfFeet(const xbase::Decimal& feet) { return (feet / kFeetPerMile).round(4); }

// Takes an optional sign, digits and at most one point, and stops at the first other character: "
// 12.5 N" gives 12.5, "1,200" gives 1 and "1.2.3" gives 1.2. A sign or point without a digit
// counts as no number, as does text the parser refuses.
xbase::Decimal leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = i;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  bool digits = false, point = false;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return {};
  std::optional<xbase::Decimal> d = xbase::Decimal::parse(text.substr(i, end - i));
  return d ? *d : xbase::Decimal();
}

formclasses::FormDef signaForm() {
  formclasses::FormDef d;
  d.name = "signa";
  d.caption = QStringLiteral("SIGNA");
  d.title = QStringLiteral("Add/Update Sign Record");
  FieldDef id = text("sign_id", "Sign ID:");
  id.readOnly = true;
  FieldDef miles = masked("log_point", "Log Point:", "999.9999");
  miles.after = QStringLiteral("miles");
  // Seven digits hold the largest log point the miles mask admits: 999.9999 miles is 5279999 feet.
  FieldDef feet = masked("log_feet", "", "9999999");
  feet.after = QStringLiteral("feet");
  d.pages = {
      {QString(),
       {id, text("sign_no", "Sign Number:", "Press F10 to assign next sign number (System Variables form)"),
        yesNo("activity", "History?:"), text("legend", "MUTCD Code:", "Press F10 for Popup of Valid Legends"),
        text("desc", "Description 1:"), text("type", "Type:"), text("size", "Size:"),
        text("back_color", "Background Color:"), text("leg_color", "Legend Color:"),
        text("mattype", "Blank Material:"), text("manuf", "Sheeting:"), text("support", "Support Type:"),
        text("sign_class", "Classification:"), text("owner", "Maint. Resp.:")}},
      {QString(),
       {yesNo("break", "Breakaway?:"), masked("numpost", "#Supports", "999"), masked("numsign", "#Signs", "999"),
        text("height", "Height:"), text("offset", "Offset:"), text("dateer", "Date Erected:"),
        text("route_no", "Route:", kRoutes), text("road_name", "Road Name:", kRoads),
        text("unit", "Township:", "Press F10 for Popup of Valid Townships"),
        text("loccode", "Road Section:", "Press F10 for Popup of Valid Road Sections"),
        text("fromloc", "Location:"), text("beginpt", "Beginning Point:"),
        text("tourrt", "Touring Route:", kRoutes)}},
      {QString(),
       {text("subdiv", "Subdivision:", "Press F10 for Popup of Valid Subdivisions"), text("lot", "Lot:"),
        text("inter_rout", "Intersecting Route:", kRoutes), text("inter_road", "Intersecting Road:", kRoads),
        miles, feet, text("roaddir", "Road Dir.:"), text("side", "Side:"), text("dirface", "Dir. Facing:"),
        text("comments", "Comments:"), text("adddesc", "Comment:")}},
  };
  // The constructor fetches its buttons by these names, so a name changed here must change there
  // too.
  d.buttons = {{"cmdSave", QStringLiteral("End Edit/SAVE")},
               {"cmdRevert", QStringLiteral("End Edit/REVERT")},
               {"cmdMap", QStringLiteral("Display on Google Maps")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvbpop3");
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

SignaForm::SignaForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : CallerForm(env, "signa", QStringLiteral("SIGNA"), runtime::SessionMode::Caller, parent),
      lookups_(lookups),
      def_(signaForm()) {
  xbase::Cursor* s = tables().find(kSignAlias);
  // Checked before anything is altered, so a refused opening leaves the caller's buffering as it
  // was.
  if (!s || s->eof()) throw xbase::error(xbase::errc::invalid, "There is no sign to edit: sign2 has no current row.");
  // Must come before activate(), or finish() would take table buffering for the caller's own mode.
  before_ = s->buffering();
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowCloseButtonHint);
  activate();

  formclasses::layColumns(this, Label1, laid_, def_);
  saveButton = laid_.button("cmdSave");
  revertButton = laid_.button("cmdRevert");
  mapButton = laid_.button("cmdMap");
  connect(saveButton, &QPushButton::clicked, this, [this] { endSave(); });
  connect(revertButton, &QPushButton::clicked, this, [this] { endRevert(); });
  connect(mapButton, &QPushButton::clicked, this, [this] {
    // Stored first so that the map reads coordinates from a row holding what was just typed.
    storeControls();
    if (!lookups_.openForm("viewgoo2", lookups::contextOf(*this)))
      session().notifier().wait("The sign map window is not available.", runtime::WaitKind::UntilKey);
  });
  // Each name here needs its branch in leaving(); a field missing from the layout is skipped.
  for (const char* f : {"log_point", "log_feet", "inter_rout", "offset", "legend", "sign_no"})
    if (QWidget* box = laid_.widget(f)) new Leaving(box, [this, f] { leaving(f); });
  finishDesign({});
}

// Covers a form destroyed without either end button. After a save or revert the mode already
// matches and this does nothing.
SignaForm::~SignaForm() { finish(); }

xbase::Cursor& SignaForm::sign() { return tables().get(kSignAlias); }

// Switches to whole-table buffering unless it is already on or changes are pending. Calling it
// again is harmless, and a closed sign table is passed over.
void SignaForm::activate() {
  xbase::Cursor* s = tables().find(kSignAlias);
  if (s && s->buffering() != xbase::Buffering::OptimisticTable && !s->hasPending())
    s->setBuffering(xbase::Buffering::OptimisticTable);
}

void SignaForm::finish() {
  // The caller's buffering back, once nothing of this form is pending.
  xbase::Cursor* s = tables().find(kSignAlias);
  if (s && !s->hasPending() && s->buffering() != before_) s->setBuffering(before_);
}

// Success is judged by what is still pending after updateRows(), not by a result from it. A
// control that refuses its value ends the attempt before anything is written.
bool SignaForm::endSave() {
  session().vars().set("keepedit", xbase::Value::logical(true));
  if (!storeControls()) return false;
  runtime::updateRows(tables(), session().notifier(), env().caption, {}, {kSignAlias});
  if (sign().hasPending()) {
    // Nothing was written: every change waits for another try or a revert.
    refreshControls();
    return false;
  }
  finish();
  // Set before accept(), because closing moves the focus and would otherwise run the field rules
  // on a finished row.
  ending_ = true;
  accept();
  return true;
}

// Text still in a control is not stored first. The revert must precede finish(), which leaves the
// buffering alone while changes are pending.
void SignaForm::endRevert() {
  session().vars().set("keepedit", xbase::Value::logical(false));
  sign().tableRevert(true);
  finish();
  ending_ = true;
  accept();
}

bool SignaForm::keyPress(QKeyEvent* e) {
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, false, false}, true);
    // A lookup may leave the sign table in another buffering mode; later edits must wait in the
    // buffer again.
    activate();
  });
}

void SignaForm::leaving(const std::string& field) {
  if (ending_) return;  // the focus leaving a closing form changes nothing
  // A value the box refuses stops here, so no rule computes from the old one.
  if (auto* box = dynamic_cast<formclasses::BoundControl*>(laid_.widget(field)); box && !box->store()) return;
  xbase::Cursor& s = sign();
  if (s.eof()) return;
  runtime::Session& run = session();
  try {
    // Fills a gap and does not follow later edits: 1.5 miles sets empty feet to 7920, and changing
    // the miles to 2 then leaves 7920 standing.
    if (field == "log_point") {
      if (s.get("log_feet").asDecimal().isZero())
        s.replace("log_feet", xbase::Value::number(feetOfMiles(s.get("log_point").asDecimal())));
    } else if (field == "log_feet") {
      if (s.get("log_point").asDecimal().isZero())
        s.replace("log_point", xbase::Value::number(milesOfFeet(s.get("log_feet").asDecimal())));
    } else if (field == "inter_rout" || field == "offset") {
      // Unlike the two rules above, this overwrites both fields whatever they hold. "1000" and
      // "320 ft" give 1320 feet and 0.25 miles; two texts without a leading number give 0 in both.
      if (!runtime::Session::markerExists(run.siteMarkerFolder(), "quembry.fxp")) return;
      const xbase::Decimal feet =
          (leadingNumber(s.get("inter_rout").str()) + leadingNumber(s.get("offset").str())).round(0);
      s.replace("log_feet", xbase::Value::number(feet));
      s.replace("log_point", xbase::Value::number(milesOfFeet(feet)));
    } else if (field == "legend") {
      legendFill();
    } else if (field == "sign_no") {
      if (!runtime::Session::markerExists(run.siteMarkerFolder(), "rightb.fxp")) return;
      const std::string number = runtime::rtrim(s.get("sign_no").str());
      // "A12" gets 17 blanks in front. The min() keeps the subtraction from wrapping below zero
      // for longer text, and a number already filling 20 characters gets no more, so repeated
      // leavings change nothing.
      if (!number.empty()) s.replace("sign_no", xbase::Value::character(std::string(20 - std::min<size_t>(20, number.size()), ' ') + number));
    }
  } catch (const xbase::error& e) {
    // Caught here because this runs inside a Qt event filter, and an exception must not pass
    // through the event loop.
    run.notifier().message(e.what(), env().caption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
  }
  refreshControls();
}

void SignaForm::legendFill() {
  xbase::Cursor& s = sign();
  if (runtime::isBlank(s.get("legend").str())) return;
  if (runtime::Session::findFile(session().dataFolder(), "sleg.dbf").empty()) return;
  if (!lookups_.hasPicker("getsleg2")) return;
  lookups::LookupContext ctx = lookups::contextOf(*this);
  // The picker may select another work area, so the caller's selection is put back afterwards.
  const int selected = tables().selectedArea();
  lookups_.openPicker("getsleg2", std::string(kSignAlias) + ".legend", ctx);
  tables().select(selected);
}

// The form keeps a reference to `lookups`, which must therefore outlive it.
void adsign(const lookups::LookupContext& ctx, const lookups::Lookups& lookups,
            const std::function<void(SignaForm&)>& run) {
  lookups::openCallerForm<SignaForm>(ctx, run, lookups);
}

}  // namespace roads
