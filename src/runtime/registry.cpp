#include "runtime/registry.h"

namespace runtime {

void Registry::add(const std::string& name, Program run, AfterRun after) {
  Entry e;
  e.run = std::move(run);
  e.after = after;
  entries_[name] = std::move(e);
}

void Registry::addForm(const std::string& name, FormShow show, FormFactory make) {
  Entry e;
  e.form = {show, std::move(make)};
  entries_[name] = std::move(e);
}

const FormEntry* Registry::form(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() || it->second.run ? nullptr : &it->second.form;
}

bool Registry::open(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  const Entry& e = it->second;
  if (e.run) {
    // A copy: the program may register or replace entries while it runs.
    Program run = e.run;
    AfterRun after = e.after;
    run(session_);
    if (host_) host_->afterRun(after);
    return true;
  }
  if (!host_ || !e.form.make) return false;
  host_->showForm(e.form);
  return true;
}

const Registry::Dispatcher* Registry::dispatcher(const std::string& name) const {
  auto it = dispatchers_.find(name);
  return it == dispatchers_.end() ? nullptr : &it->second;
}

}  // namespace runtime
