// System Update: the table list of the catalogue worked through in its order, each table
// migrated, copied or replaced by its rule, with the progress titles between them.
#include "sysupdate.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/catalog.h"
#include "runtime/appnames.h"
#include "runtime/text.h"
#include "upkeep/indexdata.h"
#include "xbase/codepage.h"
#include "xbase/convert.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/table.h"
#include "xbase/worktable.h"

namespace upkeep {

namespace fs = std::filesystem;
using data::TableDef;
using data::UpdateRule;
using runtime::Session;
using runtime::WaitKind;
using xbase::Table;
using xbase::Value;

namespace {

constexpr const char* kUpdateFolder = "NEWTAVRI";
constexpr const char* kUpdateMarker = "RUNUPD.FXP";
constexpr const char* kSaveFolder = "OLDTAVRI";
constexpr const char* kMarkerCopy = "fxpcopy.exe";
// Values shown in the message of one table; the whole list goes to a text file beside the
// saved copy.
constexpr size_t kLostShown = 20;

// The progress titles of the list, shown before the table of the next step.
struct Heading {
  int step;
  const char* text;
};
constexpr Heading kHeadings[] = {
    {1, "Road Master File"},      {8, "Employee File"},
    {11, "Work Code File"},       {13, "Township File"},
    {15, "Pay Types File"},       {21, "Inventory Locations Table File"},
    {23, "Road Class Table File"}, {25, "Road Type Table File"},
};

std::string withSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The file beside `path` with its extension replaced, in the case of the table's extension
// ("RDMAST.DBF" gives "RDMAST.FPT").
std::string companionName(const std::string& path, const char* ext) {
  size_t dot = path.rfind('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  bool upper = dot != std::string::npos && path.size() > dot + 1 && std::isupper(static_cast<unsigned char>(path[dot + 1]));
  return base + (upper ? xbase::upperAscii(ext) : std::string(ext));
}

void renameFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw xbase::error(xbase::errc::io, "cannot move " + from + " to " + to);
}

// Same fields in the same order: names (without regard to case), types, widths and decimals.
// A memo field's width is the file layout's pointer size, not part of the field.
bool sameFields(const Table& a, const Table& b) {
  if (a.fieldCount() != b.fieldCount()) return false;
  for (int i = 0; i < a.fieldCount(); ++i) {
    const xbase::FieldDef &x = a.field(i), &y = b.field(i);
    if (xbase::lowerAscii(x.name) != xbase::lowerAscii(y.name) || x.type != y.type) return false;
    if (!x.isMemo() && (x.length != y.length || x.decimals != y.decimals)) return false;
  }
  return true;
}

// Whether the stored value is the source value as the new field can hold it without loss.
bool keptWhole(const Value& source, const Value& converted, const Value& stored) {
  if (source.isNull() || source.empty()) return true;
  if (converted.empty() && !converted.isNumeric()) return false;  // text that reads as no value
  if (converted.isNumeric() && converted.isBlank()) return false;
  using T = Value::Type;
  if (converted.type() == T::Character && stored.type() == T::Character) {
    std::string a = converted.str(), b = stored.str();
    return runtime::rtrim(a) == runtime::rtrim(b);
  }
  if (converted.isNumeric() && stored.isNumeric())
    return !stored.isBlank() && converted.asDecimal() == stored.asDecimal();
  return converted == stored;
}

// A value the new layout could not hold as it was.
struct Lost {
  uint32_t recno;  // in the saved copy
  std::string field;
  std::string value;  // UTF-8
};

// A table built beside the live one under a work-table name; its files go on every way out
// unless they were moved into the live table's place.
class Replacement {
 public:
  explicit Replacement(const std::string& folder) : path_(xbase::reserveWorkTableName(folder)) {}
  ~Replacement() {
    if (!path_.empty()) xbase::removeTableFiles(path_);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  const std::string& path() const { return path_; }

  // Puts the new table in the place of `live`, which the caller holds exclusively until this
  // returns: the memo file first, then the table file. The live index file stays where it is,
  // detached: the new table's flag says it has none, so nothing opens it until Index Data
  // Files deletes it and builds the tags again.
  void moveTo(const std::string& live, bool dropMemo) {
    const std::string newMemo = xbase::findCompanion(path_, ".fpt");
    const std::string oldMemo = xbase::findCompanion(live, ".fpt");
    if (!newMemo.empty()) renameFile(newMemo, oldMemo.empty() ? companionName(live, ".fpt") : oldMemo);
    else if (dropMemo && !oldMemo.empty()) std::remove(oldMemo.c_str());
    renameFile(path_, live);
    path_.clear();
  }

 private:
  std::string path_;
};

class Updater {
 public:
  Updater(Session& session, std::string updateFolder)
      : s_(session), n_(session.notifier()), update_(std::move(updateFolder)) {
    std::string save = Session::findFile(s_.currentFolder(), kSaveFolder);
    std::error_code ec;
    if (!save.empty() && fs::is_directory(save, ec)) save_ = withSlash(save);
  }

