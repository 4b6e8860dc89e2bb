// Expressions over the work areas of a data session: filters, FOR clauses and keys whose names
// are fields of the session's aliases and memory variables of the program.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cursor.h"
#include "expr.h"
#include "session.h"

namespace xbase {

// Evaluates names against a data session: a bare field name is a field of `area`'s alias,
// `alias.field` and `alias->field` a field of that alias, anything else a memory variable of the
// session's variable source. Work areas closed after compiling are found again by alias on the
// next evaluation; an alias that is gone is an error, never a dangling read.
class SessionContext : public ExprContext {
 public:
  SessionContext(DataSession& session, std::string defaultAlias);

  int bindField(std::string_view alias, std::string_view name, FieldDef& def) override;
  int bindVariable(std::string_view name) override;
  int bindArea(std::string_view alias) override;
  void fieldValue(int field, Value& out) override;
  const Value& variable(int var) override;
  uint32_t recno(int area) override;
  bool deleted(int area) override;
  bool eof(int area) override;
  bool bof(int area) override;
  bool found(int area) override;
  ExprSettings settings() const override;
  int32_t today() const override;

 private:
  Cursor& cursorFor(int area);
  struct Area {
    std::string alias;
    Cursor* cursor = nullptr;
    uint64_t generation = 0;
  };
  struct Bound {
    int area;
    int field;
  };
  int areaFor(std::string_view alias);

  DataSession& session_;
  std::string defaultAlias_;
  std::vector<Area> areas_;
  std::vector<Bound> fields_;
  std::vector<std::string> vars_;
  Value missing_;
};

// A compiled expression with the context it evaluates in.
class SessionExpression {
 public:
  SessionExpression(DataSession& session, const std::string& alias, std::string_view text);
  Value value() { return expr_.value(*ctx_); }
  bool test() { return expr_.test(*ctx_); }
  Expression& expression() { return expr_; }

 private:
  std::unique_ptr<SessionContext> ctx_;
  Expression expr_;
};

// SET FILTER TO text on a work area; the text is compiled (errc::syntax names what is wrong)
// and then only filters: it can do nothing else.
void setFilterText(DataSession& session, Cursor& cursor, const std::string& text);
// SET RELATION TO text INTO child on the work area `parent`: the key is the text evaluated on
// the parent's row. A key that is one field of the parent, or STR() of one (`recnum`,
// `STR(recnum, 10, 0)`), is known to stay the same while that field's bytes do.
void setRelationText(DataSession& session, Cursor& parent, Cursor& child, const std::string& text);
// A FOR clause as a predicate for locate, count and sum.
Cursor::Predicate forClause(DataSession& session, Cursor& cursor, const std::string& text);

}  // namespace xbase
