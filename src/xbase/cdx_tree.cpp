/*
 * Stores sorted (key, record number) entries as a tree of nodes in the pages of an index file:
 * PageFile hands pages out and takes them back, and Tree searches and changes the nodes in them. A
 * search goes down from the root by separators, each equal to the highest entry of its child, and
 * then moves along a level by sibling links. Changes are made to cached nodes and reach the file
 * when the two flush() methods run. In both classes mark() opens a span that rollback() undoes,
 * newest change first, and commit() makes final. Nodes that contradict each other are reported as
 * corrupt.
 */
#include "cdx_tree.h"

#include <algorithm>
#include <unordered_set>

#include "error.h"

namespace xbase::cdx {

namespace {

// Going deeper than this is taken as proof of a cycle, so a damaged file cannot keep a descent
// running forever.
constexpr int kMaxDepth = 40;
constexpr uint64_t kMaxFileSize = 0x7FFFF000;  // below the lock byte

}  // namespace

// ---------------------------------------------------------------------------------------------
// PageFile

uint32_t PageFile::allocate() {
  // Both 0 and kNone mean that the free list is empty; the file then grows by one page.
  if (freeHead_ != 0 && freeHead_ != kNone) {
    uint32_t off = freeHead_;
    uint32_t next = 0;
    // The first two pages are never handed out from the list, whatever its links say.
    bool ok = validPage(off) && off >= 2 * kPage;
    if (ok) {
      // Logged before the pending image is taken away, so that rollback() can put the page back on
      // the list.
      remember(off);
      auto it = pending_.find(off);
      if (it != pending_.end()) {
        // A page freed since the last flush has its link only in memory, as the file still holds
        // its old content. The image must also go from pending_, or a later flush would write it
        // over the page's new node.
        next = le32(reinterpret_cast<const uint8_t*>(it->second.data()));
        pending_.erase(it);
      } else {
        uint8_t b[4];
        ok = file_.readAt(off, b, 4) == 4;
        next = le32(b);
      }
    }
    // Set whether or not the page is usable, because freeHead_ changes in both cases.
    headerDirty_ = true;
    if (ok) {
      freeHead_ = next;
      return off;
    }
    freeHead_ = 0;  // a free list that points nowhere is dropped, never followed
  }
  return allocateAtEnd(1);
}

uint32_t PageFile::allocateAtEnd(uint32_t count) {
  // The size is worked out in 64 bits, so a large count cannot wrap round and pass the check. An
  // offset that passes also fits in 32 bits.
  if (end_ + uint64_t(count) * kPage > kMaxFileSize)
    throw error(errc::invalid, file_.path() + ": the index file is full (2 GB)");
  uint32_t off = uint32_t(end_);
  end_ += uint64_t(count) * kPage;
  return off;
}

void PageFile::release(uint32_t off) {
  // The page becomes the new head of the list, with the former head in its first four bytes. With
  // head A, releasing B stores A in B and makes B the head; the next allocate() returns B and
  // makes A the head again.
  remember(off);
  std::string page(kPage, '\0');
  put32(reinterpret_cast<uint8_t*>(page.data()), freeHead_);
  pending_[off] = std::move(page);
  freeHead_ = off;
  headerDirty_ = true;
}

bool PageFile::readPage(uint32_t off, uint8_t* out) const {
  // A short read counts as failure. Pages waiting in pending_ are not looked at, so this gives
  // what the file holds.
  if (!validPage(off)) return false;
  return file_.readAt(off, out, kPage) == kPage;
}

void PageFile::flush() {
  // Free pages go out before the header, so the head written there leads to a page whose link is
  // already written. If a write throws, pending_ and headerDirty_ stay set and the next flush
  // repeats the work.
  for (auto& [off, page] : pending_) file_.writeAt(off, page.data(), page.size());
  pending_.clear();
  if (headerDirty_) {
    uint8_t b[8];
    put32(b, freeHead_);
    putBe32(b + 4, counter_);
    file_.writeAt(4, b, 8);
    headerDirty_ = false;
  }
}

void PageFile::discard() {
  // Ends an open span too, since its undo log describes pending images that are now gone. The end
  // and the free head keep their present values.
  pending_.clear();
  headerDirty_ = false;
  commit();
}

void PageFile::mark() {
  // The plain values are saved whole; page images are logged one by one in remember() as they
  // change.
  saved_ = Saved{end_, freeHead_, counter_, headerDirty_};
  undo_.clear();
}

void PageFile::commit() {
  saved_.reset();
  undo_.clear();
}

void PageFile::remember(uint32_t off) {
  // An empty string records that the page had no pending image. It cannot be mistaken for one,
  // because release() stores images of a full page.
  if (!saved_) return;
  auto it = pending_.find(off);
  undo_.emplace_back(off, it == pending_.end() ? std::string() : it->second);
}

void PageFile::rollback() {
  if (!saved_) return;
  // A page can be logged several times in one span. Going backwards leaves the oldest image in
  // place, which is the state at mark().
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    if (it->second.empty()) pending_.erase(it->first);
    else pending_[it->first] = std::move(it->second);
  }
  // Moving the end back also gives up the pages that were added at the end since mark().
  end_ = saved_->end;
  freeHead_ = saved_->freeHead;
  counter_ = saved_->counter;
  headerDirty_ = saved_->headerDirty;
  commit();
}

