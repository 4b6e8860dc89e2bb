// The byte layout of a FoxPro structural compound index (.cdx): 512-byte pages addressed by
// byte offset, 1024-byte tag headers, interior nodes with uncompressed keys and leaves with
// compressed keys, and the byte-comparable key encodings of every key type.
//
// Order: a tag is sorted by memcmp of the key bytes, then by record number. Leaves hold their
// keys with the leading bytes shared with the previous key (dup) and the trailing pad bytes
// (trail) left out; the pad is a blank for character keys and 0x00 for every other type.
// Widths of the packed entries are chosen per leaf as Visual FoxPro chooses them, so a leaf
// written here is byte-for-byte what VFP writes for the same entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace xbase::cdx {

constexpr uint32_t kPage = 512;
constexpr uint32_t kTagHeaderSize = 1024;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint64_t kLockOffset = 0x7FFFFFFE;  // the index lock byte of the VFP scheme
constexpr uint32_t kLeafSpace = 488;           // bytes after a leaf's 24-byte header
constexpr uint16_t kMaxKeyLength = 240;        // MACHINE collation
constexpr uint16_t kDirectoryKeyLength = 10;   // tag names

// Option bits of a tag header (byte 14).
enum Option : uint8_t {
  kUnique = 0x01,
  kNullByte = 0x02,
  kCandidate = 0x04,
  kHasFor = 0x08,
  kCompact = 0x20,
  kCompound = 0x40,
  kDirectory = 0x80,
};

// Node attributes (bytes 0-1): VFP also sets 0x04 on some nodes, which readers ignore.
enum Attr : uint16_t { kRoot = 0x01, kLeaf = 0x02 };

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// How the keys of one tag are encoded.
struct KeyFormat {
  char type = 'C';       // C (text), N (double: N, F, B, numeric expressions, D, T), I, Y, L
  char valueType = 'C';  // the value's own type letter: C N B I Y D T L (for seek values)
  uint16_t length = 0;   // bytes per key, the null byte included
  bool nullByte = false;
  uint8_t pad() const { return type == 'C' ? 0x20 : 0x00; }
  uint16_t baseLength() const { return uint16_t(length - (nullByte ? 1 : 0)); }
};

// The key format for values of `t` (width: a character result's width).
KeyFormat keyFormatFor(Value::Type t, int width, bool nullByte);

// Encodes `v` as a key of format `f` into out (exactly f.length bytes). A character value is
// padded with blanks or cut; .NULL. gives all zeros on a tag with a null byte and the blank key
// otherwise. Throws errc::type_mismatch when v does not go with the key type.
void encodeKey(const KeyFormat& f, const Value& v, std::string& out);
// The 8 bytes of a double key (-0 sorts as +0).
void encodeDouble(double d, uint8_t* out);
double decodeDouble(const uint8_t* in);

// One decoded node. Keys are held expanded (n * keylen bytes).
struct Node {
  uint32_t offset = 0;
  uint16_t attr = 0;
  uint32_t left = kNone, right = kNone;
  std::string keys;
  std::vector<uint32_t> recs;
  std::vector<uint32_t> kids;  // interior nodes: the child of each entry
  // Leaves: the sum of the stored (uncompressed) key bytes and the largest record number.
  uint32_t stored = 0;
  uint32_t maxRec = 0;
  bool dirty = false;
  uint64_t epoch = 0;  // the tree's savepoint that holds this node's earlier state
  uint64_t used = 0;   // when the node was last used (the page file's clock), for eviction

  bool leaf() const { return attr & kLeaf; }
  bool root() const { return attr & kRoot; }
  uint32_t size() const { return uint32_t(recs.size()); }
  const char* key(uint32_t i, uint16_t kl) const { return keys.data() + size_t(i) * kl; }
  char* key(uint32_t i, uint16_t kl) { return keys.data() + size_t(i) * kl; }
};

// Widths of a leaf's packed entries: record-number, duplicate-count and trailing-count bits,
// and bytes per entry.
struct LeafWidths {
  uint8_t recBits, dupBits, trailBits, bytes;
};
// VFP's choice: dup and trail bits are the bit length of the key length; the entry is as few
// bytes as hold the largest record number besides them (3 bytes for an empty leaf).
LeafWidths leafWidths(uint16_t keylen, uint32_t maxRec, bool empty);

uint32_t trailCount(const char* key, uint16_t kl, uint8_t pad);
// How key `k` is compressed in a leaf after `prev` (null for the first entry): the leading
// bytes it shares with prev and its trailing pad bytes; and the bytes it then takes.
void compression(const char* prev, const char* k, uint16_t kl, uint8_t pad, uint32_t& dup,
                 uint32_t& trail);
uint32_t storedBytes(const char* prev, const char* k, uint16_t kl, uint8_t pad);
// Recomputes stored and maxRec of a leaf from its entries.
void recountLeaf(Node& n, uint16_t kl, uint8_t pad);
inline uint32_t leafBytes(uint32_t count, uint32_t stored, uint16_t kl, uint32_t maxRec) {
  return count * leafWidths(kl, maxRec, count == 0).bytes + stored;
}
inline uint32_t interiorCapacity(uint16_t kl) { return 500u / (kl + 8u); }

// One entry of a leaf being packed: its key, record number and compression counts.
struct LeafEntry {
  const char* key;
  uint32_t rec;
  uint16_t dup, trail;
};
// Packs a leaf page (zeroed first) from entries in order; they must fit.
void packLeaf(uint8_t* page, uint16_t attr, uint32_t left, uint32_t right, const LeafEntry* e,
              uint32_t n, uint16_t kl, uint32_t maxRec);

// Decodes a 512-byte page. Returns an empty string on success, or what is wrong with it.
std::string decodeNode(const uint8_t* page, uint32_t offset, uint16_t kl, uint8_t pad, Node& out);
// Encodes a node into a 512-byte page (attribute bits beyond root and leaf are dropped). The
// leaf must fit.
void encodeNode(const Node& n, uint16_t kl, uint8_t pad, uint8_t* page);

// The 1024-byte header of a tag (and, at offset 0, of the tag directory).
struct TagHeader {
  uint32_t root = 0;
  uint32_t freeList = 0;
  uint32_t counter = 0;  // big-endian on disk
  uint16_t keyLength = 0;
  uint8_t options = 0;
  uint8_t signature = 1;
  std::string collation;  // empty: MACHINE
  uint16_t order = 0;     // 0 ascending, 1 descending
  std::string keyExpr, forExpr;
  bool statistics = false;  // VFP's key counts in bytes 16-35 (written as zeros here)
};

// Reads a header; returns what is wrong with it (empty when it parses).
std::string parseTagHeader(const uint8_t* b, TagHeader& out);
void writeTagHeader(const TagHeader& h, uint8_t* b);

// Compares keys of length kl as unsigned bytes, eight at a time.
inline int compareKeys(const char* a, const char* b, uint16_t kl) {
  size_t i = 0;
  for (; i + 8 <= kl; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < kl; ++i)
    if (a[i] != b[i]) return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
  return 0;
}

// Compares two (key, recno) entries of length kl.
inline int compareEntry(const char* ka, uint32_t ra, const char* kb, uint32_t rb, uint16_t kl) {
  int c = compareKeys(ka, kb, kl);
  if (c) return c;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

}  // namespace xbase::cdx
