/*
 * Builds five versions of one sign list, differing in name, opening order and leading columns, and
 * handles adding or editing a sign from it. The constant tables say which fields pass between a
 * chosen sign and the calling record: kPlaces from sign to record, kNewFrom from record to new
 * sign. For a new sign, addNewSign takes an identifier, fills and commits the row, opens the form
 * adsign and only then writes the identifier back. The list's callbacks keep a pointer to the
 * lookups passed in, which must outlive the pickers.
 */
#include "locations/signpickers.h"

#include "locations/assigners.h"
#include "locations/cases.h"
#include "lookups/targets.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "xbase/error.h"

namespace locations {

namespace {

using lookups::Assignment;
using lookups::Guard;

constexpr const char* kCaption = "Select Sign ";
constexpr const char* kAddNew = "Add NEW Sign";
constexpr const char* kRightClick = "Right Mouse Click to Edit Exisiting Sign Master File Record";

// A field without an entry gets an empty heading, the same as dirface, which is listed with one on
// purpose of showing no text.
const char* heading(const std::string& field) {
  static const std::pair<const char*, const char*> kHeadings[] = {
      {"sign_id", "Sign ID"}, {"sign_no", "Sign #"},   {"legend", "MUTCD"},   {"desc", "Description"},
      {"route_no", "Route"},  {"road_name", "Road Name"}, {"unit", "Twp"},    {"log_point", "Log Point"},
      {"side", "Dir"},        {"dirface", ""},         {"loccode", "Road Section"}, {"comments", "Comments"},
  };
  for (const auto& [f, h] : kHeadings)
    if (field == f) return h;
  return "";
}

// The members: name, opening order, and the fields listed before the common tail.
struct Member {
  const char* name;
  const char* order;
  std::vector<const char*> lead;
};
// Each list leads with the field it opens sorted by, though the tag can be spelled differently:
// getsignrd opens in the tag roadname and leads with the field road_name.
const Member kMembers[] = {
    {"getsignid", "sign_id", {"sign_id", "sign_no", "legend", "desc", "route_no", "road_name"}},
    {"getsignrd", "roadname", {"road_name", "sign_no", "sign_id", "legend", "desc", "route_no"}},
    {"getsignrt", "route", {"route_no", "sign_no", "sign_id", "legend", "desc", "road_name"}},
    {"getsignno", "sign_no", {"sign_no", "sign_id", "legend", "desc", "route_no", "road_name"}},
    {"getsignmu", "legend", {"legend", "sign_id", "sign_no", "desc", "route_no", "road_name"}},
};
// Appended to a member's six leading fields, which gives twelve columns in all of the lists.
constexpr const char* kTail[] = {"unit", "log_point", "side", "dirface", "loccode", "comments"};

// The sign's place into each calling record: route, road name, log point, section, location,
// township (the log point only above 0, the others only when not blank).
struct PlaceFields {
  const char* alias;
  const char* route;
  const char* road;
  const char* log;
  const char* section;
  const char* location;
  const char* twp;
};
constexpr PlaceFields kPlaces[] = {
    {"rm3det", "route", "rdname", "blog", "loccode", "bloc", "twp"},
    {"rm3head", "rtno", "rdname", "log_point", "roadsec", "bloc", "twp"},
    {"project", "route", "roadname", "beglog", "loccode", "fromloc", "twp"},
    {"zlog", "route", "rdname", "log_point", "loccode", "location", "twp"},
};

// The entry belongs to the target alias.sign_no. For zlog, choosing a sign for zlog.sign_no also
// sets zlog.location from the sign's fromloc, and a blank fromloc leaves the location already
// there.
lookups::CompanionEntry placeCompanion(const PlaceFields& p) {
  const std::string a = std::string(p.alias) + ".";
  return lookups::companionOf(a + "sign_no", {
                                                 Assignment{a + p.route, "route_no", Guard::SourceNotBlank},
                                                 Assignment{a + p.road, "road_name", Guard::SourceNotBlank},
                                                 Assignment{a + p.log, "log_point", Guard::SourcePositive},
                                                 Assignment{a + p.section, "loccode", Guard::SourceNotBlank},
                                                 Assignment{a + p.location, "fromloc", Guard::SourceNotBlank},
                                                 Assignment{a + p.twp, "unit", Guard::SourceNotBlank},
                                             });
}

// An inventory issue takes the sign's route and road name only where it has its own.
lookups::CompanionEntry issueCompanion() {
  return lookups::companionOf("rsal.signnum", {Assignment{"rsal.route_no", "route_no", Guard::TargetNotBlank},
                                               Assignment{"rsal.roadname", "road_name", Guard::TargetNotBlank}});
}

// Both tests are needed to list a sign: it must have an identifier, and its activity must not be
// "Y", the mark addHistoryCopy puts on the copy kept under an old number.
bool listed(const xbase::Cursor& row, const lookups::LookupContext&) {
  return !runtime::isBlank(row.get("sign_id").str()) && runtime::rtrim(row.get("activity").str()) != "Y";
}

// What a new sign takes from the calling record, field by field (nullptr: not set).
struct NewSignFrom {
  const char* target;
  const char* alias;
  const char* mantdate;
  const char* route;
  const char* road;
  const char* section;
  const char* location;
  const char* log;
  const char* twp;
};
// A project row names no date field, so a sign added from a project keeps the blank mantdate of
// the new row.
constexpr NewSignFrom kNewFrom[] = {
    {"rm3det.sign_no", "rm3det", "date", "route", "rdname", "loccode", "bloc", "blog", "twp"},
    {"rm3head.sign_no", "rm3head", "date", "rtno", "rdname", "roadsec", "bloc", "log_point", "twp"},
    {"zlog.sign_no", "zlog", "date", "route", "rdname", "loccode", "location", "log_point", "twp"},
    {"project.sign_no", "project", nullptr, "route", "roadname", "loccode", "fromloc", "beglog", "twp"},
};

// The records that receive the new sign's identifier once the sign record form has closed.
constexpr const char* kWriteBack[] = {"rm3det.sign_no", "rm3head.sign_no", "zlog.sign_no",  "project.sign_no",
                                      "maint2.sign_id", "insp2.sign_id",   "signpic.sign_id", "rsal.signnum"};

// Runs on the row still in the buffer. The target must equal a table entry exactly; for another
// target, such as maint2.sign_id, the sign gets nothing from the caller.
void prefill(xbase::Cursor& sign, const lookups::LookupContext& ctx, const std::string& target) {
  for (const NewSignFrom& f : kNewFrom) {
    if (target != f.target) continue;
    const std::string a = std::string(f.alias) + ".";
    const std::pair<const char*, const char*> copies[] = {
        {"mantdate", f.mantdate}, {"route_no", f.route}, {"road_name", f.road}, {"loccode", f.section},
        {"fromloc", f.location},  {"log_point", f.log},  {"unit", f.twp},
    };
    for (const auto& [to, from] : copies) {
      if (!from) continue;
      std::optional<xbase::Value> v = lookups::readTarget(ctx, a + from);
      // A source that cannot be read is passed over, as is a field the sign table lacks, so one
      // absent field does not stop the rest. A blank source is copied as well, unlike in
      // placeCompanion.
      if (!v) continue;
      const int i = sign.fieldIndex(to);
      if (i < 0) continue;
      // The calling field may have another width than the sign's, so text is padded to the width
      // of the field it goes into. Other types are stored as read.
      if (sign.table().field(i).isCharacter())
        sign.replace(i, xbase::Value::character(runtime::padTo(v->str(), sign.table().field(i).length)));
      else
        sign.replace(i, *v);
    }
    // A worksheet line that names a first material gives the new sign the condition Excellent;
    // with a blank mat1 the condition is left alone.
    if (std::string(f.alias) == "rm3det") {
      std::optional<xbase::Value> mat = lookups::readTarget(ctx, "rm3det.mat1");
      if (mat && !runtime::isBlank(mat->str())) sign.replace("cond", xbase::Value::character("Excellent"));
    }
  }
}

}  // namespace

// The order of the entries matters, because the longer texts contain the shorter ones. A name
// starting with signmat also starts with sign: were the plain sign entry tested first, it would
// take sign_no instead of sign_id. The same holds at position 2 for signnum, signno and signid.
// The list is built once and shared by reference.
const std::vector<SignChoice>& signChoices() {
  static const std::vector<SignChoice> k = {
      {1, "leg", "legend", false},     {2, "signnum", "sign_id", false}, {2, "signno", "sign_id", false},
      {2, "signid", "sign_id", false}, {1, "signmat", "sign_id", true},  {1, "signpic", "sign_id", true},
      {1, "sign", "sign_no", false},   {2, "sign", "sign_no", false},    {2, "stru", "sign_no", false},
      {3, "signno", "sign_no", false},
  };
  return k;
}

bool addNewSign(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx,
                const std::string& target, const runtime::LockRetry& retry) {
  runtime::Session& s = *ctx.session;
  const std::string name = runtime::rtrim(target);
  // The identifier first: without one no sign is added.
  std::optional<std::string> id = nextSignId(ctx, view.table(), retry);
  if (!id) return false;
  // Remembered so that a view that came without buffering goes back to none on success and on
  // failure; a view that was already buffered keeps its mode.
  const xbase::Buffering before = view.buffering();
  try {
    // Built in the buffer and written as one row, so no half-made sign is ever on disk.
    if (before == xbase::Buffering::None) view.setBuffering(xbase::Buffering::OptimisticTable);
    view.appendBlank();
    // The number of the buffered row. The commit may give the row another one, looked up under
    // this number to make the sign current again.
    const int64_t added = view.recno();
    view.replace("sign_id", xbase::Value::character(runtime::padTo(*id, 20)));
    if (s.vars().has("cfsysdate")) view.replace("date", xbase::Value::date(s.date("cfsysdate")));
    prefill(view, ctx, name);
    xbase::CommitResult r = view.tableUpdate(true, false);
    // A refused commit is turned into an exception, so it takes the same way out as an engine
    // error: revert, buffering put back, message, false.
    if (!r.ok)
      throw xbase::error(xbase::errc::io, r.failures.empty() ? std::string() : runtime::commitFailureMessage(r.failures.front()));
    if (auto it = r.appended.find(added); it != r.appended.end()) view.go(it->second);
    if (before == xbase::Buffering::None) view.setBuffering(before);
  } catch (const xbase::error& e) {
    // The revert must come before buffering is switched off, while the unfinished row is still
    // only in the buffer.
    view.tableRevert(true);
    if (before == xbase::Buffering::None) view.setBuffering(before);
    s.notifier().message("The new sign could not be added: " + std::string(e.what()), ctx.caption,
                         runtime::Icon::Stop, runtime::Buttons::Ok);
    return false;
  }
  // The new sign is current in the view, and selecting the view makes it the row in the selected
  // table when the form opens.
  if (ctx.data) ctx.data->select(view.alias());
  set.openForm("adsign", ctx);
  // All these fields receive the identifier, including those called sign_no. A target not listed,
  // such as a selection variable, is not written here, yet the result is still true because the
  // sign was added.
  for (const char* back : kWriteBack)
    if (name == back) lookups::writeField(ctx, name, xbase::Value::character(runtime::padTo(*id, 20)));
  return true;
}

std::vector<lookups::PickerDef> signPickers(const lookups::Lookups& set, const runtime::LockRetry& retry) {
  std::vector<lookups::PickerDef> out;
  for (const Member& m : kMembers) {
    lookups::PickerDef p;
    p.name = m.name;
    p.caption = p.titleLabel = QString::fromLatin1(kCaption);
    p.table = "sign.dbf";
    p.alias = "sign2";
    p.notFound = cases::kSignMissing;
    p.order = m.order;
    p.filter = listed;
    std::vector<const char*> fields = m.lead;
    fields.insert(fields.end(), std::begin(kTail), std::end(kTail));
    for (const char* f : fields) p.columns.push_back({f, QString::fromLatin1(heading(f))});
    p.keyField = "sign_id";
    for (const SignChoice& c : signChoices()) p.targets.push_back(lookups::stemTakes(c.from, c.text, c.value, c.intoField));
    p.fallback = lookups::DefaultWrite::Field;
    // Project and zlog records get their place filled only from these two lists. A sign chosen
    // through getsignrd for zlog.sign_no therefore leaves the zlog route and location alone, while
    // rm3det and rm3head are filled from all five.
    const bool placesWorkOrders = p.name == "getsignid" || p.name == "getsignmu";
    for (const PlaceFields& place : kPlaces) {
      const bool workOrderOrCall = std::string(place.alias) == "project" || std::string(place.alias) == "zlog";
      if (!workOrderOrCall || placesWorkOrders) p.companions.push_back(placeCompanion(place));
    }
    p.companions.push_back(issueCompanion());
    p.sortLabel = QStringLiteral("Sort Signs by:");
    p.sortButtons = {{QStringLiteral("Road Name"), "roadname", "getsignrd"},
                     {QStringLiteral("Route"), "slog2", "getsignrt"},
                     {QStringLiteral("Sign ID"), "sign_id", "getsignid"},
                     {QStringLiteral("Sign #"), "sign_no", "getsignno"},
                     {QStringLiteral("MUTCD"), "legend", "getsignmu"}};
    // The callbacks run after this function has returned, so they copy this pointer; the retry
    // setting is copied into the button by value.
    const lookups::Lookups* lookups = &set;
    p.buttons = {{"cmdAddNew", QString::fromLatin1(kAddNew),
                  [lookups, retry](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string& target) {
                    return addNewSign(*lookups, view, ctx, target, retry);
                  }}};
    p.hint = QString::fromLatin1(kRightClick);
    // Edits the row current in the view: no identifier is taken and nothing is written to the
    // target.
    p.rightClick = [lookups](xbase::Cursor& view, const lookups::LookupContext& ctx, const std::string&) {
      if (ctx.data) ctx.data->select(view.alias());
      lookups->openForm("adsign", ctx);
    };
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace locations
