#include "session_expr.h"

#include <algorithm>

#include "error.h"

namespace xbase {

SessionContext::SessionContext(DataSession& session, std::string defaultAlias)
    : session_(session), defaultAlias_(lowerAscii(defaultAlias)) {}

int SessionContext::areaFor(std::string_view alias) {
  std::string a = alias.empty() ? defaultAlias_ : lowerAscii(alias);
  for (size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i].alias == a) return int(i);
  Cursor* c = session_.find(a);
  if (!c) return -1;
  areas_.push_back(Area{a, c, session_.generation()});
  return int(areas_.size()) - 1;
}

Cursor& SessionContext::cursorFor(int area) {
  Area& a = areas_.at(size_t(area));
  if (a.generation != session_.generation()) {
    a.cursor = session_.find(a.alias);
    a.generation = session_.generation();
  }
  if (!a.cursor) throw error(errc::invalid, "Alias '" + a.alias + "' is not found");
  return *a.cursor;
}

int SessionContext::bindField(std::string_view alias, std::string_view name, FieldDef& def) {
  int area = areaFor(alias);
  if (area < 0) return -1;
  Cursor& c = cursorFor(area);
  int f = c.fieldIndex(name);
  if (f < 0 && name.size() > 10) f = c.fieldIndex(name.substr(0, 10));
  if (f < 0) return -1;
  def = c.table().field(f);
  fields_.push_back(Bound{area, f});
  return int(fields_.size()) - 1;
}

int SessionContext::bindVariable(std::string_view name) {
  if (!session_.variables() || !session_.variables()->find(name)) return -1;
  vars_.push_back(upperAscii(name));
  return int(vars_.size()) - 1;
}

int SessionContext::bindArea(std::string_view alias) { return areaFor(alias); }

void SessionContext::fieldValue(int field, Value& out) {
  const Bound& b = fields_.at(size_t(field));
  out = cursorFor(b.area).get(b.field);
}

const Value& SessionContext::variable(int var) {
  const Value* v = session_.variables() ? session_.variables()->find(vars_.at(size_t(var))) : nullptr;
  if (!v) throw error(errc::invalid, "Variable '" + vars_.at(size_t(var)) + "' is not found");
  return *v;
}

uint32_t SessionContext::recno(int area) {
  int64_t r = cursorFor(area).recno();
  return r > 0 ? uint32_t(r) : 0;
}
bool SessionContext::deleted(int area) { return cursorFor(area).deleted(); }
bool SessionContext::eof(int area) { return cursorFor(area).eof(); }
bool SessionContext::bof(int area) { return cursorFor(area).bof(); }
bool SessionContext::found(int area) { return cursorFor(area).found(); }

ExprSettings SessionContext::settings() const {
  return ExprSettings{session_.settings().exact, session_.settings().century};
}

int32_t SessionContext::today() const { return session_.today(); }

SessionExpression::SessionExpression(DataSession& session, const std::string& alias, std::string_view text)
    : ctx_(std::make_unique<SessionContext>(session, alias)), expr_(Expression::compile(text, *ctx_)) {}

void setFilterText(DataSession& session, Cursor& cursor, const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) {
    cursor.clearFilter();
    return;
  }
  auto e = std::make_shared<SessionExpression>(session, cursor.alias(), text);
  if (e->expression().type() != Value::Type::Logical)
    throw error(errc::type_mismatch, "Filter expression is not logical: " + text);
  cursor.setFilter([e](const Cursor&) { return e->test(); }, text);
}

namespace {

// The parent's field a key text is, or is STR() of: FIELD, ALIAS.FIELD, ALIAS->FIELD,
// STR(FIELD[, n[, d]]); -1 for any other text.
int keyField(const Cursor& parent, const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '\t') t += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (t.rfind("STR(", 0) == 0 && t.back() == ')') {
    t = t.substr(4, t.size() - 5);
    const size_t comma = t.find(',');
    if (comma != std::string::npos) {
      const std::string rest = t.substr(comma + 1);
      if (rest.empty() || rest.find_first_not_of("0123456789,") != std::string::npos ||
          std::count(rest.begin(), rest.end(), ',') > 1 || rest.front() == ',' || rest.back() == ',')
        return -1;
      t.resize(comma);
    }
  }
  std::string alias = parent.alias();
  for (char& c : alias) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const char* sep : {".", "->"})
    if (t.rfind(alias + sep, 0) == 0) t = t.substr(alias.size() + std::string_view(sep).size());
  if (t.empty() || t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) return -1;
  return parent.fieldIndex(t);
}

}  // namespace

void setRelationText(DataSession& session, Cursor& parent, Cursor& child, const std::string& text) {
  auto e = std::make_shared<SessionExpression>(session, parent.alias(), text);
  const int field = keyField(parent, text);
  std::vector<int> fields;
  if (field >= 0) fields.push_back(field);
  parent.setRelation(child, [e](const Cursor&) { return e->value(); }, fields);
}

Cursor::Predicate forClause(DataSession& session, Cursor& cursor, const std::string& text) {
  auto e = std::make_shared<SessionExpression>(session, cursor.alias(), text);
  if (e->expression().type() != Value::Type::Logical)
    throw error(errc::type_mismatch, "FOR expression is not logical: " + text);
  return [e](const Cursor&) { return e->test(); };
}

}  // namespace xbase
