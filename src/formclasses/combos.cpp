/*
 * Fills combo boxes from code tables and keeps the chosen code in a bound field or variable. A
 * bound name is mapped to a box number, which gotFocus() uses to filter the shared code table to
 * the rows for that field before load() rebuilds the items. lostFocus() checks a typed value where
 * the definition asks for it, lifts the filter, selects the home table again and calls store().
 * refresh() goes the other way, from the bound value to the item shown. The filter and the
 * selected table belong to the data session, so the two focus methods have to run as a pair.
 */
#include "formclasses/combos.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <map>

#include "runtime/text.h"
#include "runtime/notifier.h"
#include "xbase/cursor.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace formclasses {

namespace {

// The cast matters: tolower() is undefined for a negative char, which bytes above 127 can be.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

// The field part of a bound name ("oh1.severe" -> "severe", "m.severeb" -> "severeb").
std::string fieldPart(const std::string& name) {
  // The last dot counts, and a name without one is taken whole. Blanks around the name are
  // dropped.
  size_t dot = name.rfind('.');
  return lower(runtime::alltrim(dot == std::string::npos ? name : name.substr(dot + 1)));
}

using BoxTable = std::map<std::string, int, std::less<>>;

// Spreads rows of several names and one box into one entry per name; a name given twice would keep
// the later box.
BoxTable expand(std::initializer_list<std::pair<std::vector<std::string>, int>> rows) {
  BoxTable t;
  for (const auto& [names, box] : rows)
    for (const std::string& n : names) t[n] = box;
  return t;
}

// Joins a stem with each ending: "pos" with "_a" and "_b" gives "pos_a" and "pos_b".
std::vector<std::string> suffixed(const std::string& stem, std::initializer_list<const char*> ends) {
  std::vector<std::string> out;
  for (const char* e : ends) out.push_back(stem + e);
  return out;
}

// Holds complete field names, found only by an exact match: "pos_c" gives 61, whereas "locnm_c" is
// absent because that stem is listed for _a and _b alone. The map is built once, at the first
// call.
const BoxTable& tableA() {
  static const BoxTable t = [] {
    auto abcd = [](const std::string& s) { return suffixed(s, {"_a", "_b", "_c", "_d"}); };
    auto ab = [](const std::string& s) { return suffixed(s, {"_a", "_b"}); };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    return expand({{{"severe"}, 2},
                   {{"hitskip"}, 4},
                   {abcd("pos"), 61},
                   {abcd("safe"), 62},
                   {abcd("airbag"), 63},
                   {abcd("airbags"), 64},
                   {abcd("eject"), 65},
                   {abcd("trap"), 66},
                   {abcd("injury"), 67},
                   {ab("locnm"), 70},
                   {ab("type"), 71},
                   {ab("preca"), 79},
                   {ab("contc"), 80},
                   {ab("defect"), 81},
                   {join(suffixed("soe_a", {"1", "2", "3", "4"}), suffixed("soe_b", {"1", "2", "3", "4"})), 82},
                   {join(ab("firsthe"), ab("mosthe")), 83},
                   {ab("control"), 88},
                   {join(ab("frdir"), ab("todir")), 89},
                   {ab("cond"), 90},
                   {ab("dui"), 91},
                   {join(ab("duits"), ab("drugts")), 92},
                   {ab("duitt"), 93},
                   {ab("drugtt"), 96},
                   {{"drugtr_a1", "drugtr_a2", "drugtr_b1", "drugtr_b2"}, 97},
                   {{"type_inter"}, 98},
                   {{"occur"}, 99},
                   {{"roadcont"}, 100},
                   {{"roadc_1", "roadc_2"}, 101},
                   {{"impact"}, 105},
                   {{"weather"}, 106},
                   {{"light_1", "light_2"}, 107},
                   {{"bus"}, 108},
                   {{"workzone", "workers", "hazmat"}, 109},
                   {{"typezone"}, 110},
                   {{"loczone"}, 111},
                   {{"hazmatre"}, 129}});
  }();
  return t;
}

// Holds stems rather than complete names, matched by sqloptBox() against the start of a name, so
// "pos" covers whatever suffix follows. Some stems begin with another one, as "airbags" does with
// "airbag", which is why the longest has to win.
const BoxTable& tableB() {
  static const BoxTable t = expand({{{"severe"}, 2},   {{"hitskip"}, 4},   {{"pos"}, 61},
                                    {{"safe"}, 62},    {{"airbag"}, 63},   {{"airbags"}, 64},
                                    {{"eject"}, 65},   {{"trap"}, 66},     {{"injury"}, 67},
                                    {{"locnm"}, 70},   {{"type"}, 71},     {{"preca"}, 79},
                                    {{"contc"}, 80},   {{"defect"}, 81},   {{"soe"}, 82},
                                    {{"firsthe", "mosthe"}, 83},           {{"control"}, 88},
                                    {{"frdir", "todir"}, 89},              {{"cond"}, 90},
                                    {{"dui"}, 91},     {{"duits", "drugts"}, 92},
                                    {{"duitt"}, 93},   {{"drugtt"}, 96},   {{"drugtr"}, 97},
                                    {{"type_int"}, 98}, {{"occur"}, 99},   {{"roadcont"}, 100},
                                    {{"roadc"}, 101},  {{"impact"}, 105},  {{"weather"}, 106},
                                    {{"light"}, 107},  {{"bus"}, 108},
                                    {{"workzone", "workers", "hazmat"}, 109},
                                    {{"typezone"}, 110}, {{"loczone"}, 111}, {{"hazmatre"}, 129}});
  return t;
}

// Complete names again; fields that share a list share a box, as "shape", "inshape" and "outshape"
// do with 13.
const BoxTable& tableC() {
  static const BoxTable t = expand({{{"class"}, 1},
                                    {{"roadid"}, 8},
                                    {{"maintres"}, 9},
                                    {{"shape", "inshape", "outshape"}, 13},
                                    {{"matmake", "inmat", "outmat"}, 14},
                                    {{"gage1", "gage2", "ingage", "outgage"}, 18},
                                    {{"protect"}, 20},
                                    {{"hcondi", "hcondo"}, 23},
                                    {{"modtype"}, 26},
                                    {{"modmat"}, 28},
                                    {{"abrcond"}, 46},
                                    {{"cpinlet", "cpoutlet"}, 48}});
  return t;
}

// The first fifteen names share box 1, while the last three have boxes of their own.
const BoxTable& tableD() {
  static const BoxTable t = expand({{{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                      "eleven", "twelve", "thirteen", "fourteen", "fifteen"},
                                     1},
                                    {{"sixteen"}, 16},
                                    {{"seventeen"}, 17},
                                    {{"eighteen"}, 18}});
  return t;
}

// A name not in the table gives -1, which gotFocus() takes as no narrowing at all.
int whole(const BoxTable& t, const std::string& name) {
  auto it = t.find(fieldPart(name));
  return it == t.end() ? -1 : it->second;
}

}  // namespace

