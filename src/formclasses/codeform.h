// A code-table form: a qfform over one small table whose fields stand one under the other,
// each with its caption, with the record button set below them. The type, priority, road
// class and surface type forms are such forms, described as data.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "formclasses/boundcontrols.h"
#include "formclasses/qfform.h"

namespace formclasses {

struct CodeField {
  std::string field;  // of the main table
  QString caption;    // "TYPE:"
  EntryRules rules;
  bool memo = false;  // an edit box
};

struct CodeFormDef {
  std::string name;   // the form's name ("projtype")
  QString caption;    // the window caption ("PROJTYPE")
  QString title;      // Label1
  runtime::TableSpec table;    // the one table, its designed source and opening order
  std::vector<CodeField> fields;
};

class CodeForm : public QfForm {
 public:
  // Opens the table (throws xbase::error when it is missing) and builds the form.
  CodeForm(const runtime::FormEnv& env, CodeFormDef def, QWidget* parent = nullptr);

  const CodeFormDef& definition() const { return def_; }
  // The control of field n (from 0) and its caption label.
  BoundControl* fieldControl(size_t n) const { return fieldControls_.at(n); }
  QLabel* fieldLabel(size_t n) const { return labels_.at(n); }

  // Focus on the first field.
  void positioncursor() override;

 private:
  CodeFormDef def_;
  std::vector<BoundControl*> fieldControls_;
  std::vector<QLabel*> labels_;
};

}  // namespace formclasses
