// Target names and where a chosen value goes.
//
// A target is the name a control binds: alias.field for a field of a table open in the
// caller's data session, or the bare name of a memory variable. Names are compared whole,
// upper and lower case distinct, trailing blanks ignored; stems are compared at a fixed
// position (from 1). A name is never evaluated: a field target resolves only to an open alias
// and one of its fields, a variable target only to a variable that exists.
#pragma once

#include <optional>
#include <string>

#include "lookups/context.h"
#include "xbase/value.h"

namespace lookups {

// The whole name equals `text` (case included, trailing blanks ignored).
bool nameIs(const std::string& name, const std::string& text);
// The characters from `position` (1-based), as many as the stem has, equal the stem; with
// `endsAfter` the name must end right after it. A name too short does not match.
bool stemAt(const std::string& name, int position, const std::string& stem, bool endsAfter = false,
            bool ignoreCase = false);

// Splits "alias.field"; false when the name has no point.
bool splitField(const std::string& name, std::string& alias, std::string& field);

// The value as it stands in the target (field of the current row, or variable).
std::optional<xbase::Value> readTarget(const LookupContext& ctx, const std::string& name);
// Writes into the field of the alias's current record (the caller's buffer keeps it). Text is
// padded or cut to the field's width, numbers and text converted to the field's type. False
// when there is no such open alias or field, the table is at its end, or the value cannot be
// held.
bool writeField(const LookupContext& ctx, const std::string& name, const xbase::Value& v);
// Stores into an existing variable; false when the run has no variable of that name.
bool storeVariable(const LookupContext& ctx, const std::string& name, const xbase::Value& v);

}  // namespace lookups
