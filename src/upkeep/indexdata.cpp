// Index Data Files: the index programs, their repairs, the road record renumbering and the
// work-file sweep.
//
// Every table is worked on through one exclusive handle from the moment it is found free until
// it is closed: no other user can open it while its index is missing, its rows are packed or
// its repairs are half done. Repairs act on the table file directly (rows marked deleted are
// visible to them, as the run shows them), so they need no data session.
#include "indexdata.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "runtime/appnames.h"
#include "runtime/text.h"
#include "xbase/cdx_index.h"
#include "xbase/codepage.h"
#include "xbase/convert.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/table.h"

namespace upkeep {

namespace fs = std::filesystem;
using data::Phase;
using data::Repair;
using data::RepairStep;
using data::TableDef;
using runtime::WaitKind;
using xbase::Table;
using xbase::Value;

namespace {

// Texts of the road record renumbering, which the system leaves unsaid.
constexpr const char* kNoCounter = "Road record number counter (rdrec) not found - road sections were not renumbered";
constexpr const char* kCounterBusy =
    "Road record number counter (rdrec) is in use by another user - road sections were not renumbered";
constexpr const char* kNumbersUsedUp = "Road record numbers are used up - road sections were not renumbered";

void report(runtime::Notifier& n, const std::string& text) {
  n.message(text, runtime::kCaption, runtime::Icon::Exclamation, runtime::Buttons::Ok);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string baseName(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Whether a field is blank as stored: nothing but blanks in its bytes, or an empty memo.
bool blankField(const Table& t, const char* row, int field) {
  const xbase::FieldDef& f = t.field(field);
  if (f.isMemo()) return t.get(row, field).str().find_first_not_of(' ') == std::string::npos;
  for (uint16_t k = 0; k < f.length; ++k)
    if (row[f.offset + k] != ' ') return false;
  return true;
}

// The positions of a repair's fields; empty when the table lacks one of them (a sibling's
// table of another layout), so that the repair is passed over.
std::vector<int> fieldsOf(const Table& t, const RepairStep& step) {
  std::vector<int> out;
  for (const std::string& name : step.fields) {
    int i = t.fieldIndex(name);
    if (i < 0) return {};
    out.push_back(i);
  }
  return out;
}

Value literalFor(const Table& t, int field, const std::string& text) {
  return xbase::convertForField(Value::character(text), t.field(field));
}

bool sameValue(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asDecimal() == b.asDecimal();
  if (a.type() == Value::Type::Character && b.type() == Value::Type::Character) {
    std::string x = a.str(), y = b.str();
    return runtime::rtrim(x) == runtime::rtrim(y);
  }
  return a == b;
}

void fillBlank(Table& t, const RepairStep& step) {
  std::vector<int> f = fieldsOf(t, step);
  if (f.empty() || step.values.empty()) return;
  const Value v = literalFor(t, f[0], step.values[0]);
  std::vector<uint32_t> rows;
  t.scan(1, t.recordCount(), [&](uint32_t recno, const char* row) {
    if (blankField(t, row, f[0])) rows.push_back(recno);
    return true;
  });
  for (uint32_t r : rows) t.replace(r, f[0], v);
}

void markBlankDeleted(Table& t, const RepairStep& step) {
  std::vector<int> f = fieldsOf(t, step);
  if (f.empty()) return;
  std::vector<uint32_t> rows;
  t.scan(1, t.recordCount(), [&](uint32_t recno, const char* row) {
    if (row[0] == '*') return true;
    for (int i : f)
      if (!blankField(t, row, i)) return true;
    rows.push_back(recno);
    return true;
  });
  for (uint32_t r : rows) t.markDeleted(r, true);
}

// buedupx: of the rows not marked deleted, those with a blank code and every later row of a
// repeated code (in code order, equal codes in record order) are marked deleted. Returns the
// repeated codes, each once, without trailing blanks.
std::vector<std::string> purgeBlankDuplicates(Table& t, const RepairStep& step) {
  std::vector<int> f = fieldsOf(t, step);
  if (f.empty() || !t.field(f[0]).isCharacter()) return {};
  const xbase::FieldDef& code = t.field(f[0]);
  struct Row {
    std::string code;
    uint32_t recno;
  };
  std::vector<Row> rows;
  std::vector<uint32_t> remove;
  t.scan(1, t.recordCount(), [&](uint32_t recno, const char* row) {
    if (row[0] == '*') return true;
    if (blankField(t, row, f[0])) remove.push_back(recno);
    else rows.push_back({std::string(row + code.offset, code.length), recno});
    return true;
  });
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
  std::vector<std::string> repeated;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].code != rows[i - 1].code) continue;
    remove.push_back(rows[i].recno);
    std::string c = runtime::rtrim(rows[i].code);
    if (repeated.empty() || repeated.back() != c) repeated.push_back(c);
  }
  for (uint32_t r : remove) t.markDeleted(r, true);
  return repeated;
}

// The row with fields = values, unless a row already has values[0] in fields[0].
void addContractorRow(Table& t, const RepairStep& step) {
  std::vector<int> f = fieldsOf(t, step);
  if (f.empty() || step.values.size() < f.size()) return;
  const Value key = literalFor(t, f[0], step.values[0]);
  bool present = false;
  t.scan(1, t.recordCount(), [&](uint32_t, const char* row) {
    present = sameValue(t.get(row, f[0]), key);
    return !present;
  });
  if (present) return;
  Table::Record r = t.blankRecord();
  for (size_t i = 0; i < f.size(); ++i) t.set(r, f[i], literalFor(t, f[i], step.values[i]));
  t.append(r);
}

void runRepairs(runtime::Notifier& n, Table& t, const TableDef& def, Phase phase) {
  for (const RepairStep& step : def.repairs) {
    if (step.phase != phase) continue;
    switch (step.repair) {
      case Repair::PackAlways: t.pack(); break;
      case Repair::MarkBlankDeleted: markBlankDeleted(t, step); break;
      case Repair::FillBlank: fillBlank(t, step); break;
      case Repair::AddContractorRow: addContractorRow(t, step); break;
      case Repair::PurgeBlankDuplicates: {
        std::vector<std::string> codes = purgeBlankDuplicates(t, step);
        if (codes.empty()) break;
        n.wait(kDuplicateAccount, WaitKind::UntilKey);
        break;
      }
      case Repair::RenumberRoadSections: break;  // after the close, on a shared open (below)
    }
  }
}

// The table opened exclusively; nullptr when someone else has it open.
std::unique_ptr<Table> openExclusive(const std::string& path) {
  try {
    return Table::open(path, Table::Options{.exclusive = true});
  } catch (const xbase::error& e) {
    if (e.code() == xbase::errc::in_use) return nullptr;
    throw;
  }
}

// The table held exclusively with its structural index gone and the index flag clear. An index
// the engine could not open is detached and deleted while the table is held, and the table is
// opened again at once; nullptr when it is (or meanwhile became) in use elsewhere.
std::unique_ptr<Table> holdWithoutIndex(const std::string& path) {
  std::unique_ptr<Table> t = openExclusive(path);
  if (!t) return nullptr;
  if (t->indexOpen()) {
    t->index().deleteAllTags();
  } else if (!xbase::findCompanion(t->path(), ".cdx").empty()) {
    dropStructuralIndex(t->path(), folderOf(t->path()));
    t.reset();
    t = openExclusive(path);
    if (!t) return nullptr;
  }
  t->setIndexFlag(false);
  return t;
}

int64_t wholeNumber(const Value& v) {
  if (!v.isNumeric() || v.isBlank()) return 0;
  try {
    return v.asDecimal().toInt64();
  } catch (const xbase::error&) {
    return 0;
  }
}

// The largest whole number a numeric field holds.
int64_t largestFor(const xbase::FieldDef& f) {
  int digits = int(f.length) - (f.decimals ? f.decimals + 1 : 0);
  digits = std::clamp(digits, 0, 18);
  int64_t m = 1;
  for (int i = 0; i < digits; ++i) m *= 10;
  return m - 1;
}

// A record lock, tried again for up to two seconds.
bool lockWithin(Table& t, uint32_t recno) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!t.lockRecord(recno)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int64_t highestNumber(const std::string& path) {
  std::string found = xbase::findFileNoCase(path);
  if (found.empty()) return 0;
  auto t = Table::open(found, Table::Options{.readOnly = true});
  int f = t->fieldIndex("recnum");
  int64_t high = 0;
  if (f >= 0)
    t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
      high = std::max(high, wholeNumber(t->get(row, f)));
      return true;
    });
  return high;
}

}  // namespace

