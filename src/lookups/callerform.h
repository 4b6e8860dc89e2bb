// The opening of a modal form over the caller's tables: the form is made in the context's run
// and data session over its window, then `run` (tests) or the form's own modal run drives it.
// A form that cannot be made (the caller has not the table or row it edits) says why with the
// stop icon, and nothing opens.
#pragma once

#include <functional>
#include <utility>

#include "lookups/context.h"
#include "runtime/dataenv.h"
#include "xbase/error.h"

namespace lookups {

template <class Form, class... Args>
void openCallerForm(const LookupContext& ctx, const std::function<void(Form&)>& run, Args&&... args) {
  runtime::FormEnv env{ctx.session, ctx.caption, ctx.data};
  try {
    Form form(env, std::forward<Args>(args)..., ctx.parent);
    if (run)
      run(form);
    else
      form.execModal();
  } catch (const xbase::error& e) {
    ctx.session->notifier().message(e.what(), ctx.caption, runtime::Icon::Stop, runtime::Buttons::Ok);
  }
}

}  // namespace lookups
