// A code-table form: a qfform over one small table whose fields stand one under the other,
// each with its caption, with the record button set below them. The type, priority, road
// class and surface type forms are such forms, each a definition.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "formclasses/boundcontrols.h"
#include "formclasses/qfform.h"

namespace formclasses {

// The definition of a code-table form over `table`, with the record button set over it.
FormDef codeTableForm(std::string name, QString caption, QString title, runtime::TableSpec table,
                      std::vector<PageItem> fields);

class CodeForm : public QfForm {
 public:
  // Opens the definition's tables (throws xbase::error when one is missing) and builds the
  // form.
  CodeForm(const runtime::FormEnv& env, FormDef def, QWidget* parent = nullptr);

  // The control of field n (from 0) and its caption label.
  BoundControl* fieldControl(size_t n) const { return boundControlOf(laidOut().fields().at(n).control); }
  QLabel* fieldLabel(size_t n) const { return laidOut().fields().at(n).caption; }

  // Focus on the first field.
  void positioncursor() override;
};

}  // namespace formclasses
