// Moving through a tag in key order. A cursor remembers its entry (key and record number) and,
// when the tag changed since it was placed, finds it again, or the entry that took its place.
#include <cstring>

#include "cdx_index_impl.h"
#include "error.h"

namespace xbase {

using namespace cdx;

CdxCursor::CdxCursor(CdxIndex& index, std::string_view tag)
    : index_(index), tag_(upperAscii(tag)) {
  CdxIndex::Scope s(index_);
  index_.find(tag_);
}

bool CdxCursor::settle(bool ok) {
  if (!ok) {
    valid_ = false;
    key_.clear();
    recno_ = 0;
  }
  return ok;
}

bool CdxCursor::first() { return edge(true); }
bool CdxCursor::last() { return edge(false); }

// The first (or last) entry in the tag's order: the lowest (highest) key, or the other way
// round for a descending tag.
bool CdxCursor::edge(bool first) {
  CdxIndex::Scope s(index_);
  CdxIndex::Tag& t = index_.find(tag_);
  Tree::Pos p = (first != t.info.descending) ? t.tree->first() : t.tree->last();
  if (!p.valid()) return settle(false);
  key_.assign(t.tree->keyAt(p), t.fmt.length);
  recno_ = t.tree->recnoAt(p);
  leaf_ = p.leaf;
  slot_ = p.index;
  generation_ = t.generation;
  valid_ = true;
  return true;
}

bool CdxCursor::next() { return step(true); }
bool CdxCursor::prev() { return step(false); }

bool CdxCursor::step(bool forward) {
  if (!valid_) return false;
  CdxIndex::Scope s(index_);
  CdxIndex::Tag& t = index_.find(tag_);
  const uint16_t kl = t.fmt.length;
  Tree::Pos p{leaf_, slot_};
  bool exact = true;
  if (generation_ != t.generation || key_.size() != kl) {
    key_.resize(kl, '\0');
    p = t.tree->lowerBound(key_.data(), recno_);
    exact = p.valid() && t.tree->recnoAt(p) == recno_ &&
            std::memcmp(t.tree->keyAt(p), key_.data(), kl) == 0;
  }
  if (forward != t.info.descending) {
    if (exact) t.tree->next(p);  // otherwise p already holds the entry after the lost one
  } else if (p.valid()) {
    t.tree->prev(p);
  } else {
    p = t.tree->last();
  }
  if (!p.valid()) return settle(false);
  key_.assign(t.tree->keyAt(p), kl);
  recno_ = t.tree->recnoAt(p);
  leaf_ = p.leaf;
  slot_ = p.index;
  generation_ = t.generation;
  return true;
}

size_t CdxCursor::advance(bool forward, size_t max, std::vector<std::pair<std::string, uint32_t>>& out) {
  CdxIndex::Scope s(index_);
  size_t n = 0;
  while (n < max && step(forward)) {
    out.emplace_back(key_, recno_);
    ++n;
  }
  return n;
}

bool CdxCursor::seek(std::string_view key) {
  CdxIndex::Scope s(index_);
  CdxIndex::Tag& t = index_.find(tag_);
  const uint16_t kl = t.fmt.length;
  const size_t len = std::min<size_t>(key.size(), kl);
  std::string target(key.substr(0, len));
  Tree::Pos p;
  if (!t.info.descending) {
    target.resize(kl, '\0');
    p = t.tree->lowerBound(target.data(), 0);
  } else {
    // The last entry whose key is at most the searched one comes first in a descending walk.
    target.resize(kl, '\xFF');
    p = t.tree->lowerBound(target.data(), 0xFFFFFFFF);
    if (p.valid()) t.tree->prev(p);
    else p = t.tree->last();
  }
  if (!p.valid()) return settle(false);
  key_.assign(t.tree->keyAt(p), kl);
  recno_ = t.tree->recnoAt(p);
  leaf_ = p.leaf;
  slot_ = p.index;
  generation_ = t.generation;
  valid_ = true;
  return len == 0 || std::memcmp(key_.data(), key.data(), len) == 0;  // an empty key: any entry
}

bool CdxCursor::seek(const Value& v, bool whole) {
  CdxIndex::Scope s(index_);  // one lock for both steps
  return seek(index_.seekKey(tag_, v, whole));
}

}  // namespace xbase
