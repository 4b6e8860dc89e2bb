// Field definitions as the road inventory's forms write them.
#pragma once

#include <QStringList>

#include "formclasses/formdef.h"

namespace roads::fields {

using formclasses::FieldDef;

inline FieldDef text(const char* source, const char* caption, QString mask = {}, QString status = {}) {
  return FieldDef{.source = source, .caption = QString::fromLatin1(caption), .rules = {std::move(mask), {}},
                  .status = std::move(status)};
}
inline FieldDef memo(const char* source, const char* caption) {
  return FieldDef{.source = source, .caption = QString::fromLatin1(caption), .kind = FieldDef::Kind::Memo};
}
// A drop-down list; `stored` the values kept for the choices when they are not the texts shown.
inline FieldDef combo(const char* source, const char* caption, QStringList choices, QStringList stored = {}) {
  FieldDef f{.source = source, .caption = QString::fromLatin1(caption), .kind = FieldDef::Kind::Combo};
  f.choices = std::move(choices);
  f.stored = std::move(stored);
  return f;
}
// Blank, "Y" and "N".
inline FieldDef yesNo(const char* source, const char* caption) {
  return combo(source, caption, {QString(), QStringLiteral("Y"), QStringLiteral("N")}, {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N")});
}

}  // namespace roads::fields
