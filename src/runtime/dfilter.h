// Saved browse filters: the table Dfilter in the current folder, one row per table alias in
// proper case ("Rdmast"): table1 the alias, filter1 the filter text left on the table, order1
// its order tag (blank, or the older "Record#", for record order).
//
// A browse screen builds its filter as conditions (a field compared with a value) and applies
// them here; the filter text the engine gets, and Dfilter stores, is written from the values,
// each as a literal of its own kind that no character of the value can end. A stored text is
// put back only when it parses in that narrow form on fields of the table it is put back on:
//   condition { AND condition }           AND or .AND., any case
//   condition = field op text             op one of = <> >= <=; field a character field
//             | UPPER(field) op text
//             | field >= date | field <= date                  a date field; {^yyyy-mm-dd}, {}
//             | field >= number | field <= number              a numeric field
//             | STR(field, w[, d]) >= text | ... <= text       a numeric field; the text a number
//                                                               written w wide with d decimals
//   text   = literal { + literal }        each literal '...', "..." or [...]
//   field  = name | alias.name | alias->name       alias: the table's own
// Anything else (another function, OR, NOT, a macro sign, a variable, an unknown field, a
// literal of the wrong kind) is refused as a whole, without an error: the text is never run.
// A filter accepted is written out again from its values and compiled by the engine, so what
// is applied is exactly what this parser understood.
//
// Dfilter is opened only for the moment of one save, re-apply or forget, as a table handle of
// its own (the caller's work areas and selection are untouched); its row is written under a
// record lock tried once. A missing Dfilter means nothing is remembered: nothing happens and
// nothing is said.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/session.h"
#include "xbase/session.h"
#include "xbase/table.h"
#include "xbase/value.h"

namespace runtime::dfilter {

enum class Op { Eq, Ne, Ge, Le };

struct Condition {
  enum class Form {
    Field,  // the field itself
    Upper,  // UPPER(field), a character field
    Str,    // STR(field, width, decimals), a numeric field compared as fixed-width text
  };
  std::string field;  // the field's name, any case
  Form form = Form::Field;
  int width = 10;     // Str only
  int decimals = 0;   // Str only
  Op op = Op::Ge;
  // Character (table bytes) for Field and Upper on character fields; Date for date fields;
  // Numeric for numeric fields and for Str (written out as STR would write it).
  xbase::Value value;

  friend bool operator==(const Condition&, const Condition&) = default;
};

// The filter text of the conditions, joined by .AND.; empty for none. Throws xbase::error
// (errc::value) for a condition that cannot be written in the form: a Str number that does not
// fit its width, a value of the wrong kind for its form or comparison.
std::string filterText(const std::vector<Condition>& conditions);

// The conditions of `text` when it has the form above on fields of `table` (alias: the name
// the table is known by, for alias-qualified fields); nullopt for any other text. An empty or
// blank text gives no conditions.
std::optional<std::vector<Condition>> parse(std::string_view text, const xbase::Table& table,
                                            std::string_view alias);

// SET FILTER from conditions: the text written from their values, compiled by the engine and
// set on `cursor` (no conditions: no filter). The pointer does not move. Throws xbase::error
// for a condition not in the form or on a field the table lacks.
void apply(xbase::DataSession& data, xbase::Cursor& cursor, const std::vector<Condition>& conditions);

// "Rdmast" for "rdmast" or "RDMAST".
std::string properName(std::string_view alias);
// Dfilter.dbf of the current folder (found without regard to case); empty when it is missing.
std::string tablePath(const runtime::Session& session);

// Saving (the browse screens, as they close): the filter text and the order tag in force on
// the selected table of `data` are stored in its row, which is added when missing. A filter
// text longer than filter1 holds is stored blank (the table then comes back unfiltered), never
// cut. Failures (a row locked by someone else, a damaged file) are reported; none is thrown.
void save(runtime::Session& session, xbase::DataSession& data);

enum class Reapplied {
  NoTable,      // no Dfilter in the current folder
  NotMain,      // the selected table is not the form's main table
  NoRow,        // no row for the table: order and filter stay as they are
  Applied,      // order and filter (or no filter) put back
  FilterRefused,  // order put back; the stored filter was not in the form and is not applied
};
// Re-applying (the work code form, on every activation): exact comparison on; when the
// selected table is `mainAlias`, its saved order is set (record order for blank or "Record#";
// a tag the table lacks leaves the order as it is) and its saved filter applied when it parses,
// else no filter is left on it. The pointer does not move.
Reapplied reapply(runtime::Session& session, xbase::DataSession& data, std::string_view mainAlias);

// savefilt: forgets the saved browse filter of the selected table of `data`: blanks filter1 of
// its row in Dfilter (current folder), keeping order1. Nothing happens when Dfilter is missing
// or holds no row for the table. Dfilter is open only for the moment, and the table is selected
// again afterwards.
void forget(runtime::Session& session, xbase::DataSession& data);

}  // namespace runtime::dfilter
