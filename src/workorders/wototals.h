// The totals of a work order, in one place for the estimate grid, the overhead page, the global
// change and the recalculation.
//
// Line amounts are hours x rate (labour), hours x rate (equipment) and quantity x unit cost
// (material); no line amount is rounded. allemptot, alleqptot and allmattot are the sums of the
// amounts over the header's lines not marked deleted, each rounded once to two decimals, halves
// away from zero. The total estimate replacev is then, rounding at each marked step:
//
//   benefits          = round(allemptot x pctfb)
//   benefitted wages  = allemptot + benefits
//   labour overhead   = round(benefitted wages x pctloh)
//   labour total      = benefitted wages + labour overhead
//   material overhead = round(allmattot x pctmoh)
//   material total    = allmattot + material overhead
//   equipment total   = alleqptot (no overhead)
//   total estimate    = labour total + material total + equipment total
//
// and it replaces the stored replacev only while allemptot + alleqptot + allmattot is above zero;
// otherwise the stored (typed) value stands. Everything is exact decimal arithmetic. The
// fractions are the header's own, at the precision its table stores them; values are fitted to
// the widths and decimals of the fields of the table they go into, as its header gives them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "xbase/cursor.h"
#include "xbase/decimal.h"

namespace workorders {

using Row = xbase::Cursor::Row;  // field name (lower case) -> value

struct LineTotals {
  xbase::Decimal labour, equipment, material;  // allemptot, alleqptot, allmattot
  xbase::Decimal sum() const { return labour + equipment + material; }
};

struct Fractions {
  xbase::Decimal benefits, labourOverhead, materialOverhead;  // pctfb, pctloh, pctmoh
};

struct Overhead {
  xbase::Decimal benefits, benefittedWages, labourOverhead, labourTotal;
  xbase::Decimal materialOverhead, materialTotal, equipmentTotal, totalEstimate;
};

struct HeaderTotals {
  LineTotals lines;
  Overhead overhead;
  // The total estimate to store: set only when the three sums are above zero.
  std::optional<xbase::Decimal> replacev;
};

// The running sums of the rule for a pass that reads lines one at a time (the recalculation):
// each line's parts are added unrounded, and totals() rounds each sum once.
struct LineSums {
  xbase::Decimal labour, equipment, material;
  void add(const xbase::Decimal& hours, const xbase::Decimal& rate, const xbase::Decimal& eqHours,
           const xbase::Decimal& eqRate, const xbase::Decimal& qty, const xbase::Decimal& cost) {
    labour += hours * rate;
    equipment += eqHours * eqRate;
    material += qty * cost;
  }
  LineTotals totals() const { return LineTotals{labour.round(2), equipment.round(2), material.round(2)}; }
};

// The sums of the amounts of these lines, each rounded once (the caller passes the lines of one
// header that are not marked deleted).
LineTotals sumLines(std::span<const Row> lines);
Overhead overheadOf(const LineTotals& totals, const Fractions& f);
// The line totals and the total estimate of a header row from its lines; the fractions are the
// row's pctfb, pctloh and pctmoh.
HeaderTotals headerTotals(const Row& header, std::span<const Row> lines);

// The lines of header `recnum` that the cursor shows (pending changes included), without those
// marked deleted; the pointer is kept.
std::vector<Row> linesOf(xbase::Cursor& lines, const xbase::Decimal& recnum);

// The value as field `f` stores it: rounded to its decimals, halves away from zero; nullopt when
// the rounded value needs more characters than the field has (it would be stored as asterisks).
std::optional<xbase::Decimal> fitField(const xbase::FieldDef& f, const xbase::Decimal& v);

// The configured fractions as the header's table stores them (each rounded to the decimals of
// its field); throws xbase::error (errc::value) naming the field when one does not fit.
Fractions storedFractions(const xbase::Table& project, const Fractions& configured);

// Writes the three totals, and replacev when it is set, into the header's current row where they
// differ from what it holds. Every value is fitted first: when one does not fit its field,
// xbase::error (errc::value) names it and nothing is written.
void storeTotals(xbase::Cursor& header, const HeaderTotals& t);

}  // namespace workorders
