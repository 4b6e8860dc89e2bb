// A code-table form of the work order subsystem whose lookup key runs the dispatcher its
// definition names (zuvlpop: ignored while the form is not adding or editing, "Place cursor
// in textbox first" outside a text box) through the lookups.
#pragma once

#include "formclasses/codeform.h"
#include "lookups/lookupkey.h"

namespace workorders {

class LookupCodeForm : public formclasses::CodeForm {
 public:
  LookupCodeForm(const runtime::FormEnv& env, formclasses::FormDef def, const lookups::Lookups& lookups,
                 QWidget* parent = nullptr)
      : CodeForm(env, std::move(def), parent) {
    setLookupRunner([this, &lookups](const formclasses::LookupBehaviour& b) {
      lookups::lookupKey(*this, lookups, {b.dispatcher, b.ignoreWhileBrowsing, b.textBoxOnly}, editing());
    });
  }
};

}  // namespace workorders
