/*
 * Turns one table and its fields into a form definition, and builds the form in a data session of
 * its own.
 */
#include "formclasses/codeform.h"

namespace formclasses {

FormDef codeTableForm(std::string name, QString caption, QString title, runtime::TableSpec table,
                      std::vector<PageItem> fields) {
  FormDef d;
  d.name = std::move(name);
  d.caption = std::move(caption);
  d.title = std::move(title);
  // The alias is copied first, because the next line moves the table spec away.
  d.mainAlias = table.alias;
  d.tables = {std::move(table)};
  d.items() = std::move(fields);
  return d;
}

CodeForm::CodeForm(const runtime::FormEnv& env, FormDef def, QWidget* parent)
    : QfForm(env, def.name, def.caption, runtime::SessionMode::Own, parent) {
  build(std::move(def));
}

void CodeForm::positioncursor() {
  if (!laidOut().fields().empty()) laidOut().fields().front().control->setFocus();
}

}  // namespace formclasses
