/*
 * Changes a work order number across a fixed list of tables in three passes: open, check and lock
 * every table present, rewrite the matching rows, then report and release. The passes share one
 * vector of Held entries, one per step, which owns the open tables and gathers the row counts. No
 * row may be written before the first pass has got through the whole list, because nothing here
 * can undo a write. The form only keeps the two numbers in session variables and passes them to
 * changeWorkOrderNumber, which does not depend on the form.
 */
#include "workorders/chgwonu2.h"

#include <QKeyEvent>
#include <memory>

#include "lookups/lookupkey.h"
#include "runtime/appnames.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace workorders {

namespace {

using runtime::Icon;
using runtime::WaitKind;

// Width of the form's two boxes and of the numbers in the closing message. It does not limit what
// a table accepts: hold checks each table's own field length.
constexpr int kNumberWidth = 16;
constexpr const char* kNothingChanged = "the Work Order Number was not changed in any file.";

// resize cuts as well as pads: "WO-12" gains eleven blanks, but a text of 20 characters would lose
// its last four. Use it for display, not for the value to be stored.
std::string padded(std::string s) {
  s.resize(kNumberWidth, ' ');
  return s;
}

// A table of the change, held (open and locked whole) from before the first write to the end.
struct Held {
  // Points into the static list of numberChangeSteps, which lives as long as the program.
  const NumberChangeStep* step = nullptr;
  std::unique_ptr<xbase::Table> table;  // null: not present in the data location
  int field = -1;
  int rows = 0;
};

// Errors are swallowed per table so that one failing close does not leave the remaining tables
// locked. Afterwards every table pointer is null, which countsText reads as "not installed", so
// the counts must be taken before this call.
void releaseAll(std::vector<Held>& held) {
  for (Held& h : held) {
    if (!h.table) continue;
    try {
      h.table->unlockAll();
      h.table->close();
    } catch (const xbase::error&) {
      // The locks go with the handle; a failed flush was already reported by the write.
    }
    h.table.reset();
  }
}

// Opens and locks one table, or says why it cannot be changed ("" when it is held).
std::string hold(Held& h, const std::string& path, const std::string& from, const std::string& to) {
  // On failure the table may stay open in h; the caller releases it together with those held
  // before it.
  const std::string name = h.step->table;
  try {
    h.table = xbase::Table::open(path);
  } catch (const xbase::error& e) {
    if (e.code() == xbase::errc::in_use) return "File " + name + " is in use by another user - " + kNothingChanged;
    return "File " + name + " cannot be read (" + e.what() + ") - " + kNothingChanged;
  }
  h.field = h.table->fieldIndex(h.step->field);
  if (h.field < 0 || !h.table->field(h.field).isCharacter())
    return "File " + name + " has no character field " + h.step->field + " - " + kNothingChanged;
  // Both numbers arrive without trailing blanks, so only their real characters count. A number of
  // 12 characters against a field of 10 stops the whole change, which keeps a new number from
  // being cut short in one table and stored whole in another.
  const int width = h.table->field(h.field).length;
  for (const std::string* n : {&from, &to})
    if (int(n->size()) > width)
      return "Work Order Number " + *n + " does not fit " + name + "." + h.step->field + " (" + std::to_string(width) +
             " characters) - " + kNothingChanged;
  // The lock comes last, so a table that fails a check is never locked.
  if (!h.table->lockFile()) return "File " + name + " is in use by another user - " + kNothingChanged;
  return {};
}

// The rows of one held table that carry `from`, set to `to`; throws what the engine throws.
void rewrite(Held& h, const std::string& from, const std::string& to, bool skipDeleted) {
  xbase::Table& t = *h.table;
  // Record numbers are gathered first and the rows written after the scan, so the scan never runs
  // over rows that are being changed.
  std::vector<uint32_t> matches;
  const int field = h.field;
  t.scan(1, t.refreshCount(), [&](uint32_t recno, const char* row) {
    // The first byte of a DBF row is its deletion mark. When the session does not hide deleted
    // rows, they are renumbered as well.
    if (skipDeleted && row[0] == '*') return true;
    // Only trailing blanks are removed from the stored text, so leading blanks and letter case
    // must agree with from, which the caller has already trimmed.
    if (runtime::rtrim(std::string(t.text(row, field))) == from) matches.push_back(recno);
    return true;
  });
  // Equal numbers leave every count at 0 and write nothing, yet the table has been scanned, so a
  // read error still shows.
  if (from == to) return;
  for (uint32_t recno : matches) {
    xbase::Table::Record r = t.read(recno);
    t.setText(r, field, to);
    t.write(r);
    // Counted after the write returns, so when a later row fails the message gives the rows really
    // written.
    ++h.rows;
  }
  t.flush();
}

// Gives one line per table, such as "project: 1 row changed". After a failure, a table not yet
// reached shows 0 rows.
std::string countsText(const std::vector<Held>& held) {
  std::string s;
  for (const Held& h : held) {
    s += "\n";
    s += h.step->table;
    s += h.table ? ": " + std::to_string(h.rows) + (h.rows == 1 ? " row changed" : " rows changed") : ": not installed";
  }
  return s;
}

}  // namespace

const std::vector<NumberChangeStep>& numberChangeSteps() {
  static const std::vector<NumberChangeStep> v = {
      {"Updating Response Log", "zlog", "wonumber"},
      {"Updating Pavement Management", "project", "workord"},
      {"Updating Daily Crew Worksheet", "rm3head", "project"},
      {"", "rm3det", "project"},
      {"Updating Accounting", "butran", "project"},
      {"", "bu2", "project"},
      {"", "buinv", "project"},
      {"Updating Accounts Receivable", "ttran", "workord"},
      {"Updating VQM", "rsal", "project"},
  };
  return v;
}