int optionsBox(const std::string& field) { return whole(tableA(), field); }
int cr87Box(const std::string& field) { return whole(tableC(), field); }
int cr86Box(const std::string& field) { return whole(tableD(), field); }

// The longest stem that starts the name wins, whatever the order of the map. "m.severeb" is cut to
// "severeb" and matches "severe", giving 2. "type_inter" matches both "type" (71) and "type_int"
// (98), and the longer gives 98. No match gives -1.
int sqloptBox(const std::string& name) {
  const std::string n = fieldPart(name);
  size_t best = 0;
  int box = -1;
  for (const auto& [stem, b] : tableB())
    if (stem.size() > best && n.compare(0, stem.size(), stem) == 0) {
      best = stem.size();
      box = b;
    }
  return box;
}

// Without a box function the list is never narrowed, and every row the table offers is shown.
ComboDef townshipCombo() { return {"township", "town", {{"unit", 60}, {"tname", 200}}, "oh1.unit", "oh1", nullptr, false}; }
ComboDef optionsCombo() {
  return {"options", "oh1opt", {{"option", 49}, {"desc", 350}}, "oh1.severe", "oh1", &optionsBox, false};
}
ComboDef sqloptCombo() { return {"sqlopt", "oh1opt", {{"option", 49}, {"desc", 350}}, "m.severeb", "oh1", &sqloptBox, false}; }
// Reads the same table and boxes as the options combo, but its last flag lets the user type: keys
// go through complete(), and leaving the box checks the value.
ComboDef accountCombo() {
  return {"account", "oh1opt", {{"option", 49}, {"desc", 350}}, "oh1.severe", "oh1", &optionsBox, true};
}
ComboDef cr87Combo() {
  return {"cr87", "copts", {{"option", 49}, {"desc", 250}, {"desc2", 250}}, "culvert.roadid", "culvert", &cr87Box, false};
}
ComboDef cr86Combo() {
  return {"cr86", "cr86opts", {{"option", 49}, {"desc", 250}, {"desc2", 250}}, "cr86.one", "cr86", &cr86Box, false};
}

