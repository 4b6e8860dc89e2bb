// Field access straight from a record's bytes: reading a few fields of many rows, and building
// rows from values already in their encoded form, without a Value in between.
#include <cstring>

#include "table.h"

namespace xbase {

const FieldDef& Table::typed(int field, const char* types) const {
  const FieldDef& f = fields_.at(field);
  // A plain loop: this runs for every field read or set, and `types` is a few letters.
  const char* t = types;
  while (*t && *t != f.type) ++t;
  if (!*t)
    throw error(errc::type_mismatch, file_.path() + ": data type mismatch for field " + f.name);
  return f;
}

std::string_view Table::text(const char* row, int field) const {
  const FieldDef& f = typed(field, "CVQ");
  if (f.nullBit >= 0 && nullBit(row, f.nullBit)) return {};
  size_t n = f.length;
  if (f.type != 'C' && f.varLengthBit >= 0 && nullBit(row, f.varLengthBit))
    n = std::min<size_t>(uint8_t(row[f.offset + f.length - 1]), f.length);
  return std::string_view(row + f.offset, n);
}

std::optional<Decimal> Table::number(const char* row, int field) const {
  const FieldDef& f = typed(field, "NFIY");
  if (f.nullBit >= 0 && nullBit(row, f.nullBit)) return std::nullopt;
  const char* p = row + f.offset;
  if (f.type == 'I') {
    int32_t v;
    std::memcpy(&v, p, 4);
    return Decimal(v);
  }
  if (f.type == 'Y') {
    int64_t v;
    std::memcpy(&v, p, 8);
    return Decimal::fromParts(v, 4);
  }
  return Decimal::parse(std::string_view(p, f.length));  // blank, or stored overflow marks: none
}

int32_t Table::julian(const char* row, int field) const {
  const FieldDef& f = typed(field, "DT");
  if (f.nullBit >= 0 && nullBit(row, f.nullBit)) return 0;
  const char* p = row + f.offset;
  if (f.type == 'T') {
    int32_t jd;
    std::memcpy(&jd, p, 4);
    return jd;
  }
  int32_t jd = julianFromDtos(std::string_view(p, 8));
  return jd < 0 ? 0 : jd;
}

void Table::setText(Record& r, int field, std::string_view s) {
  const FieldDef& f = typed(field, "CVQ");
  if (r.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
  char* row = r.bytes.data();
  char* p = row + f.offset;
  size_t n = std::min<size_t>(s.size(), f.length);
  std::memcpy(p, s.data(), n);
  std::memset(p + n, ' ', f.length - n);
  if (f.type != 'C') {
    if (n < f.length) p[f.length - 1] = char(n);
    setNullBit(row, f.varLengthBit, n < f.length);
  }
  setNullBit(row, f.nullBit, false);
}

void Table::setNumber(Record& r, int field, const Decimal& d) {
  const FieldDef& f = typed(field, "NFIY");
  if (r.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
  if (f.type == 'I' || f.type == 'Y') {
    set(r, field, Value::number(d));  // binary forms: the checks of set()
    return;
  }
  encodeNumber(r.bytes.data() + f.offset, f, d);
  setNullBit(r.bytes.data(), f.nullBit, false);
}

void Table::setDate(Record& r, int field, int32_t julian) {
  const FieldDef& f = typed(field, "DT");
  if (r.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
  char* p = r.bytes.data() + f.offset;
  if (f.type == 'T') {
    int32_t ms = 0;
    std::memcpy(p, &julian, 4);
    std::memcpy(p + 4, &ms, 4);
  } else if (julian <= 0) {
    std::memset(p, ' ', 8);
  } else {
    std::string s = dtosFromJulian(julian);
    std::memcpy(p, s.data(), 8);
  }
  setNullBit(r.bytes.data(), f.nullBit, false);
}

}  // namespace xbase
