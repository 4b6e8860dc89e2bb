// Text between the tables (Windows-1252 bytes, padded to the field's width) and the widgets
// (QString), and the display and entry forms of field values.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "xbase/field.h"
#include "xbase/value.h"

namespace formclasses {

QString fromTable(const std::string& bytes);
std::string toTable(const QString& s);

std::string rtrim(std::string s);
std::string alltrim(std::string s);
// Padded with blanks, or cut, to `width` bytes.
std::string padTo(std::string s, size_t width);

// A value as a text box shows it: characters without trailing blanks, numbers with the
// field's decimals, dates as mm/dd/yyyy (blank for an empty date), logicals as .T./.F.
QString displayText(const xbase::Value& v, const xbase::FieldDef* field = nullptr);
// mm/dd/yyyy for a Julian day; empty for 0.
QString dateText(int32_t julian);
// The value typed into a control for a field (or, with `like`, a variable of that type).
// nullopt when the text is not a value of that type (a bad date, letters in a number).
std::optional<xbase::Value> parseEntry(const QString& text, const xbase::FieldDef& field);
std::optional<xbase::Value> parseEntryLike(const QString& text, const xbase::Value& like);

}  // namespace formclasses