// ---------------------------------------------------------------------------------------------
// Tree: reading

Tree::Tree(PageFile& pf, uint32_t headerOffset, uint32_t root, uint16_t keylen, uint8_t pad,
           std::string label)
    : pf_(pf), header_(headerOffset), root_(root), kl_(keylen), pad_(pad),
      label_(std::move(label)) {}

void Tree::damaged(const std::string& what, uint32_t off) const {
  // Does not return, and callers rely on that: the code after a call goes on as if the check had
  // passed.
  throw error(errc::corrupt, label_ + " is damaged: " + what + " (node at offset " +
                                 std::to_string(off) + "); reindexing repairs it");
}

Node& Tree::load(uint32_t off, bool* fresh) {
  // Tells descend() whether the node has just come from the file and still has to be checked
  // against its parent.
  if (fresh) *fresh = false;
  if (Node* c = cached(off)) {
    c->used = pf_.tick();
    return *c;
  }
  if (fresh) *fresh = true;
  uint8_t page[kPage];
  if (!pf_.readPage(off, page)) damaged("a node offset lies outside the file", off);
  auto n = std::make_unique<Node>();
  std::string why = decodeNode(page, off, kl_, pad_, *n);
  if (!why.empty()) damaged(why, off);
  if (!n->leaf()) {
    // Equal neighbours are refused as well, since the same key and record number may not appear
    // twice.
    for (uint32_t i = 1; i < n->size(); ++i)
      if (compareEntry(n->key(i - 1, kl_), n->recs[i - 1], n->key(i, kl_), n->recs[i], kl_) >= 0)
        damaged("interior keys out of order", off);
  }
  // An estimate for the cache limit: the key bytes, 8 bytes an entry and a flat 96 for the node.
  cachedBytes_ += n->keys.size() + n->recs.size() * 8 + 96;
  n->used = pf_.tick();
  Node& ref = *n;
  keep(std::move(n));
  return ref;
}

void Tree::keep(std::unique_ptr<Node> n) {
  size_t i = n->offset / kPage;
  // Slots are indexed by page number and grow by half plus 64: with 100 slots, page 100 makes it
  // 214. Only the pointers move, so references to nodes stay good. A node already in the slot is
  // destroyed when it is replaced.
  if (i >= nodes_.size()) nodes_.resize(std::max(i + 1, nodes_.size() * 3 / 2 + 64));
  nodes_[i] = std::move(n);
}

