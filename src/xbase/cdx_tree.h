// The B+ trees inside a .cdx file: the page file they share (allocation, the free list, the
// header's change counter) and one tree per tag (and one for the tag directory).
//
// Nodes are cached decoded and written back by flush(). Every node is checked as it is read:
// its offset must be a page inside the file, its contents must decode, interior keys must rise,
// each node's keys must lie between its parent's separators, and a sibling step must go to a
// leaf that links back and continues the order. Any failure throws errc::corrupt naming the
// table and tag. Keys inside one leaf are not required to be in order (another writer's
// collation may differ); a walk gives them in stored order.
//
// Invariants kept by insert and erase: every leaf fits its page (an erase can make a leaf
// longer, since the entry after the removed one may share fewer bytes with its new
// predecessor, so every change of a leaf re-checks the fit and splits); every interior entry is
// the last key and record number of its child; every level is linked left and right; a
// non-root node is never empty; the root of a tree with more than one leaf has at least two
// children.
//
// Savepoints: between mark() and release of the mark (commit() or rollback()), every node is
// copied before its first change, so that rollback() puts the cached tree back as it was at
// mark(). The page file keeps the same kind of mark for its allocations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdx_format.h"
#include "file.h"

namespace xbase::cdx {

// The file as pages, and the state of its header bytes 4-11.
class PageFile {
 public:
  explicit PageFile(File& f) : file_(f) {}

  File& file() { return file_; }
  uint64_t end() const { return end_; }
  void setEnd(uint64_t e) { end_ = (e + kPage - 1) / kPage * kPage; }
  uint32_t freeHead() const { return freeHead_; }
  uint32_t counter() const { return counter_; }
  void setHeaderState(uint32_t freeHead, uint32_t counter) {
    freeHead_ = freeHead;
    counter_ = counter;
  }
  bool headerDirty() const { return headerDirty_; }
  // The clock of node uses, shared by the trees of the file.
  uint64_t tick() { return ++clock_; }
  void bumpCounter() {
    ++counter_;
    headerDirty_ = true;
  }

  // A page for a new node: the head of the free list, else the end of the file.
  uint32_t allocate();
  // `count` pages in a row at the end of the file.
  uint32_t allocateAtEnd(uint32_t count);
  // Puts a page on the free list (written at the next flush).
  void release(uint32_t off);
  // Reads a page; false when it lies outside the file.
  bool readPage(uint32_t off, uint8_t* out) const;
  bool validPage(uint32_t off) const {
    return off % kPage == 0 && off >= kPage && uint64_t(off) + kPage <= end_;
  }
  // Writes the pending free-list pages and header bytes 4-11.
  void flush();
  // Forgets pending writes (after a failed operation in shared use).
  void discard();
  // Allocations and releases after mark() are undone by rollback(); commit() keeps them.
  void mark();
  void commit();
  void rollback();

 private:
  File& file_;
  uint64_t end_ = 0;
  uint32_t freeHead_ = 0;
  uint32_t counter_ = 0;
  uint64_t clock_ = 0;
  bool headerDirty_ = false;
  std::map<uint32_t, std::string> pending_;  // free pages not yet written
  // While marked: the header state at mark(), and the pending pages as they were before each
  // change since (an empty page: the offset was not pending).
  struct Saved {
    uint64_t end;
    uint32_t freeHead, counter;
    bool headerDirty;
  };
  std::optional<Saved> saved_;
  std::vector<std::pair<uint32_t, std::string>> undo_;
  void remember(uint32_t off);
};

class Tree {
 public:
  // `label` names the tree in errors ("ROADS.DBF: tag ROADNAME").
  Tree(PageFile& pf, uint32_t headerOffset, uint32_t root, uint16_t keylen, uint8_t pad,
       std::string label);

  uint16_t keyLength() const { return kl_; }
  uint32_t root() const { return root_; }
  uint32_t headerOffset() const { return header_; }
  const std::string& label() const { return label_; }

  // A position: a leaf and an entry in it. Valid until the tree changes.
  struct Pos {
    uint32_t leaf = kNone;
    uint32_t index = 0;
    bool valid() const { return leaf != kNone; }
  };
  Pos lowerBound(const char* key, uint32_t recno);  // first entry >= (key, recno)
  Pos first();
  Pos last();
  bool next(Pos& p);  // false (p invalid) past the end
  bool prev(Pos& p);
  const char* keyAt(const Pos& p);
  uint32_t recnoAt(const Pos& p);