NumberChangeResult changeWorkOrderNumber(runtime::Session& session, const std::string& fromText,
                                         const std::string& toText) {
  runtime::Notifier& say = session.notifier();
  NumberChangeResult result;
  const std::string from = runtime::rtrim(fromText), to = runtime::rtrim(toText);
  // Every refusal happens before result is filled, so the caller gets done false and no counts.
  // The progress notice is cleared first so that it does not stay up behind the message.
  auto refuse = [&](const std::string& text) {
    say.clearWait();
    say.message(text, runtime::kCaption, Icon::Stop);
    return result;
  };
  // A blank From would match every row that has no number yet.
  if (from.empty()) return refuse("Enter the Work Order Number to change From - " + std::string(kNothingChanged));

  std::vector<Held> held;
  const std::string folder = session.dataFolder();
  for (const NumberChangeStep& step : numberChangeSteps()) {
    // Added before the file is looked for, so an absent table keeps its entry and the counts stay
    // one per step.
    held.push_back({&step, nullptr, -1, 0});
    const std::string path = runtime::Session::findFile(folder, std::string(step.table) + ".dbf");
    if (path.empty()) continue;
    if (std::string why = hold(held.back(), path, from, to); !why.empty()) {
      releaseAll(held);
      return refuse(why);
    }
  }

  const bool skipDeleted = session.settings().deleted;
  for (Held& h : held) {
    // Shown even when this table is absent, because the notice also covers the following steps
    // whose own notice is empty.
    if (*h.step->notice) say.wait(h.step->notice, WaitKind::NoWait);
    if (!h.table) continue;
    try {
      rewrite(h, from, to, skipDeleted);
    } catch (const xbase::error& e) {
      // The text is built before releaseAll, which would make every table look absent.
      std::string text = "Changing the Work Order Number in " + std::string(h.step->table) + " failed (" + e.what() +
                         "); the files changed so far keep the new number:" + countsText(held);
      releaseAll(held);
      return refuse(text);
    }
  }
  // Both the counts and their text are taken while the tables are still held, for the same reason.
  for (const Held& h : held) result.counts.push_back({h.step->table, bool(h.table), h.rows});
  const std::string counts = countsText(held);
  releaseAll(held);
  result.done = true;
  say.clearWait();
  say.wait("Work Order Number " + padded(fromText) + " has been changed to " + padded(toText) + counts,
           WaitKind::UntilKey);
  return result;
}

formclasses::FormDef chgwonu2Form() {
  formclasses::FormDef d;
  d.name = "chgwonu2";
  d.caption = QStringLiteral("Change Work Order Number");
  d.title = QStringLiteral("Change Work Order Number in All Files");
  const QString mask(kNumberWidth, QLatin1Char('!'));
  const QString status = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select");
  formclasses::FieldDef fromBox{.source = "m.bproject", .caption = QStringLiteral("Change From"), .rules = {mask, {}}};
  fromBox.status = status;
  formclasses::FieldDef toBox{.source = "m.eproject", .caption = QStringLiteral("To"), .rules = {mask, {}}};
  toBox.status = status;
  d.items() = {
      formclasses::NoteDef{"Label2",
                           QStringLiteral("This procedure will change the Work Order Number From one value to "
                                          "another in all data files.")},
      formclasses::NoteDef{"Label3", QStringLiteral("Please close all data forms before running this procedure.")},
      formclasses::FrameDef{"fraNumber", QStringLiteral("Work Order Number"), {}, {fromBox, toBox}},
  };
  d.buttons = {{"cmdcont", QStringLiteral("&Continue")}, {"cmdexit", QStringLiteral("&Exit")}};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", false, true);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

ChgWoNu2Form::ChgWoNu2Form(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : RptForm(env, "chgwonu2", QStringLiteral("Change Work Order Number"), runtime::SessionMode::Own, parent),
      lookups_(lookups),
      def_(chgwonu2Form()) {
  // The boxes name these variables as their source, so they are filled with blanks before the
  // layout is made.
  session().setText("bproject", std::string(kNumberWidth, ' '));
  session().setText("eproject", std::string(kNumberWidth, ' '));
  formclasses::layOneColumn(this, Label1, laid_, def_);
  // A right click types the lookup key into the box, so mouse and keyboard both reach the lookup
  // through keyPress.
  for (const char* name : {"bproject", "eproject"})
    if (QWidget* box = laid_.widget(name)) lookups::rightClickTypesLookupKey(box);
  connect(laid_.button("cmdcont"), &QPushButton::clicked, this, [this] {
    prtwhere = "Continue";
    run();
  });
  connect(laid_.button("cmdexit"), &QPushButton::clicked, this, [this] {
    prtwhere = "Exit";
    close();
  });
  finishDesign({});
}

// Removes what the constructor put into the session.
ChgWoNu2Form::~ChgWoNu2Form() {
  session().vars().remove("bproject");
  session().vars().remove("eproject");
}

NumberChangeResult ChgWoNu2Form::run() {
  // Brings the text still in the boxes into the session variables, which are what the change
  // reads; without it the numbers used could be older than those on screen.
  storeControls();
  NumberChangeResult r = changeWorkOrderNumber(session(), session().text("bproject"), session().text("eproject"));
  refreshControls();
  return r;
}

// The form's definition decides which key counts and whether it is swallowed; the lambda runs just
// the lookup, with the settings given in chgwonu2Form.
bool ChgWoNu2Form::keyPress(QKeyEvent* e) {
  return formclasses::definitionLookupKey(e, def_, laid_, [this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, b.ignoreWhileBrowsing, b.textBoxOnly}, true);
  });
}

}  // namespace workorders