// A non-empty boundTo replaces the definition's binding, so one definition can serve several
// fields. source_ reads def_, not the moved-from parameter, and def_ must therefore stay declared
// before it in the class.
CodedCombo::CodedCombo(ComboDef def, xbase::DataSession& data, runtime::Notifier& notifier, std::string boundTo,
                       QWidget* parent)
    : QComboBox(parent),
      def_(std::move(def)),
      data_(data),
      notifier_(notifier),
      source_(boundTo.empty() ? def_.boundTo : boundTo),
      ownScope_{&data, nullptr} {
  setObjectName(QString::fromStdString(def_.className));
  // Table and first column joined by a dot, such as "oh1opt.option"; checkTypedValue() takes this
  // text apart again to know where to look and where to add.
  rowSource = def_.rowTable + "." + def_.columns.front().field;
  scope_ = &ownScope_;
  // activated fires only on a choice by the user, so setting the index from code in load() or
  // refresh() does not write to the bound field.
  connect(this, &QComboBox::activated, this, [this] { store(); });
  load();
}

int CodedCombo::box() const { return def_.box ? def_.box(source_.lookupName()) : -1; }

// Rebuilds the items from the rows the table's filter lets through. The choice is remembered by
// its code, not its index, because a changed filter shifts the indexes; a code no longer listed
// leaves nothing chosen. Signals are blocked so that listeners do not see the half-built list.
void CodedCombo::load() {
  codes_.clear();
  const QString keep = currentText();
  const QVariant chosen = currentIndex() >= 0 ? currentData() : QVariant();
  blockSignals(true);
  clear();
  if (xbase::Cursor* rows = data_.find(def_.rowTable)) {
    // The loop moves the table's own record pointer, so its place is noted here and restored
    // afterwards.
    int64_t at = rows->recno();
    for (rows->goTop(); !rows->eof(); rows->skip()) {
      QStringList cells;
      for (const ComboColumn& c : def_.columns)
        cells << runtime::fromTable(runtime::rtrim(rows->get(c.field).toText()));
      codes_.push_back(runtime::rtrim(rows->get(def_.columns.front().field).toText()));
      // The shown text joins all columns with two blanks, while the item's data is the first
      // column alone; findData() and store() depend on that code.
      addItem(cells.join(QStringLiteral("  ")), cells.front());
    }
    rows->go(at);
  }
  setCurrentIndex(chosen.isValid() ? findData(chosen) : -1);
  if (isEditable()) setEditText(keep);  // the typed text survives a refresh
  blockSignals(false);
}

// Does nothing when the code table is not open. Otherwise it becomes the selected table and, if
// the bound name has a box and the table a "box" field, is filtered: for oh1.severe the filter is
// "box = 2".
void CodedCombo::gotFocus() {
  if (!data_.used(def_.rowTable)) return;
  data_.select(def_.rowTable);
  xbase::Cursor& rows = data_.get(def_.rowTable);
  const int b = box();
  const int boxField = rows.fieldIndex("box");
  if (b >= 0 && boxField >= 0)
    rows.setFilter([b, boxField](const xbase::Cursor& c) { return c.get(boxField).asDouble() == b; },
                   "box = " + std::to_string(b));
  else
    rows.clearFilter();
  // Leaves the pointer on the first row inside the new filter; load() then returns to that row.
  rows.goTop();
  load();
}

// The value is checked before store(), because answering No empties the text and a blank is then
// what gets stored. The filter is lifted here since other combos read the same table.
void CodedCombo::lostFocus() {
  if (def_.typed && !currentText().trimmed().isEmpty()) checkTypedValue();
  if (xbase::Cursor* rows = data_.find(def_.rowTable)) rows->clearFilter();
  if (data_.used(def_.homeAlias)) data_.select(def_.homeAlias);
  store();
}

// The list is rebuilt first, so the bound code is looked up among current items. A code not listed
// is still shown as text if the box is editable; otherwise the box shows no choice. A missing
// scope or unreadable source counts as an empty code.
void CodedCombo::refresh() {
  load();
  std::optional<xbase::Value> v = scope_ ? source_.read(*scope_) : std::nullopt;
  QString code = v ? runtime::fromTable(runtime::rtrim(v->toText())) : QString();
  int i = findData(code);
  if (i >= 0)
    setCurrentIndex(i);
  else if (isEditable())
    setEditText(code);
  else
    setCurrentIndex(-1);
}

// While the text still equals the chosen item, only that item's code is stored, not its
// description; once the text differs, the text itself is stored, trimmed. No scope, an unreadable
// source or a value that is not of character type writes nothing and still returns true.
bool CodedCombo::store() {
  if (!scope_) return true;
  QString code = currentIndex() >= 0 && currentText() == itemText(currentIndex()) ? currentData().toString()
                                                                                  : currentText().trimmed();
  std::optional<xbase::Value> now = source_.read(*scope_);
  if (!now) return true;
  if (now->type() != xbase::Value::Type::Character) return true;
  return source_.write(*scope_, xbase::Value::character(runtime::toTable(code)));
}