std::string catalogFolder(const runtime::Session& session, const std::string& folderVar) {
  if (folderVar.empty()) return session.currentFolder();
  if (folderVar == "cfsysdrv") return session.programFolder();
  return session.resolveFolder(session.text("cfsysdrv") + session.text(folderVar));
}

int dropStructuralIndex(const std::string& tableFile, const std::string& indexFolder) {
  std::string found = xbase::findFileNoCase(tableFile);
  if (found.empty()) return -1;
  try {
    xbase::File f(found, xbase::File::Mode::ReadWrite);
    uint8_t flags = 0;
    if (f.readAt(28, &flags, 1) != 1) return -1;
    flags = uint8_t(flags & ~0x01);
    f.writeAt(28, &flags, 1);
  } catch (const xbase::error&) {
    return -1;
  }
  std::string cdx = runtime::Session::findFile(indexFolder, baseName(found) + ".cdx");
  if (!cdx.empty()) ::unlink(cdx.c_str());
  return 0;
}

int renumberRoadSections(runtime::Session& session, const RoadNumbering& where) {
  runtime::Notifier& n = session.notifier();
  const std::string mast = xbase::findFileNoCase(where.rdmast);
  if (mast.empty()) return 0;
  int done = 0, busy = 0;
  try {
    auto t = Table::open(mast);
    const int f = t->fieldIndex("recnum");
    if (f < 0) return 0;
    struct Section {
      int64_t number;
      uint32_t recno;
    };
    std::vector<Section> sections;
    int64_t highest = 0;
    t->scan(1, t->recordCount(), [&](uint32_t recno, const char* row) {
      int64_t v = wholeNumber(t->get(row, f));
      highest = std::max(highest, v);
      if (where.withDeleted || row[0] != '*') sections.push_back({v, recno});
      return true;
    });
    // The walk in number order: a section numbered 0 or repeating the number last kept needs a
    // new one; new numbers lie above every number in use, so they are met again only at the end
    // of the walk, where they are kept.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.number < b.number; });
    std::vector<Section> need;
    int64_t kept = 0;
    for (const Section& s : sections) {
      if (s.number == 0 || s.number == kept) need.push_back(s);
      else kept = s.number;
    }
    if (need.empty()) return 0;

    if (!where.rdhist.empty()) {
      try {
        highest = std::max(highest, highestNumber(where.rdhist));
      } catch (const xbase::error& e) {
        report(n, e.what());
        return 0;
      }
    }
    const std::string rec = xbase::findFileNoCase(where.rdrec);
    if (rec.empty()) {
      report(n, kNoCounter);
      return 0;
    }
    auto counter = Table::open(rec);
    const int cf = counter->fieldIndex("recnum");
    if (cf < 0 || counter->recordCount() == 0) {
      report(n, kNoCounter);
      return 0;
    }
    const int64_t targetMax = largestFor(t->field(f)), counterMax = largestFor(counter->field(cf));
    for (const Section& s : need) {
      if (!lockWithin(*t, s.recno)) {
        ++busy;
        continue;
      }
      Table::Record row = t->read(s.recno);
      if (wholeNumber(t->get(row, f)) != s.number) {  // another user numbered it meanwhile
        t->unlockRecord(s.recno);
        continue;
      }
      if (!lockWithin(*counter, 1)) {
        t->unlockRecord(s.recno);
        report(n, kCounterBusy);
        break;
      }
      int64_t next = std::max(wholeNumber(counter->get(uint32_t(1), cf)), highest + 1);
      if (next > targetMax || next + 1 > counterMax) {
        counter->unlockRecord(1);
        t->unlockRecord(s.recno);
        report(n, kNumbersUsedUp);
        break;
      }
      counter->replace(1, cf, Value::number(next + 1));
      counter->unlockRecord(1);
      t->set(row, f, Value::number(next));
      t->write(row);
      t->unlockRecord(s.recno);
      ++done;
    }
  } catch (const xbase::error& e) {
    report(n, e.what());
  }
  if (busy)
    report(n, std::to_string(busy) + (busy == 1 ? " road section is" : " road sections are") +
                  " in use by another user and kept its number - run Index Data Files again later");
  return done;
}

