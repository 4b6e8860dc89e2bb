// A layout's expressions compiled over the data session a report runs in: field values,
// print-when conditions, group keys and the totals of a run, with every failure turned into a
// report::Error naming the layout, the element and the expression.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "xbase/cursor.h"
#include "xbase/expr.h"
#include "xbase/session.h"
#include "xbase/session_expr.h"

namespace report {

// TRANSFORM and DTOC over a single value, with the session's SET options.
class Formatter {
 public:
  explicit Formatter(const xbase::DataSession& session);
  ~Formatter();
  // The value as TRANSFORM writes it (through `picture` when one is given), in table bytes.
  std::string transform(const xbase::Value& v, const std::string& picture);
  std::string dtoc(int32_t julian);

 private:
  class Context;
  std::unique_ptr<Context> ctx_;
  std::map<int, xbase::Expression> cache_;  // by value type and picture use
};

struct CompiledElement {
  const Element* element = nullptr;
  std::string where;  // "element 'x' of the detail band"
  std::unique_ptr<xbase::SessionExpression> value;
  std::unique_ptr<xbase::SessionExpression> when;
  std::string picture;  // in table bytes
  int total = -1;       // index of its total, or -1
};

struct CompiledBand {
  const Band* band = nullptr;
  std::string where;  // "detail band", "header of group 'x'"
  int level = -1;     // group level, -1 for the other bands
  std::unique_ptr<xbase::SessionExpression> when;
  std::vector<CompiledElement> elements;
};

struct CompiledGroup {
  const Group* group = nullptr;
  std::unique_ptr<xbase::SessionExpression> key;
  CompiledBand header, footer;
};

class CompiledLayout {
 public:
  // Compiles every expression of the layout; throws Error for the first that does not compile.
  CompiledLayout(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor);
  CompiledLayout(const CompiledLayout&) = delete;
  CompiledLayout& operator=(const CompiledLayout&) = delete;

  const Layout& layout() const { return layout_; }
  int codePage() const { return codePage_; }

  CompiledBand pageHeader, pageFooter, detail, summary;
  std::vector<CompiledGroup> groups;

  // Evaluations on the cursor's current row; failures throw Error.
  bool printed(const CompiledBand& band);
  bool printed(const CompiledElement& element);
  xbase::Value value(CompiledElement& element);  // a total's value for a total
  xbase::Value groupKey(size_t level);

  // Totals: adds the current row to every total; starts the totals of group `level` and of the
  // groups inside it again.
  void accumulate();
  void resetTotals(size_t level);

  [[noreturn]] void fail(const std::string& where, const std::string& expression, const std::exception& e) const;

 private:
  struct Total {
    Aggregate kind = Aggregate::None;
    int level = -1;  // the group it starts again with; -1 = the whole report
    CompiledElement* owner = nullptr;
    std::unique_ptr<xbase::SessionExpression> once;  // the key each value counts once for
    // What is summed since the total started again.
    struct Sums {
      xbase::Decimal sum, min, max;
      int64_t count = 0;
      int scale = 0;
      std::set<std::string> seen;  // the keys counted
    } run;
  };

  void compileBand(CompiledBand& out, const Band& band, std::string where, int level);
  std::unique_ptr<xbase::SessionExpression> compile(const std::string& text, const std::string& where);
  xbase::Value totalValue(const Total& t) const;

  const Layout& layout_;
  xbase::DataSession& session_;
  xbase::Cursor& cursor_;
  std::string alias_;
  int codePage_ = 1252;
  std::vector<Total> totals_;
};

// The UTF-8 text of table bytes in the report's code page, trailing blanks removed.
std::string displayText(const std::string& bytes, int codePage);

}  // namespace report
