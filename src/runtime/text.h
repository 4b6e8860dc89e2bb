// Text between the tables (Windows-1252 bytes, padded to the field's width) and the widgets
// (QString), the display and entry forms of field values, and the one set of trims and pads
// every folder uses on table text.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/field.h"
#include "xbase/value.h"

namespace runtime {

QString fromTable(const std::string& bytes);
std::string toTable(const QString& s);

// The padding of a stored text is trailing blanks, or NULs where another writer left them:
// rtrim drops it; alltrim drops it and the leading blanks too.
std::string rtrim(std::string s);
std::string alltrim(std::string s);
// Exactly `width` bytes: padded with blanks or cut, as a field of that width stores it.
std::string padTo(std::string s, size_t width);
// At most `width` bytes: the first ones, as LEFT() gives them; a shorter text is kept whole.
std::string cutTo(std::string s, size_t width);
// Nothing but blanks (an empty text is blank).
bool isBlank(std::string_view s);

// A value as a text box shows it: characters without trailing blanks, numbers with the
// field's decimals, dates as mm/dd/yyyy (blank for an empty date), logicals as .T./.F.
QString displayText(const xbase::Value& v, const xbase::FieldDef* field = nullptr);
// mm/dd/yyyy for a Julian day; empty for 0.
QString dateText(int32_t julian);
// The value typed into a control for a field (or, with `like`, a variable of that type).
// nullopt when the text is not a value of that type (a bad date, letters in a number).
std::optional<xbase::Value> parseEntry(const QString& text, const xbase::FieldDef& field);
std::optional<xbase::Value> parseEntryLike(const QString& text, const xbase::Value& like);

}  // namespace runtime
