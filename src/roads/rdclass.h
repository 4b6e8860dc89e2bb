// rdclass: the road class table form (Data Entry "Road Class Table File Form"). Its rows show
// by class code; no field has a lookup, so F10 and F11 do nothing.
#pragma once

#include <QKeyEvent>

#include "formclasses/codeform.h"

namespace roads {

formclasses::CodeFormDef rdclassForm();

// A road code-table form: the lookup keys do nothing at all.
class RoadCodeForm : public formclasses::CodeForm {
 public:
  using CodeForm::CodeForm;
  bool keyPress(QKeyEvent* e) override { return e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6; }
};

class RdClassForm : public RoadCodeForm {
 public:
  // Throws xbase::error when rdclass is not in the data location.
  explicit RdClassForm(const runtime::FormEnv& env, QWidget* parent = nullptr)
      : RoadCodeForm(env, rdclassForm(), parent) {}
};

}  // namespace roads