Node& Tree::descend(const char* key, uint32_t recno, std::vector<Step>* path) {
  if (path) path->clear();
  // Finds the leaf that holds the entry or would take it, noting in path the child chosen at each
  // level. The lo and hi bounds point into cached parents, which stay put because load() evicts
  // nothing.
  uint32_t off = root_;
  const char* loK = nullptr;
  const char* hiK = nullptr;
  uint32_t loR = 0, hiR = 0;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) damaged("the tree loops back on itself", off);
    bool fresh = false;
    Node& n = load(off, &fresh);
    // A node read from the file is checked against its parent's separators once; the changes
    // made here keep them right.
    if (fresh && n.size()) {
      // The lower bound is excluded and the upper one included: between separators 10 and 20 a
      // child may hold 11 to 20, but not 10, which belongs to its left neighbour.
      uint32_t l = n.size() - 1;
      if ((loK && compareEntry(n.key(0, kl_), n.recs[0], loK, loR, kl_) <= 0) ||
          (hiK && compareEntry(n.key(l, kl_), n.recs[l], hiK, hiR, kl_) > 0))
        damaged("keys out of order on the search path", off);
    }
    if (n.leaf()) return n;
    uint32_t lo = 0, hi = n.size();
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      if (compareEntry(n.key(mid, kl_), n.recs[mid], key, recno, kl_) < 0) lo = mid + 1;
      else hi = mid;
    }
    // An entry above every separator goes to the last child; insertInto() raises the separators
    // afterwards.
    uint32_t i = lo == n.size() ? n.size() - 1 : lo;
    // For the first child the lower bound found further up still holds, so it is left alone.
    if (i > 0) {
      loK = n.key(i - 1, kl_);
      loR = n.recs[i - 1];
    }
    hiK = n.key(i, kl_);
    hiR = n.recs[i];
    if (path) path->push_back(Step{off, i});
    off = n.kids[i];
  }
}

uint32_t Tree::leafSearch(const Node& n, const char* key, uint32_t recno) const {
  // Gives the first position not below the entry, or size() when all entries are below it.
  uint32_t lo = 0, hi = n.size();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (compareEntry(n.key(mid, kl_), n.recs[mid], key, recno, kl_) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

Node& Tree::sibling(const Node& from, bool right) {
  uint32_t off = right ? from.right : from.left;
  Node& s = load(off);
  if (s.leaf() != from.leaf() || (right ? s.left : s.right) != from.offset)
    damaged("sibling links do not match", off);
  // Strict order between neighbours means that a chain of filled nodes cannot come back to its
  // start. Empty nodes have nothing to compare, so callers count their hops as well.
  if (from.size() && s.size()) {
    bool ordered = right ? compareEntry(s.key(0, kl_), s.recs[0], from.key(from.size() - 1, kl_),
                                        from.recs.back(), kl_) > 0
                         : compareEntry(s.key(s.size() - 1, kl_), s.recs.back(),
                                        from.key(0, kl_), from.recs[0], kl_) < 0;
    if (!ordered) damaged("sibling links loop or go out of order", off);
  }
  return s;
}

Tree::Pos Tree::lowerBound(const char* key, uint32_t recno) {
  Node* n = &descend(key, recno, nullptr);
  uint32_t j = leafSearch(*n, key, recno);
  uint64_t hops = 0;
  // The position is past the end when the leaf is empty or all its entries are lower; the answer
  // is then the first entry further right.
  while (j >= n->size()) {
    if (n->right == kNone) return Pos{};
    // A chain without a loop cannot have more nodes than the file has pages.
    if (++hops > pf_.end() / kPage) damaged("sibling links loop", n->offset);
    n = &sibling(*n, true);
    j = 0;
  }
  return Pos{n->offset, j};
}

Tree::Pos Tree::first() { return edge(true); }
Tree::Pos Tree::last() { return edge(false); }

// The lowest (or highest) entry: down the outermost children to a leaf. Empty leaves other
// than the root are another writer's leftovers: step over them along the siblings.
Tree::Pos Tree::edge(bool lowest) {
  uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) damaged("the tree loops back on itself", off);
    Node& n = load(off);
    if (n.leaf()) {
      Node* c = &n;
      uint64_t hops = 0;
      while (c->size() == 0) {
        if ((lowest ? c->right : c->left) == kNone) return Pos{};
        if (++hops > pf_.end() / kPage) damaged("sibling links loop", c->offset);
        c = &sibling(*c, lowest);
      }
      return Pos{c->offset, lowest ? 0 : c->size() - 1};
    }
    off = lowest ? n.kids[0] : n.kids[n.size() - 1];
  }
}

bool Tree::next(Pos& p) {
  if (!p.valid()) return false;
  // The leaf is looked up by offset each time, so a position stays usable when the node has been
  // evicted and must be read again.
  Node* n = &load(p.leaf);
  if (p.index + 1 < n->size()) {
    ++p.index;
    return true;
  }
  uint64_t hops = 0;
  do {
    if (n->right == kNone) {
      p = Pos{};
      return false;
    }
    if (++hops > pf_.end() / kPage) damaged("sibling links loop", n->offset);
    n = &sibling(*n, true);
  } while (n->size() == 0);
  p = Pos{n->offset, 0};
  return true;
}

