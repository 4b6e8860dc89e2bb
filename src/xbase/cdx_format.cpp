/*
 * Turns values into index keys whose byte order is their sort order, and converts nodes and tag
 * headers between memory and disk. A key format is settled first by keyFormatFor, and encodeKey
 * then fills keys of exactly that length. decodeNode expands a page into a node; encodeNode goes
 * the other way and hands leaves to packLeaf. Both the space accounting and the packing take their
 * counts from compression, so the two agree. Nothing is kept between calls: a page must be read
 * with the key length and pad byte it was written with. Reading reports damage as text, writing
 * throws.
 */
#include "cdx_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>

#include "error.h"

namespace xbase::cdx {

namespace {

// Counts the bits up to the highest set one: 0 gives 0, 10 gives 4, 240 gives 8.
int bitLength(uint64_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Shifting a 32-bit value by 32 is undefined, so wide fields get all ones. Record fields can be
// wider: a 1-byte key with a 32-bit record number gets 38 bits.
uint32_t maskOf(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

const char* typeLabel(Value::Type t) {
  switch (t) {
    case Value::Type::Character: return "character";
    case Value::Type::Numeric: case Value::Type::Double: return "numeric";
    case Value::Type::Integer: return "integer";
    case Value::Type::Currency: return "currency";
    case Value::Type::Date: return "date";
    case Value::Type::DateTime: return "datetime";
    case Value::Type::Logical: return "logical";
    default: return "null";
  }
}

[[noreturn]] void keyMismatch(const KeyFormat& f, const Value& v) {
  throw error(errc::type_mismatch, std::string("a ") + typeLabel(v.type()) +
                                       " value does not go with a key of type " + f.valueType);
}

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The nearest double: a mantissa below 2^53 divided by an exact power of ten is correctly
// rounded; anything else goes through the decimal's text.
double toDouble(const Decimal& d) {
  Decimal::int128 m = d.mantissa();
  if (m < 0) m = -m;
  if (m < (Decimal::int128(1) << 53) && d.scale() >= 0 && d.scale() <= 22) {
    double x = double(uint64_t(m)) / kPow10[d.scale()];
    return d.isNegative() ? -x : x;
  }
  return d.toDouble();
}

// Rounds first, so that the multiplications leave a whole number: 12.34567 at scale 4 becomes
// 12.3457, then 123457.
int64_t roundedUnits(const Decimal& d, int scale) {
  Decimal m = d.round(scale);
  for (int i = 0; i < scale; ++i) m = m * Decimal(10);
  return m.toInt64();
}

}  // namespace

KeyFormat keyFormatFor(Value::Type t, int width, bool nullByte) {
  KeyFormat f;
  f.nullByte = nullByte;
  // Double-based keys and currency take 8 bytes; the other types set their own size below.
  uint16_t base = 8;
  switch (t) {
    case Value::Type::Character:
      f.type = f.valueType = 'C';
      base = uint16_t(std::clamp(width, 1, int(kMaxKeyLength)));
      break;
    // Four value types share the double encoding 'N'; valueType keeps them apart.
    case Value::Type::Numeric: f.type = 'N'; f.valueType = 'N'; break;
    case Value::Type::Double: f.type = 'N'; f.valueType = 'B'; break;
    case Value::Type::Integer: f.type = f.valueType = 'I'; base = 4; break;
    case Value::Type::Currency: f.type = f.valueType = 'Y'; break;
    case Value::Type::Date: f.type = 'N'; f.valueType = 'D'; break;
    case Value::Type::DateTime: f.type = 'N'; f.valueType = 'T'; break;
    case Value::Type::Logical: f.type = f.valueType = 'L'; base = 1; break;
    default:
      throw error(errc::type_mismatch, "an index key cannot be .NULL. alone");
  }
  // The null byte comes on top of the limit, so a 240-byte character key can reach 241 bytes.
  f.length = uint16_t(base + (nullByte ? 1 : 0));
  return f;
}

// Writes the IEEE bits most significant byte first, then adjusts them so that memcmp orders keys
// numerically. A positive number only gets its sign bit set, which puts it above the negatives; a
// negative one is inverted whole, because a larger magnitude must sort lower. 1.0 (3F F0 00...)
// becomes BF F0 00..., and -1.0 (BF F0 00...) becomes 40 0F FF....
void encodeDouble(double d, uint8_t* out) {
  if (d == 0) d = 0;  // -0.0 sorts with +0.0
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(bits >> (56 - 8 * i));
  if (out[0] & 0x80) {
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(~out[i]);
  } else {
    out[0] ^= 0x80;
  }
}

double decodeDouble(const uint8_t* in) {
  uint8_t b[8];
  std::memcpy(b, in, 8);
  // In the encoded form a set top bit means zero or positive, the reverse of IEEE, so the test
  // picks which of encodeDouble's two changes to undo.
  if (b[0] & 0x80) {
    b[0] ^= 0x80;
  } else {
    for (auto& c : b) c = uint8_t(~c);
  }
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | b[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void encodeKey(const KeyFormat& f, const Value& v, std::string& out) {
  out.resize(f.length);
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  // The leading byte is 0x00 for .NULL. and 0x80 for a value, so nulls sort ahead of every value,
  // and a null stays distinct from a zero or blank.
  if (f.nullByte) {
    if (v.isNull()) {
      std::memset(p, 0, f.length);
      return;
    }
    *p++ = 0x80;
  }
  const uint16_t n = f.baseLength();
  using T = Value::Type;
  // Without a null byte, .NULL. shares the key of an ordinary value: blanks for text, zero for
  // numbers and dates, 'F' for logicals.
  const bool null = v.isNull();
  switch (f.type) {
    case 'C': {
      if (null) {
        std::memset(p, ' ', n);
        return;
      }
      if (v.type() != T::Character) keyMismatch(f, v);
      size_t len = std::min<size_t>(v.str().size(), n);
      std::memcpy(p, v.str().data(), len);
      std::memset(p + len, ' ', n - len);
      return;
    }
    case 'N': {
      double d = 0;
      if (!null) {
        switch (v.type()) {
          case T::Numeric: d = v.isBlank() ? 0.0 : toDouble(v.decimal()); break;
          case T::Double: case T::Integer: case T::Currency: d = v.asDouble(); break;
          case T::Date: d = v.julian(); break;
          case T::DateTime:
            // The day number is the whole part and the time of day the fraction, so noon adds 0.5.
            d = (v.julian() == 0 && v.milliseconds() == 0)
                    ? 0.0 : double(v.julian()) + double(v.milliseconds()) / 86400000.0;
            break;
          default: keyMismatch(f, v);
        }
      }
      encodeDouble(d, p);
      return;
    }
    case 'I': {
      int32_t i = 0;
      if (!null) {
        if (v.type() == T::Integer) i = v.asInteger();
        else if (v.isNumeric()) i = int32_t(std::clamp<int64_t>(roundedUnits(v.asDecimal(), 0),
                                                               INT32_MIN, INT32_MAX));
        else keyMismatch(f, v);
      }
      // Flipping the sign bit and storing big-endian makes memcmp follow signed order: -1 becomes
      // 7FFFFFFF, just below 0 at 80000000.
      putBe32(p, uint32_t(i) ^ 0x80000000u);
      return;
    }
    case 'Y': {
      int64_t u = 0;
      if (!null) {
        if (v.type() == T::Currency) u = v.currencyUnits();
        else if (v.isNumeric()) u = roundedUnits(v.asDecimal(), 4);
        else keyMismatch(f, v);
      }
      uint64_t b = uint64_t(u) ^ 0x8000000000000000ull;
      for (int i = 0; i < 8; ++i) p[i] = uint8_t(b >> (56 - 8 * i));
      return;
    }
    case 'L':
      if (!null && v.type() != T::Logical) keyMismatch(f, v);
      // 'F' is less than 'T' in ASCII, so false sorts before true.
      p[0] = (!null && v.asLogical()) ? 'T' : 'F';
      return;
    default:
      throw error(errc::invalid, std::string("unknown key type ") + f.type);
  }
}

// Rounds the bits needed up to whole bytes and gives the spare bits to the record number. For
// 10-byte keys and a largest record of 1000, the counts take 4 bits each and the record 10, so 18
// bits become 3 bytes and the record field grows to 16.
LeafWidths leafWidths(uint16_t keylen, uint32_t maxRec, bool empty) {
  int d = bitLength(keylen);
  int bytes = empty ? 3 : (bitLength(maxRec) + 2 * d + 7) / 8;
  // Reached only when key length and largest record are both 0; an entry still needs a byte.
  if (bytes < 1) bytes = 1;
  return LeafWidths{uint8_t(8 * bytes - 2 * d), uint8_t(d), uint8_t(d), uint8_t(bytes)};
}

// Both work a word at a time: keys are tens of bytes, and these run for every entry a leaf
// change touches.
uint32_t trailCount(const char* key, uint16_t kl, uint8_t pad) {
  const uint64_t pads = 0x0101010101010101ull * pad;
  uint32_t t = 0;
  // The bit counting below relies on little-endian loads; elsewhere the byte loop does all the
  // work, and here it finishes the last few bytes.
  while (std::endian::native == std::endian::little && t + 8 <= kl) {
    uint64_t w;
    std::memcpy(&w, key + kl - t - 8, 8);
    // The key's last byte is the word's highest, so leading zero bits of the XOR are matching
    // pads. In "AB" followed by six blanks, 49 zero bits divide down to 6 bytes.
    if (uint64_t x = w ^ pads) return t + uint32_t(__builtin_clzll(x) / 8);  // highest byte last
    t += 8;
  }
  while (t < kl && uint8_t(key[kl - 1 - t]) == pad) ++t;
  return t;
}

void compression(const char* prev, const char* k, uint16_t kl, uint8_t pad, uint32_t& dup,
                 uint32_t& trail) {
  trail = trailCount(k, kl, pad);
  dup = 0;
  if (!prev) return;
  // Trailing pads are claimed first and dup may not reach into them. Otherwise a repeated key
  // would count its pads twice and the stored length would wrap below zero. "SMITH" repeated in 10
  // bytes gives trail 5, dup 5 and nothing stored.
  const uint32_t limit = kl - trail;
  while (std::endian::native == std::endian::little && dup + 8 <= limit) {
    uint64_t a, b;
    std::memcpy(&a, prev + dup, 8);
    std::memcpy(&b, k + dup, 8);
    if (uint64_t x = a ^ b) {
      dup += uint32_t(__builtin_ctzll(x) / 8);  // lowest byte first
      return;
    }
    dup += 8;
  }
  while (dup < limit && prev[dup] == k[dup]) ++dup;
}

uint32_t storedBytes(const char* prev, const char* k, uint16_t kl, uint8_t pad) {
  uint32_t dup, trail;
  compression(prev, k, kl, pad, dup, trail);
  return kl - dup - trail;
}

// Each key's cost depends on the one before it, so the entries must already be in their final
// order; adding or removing one also changes the cost of its successor.
void recountLeaf(Node& n, uint16_t kl, uint8_t pad) {
  n.stored = 0;
  n.maxRec = 0;
  for (uint32_t i = 0; i < n.size(); ++i) {
    n.stored += storedBytes(i ? n.key(i - 1, kl) : nullptr, n.key(i, kl), kl, pad);
    n.maxRec = std::max(n.maxRec, n.recs[i]);
  }
}

// On failure `out` may be partly filled, so it is usable only when the returned text is empty.
std::string decodeNode(const uint8_t* page, uint32_t offset, uint16_t kl, uint8_t pad, Node& out) {
  out.offset = offset;
  out.attr = le16(page);
  uint32_t n = le16(page + 2);
  out.left = le32(page + 4);
  out.right = le32(page + 8);
  out.keys.clear();
  out.recs.clear();
  out.kids.clear();
  out.dirty = false;
  if (!(out.attr & kLeaf)) {
    // Checked before anything is copied, so the entries stay inside the page: 10-byte keys allow
    // 27 entries of 18 bytes. Numbers in interior entries are big-endian, unlike those in the page
    // header.
    if (n > interiorCapacity(kl)) return "an interior node holds too many keys";
    if (n == 0) return "an interior node is empty";
    out.keys.resize(size_t(n) * kl);
    out.recs.resize(n);
    out.kids.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = page + 12 + size_t(i) * (kl + 8);
      std::memcpy(out.key(i, kl), e, kl);
      out.recs[i] = be32(e + kl);
      out.kids[i] = be32(e + kl + 4);
    }
    return {};
  }
  const uint32_t recMask = le32(page + 14);
  const uint32_t dupMask = page[18], trailMask = page[19];
  const uint32_t rBits = page[20], dBits = page[21], tBits = page[22], bytes = page[23];
  // An entry is assembled in a 64-bit word, hence the limit of 8 bytes. Widths are taken from the
  // page, not from leafWidths, so leaves packed with other widths can be read.
  if (bytes < 1 || bytes > 8 || rBits + dBits + tBits > bytes * 8)
    return "a leaf has impossible entry widths";
  if (n * bytes > kLeafSpace) return "a leaf holds too many keys";
  out.keys.resize(size_t(n) * kl);
  out.recs.resize(n);
  out.stored = 0;
  out.maxRec = 0;
  uint32_t pos = kPage;
  // Entries grow up from byte 24 while key bytes grow down from the page end; floor is where the
  // entries stop.
  const uint32_t floor = 24 + n * bytes;
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t v = 0;
    const uint8_t* e = page + 24 + size_t(i) * bytes;
    for (uint32_t b = 0; b < bytes; ++b) v |= uint64_t(e[b]) << (8 * b);
    uint32_t rec = uint32_t(v) & recMask;
    uint32_t dup = uint32_t(v >> rBits) & dupMask;
    uint32_t trail = uint32_t(v >> (rBits + dBits)) & trailMask;
    if (dup + trail > kl || (i == 0 && dup != 0)) return "a leaf entry has impossible counts";
    uint32_t stored = kl - dup - trail;
    // Compared by adding to floor, since subtracting from the unsigned pos could wrap.
    if (pos < floor + stored) return "a leaf's keys overlap its entries";
    pos -= stored;
    char* k = out.key(i, kl);
    // The shared bytes come from the previous key, already expanded just before this one, so
    // entries must be decoded in order. After "SMITH", dup 5, stored "ER" and trail 3 rebuild
    // "SMITHER" padded to 10 bytes.
    if (dup) std::memcpy(k, k - kl, dup);
    std::memcpy(k + dup, page + pos, stored);
    std::memset(k + dup + stored, pad, trail);
    out.recs[i] = rec;
    out.stored += stored;
    out.maxRec = std::max(out.maxRec, rec);
  }
  // The accounting follows this engine's compression, which never takes more room than any
  // other writer's for the same keys; a leaf that would not fit is damaged.
  recountLeaf(out, kl, pad);
  if (leafBytes(n, out.stored, kl, out.maxRec) > kLeafSpace) return "a leaf holds more than fits";
  return {};
}

// A leaf's maxRec must be at least its largest record number, because packLeaf sizes the record
// field from it; recountLeaf sets it.
void encodeNode(const Node& n, uint16_t kl, uint8_t pad, uint8_t* page) {
  std::memset(page, 0, kPage);
  const uint32_t count = n.size();
  put16(page, uint16_t(n.attr & (kRoot | kLeaf)));
  put16(page + 2, uint16_t(count));
  put32(page + 4, n.left);
  put32(page + 8, n.right);
  if (!n.leaf()) {
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* e = page + 12 + size_t(i) * (kl + 8);
      std::memcpy(e, n.key(i, kl), kl);
      putBe32(e + kl, n.recs[i]);
      putBe32(e + kl + 4, n.kids[i]);
    }
    return;
  }
  // Also keeps the loop below within the fixed array.
  if (count > kLeafSpace) throw error(errc::corrupt, "a leaf does not fit its page");
  LeafEntry entries[kLeafSpace];  // a leaf entry takes at least one byte
  for (uint32_t i = 0; i < count; ++i) {
    const char* k = n.key(i, kl);
    uint32_t dup, trail;
    compression(i ? n.key(i - 1, kl) : nullptr, k, kl, pad, dup, trail);
    // The entry points into the node's own key buffer, so the node must not change until packLeaf
    // returns.
    entries[i] = LeafEntry{k, n.recs[i], uint16_t(dup), uint16_t(trail)};
  }
  packLeaf(page, n.attr, n.left, n.right, entries, count, kl, n.maxRec);
}

void packLeaf(uint8_t* page, uint16_t attr, uint32_t left, uint32_t right, const LeafEntry* e,
              uint32_t n, uint16_t kl, uint32_t maxRec) {
  std::memset(page, 0, kPage);
  put16(page, uint16_t(attr & (kRoot | kLeaf)));
  put16(page + 2, uint16_t(n));
  put32(page + 4, left);
  put32(page + 8, right);
  LeafWidths w = leafWidths(kl, maxRec, n == 0);
  uint32_t total = n * w.bytes;
  for (uint32_t i = 0; i < n; ++i) total += kl - e[i].dup - e[i].trail;
  // Checked before any key is placed, so pos cannot run down into the entries.
  if (total > kLeafSpace) throw error(errc::corrupt, "a leaf does not fit its page");
  uint32_t pos = kPage;
  uint32_t used = n * w.bytes;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t stored = kl - e[i].dup - e[i].trail;
    pos -= stored;
    used += stored;
    std::memcpy(page + pos, e[i].key + e[i].dup, stored);
    // The record number takes the low bits, then dup, then trail. With 16 and 4 bits for the first
    // two, record 5, dup 5 and trail 3 make 0x350005, stored as 05 00 35.
    uint64_t v = uint64_t(e[i].rec) | (uint64_t(e[i].dup) << w.recBits) |
                 (uint64_t(e[i].trail) << (w.recBits + w.dupBits));
    uint8_t* p = page + 24 + size_t(i) * w.bytes;
    for (uint32_t b = 0; b < w.bytes; ++b) p[b] = uint8_t(v >> (8 * b));
  }
  // The free byte count: two 3-byte entries with 5 and 2 stored key bytes leave 488 - 13 = 475.
  put16(page + 12, uint16_t(kLeafSpace - used));
  put32(page + 14, maskOf(w.recBits));
  page[18] = uint8_t(maskOf(w.dupBits));
  page[19] = uint8_t(maskOf(w.trailBits));
  page[20] = w.recBits;
  page[21] = w.dupBits;
  page[22] = w.trailBits;
  page[23] = w.bytes;
}

// Needs the full 1024 bytes. When the expressions are out of bounds the fixed fields are already
// set, but keyExpr and forExpr keep their former contents.
std::string parseTagHeader(const uint8_t* b, TagHeader& out) {
  out.root = le32(b);
  out.freeList = le32(b + 4);
  out.counter = be32(b + 8);
  out.keyLength = le16(b + 12);
  out.options = b[14];
  out.signature = b[15];
  out.statistics = false;
  for (int i = 16; i < 36; ++i) out.statistics |= b[i] != 0;
  out.collation.clear();
  for (int i = 494; i < 502 && b[i]; ++i) out.collation.push_back(char(b[i]));
  out.order = le16(b + 502);
  uint16_t forOff = le16(b + 504), forLen = le16(b + 506);
  uint16_t keyOff = le16(b + 508), keyLen = le16(b + 510);
  const char* pool = reinterpret_cast<const char*>(b + 512);
  if (uint32_t(keyOff) + keyLen > 512 || uint32_t(forOff) + forLen > 512)
    return "its expressions lie outside the header";
  auto text = [&](uint16_t off, uint16_t len) {
    // The recorded lengths include a terminating zero, which is cut off here with whatever follows
    // it.
    std::string s(pool + off, len);
    size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
  };
  out.keyExpr = text(keyOff, keyLen);
  out.forExpr = text(forOff, forLen);
  return {};
}

// Both expressions and their terminators must fit the 512-byte pool, which createTag checks.
// Clearing the header first supplies the terminators and zeroes the key counts.
void writeTagHeader(const TagHeader& h, uint8_t* b) {
  std::memset(b, 0, kTagHeaderSize);
  put32(b, h.root);
  put32(b + 4, h.freeList);
  putBe32(b + 8, h.counter);
  put16(b + 12, h.keyLength);
  b[14] = h.options;
  b[15] = h.signature;
  std::memcpy(b + 494, h.collation.data(), std::min<size_t>(h.collation.size(), 8));
  put16(b + 502, h.order);
  size_t k = h.keyExpr.size(), f = h.forExpr.size();
  // The FOR text follows the key text and its zero: for "NAME" and "AGE>5" it starts at 5 with
  // length 6, and the key has offset 0 and length 5.
  put16(b + 504, uint16_t(k + 1));
  put16(b + 506, uint16_t(f + 1));
  put16(b + 508, 0);
  put16(b + 510, uint16_t(k + 1));
  std::memcpy(b + 512, h.keyExpr.data(), k);
  std::memcpy(b + 512 + k + 1, h.forExpr.data(), f);
}

}  // namespace xbase::cdx