  void run() {
    size_t h = 0;
    auto headingsBefore = [&](int step) {
      for (; h < std::size(kHeadings) && kHeadings[h].step < step; ++h) n_.wait(kHeadings[h].text, WaitKind::NoWait);
    };
    for (const TableDef* def : data::updateTables()) {
      headingsBefore(def->update.step);
      try {
        table(*def);
      } catch (const std::exception& e) {
        problems_.push_back(def->name + ": " + e.what());
      }
    }
    headingsBefore(1 << 30);
  }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void table(const TableDef& def) {
    const std::string shipped = Session::findFile(update_, def.name + ".dbf");
    if (shipped.empty()) return;
    const std::string folder = catalogFolder(s_, def.update.folderVar);
    const std::string found = Session::findFile(folder, def.name + ".dbf");
    UpdateRule::Kind kind = def.update.kind;
    // The site's own receiver settings are kept; only a missing table comes from the release.
    if (def.name == "gpsdeflt") kind = UpdateRule::Kind::CopyWhenMissing;

    if (found.empty()) {
      copyIn(def, shipped, folder + def.name + ".dbf");
      return;
    }
    if (kind == UpdateRule::Kind::CopyWhenMissing) return;
    replace(def, shipped, found, kind == UpdateRule::Kind::Migrate);
  }

  // A missing table: the shipped one, built beside and moved in whole.
  void copyIn(const TableDef& def, const std::string& shipped, const std::string& live) {
    {
      Replacement r(folderOf(live));
      Table::open(shipped, Table::Options{.readOnly = true})->copyTo(r.path(), oldLayout());
      if (def.update.blankRowWhenCopied) {
        auto t = Table::open(r.path(), Table::Options{.exclusive = true});
        t->appendBlank();
        t->close();
      }
      if (!xbase::findFileNoCase(live).empty())
        throw xbase::error(xbase::errc::in_use, live + " was created by another user meanwhile");
      r.moveTo(live, false);
    }
    if (def.update.renumberWhenCopied) {
      RoadNumbering where;
      where.rdrec = live;
      where.rdmast = s_.dataFolder() + "rdmast.dbf";
      where.rdhist = s_.dataFolder() + "rdhist.dbf";
      where.withDeleted = false;
      renumberRoadSections(s_, where);
    }
  }

  void replace(const TableDef& def, const std::string& shippedPath, const std::string& live, bool migrate) {
    auto shipped = Table::open(shippedPath, Table::Options{.readOnly = true});
    std::unique_ptr<Table> held;
    try {
      held = Table::open(live, Table::Options{.exclusive = true});
    } catch (const xbase::error& e) {
      if (e.code() != xbase::errc::in_use) throw;
      problems_.push_back(def.name + ": " + live + " is in use by another user or window");
      return;
    }
    if (migrate && sameFields(*held, *shipped)) return;

    std::string saved;
    if (migrate) {
      saved = saveCopy(def, *held);
      if (saved.empty()) return;
    }
    std::vector<Lost> lost;
    Replacement r(folderOf(live));
    shipped->copyTo(r.path(), oldLayout());
    if (migrate) {
      auto source = Table::open(saved, Table::Options{.readOnly = true});
      auto target = Table::open(r.path(), Table::Options{.exclusive = true});
      appendByName(*target, *source, lost);
      target->close();
    }
    r.moveTo(live, def.update.dropMemo);
    held.reset();
    if (!lost.empty()) reportLost(def, saved, lost);
  }

  static xbase::CopyOptions oldLayout() {
    xbase::CopyOptions o;
    o.oldLayout = true;
    return o;
  }

  // The live rows not marked deleted, copied to OLDTAVRI under the table's name (an earlier
  // copy is replaced). Returns the copy's path; empty, with the reason noted, when it cannot
  // be made: the live table then stays as it is.
  std::string saveCopy(const TableDef& def, const Table& live) {
    if (save_.empty()) {
      problems_.push_back(def.name + ": the folder " + std::string(kSaveFolder) +
                          " for the saved copy does not exist");
      return {};
    }
    std::string dest = Session::findFile(save_, def.name + ".dbf");
    if (!dest.empty()) {
      if (Table::openElsewhere(dest)) {
        problems_.push_back(def.name + ": the earlier saved copy " + dest + " is in use");
        return {};
      }
      xbase::removeTableFiles(dest);
    } else {
      dest = save_ + def.name + ".dbf";
    }
    xbase::CopyOptions o = oldLayout();
    o.skipDeleted = true;
    try {
      live.copyTo(dest, o);
    } catch (...) {
      xbase::removeTableFiles(dest);
      throw;
    }
    return dest;
  }