bool Tree::prev(Pos& p) {
  if (!p.valid()) return false;
  Node* n = &load(p.leaf);
  // An index equal to the size is accepted as standing just past the last entry: in a leaf of 3
  // entries, 3 steps back to 2.
  if (p.index > 0 && p.index <= n->size()) {
    --p.index;
    return true;
  }
  uint64_t hops = 0;
  do {
    if (n->left == kNone) {
      p = Pos{};
      return false;
    }
    if (++hops > pf_.end() / kPage) damaged("sibling links loop", n->offset);
    n = &sibling(*n, false);
  } while (n->size() == 0);
  p = Pos{n->offset, n->size() - 1};
  return true;
}

// The pointer leads into the cached node and holds only until that node changes or leaves the
// cache.
const char* Tree::keyAt(const Pos& p) { return load(p.leaf).key(p.index, kl_); }
uint32_t Tree::recnoAt(const Pos& p) { return load(p.leaf).recs.at(p.index); }

void Tree::walk(const std::function<void(const char*, uint32_t)>& fn) {
  Pos p = first();
  if (!p.valid()) return;
  Node* n = &load(p.leaf);
  uint64_t hops = 0;
  for (;;) {
    // fn receives pointers into the cached node, and the loop keeps using that node, so fn must
    // not change this tree or evict its nodes.
    for (uint32_t i = 0; i < n->size(); ++i) fn(n->key(i, kl_), n->recs[i]);
    if (n->right == kNone) return;
    if (++hops > pf_.end() / kPage) damaged("sibling links loop", n->offset);
    n = &sibling(*n, true);
  }
}

