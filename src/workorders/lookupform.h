// A code-table form of the work order subsystem whose lookup key runs zuvlpop: ignored while
// the form is not adding or editing, "Place cursor in textbox first" outside a text box.
#pragma once

#include <QKeyEvent>

#include "formclasses/codeform.h"
#include "lookups/lookupkey.h"

namespace workorders {

class LookupCodeForm : public formclasses::CodeForm {
 public:
  LookupCodeForm(const runtime::FormEnv& env, formclasses::CodeFormDef def, const lookups::Lookups& lookups,
                 QWidget* parent = nullptr)
      : CodeForm(env, std::move(def), parent), lookups_(lookups) {}

  bool keyPress(QKeyEvent* e) override {
    if (e->key() != Qt::Key_F5 || e->modifiers() != Qt::NoModifier) return false;
    lookups::LookupKeyRules rules;
    rules.dispatcher = "zuvlpop";
    rules.ignoreWhileBrowsing = true;
    rules.textBoxOnly = true;
    lookups::lookupKey(*this, lookups_, rules, editing());
    return true;
  }

 private:
  const lookups::Lookups& lookups_;
};

}  // namespace workorders