  // Adds an entry (nothing when present).
  void insert(const char* key, uint32_t recno);
  // Adds entries given in ascending order (key, then record number). The leaf an entry went
  // into takes the next one too while it belongs there, so runs of near keys share a descent.
  void insertAscending(const std::vector<std::pair<const char*, uint32_t>>& entries);
  // Removes an entry; false when absent.
  bool erase(const char* key, uint32_t recno);

  // Every entry in stored order, through the leaves' sibling links.
  void walk(const std::function<void(const char* key, uint32_t recno)>& fn);
  // Every page of the tree (for freeing it).
  void collectPages(std::vector<uint32_t>& out);

  // Makes `off` an empty root leaf.
  void makeEmpty(uint32_t off);
  void setRoot(uint32_t off) { root_ = off; }

  void flush();
  void drop();  // forgets cached nodes, dirty ones included
  // A savepoint over the cached nodes (see the top of this file).
  void mark();
  void commit();
  void rollback();
  size_t cachedBytes() const { return cachedBytes_; }
  // Eviction: the clean cached nodes as (last use, offset), and forgetting some of them (never
  // a dirty one, nor during a savepoint).
  void cleanNodes(std::vector<std::pair<uint64_t, uint32_t>>& out) const;
  void evict(const std::vector<uint32_t>& offsets);
  bool dirty() const { return rootDirty_ || !dirty_.empty(); }

 private:
  Pos edge(bool lowest);
  struct Step {
    uint32_t node, idx;
  };
  [[noreturn]] void damaged(const std::string& what, uint32_t off) const;
  // A node from the cache or the file; `fresh` tells whether it was just read.
  Node& load(uint32_t off, bool* fresh = nullptr);
  Node& fresh(uint16_t attr);
  // Called before a node changes: keeps a copy for rollback() and marks it dirty.
  void touch(Node& n);
  void release(Node& n);
  Node& descend(const char* key, uint32_t recno, std::vector<Step>* path);
  uint32_t leafSearch(const Node& n, const char* key, uint32_t recno) const;
  // Puts an entry into the leaf `path` leads to; false when the leaf had to split (the path
  // no longer holds).
  bool insertInto(std::vector<Step>& path, Node& leaf, const char* key, uint32_t recno);
  Node& sibling(const Node& from, bool right);
  bool fits(const Node& n) const;
  void fixSeparators(const std::vector<Step>& path, size_t level, const Node& child);
  // Splits a leaf that does not fit until every piece does. `changed` is the entry just
  // inserted (kNone: an erase).
  void refit(std::vector<Step>& path, Node& leaf, uint32_t changed);
  Node& splitLeaf(std::vector<Step>& path, Node& leaf, uint32_t inserted);
  void splitInterior(std::vector<Step>& path, size_t level, uint32_t inserted);
  void addToParent(std::vector<Step>& path, size_t level, Node& left, Node& right);
  void removeNode(std::vector<Step>& path, size_t level, Node& n);
  void collapseRoot();
  uint32_t leafStored(const Node& n, uint32_t i) const;

  PageFile& pf_;
  uint32_t header_;
  uint32_t root_;
  uint16_t kl_;
  uint8_t pad_;
  std::string label_;
  bool rootDirty_ = false;
  // Cached nodes by page number (offset / 512).
  std::vector<std::unique_ptr<Node>> nodes_;
  Node* cached(uint32_t off) const {
    size_t i = off / kPage;
    return i < nodes_.size() ? nodes_[i].get() : nullptr;
  }
  void keep(std::unique_ptr<Node> n);
  std::vector<uint32_t> dirty_;
  size_t cachedBytes_ = 0;
  // The savepoint: the root and dirty list at mark(), and each changed node as it was (null:
  // the node was made since).
  struct Saved {
    uint32_t root;
    bool rootDirty;
    size_t dirty;
  };
  std::optional<Saved> saved_;
  std::vector<std::pair<uint32_t, std::unique_ptr<Node>>> undo_;
  uint64_t epoch_ = 0;  // renewed by mark(); a node whose `epoch` matches is in undo_
};

}  // namespace xbase::cdx
