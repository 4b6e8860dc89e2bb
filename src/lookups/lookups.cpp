#include "lookups/lookups.h"

#include "runtime/datapath.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "lookups/pickerdialog.h"
#include "runtime/notifier.h"
#include "xbase/error.h"

namespace lookups {

void Lookups::addPicker(PickerDef def) {
  std::string name = def.name;
  pickers_[name] = std::move(def);
}

const DispatcherDef* Lookups::dispatcher(const std::string& name) const {
  auto it = dispatchers_.find(name);
  return it == dispatchers_.end() ? nullptr : it->second;
}

const PickerDef* Lookups::picker(const std::string& name) const {
  auto it = pickers_.find(name);
  return it == pickers_.end() ? nullptr : &it->second;
}

bool Lookups::hasPicker(const std::string& name) const {
  return pickers_.count(name) != 0 || pickerPrograms_.count(name) != 0;
}

void Lookups::dispatch(const std::string& dispatcherName, const std::string& popfield, const LookupContext& ctx) const {
  runtime::Notifier& n = ctx.session->notifier();
  const DispatcherDef* d = dispatcher(dispatcherName);
  if (!d || !ctx.data) {
    n.wait(kNotAvailable, runtime::WaitKind::UntilKey);
    return;
  }
  const int selected = ctx.data->selectedArea();
  try {
    runStep(resolve(*d, popfield, *ctx.session), popfield, ctx);
  } catch (const xbase::error& e) {
    n.message(e.what(), ctx.caption, runtime::Icon::Stop, runtime::Buttons::Ok);
  }
  ctx.data->select(selected);
}

void Lookups::runStep(const Outcome& o, const std::string& popfield, const LookupContext& ctx) const {
  runtime::Notifier& n = ctx.session->notifier();
  switch (o.kind) {
    case Outcome::Kind::Nothing:
      return;
    case Outcome::Kind::Notice:
      n.wait(o.text, runtime::WaitKind::UntilKey);
      return;
    case Outcome::Kind::Assigner: {
      auto it = assigners_.find(o.text);
      if (it == assigners_.end()) {
        n.wait(kNotAvailable, runtime::WaitKind::UntilKey);
        return;
      }
      it->second(ctx, popfield);
      return;
    }
    case Outcome::Kind::Picker:
      if (!hasPicker(o.text)) {
        n.wait(kNotAvailable, runtime::WaitKind::UntilKey);
        return;
      }
      openPicker(o.text, popfield, ctx);
      return;
  }
}

namespace {

// The view's alias: the picker's own, unless the caller has a table open under it (opening it
// again would close the caller's).
std::string viewAlias(const xbase::DataSession& data, const std::string& wanted) {
  if (!data.used(wanted)) return wanted;
  for (int i = 2;; ++i) {
    std::string a = wanted + "_" + std::to_string(i);
    if (!data.used(a)) return a;
  }
}

}  // namespace

void Lookups::openPicker(const std::string& first, const std::string& popfield, const LookupContext& ctx) const {
  std::string name = first;
  for (int switches = 0; switches < 64; ++switches) {
    if (auto prog = pickerPrograms_.find(name); prog != pickerPrograms_.end()) {
      prog->second(ctx, popfield);
      return;
    }
    const PickerDef* def = picker(name);
    if (!def) return;
    xbase::DataSession& data = *ctx.data;
    std::string path;
    try {
      path = runtime::tableFile(*ctx.session, def->table);
    } catch (const xbase::error& e) {
      if (e.code() != xbase::errc::not_found || def->notFound.empty()) throw;
      ctx.session->notifier().wait(def->notFound, runtime::WaitKind::UntilKey);
      return;
    }
    const std::string alias = viewAlias(data, def->alias);
    xbase::Cursor& view = data.open(path, alias);
    struct CloseView {
      xbase::DataSession& d;
      std::string a;
      ~CloseView() { d.close(a); }
    } closeView{data, alias};
    runtime::setOrder(view, def->order);
    if (def->filter) view.setFilter([def, &ctx](const xbase::Cursor& row) { return def->filter(row, ctx); });
    view.goTop();
    data.select(alias);

    PickerDialog dialog(*def, view, ctx.parent, &ctx, runtime::rtrim(popfield));
    if (runDialog)
      runDialog(dialog);
    else
      dialog.exec();
    switch (dialog.result()) {
      case PickerDialog::Result::Chosen:
        if (!view.eof()) applyChoice(*def, view, popfield, ctx);
        return;
      case PickerDialog::Result::Cancelled:
      case PickerDialog::Result::Closed:
        return;
      case PickerDialog::Result::Switched:
        name = dialog.sibling();
        break;
    }
  }
}

bool Lookups::openForm(const std::string& name, const LookupContext& ctx) const {
  auto it = forms_.find(name);
  if (it == forms_.end()) return false;
  // A copy: the form may register or replace entries while it is open.
  Program open = it->second;
  open(ctx, {});
  return true;
}

}  // namespace lookups