IndexOutcome indexTable(runtime::Session& session, const TableDef& def) {
  runtime::Notifier& n = session.notifier();
  const bool shortForm = def.shortTemplate;
  if (!shortForm) n.wait(data::indexingText(def), WaitKind::NoWait);
  const std::string path = runtime::Session::findFile(catalogFolder(session, def.folderVar), def.name + ".dbf");
  if (path.empty()) return IndexOutcome::Missing;

  std::unique_ptr<Table> t;
  try {
    t = holdWithoutIndex(path);
  } catch (const xbase::error& e) {
    report(n, e.what());
    return IndexOutcome::Failed;
  }
  if (!t) {
    n.wait(data::inUseText(def), def.inUseWaits ? WaitKind::UntilKey : WaitKind::NoWait);
    return IndexOutcome::InUse;
  }
  n.wait(shortForm ? data::indexingText(def) : def.title, WaitKind::NoWait);

  std::vector<std::string> failures;
  try {
    runRepairs(n, *t, def, Phase::AfterOpen);
    runRepairs(n, *t, def, Phase::BeforeCount);
    if (t->deletedCount() > 0) {
      n.wait(kFileMaintenance, WaitKind::NoWait);
      t->pack();
    }
    runRepairs(n, *t, def, Phase::BeforeIndex);
    for (const data::TagDef& g : def.tags) {
      try {
        t->index().createTag(xbase::TagSpec{g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
      } catch (const xbase::error& e) {
        failures.push_back(e.what());
      }
    }
    runRepairs(n, *t, def, Phase::AfterIndex);
    t->close();
  } catch (const xbase::error& e) {
    failures.push_back(e.what());
  }
  t.reset();
  if (!failures.empty()) {
    std::string text;
    for (const std::string& f : failures) text += (text.empty() ? "" : "\n") + f;
    report(n, text);
  }

  for (const RepairStep& step : def.repairs) {
    if (step.phase != Phase::AfterClose || step.repair != Repair::RenumberRoadSections) continue;
    RoadNumbering where;
    where.rdmast = path;
    where.rdrec = session.dataFolder() + "rdrec.dbf";
    if (const TableDef* hist = data::findTable("rdhist"))
      where.rdhist = catalogFolder(session, hist->folderVar) + "rdhist.dbf";
    where.withDeleted = true;
    renumberRoadSections(session, where);
  }
  return failures.empty() ? IndexOutcome::Indexed : IndexOutcome::Failed;
}

void deleteWorkTables(runtime::Session& session) {
  const std::string listed = catalogFolder(session, "cfz"), data = session.dataFolder();
  std::error_code ec;
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(listed, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string lower = xbase::lowerAscii(name);
    if (lower.size() > 4 && lower.ends_with(".dbf") && std::string("1234567890_").find(name[0]) != std::string::npos)
      names.push_back(name);
  }
  for (const std::string& name : names) {
    const std::string dbf = runtime::Session::findFile(data, name);
    std::unique_ptr<Table> held;
    if (!dbf.empty()) {
      try {
        held = Table::open(dbf, Table::Options{.exclusive = true});
      } catch (const xbase::error& e) {
        // In use: another user's report is still working with it. A file that does not open
        // as a table (cut short, no memo file) goes unless someone has it open.
        if (e.code() == xbase::errc::in_use || Table::openElsewhere(dbf)) continue;
      }
      ::unlink(dbf.c_str());
    }
    const std::string base = baseName(name);
    for (const char* ext : {".fpt", ".cdx", ".idx"}) {
      std::string c = runtime::Session::findFile(data, base + ext);
      if (!c.empty()) ::unlink(c.c_str());
    }
    held.reset();  // the hold ends only after every file of the table is gone
  }
  const std::string program = session.programFolder();
  for (auto it = fs::directory_iterator(program, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string lower = xbase::lowerAscii(it->path().filename().string());
    if (lower.ends_with(".fky") && it->is_regular_file(ec)) fs::remove(it->path(), ec);
  }
}

std::string notIndexedText(const std::vector<std::string>& inUse, const std::vector<std::string>& failed) {
  auto list = [](const std::vector<std::string>& titles) {
    std::string s;
    for (const std::string& t : titles) s += (s.empty() ? "" : ", ") + t;
    return s;
  };
  std::string text = "Indexing not completed.";
  if (!inUse.empty()) text += "\nIn use, left as they were: " + list(inUse) + ".";
  if (!failed.empty()) text += "\nNot indexed in full: " + list(failed) + ".";
  return text + "\nClose them and run Index Data Files again.";
}

void indexDataFiles(runtime::Session& session) {
  runtime::Notifier& n = session.notifier();
  std::vector<std::string> inUse, failed;
  for (const TableDef* def : data::indexedTables()) {
    IndexOutcome o = IndexOutcome::Failed;
    try {
      o = indexTable(session, *def);
    } catch (const std::exception& e) {
      report(n, e.what());
    }
    if (o == IndexOutcome::InUse) inUse.push_back(runtime::rtrim(def->title));
    if (o == IndexOutcome::Failed) failed.push_back(runtime::rtrim(def->title));
  }
  try {
    deleteWorkTables(session);
  } catch (const std::exception& e) {
    report(n, e.what());
  }
  n.clearWait();
  if (inUse.empty() && failed.empty())
    n.wait(kIndexingCompleted, WaitKind::NoWait);
  else
    n.wait(notIndexedText(inUse, failed), WaitKind::UntilKey);
}

}  // namespace upkeep