// Adds one key to the text and completes it with the first code in list order that begins so,
// ignoring case. With the codes 12 and 145, typing 1 shows 12 with the 2 selected; typing 4 next
// gives 14 and so shows 145 with the 5 selected.
void CodedCombo::complete(QChar key) {
  if (!isEditable()) {  // editable from now on; its text is the chosen code
    const QString code = currentIndex() >= 0 ? currentData().toString() : QString();
    // Qt's own completer would compete with this one, and its default insert policy would add the
    // typed text as an item on Enter; both are turned off.
    QComboBox::setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setText(code);
  }
  const ushort k = key.unicode();
  if (k < 32 || k > 126) return;
  QLineEdit* e = lineEdit();
  const QString text = e->text();
  const int cursor = e->cursorPosition();
  // Text after the cursor is dropped, which discards the completed rest. At the very start the key
  // goes in front instead: 3 typed before 12 gives 312.
  QString typed;
  if (cursor > 0)
    typed = text.left(cursor) + key;
  else
    typed = text.trimmed().isEmpty() ? QString(key) : key + text.trimmed();
  for (int i = 0; i < count(); ++i) {
    const QString code = itemData(i).toString();
    if (!code.startsWith(typed, Qt::CaseInsensitive)) continue;
    const QString shown = code.trimmed();
    e->setText(shown);
    const int rest = std::max(0, int(shown.size()) - int(typed.size()));
    // The negative length selects backwards, so the cursor ends at the left of the completed part,
    // where the next key is to go.
    e->setSelection(int(typed.size()) + rest, -rest);  // the cursor just after the typed text
    lastdisplayvalue = shown;
    lastselstart = int(typed.size());
    lastsellength = rest;
    return;
  }
  // No code begins this way: the text stays as typed, and checkTypedValue() deals with it when the
  // box is left.
  e->setText(typed);
  e->setCursorPosition(int(typed.size()));
}

// True when the text is empty, found in the table or added to it; false when rowSource names no
// usable table and field, the user declines, or the save fails.
bool CodedCombo::checkTypedValue() {
  const QString typed = currentText().trimmed();
  if (typed.isEmpty()) return true;
  // The table before the last ".", the field after it; of a list of fields the first is read.
  const size_t dot = rowSource.rfind('.');
  // "oh1opt.option,desc" gives the table oh1opt and the field option.
  if (dot == std::string::npos) return false;
  const std::string table = rowSource.substr(0, dot);
  std::string field = rowSource.substr(dot + 1);
  field = runtime::alltrim(field.substr(0, field.find(',')));
  xbase::Cursor* rows = data_.find(table);
  if (!rows || rows->fieldIndex(field) < 0) return false;
  const std::string value = runtime::toTable(typed);
  const int f = rows->fieldIndex(field);
  const int64_t at = rows->recno();
  // The whole table, whatever box the list is narrowed to.
  const xbase::Table& t = rows->table();
  // Reads the records by number, from 1, straight from the table, so neither the filter nor the
  // cursor's position is involved. Deleted rows do not count. Trailing blanks are cut from the
  // field, and the comparison heeds case.
  for (uint32_t r = 1; r <= t.recordCount(); ++r) {
    xbase::Table::Record rec = t.read(r);
    if (!rec.deleted() && runtime::rtrim(t.get(rec, f).str()) == value) return true;
  }
  if (notifier_.message("This value was not found in the table,\nDo you want to save it in the table?", "",
                        runtime::Icon::Question, runtime::Buttons::YesNo) != runtime::Answer::Yes) {
    setEditText(QString());
    rows->go(at);
    return false;
  }
  rows->appendBlank();
  rows->replace(f, xbase::Value::character(value));
  // Without buffering there is nothing to commit, so this step is skipped.
  if (rows->buffering() != xbase::Buffering::None) {
    // The new row only, unforced: another user's change is never overwritten silently.
    xbase::CommitResult r = rows->tableUpdate(false, false);
    if (!r.ok) {
      notifier_.message("The value " + typed.toStdString() + " could not be saved in " + table + ".", "",
                        runtime::Icon::Stop);
      return false;
    }
  }
  load();
  setEditText(typed);
  return true;
}

// Opening the drop-down list also moves the focus, with the popup reason. Without this test, its
// closing would filter and reload the list again.
void CodedCombo::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  if (e->reason() != Qt::PopupFocusReason) gotFocus();
}

// Here the test keeps the opening list from lifting the filter and from asking about a half-typed
// value.
void CodedCombo::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  if (e->reason() != Qt::PopupFocusReason) lostFocus();
}

void CodedCombo::keyPressEvent(QKeyEvent* e) {
  // Only printable ASCII without Ctrl or Alt is completed; Backspace, arrows and shortcuts keep
  // their usual handling below.
  if (def_.typed && !e->text().isEmpty() && e->text().at(0).unicode() >= 32 && e->text().at(0).unicode() <= 126 &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    complete(e->text().at(0));
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

}  // namespace formclasses