void Tree::collectPages(std::vector<uint32_t>& out) {
  std::unordered_set<uint32_t> seen;
  std::vector<std::pair<uint32_t, int>> stack{{root_, 0}};
  while (!stack.empty()) {
    auto [off, depth] = stack.back();
    stack.pop_back();
    // Catches a page shared by two parents as well as a true cycle; either would put the same page
    // in the list twice.
    if (depth > kMaxDepth || !seen.insert(off).second) damaged("a node is reached twice", off);
    Node& n = load(off);
    out.push_back(off);
    if (!n.leaf())
      for (uint32_t k : n.kids) stack.emplace_back(k, depth + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Tree: changing

Node& Tree::fresh(uint16_t attr) {
  uint32_t off = pf_.allocate();
  auto n = std::make_unique<Node>();
  n->offset = off;
  n->attr = attr;
  n->used = pf_.tick();
  // The null entry makes rollback() empty the slot. Setting the epoch keeps touch() from logging a
  // copy of a node that did not exist at mark().
  if (saved_) {
    undo_.emplace_back(off, nullptr);
    n->epoch = epoch_;
  }
  Node& ref = *n;
  keep(std::move(n));
  cachedBytes_ += 96;
  touch(ref);
  return ref;
}

void Tree::makeEmpty(uint32_t off) {
  // keep() below destroys whatever node sits in this slot, so a copy is logged first. The other
  // pages of the former tree are not freed here.
  if (saved_) {
    Node* c = cached(off);
    undo_.emplace_back(off, c ? std::make_unique<Node>(*c) : nullptr);
  }
  auto n = std::make_unique<Node>();
  n->offset = off;
  n->attr = kRoot | kLeaf;
  Node& ref = *n;
  keep(std::move(n));
  touch(ref);
  root_ = off;
  rootDirty_ = true;
}

void Tree::touch(Node& n) {
  // Call this before changing a node, because the copy must show its old content. One copy per
  // span is enough, and it carries the old dirty flag, so a rollback restores that too.
  if (saved_ && n.epoch != epoch_) {
    undo_.emplace_back(n.offset, std::make_unique<Node>(n));
    n.epoch = epoch_;
  }
  if (n.dirty) return;
  n.dirty = true;
  dirty_.push_back(n.offset);
}

void Tree::release(Node& n) {
  uint32_t off = n.offset;
  // The subtraction is capped because the total is an unsigned estimate and would wrap below zero.
  cachedBytes_ -= std::min(cachedBytes_, n.keys.size() + n.recs.size() * 8 + 96);
  // A node not yet logged in this span moves into the log whole; one already logged has its older
  // copy there. Either way the caller must not use the reference afterwards.
  if (saved_ && n.epoch != epoch_) undo_.emplace_back(off, std::move(nodes_[off / kPage]));
  else nodes_[off / kPage].reset();
  pf_.release(off);
}

uint32_t Tree::leafStored(const Node& n, uint32_t i) const {
  // The cost of an entry depends on the one before it, so an insert or erase also changes the cost
  // of the right-hand neighbour.
  return storedBytes(i ? n.key(i - 1, kl_) : nullptr, n.key(i, kl_), kl_, pad_);
}

bool Tree::fits(const Node& n) const {
  // Interior nodes are limited by entry count, leaves by their packed size, which varies with the
  // keys and the highest record number.
  if (!n.leaf()) return n.size() <= interiorCapacity(kl_);
  return leafBytes(n.size(), n.stored, kl_, n.maxRec) <= kLeafSpace;
}

void Tree::insert(const char* key, uint32_t recno) {
  std::vector<Step> path;
  Node& leaf = descend(key, recno, &path);
  insertInto(path, leaf, key, recno);
}

void Tree::insertAscending(const std::vector<std::pair<const char*, uint32_t>>& entries) {
  std::vector<Step> path;
  Node* leaf = nullptr;
  for (const auto& [key, recno] : entries) {
    // The next entry is above the last one, which lies in `leaf`: it belongs there too when it
    // is not above the leaf's last entry, or when the leaf is the last of the tree (the path
    // to it is the rightmost one). Else a descent finds its leaf.
    if (leaf && leaf->right != kNone) {
      uint32_t l = leaf->size() - 1;
      if (compareEntry(key, recno, leaf->key(l, kl_), leaf->recs[l], kl_) > 0) leaf = nullptr;
    }
    if (!leaf) leaf = &descend(key, recno, &path);
    // After a split the leaf and path no longer describe the tree, so the next entry needs a new
    // descent.
    if (!insertInto(path, *leaf, key, recno)) leaf = nullptr;
  }
}

bool Tree::insertInto(std::vector<Step>& path, Node& leaf, const char* key, uint32_t recno) {
  uint32_t j = leafSearch(leaf, key, recno);
  uint32_t n = leaf.size();
  // An entry already present is left as it is. The result true means that leaf and path can be
  // used again.
  if (j < n && compareEntry(leaf.key(j, kl_), leaf.recs[j], key, recno, kl_) == 0) return true;
  touch(leaf);
  uint32_t oldNext = j < n ? leafStored(leaf, j) : 0;
  leaf.keys.insert(size_t(j) * kl_, key, kl_);
  leaf.recs.insert(leaf.recs.begin() + j, recno);
  // Suppose A costs 5 and C costs 4, 9 in all. If B goes between them at a cost of 2 and C now
  // costs 1 after B, the sum is 9 - 4 + 2 + 1 = 8.
  leaf.stored = leaf.stored - oldNext + leafStored(leaf, j) + (j < n ? leafStored(leaf, j + 1) : 0);
  leaf.maxRec = std::max(leaf.maxRec, recno);
  // A new highest entry must reach the separators above, or later searches for it would be judged
  // against a bound that is too low.
  if (j == n) fixSeparators(path, path.size(), leaf);
  if (fits(leaf)) return true;
  refit(path, leaf, j);
  return false;
}

bool Tree::erase(const char* key, uint32_t recno) {
  std::vector<Step> path;
  Node& leaf = descend(key, recno, &path);
  uint32_t j = leafSearch(leaf, key, recno);
  uint32_t n = leaf.size();
  if (j >= n || compareEntry(leaf.key(j, kl_), leaf.recs[j], key, recno, kl_) != 0) return false;
  touch(leaf);
  uint32_t before = leafStored(leaf, j) + (j + 1 < n ? leafStored(leaf, j + 1) : 0);
  leaf.keys.erase(size_t(j) * kl_, kl_);
  leaf.recs.erase(leaf.recs.begin() + j);
  leaf.stored -= before;
  if (j + 1 < n) leaf.stored += leafStored(leaf, j);
  // Only losing the highest record number calls for a new scan; the lower maximum then counts in
  // the leaf's packed size.
  if (recno == leaf.maxRec) {
    leaf.maxRec = 0;
    for (uint32_t r : leaf.recs) leaf.maxRec = std::max(leaf.maxRec, r);
  }
  if (leaf.size() == 0) {
    // An empty path means the leaf is the root, which stays as the empty tree.
    if (!path.empty()) removeNode(path, path.size(), leaf);
  } else {
    if (j == n - 1) fixSeparators(path, path.size(), leaf);
    // The entry after the removed one now follows a key it may share fewer bytes with.
    if (!fits(leaf)) refit(path, leaf, kNone);
  }
  collapseRoot();
  return true;
}

void Tree::fixSeparators(const std::vector<Step>& path, size_t depth, const Node& child) {
  const Node* c = &child;
  while (depth > 0 && c->size()) {
    const Step& s = path[depth - 1];
    Node& p = load(s.node);
    uint32_t last = c->size() - 1;
    // A separator that is already right means the levels above are right too.
    if (std::memcmp(p.key(s.idx, kl_), c->key(last, kl_), kl_) == 0 &&
        p.recs[s.idx] == c->recs[last])
      return;
    touch(p);
    std::memcpy(p.key(s.idx, kl_), c->key(last, kl_), kl_);
    p.recs[s.idx] = c->recs[last];
    // Only the last entry of a node is its highest. Changing entry 1 of 5 stops here, while
    // changing entry 4 goes on to the parent's separator.
    if (s.idx + 1 != p.size()) return;
    c = &p;
    --depth;
  }
}

void Tree::refit(std::vector<Step>& path, Node& leaf, uint32_t changed) {
  Node* right = &splitLeaf(path, leaf, changed);
  // When no single cut leaves both halves on their pages, the left one was filled as far as
  // it goes: the right one is split again, found through its last entry.
  while (!fits(*right)) {
    // The split may have split parents as well, so the old path is stale and a new descent has to
    // supply the steps.
    const uint32_t l = right->size() - 1;
    std::string key(right->key(l, kl_), kl_);
    Node& again = descend(key.data(), right->recs[l], &path);
    if (&again != right) damaged("a split leaf cannot be found again", right->offset);
    right = &splitLeaf(path, again, kNone);
  }
}

Node& Tree::splitLeaf(std::vector<Step>& path, Node& leaf, uint32_t inserted) {
  const uint32_t n = leaf.size();
  std::vector<uint32_t> st(n);
  uint32_t total = 0;
  for (uint32_t i = 0; i < n; ++i) total += st[i] = leafStored(leaf, i);
  const uint32_t b = leafWidths(kl_, leaf.maxRec, false).bytes;
  // The bytes of each half when the right one begins at entry k (its first key whole). The
  // entry width is that of the whole leaf, never less than either half's.
  std::vector<uint32_t> prefix(n + 1, 0);
  for (uint32_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + st[i];
  auto leftBytes = [&](uint32_t k) { return k * b + prefix[k]; };
  // The right half's first entry loses its predecessor, so its old cost is dropped and its key
  // counted whole, less trailing pad bytes. With costs 8, 2, 3, 4, b = 3 and a first key of 7
  // bytes, k = 2 gives left 6 + 10 = 16 and right 6 + 4 + 7 = 17.
  auto rightBytes = [&](uint32_t k) {
    return (n - k) * b + (total - prefix[k + 1]) + (kl_ - trailCount(leaf.key(k, kl_), kl_, pad_));
  };
  // Looks for the cut whose larger half is smallest. A split of 0 means that none was found;
  // fullest remembers the last cut whose left half still fits.
  uint32_t split = 0, best = UINT32_MAX, fullest = 1;
  for (uint32_t k = 1; k < n; ++k) {
    uint32_t left = leftBytes(k), right = rightBytes(k);
    if (left <= kLeafSpace) fullest = k;
    if (left <= kLeafSpace && right <= kLeafSpace && std::max(left, right) < best) {
      best = std::max(left, right);
      split = k;
    }
  }
  // Appending at the end: keep the full leaf full.
  if (leaf.right == kNone && inserted == n - 1 && leftBytes(n - 1) <= kLeafSpace &&
      rightBytes(n - 1) <= kLeafSpace)
    split = n - 1;
  // The right half may still be too large here; refit() splits it again.
  if (split == 0) split = fullest;
  touch(leaf);
  Node& right = fresh(kLeaf);
  right.keys.assign(leaf.keys, size_t(split) * kl_, std::string::npos);
  right.recs.assign(leaf.recs.begin() + split, leaf.recs.end());
  leaf.keys.resize(size_t(split) * kl_);
  leaf.recs.resize(split);
  // Both halves are recounted, because the right one's first entry now costs more and the highest
  // record number may differ in each.
  recountLeaf(leaf, kl_, pad_);
  recountLeaf(right, kl_, pad_);
  cachedBytes_ += right.keys.size() + right.recs.size() * 8;
  addToParent(path, path.size(), leaf, right);
  return right;
}

void Tree::splitInterior(std::vector<Step>& path, size_t depth, uint32_t inserted) {
  Node& node = load(path[depth].node);
  const uint32_t n = node.size();
  // Appending on the right edge keeps the left node full: of 101 entries 100 stay and 1 moves.
  // Elsewhere 50 stay and 51 move.
  uint32_t split = (node.right == kNone && inserted == n - 1) ? n - 1 : n / 2;
  touch(node);
  Node& right = fresh(0);
  right.keys.assign(node.keys, size_t(split) * kl_, std::string::npos);
  right.recs.assign(node.recs.begin() + split, node.recs.end());
  right.kids.assign(node.kids.begin() + split, node.kids.end());
  node.keys.resize(size_t(split) * kl_);
  node.recs.resize(split);
  node.kids.resize(split);
  cachedBytes_ += right.keys.size() + right.recs.size() * 8;
  addToParent(path, depth, node, right);
}

// `left` (at `depth`) was split into left and the new node `right`: links right in beside it
// and gives it an entry in the parent, splitting upwards as needed.
void Tree::addToParent(std::vector<Step>& path, size_t depth, Node& left, Node& right) {
  touch(left);
  touch(right);
  right.left = left.offset;
  right.right = left.right;
  if (left.right != kNone) {
    Node& o = load(left.right);
    touch(o);
    o.left = right.offset;
  }
  left.right = right.offset;
  // The root flag goes before the attributes are copied, so neither half keeps it; the leaf flag
  // passes to both.
  left.attr &= uint16_t(~kRoot);
  right.attr = left.attr;
  const uint32_t ll = left.size() - 1, rl = right.size() - 1;
  // The old root keeps its page as the left half, and a new root is put above the two.
  if (depth == 0) {
    Node& top = fresh(kRoot);
    top.keys.append(left.key(ll, kl_), kl_);
    top.keys.append(right.key(rl, kl_), kl_);
    top.recs = {left.recs[ll], right.recs[rl]};
    top.kids = {left.offset, right.offset};
    root_ = top.offset;
    rootDirty_ = true;
    return;
  }
  const Step s = path[depth - 1];
  Node& p = load(s.node);
  touch(p);
  // The old separator covered both halves. If 1 to 6 split into 1 to 3 and 4 to 6, the separator 6
  // becomes 3 and a new 6 is inserted after it.
  std::memcpy(p.key(s.idx, kl_), left.key(ll, kl_), kl_);
  p.recs[s.idx] = left.recs[ll];
  p.keys.insert(size_t(s.idx + 1) * kl_, right.key(rl, kl_), kl_);
  p.recs.insert(p.recs.begin() + s.idx + 1, right.recs[rl]);
  p.kids.insert(p.kids.begin() + s.idx + 1, right.offset);
  // The parent may be one entry over its capacity until this split, which can go on up to the
  // root.
  if (p.size() > interiorCapacity(kl_)) splitInterior(path, depth - 1, s.idx + 1);
}

// Takes the empty node `n` (at `depth` > 0) out of its level and its parent.
void Tree::removeNode(std::vector<Step>& path, size_t depth, Node& n) {
  if (n.left != kNone) {
    Node& l = load(n.left);
    touch(l);
    l.right = n.right;
  }
  if (n.right != kNone) {
    Node& r = load(n.right);
    touch(r);
    r.left = n.left;
  }
  const Step s = path[depth - 1];
  // The neighbours are relinked first because n is gone after this call.
  release(n);
  Node& p = load(s.node);
  const uint32_t pn = p.size();
  touch(p);
  p.keys.erase(size_t(s.idx) * kl_, kl_);
  p.recs.erase(p.recs.begin() + s.idx);
  p.kids.erase(p.kids.begin() + s.idx);
  if (p.size() == 0) {
    if (depth - 1 > 0) {
      removeNode(path, depth - 1, p);
    } else {
      // The root page is reused as an empty leaf, so root_ does not change.
      p.attr = kRoot | kLeaf;  // the whole tree emptied
      p.left = p.right = kNone;
      recountLeaf(p, kl_, pad_);
    }
  } else if (s.idx == pn - 1) {
    // The highest entry of p has gone, so the separators above must come down to its new last
    // entry.
    fixSeparators(path, depth - 1, p);
  }
}

void Tree::collapseRoot() {
  for (;;) {
    Node& r = load(root_);
    // The loop repeats because the child that becomes root may itself have a single child.
    if (r.leaf() || r.size() != 1) return;
    uint32_t child = r.kids[0];
    Node& c = load(child);
    touch(c);
    c.attr |= kRoot;
    // A root has no neighbours, so links left from its former level are cut.
    c.left = c.right = kNone;
    release(r);
    root_ = child;
    rootDirty_ = true;
  }
}

void Tree::flush() {
  if (rootDirty_) {
    uint8_t b[4];
    put32(b, root_);
    pf_.file().writeAt(header_, b, 4);
    rootDirty_ = false;
  }
  if (dirty_.empty()) return;
  // Sorted offsets let neighbouring pages go out in one write. Repeats arise when a page is
  // released and used again.
  std::sort(dirty_.begin(), dirty_.end());
  dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
  // A node is clean once its page is written: after a failed write the rest stay dirty, and
  // the next flush writes them.
  std::string run;
  std::vector<Node*> inRun;
  uint32_t runStart = 0;
  auto emit = [&]() {
    if (!run.empty()) pf_.file().writeAt(runStart, run.data(), run.size());
    for (Node* n : inRun) n->dirty = false;
    run.clear();
    inRun.clear();
  };
  for (uint32_t off : dirty_) {
    Node* node = cached(off);
    // An offset can outlive its node, which may have been released, or written by a flush that
    // failed later on.
    if (!node || !node->dirty) continue;
    if (!run.empty() && runStart + run.size() != off) emit();
    if (run.empty()) runStart = off;
    size_t at = run.size();
    run.resize(at + kPage);
    encodeNode(*node, kl_, pad_, reinterpret_cast<uint8_t*>(run.data() + at));
    inRun.push_back(node);
    // Limits the buffer to about 1 MiB before it is written.
    if (run.size() >= (1u << 20)) emit();
  }
  emit();
  dirty_.clear();
}

void Tree::cleanNodes(std::vector<std::pair<uint64_t, uint32_t>>& out) const {
  // Nothing is offered while a span is open. Otherwise each pair begins with the time of last use,
  // so sorting puts the oldest first.
  if (saved_) return;
  for (const auto& n : nodes_)
    if (n && !n->dirty) out.emplace_back(n->used, n->offset);
}

void Tree::evict(const std::vector<uint32_t>& offsets) {
  if (saved_ || offsets.empty()) return;
  for (uint32_t off : offsets) {
    size_t i = off / kPage;
    // A dirty node stays, because its changes exist nowhere else.
    if (i < nodes_.size() && nodes_[i] && !nodes_[i]->dirty) nodes_[i].reset();
  }
  cachedBytes_ = 0;
  for (const auto& n : nodes_)
    if (n) cachedBytes_ += n->keys.size() + n->recs.size() * 8 + 96;
}

void Tree::drop() {
  // Unwritten changes are lost along with the nodes, but root_ keeps its present value.
  nodes_.clear();
  dirty_.clear();
  cachedBytes_ = 0;
  rootDirty_ = false;
  commit();
}

void Tree::mark() {
  // The length of dirty_ is enough, as touch() only appends to it and rollback() cuts off the
  // tail. The new epoch makes the first touch of each node log a copy.
  saved_ = Saved{root_, rootDirty_, dirty_.size()};
  undo_.clear();
  ++epoch_;
}

void Tree::commit() {
  saved_.reset();
  undo_.clear();
}

void Tree::rollback() {
  if (!saved_) return;
  // Undoing backwards lets the oldest state of each slot win. Page allocation is not undone here;
  // that takes PageFile::rollback().
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    size_t i = it->first / kPage;
    if (it->second) keep(std::move(it->second));
    else if (i < nodes_.size()) nodes_[i].reset();
  }
  root_ = saved_->root;
  rootDirty_ = saved_->rootDirty;
  if (dirty_.size() > saved_->dirty) dirty_.resize(saved_->dirty);
  commit();
}

}  // namespace xbase::cdx