  // Appends every row of `source` to `target`, fields matched by name and converted to the
  // new type and width; what the new field cannot hold as it was is noted in `lost`.
  static void appendByName(Table& target, const Table& source, std::vector<Lost>& lost) {
    std::vector<std::pair<int, int>> map;
    for (int d = 0; d < target.fieldCount(); ++d) {
      int s = source.fieldIndex(target.field(d).name);
      if (s >= 0) map.emplace_back(s, d);
    }
    source.scan(1, source.recordCount(), [&](uint32_t recno, const char* row) {
      if (row[0] == '*') return true;
      Table::Record o = target.blankRecord();
      for (auto [s, d] : map) {
        const Value v = source.get(row, s);
        const Value c = xbase::convertForField(v, target.field(d));
        bool whole = true;
        try {
          target.set(o, d, c);
          whole = keptWhole(v, c, target.get(o, d));
        } catch (const xbase::error& e) {
          if (e.code() != xbase::errc::value && e.code() != xbase::errc::type_mismatch) throw;
          whole = false;  // the field stays blank
        }
        if (!whole) lost.push_back({recno, source.field(s).name, xbase::toUtf8(runtime::rtrim(v.toText()), source.codePage())});
      }
      target.append(o);
      return true;
    });
  }

  void reportLost(const TableDef& def, const std::string& saved, const std::vector<Lost>& lost) {
    std::string lines;
    for (const Lost& l : lost)
      lines += "record " + std::to_string(l.recno) + ", " + l.field + ": \"" + l.value + "\"\n";
    std::string listFile = companionName(saved, ".txt");
    {
      std::ofstream out(listFile, std::ios::binary | std::ios::trunc);
      out << lines;
      if (!out) listFile.clear();
    }
    std::string text = "Values that do not fit the new layout of " + def.name +
                       " were not kept as they were; the rows as they were are in " + saved + ":\n";
    size_t shown = 0;
    for (const Lost& l : lost) {
      if (shown++ == kLostShown) break;
      text += "record " + std::to_string(l.recno) + ", " + l.field + ": \"" + l.value + "\"\n";
    }
    if (lost.size() > kLostShown)
      text += "and " + std::to_string(lost.size() - kLostShown) + " more" +
              (listFile.empty() ? std::string() : ", all listed in " + listFile);
    n_.message(text, runtime::kCaption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
  }

  Session& s_;
  runtime::Notifier& n_;
  std::string update_;
  std::string save_;
  std::vector<std::string> problems_;
};

}  // namespace

void updateSystem(Session& session, const KeyReader& readKey) {
  runtime::Notifier& n = session.notifier();
  std::error_code ec;
  std::string update = Session::findFile(session.currentFolder(), kUpdateFolder);
  if (update.empty() || !fs::is_directory(update, ec) || Session::findFile(update, kUpdateMarker).empty()) {
    n.wait(kUpdateNotPresent, WaitKind::UntilKey);
    return;
  }
  update = withSlash(update);
  n.wait(kUpdateConfirm, WaitKind::Progress);
  const int key = readKey ? readKey() : 0;
  n.clearWait();
  if (key != 'Y' && key != 'y') return;

  std::vector<std::string> problems;
  const std::string marker = Session::findFile(update, kMarkerCopy);
  if (!marker.empty()) {
    std::string dest = Session::findFile(session.dataFolder(), kMarkerCopy);
    if (dest.empty()) dest = session.dataFolder() + kMarkerCopy;
    fs::copy_file(marker, dest, fs::copy_options::overwrite_existing, ec);
    if (ec) problems.push_back(std::string(kMarkerCopy) + ": " + ec.message());
  }
  Updater u(session, update);
  u.run();
  problems.insert(problems.end(), u.problems().begin(), u.problems().end());
  if (problems.empty()) {
    n.wait(kUpdateCompleted, WaitKind::UntilKey);
    return;
  }
  std::string text = "System Update could not bring these tables up to date; they were left as they were:\n";
  for (const std::string& p : problems) text += p + "\n";
  text += "Close them everywhere and run System Update again, then run Index Data Files.";
  n.message(text, runtime::kCaption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

namespace {

class KeyCatcher : public QObject {
 public:
  explicit KeyCatcher(QEventLoop& loop) : loop_(loop) {}
  int key = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) {
      loop_.quit();
      return true;
    }
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
      case Qt::Key_CapsLock:
        return QObject::eventFilter(o, e);
      default: break;
    }
    if (k->key() == Qt::Key_F1 && (k->modifiers() & Qt::AltModifier)) return QObject::eventFilter(o, e);
    const QString t = k->text();
    key = t.size() == 1 && t[0].unicode() < 0x80 ? t[0].unicode() : 0;
    loop_.quit();
    return true;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

int readKeyPress() {
  if (!qApp) return 0;
  QEventLoop loop;
  KeyCatcher catcher(loop);
  qApp->installEventFilter(&catcher);
  loop.exec();
  qApp->removeEventFilter(&catcher);
  return catcher.key;
}

}  // namespace upkeep
