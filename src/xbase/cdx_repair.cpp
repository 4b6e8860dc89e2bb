// The index's side of its journal: marking before a change, clearing once the table and every
// tag agree, and rebuilding what a dead writer (or a change of this handle that failed
// half-way) left. The journal file itself, and what it protects against, is in cdx_journal.h.
#include "cdx_index_impl.h"
#include "error.h"

namespace xbase {

using namespace cdx;

void CdxIndex::markChange() {
  if (journal_) journal_->mark();
  changing_ = true;
}

// Clears the mark once the table and every tag agree: no checked row is waiting to be written
// and nothing is left to write back.
void CdxIndex::settle() {
  if (journal_ && journal_->marked() && !pending_ && !suspect_ && !modified_) journal_->clear();
}

// A row change (or rows to append) passed every tag's check and the table is about to write
// it. Checked outside any hold, it is written after the index is let go, so the mark stays
// until the table reports it; checked inside one, it is written (or given up) before the hold
// ends.
void CdxIndex::rowChangeChecked(bool append) {
  bool moves = append;
  for (auto& t : tags_) moves = moves || t->change;
  if (!moves) return;
  if (journal_) journal_->mark();
  if (depth_ == 1) pending_ = true;
}

// The table has written the row(s) it reported: true when this access began by rebuilding
// the tags from the table, which already hold what was written.
bool CdxIndex::rowChangeStarts() {
  pending_ = false;
  changing_ = true;
  if (depth_ == 1 && repairedOnEntry_) {
    plan_.ready = appendPlan_.ready = false;
    for (auto& t : tags_) t->change = false;
    return true;
  }
  return false;
}

void CdxIndex::changingPastIndex() {
  if (journal_) journal_->mark();
}

void CdxIndex::outOfStep() {
  ++epoch_;
  suspect_ = true;
  try {
    if (journal_) journal_->mark();  // a process that dies before the repair leaves it to the next
  } catch (const error&) {
    // The repair at this handle's next access does not need the mark.
  }
}

void CdxIndex::repairIfNeeded() {
  std::vector<int> abandoned;
  if (journal_ && journal_->othersMarked()) abandoned = journal_->claimAbandoned();
  if (!abandoned.empty()) {
    repair(abandoned, "a program stopped part-way through a change to the table or this index");
  } else if (suspect_) {
    repair(abandoned, "a change to the table could not be completed in this index");
  }
}

void CdxIndex::repair(const std::vector<int>& abandoned, const std::string& why) {
  auto letGo = [&](bool repaired) {
    if (journal_ && !abandoned.empty()) journal_->letGo(abandoned, repaired);
  };
  if (!writable_ || table_.readOnly() || !file_->writable()) {
    letGo(false);
    throw error(errc::corrupt, path_ + ": " + why + ", so its tags may not match the table;"
                                       " they are rebuilt when the table is next opened for writing");
  }
  try {
    CdxJournal::Catalog catalog;
    if (journal_ && journal_->loadCatalog(catalog)) {
      tagsFromCatalog(catalog);  // a rebuild was cut short: the directory is not to be trusted
    } else {
      loaded_ = false;
      refresh();
    }
    rebuildFile();
    loaded_ = true;
  } catch (const error& e) {
    letGo(false);
    loaded_ = false;
    throw error(e.code() == errc::io ? errc::io : errc::corrupt,
                path_ + ": " + why + ", and the tags cannot be rebuilt: " + e.what());
  }
  letGo(true);
  suspect_ = false;
  repairedOnEntry_ = true;
  notices_.push_back(path_ + ": " + why + "; every tag was rebuilt from the table");
}

void CdxIndex::tagsFromCatalog(const CdxJournal::Catalog& catalog) {
  dropCaches();
  pf_->discard();
  uint8_t h[12] = {};
  uint32_t counter = file_->readAt(0, h, sizeof h) == sizeof h ? be32(h + 8) : 0;
  pf_->setHeaderState(0, counter);
  pf_->setEnd(file_->size());
  dir_.reset();
  std::vector<std::unique_ptr<Tag>> next;
  for (const auto& [name, image] : catalog) {
    auto t = std::make_unique<Tag>();
    t->info.name = name;
    std::string bad = parseTagHeader(reinterpret_cast<const uint8_t*>(image.data()), t->hdr);
    if (!bad.empty()) t->info.readOnlyReason = "its header is damaged (" + bad + ")";
    setupTag(*t);
    next.push_back(std::move(t));
  }
  tags_ = std::move(next);
  ++tagSet_;
}

}  // namespace xbase
