// The one registration point of the program: the forms, programs and lookup dispatchers the
// menus and the forms reach by the names the system uses ("projtype", "zuvlidx", "zuvlpop", ...),
// and one table of each framework kind that sits above this layer (the lookups' dispatcher
// tables and pickers, the report layouts). Every subsystem folder registers what it defines
// from its install(Registry&); the session holds the registry, so a form or a program finds
// another by name and never includes the folder that defines it.
//
// Forms are registered as factories: the registry knows no widgets. The shell is the host that
// shows what a factory makes (as a child window of the main window, or modal over it); without
// a host a form cannot open, and open() says so by returning false.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "runtime/dataenv.h"

namespace runtime {

class FormActions;
class Session;

// How a form is shown: a data-entry form beside the others, or a dialog that holds the program
// until it closes (report selections, backup and restore).
enum class FormShow { Child, Modal };

// What happens after a program run from a menu: the System menu's upkeep programs drop the
// System menu down again.
enum class AfterRun { Nothing, SystemMenuAgain };

// Makes a form; throws xbase::error (a missing table, ...) when it cannot open.
using FormFactory = std::function<FormActions*(const FormEnv& env)>;

struct FormEntry {
  FormShow show = FormShow::Child;
  FormFactory make;
};

// The side that shows forms and follows up programs: the running application.
class RegistryHost {
 public:
  virtual ~RegistryHost() = default;
  virtual void showForm(const FormEntry& form) = 0;
  virtual void afterRun(AfterRun) {}
  // Opens a written file (a spreadsheet) with the desktop's program for its kind, or tells the
  // user that none can.
  virtual void openFile(const std::string& /*path*/) {}
};

class Registry {
 public:
  // A program runs over the session that holds the registry.
  using Program = std::function<void(Session& session)>;
  // A lookup dispatcher: given popfield1 (the name of the field or variable to fill).
  using Dispatcher = std::function<void(const std::string& popfield1)>;

  explicit Registry(Session& session) : session_(session) {}
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // A program (or anything run by name); a later registration under the same name replaces it.
  void add(const std::string& name, Program run, AfterRun after = AfterRun::Nothing);
  void add(const std::string& name, std::function<void()> run, AfterRun after = AfterRun::Nothing) {
    add(name, Program([run = std::move(run)](Session&) { run(); }), after);
  }
  void addForm(const std::string& name, FormShow show, FormFactory make);
  bool has(const std::string& name) const { return entries_.count(name) != 0; }
  const FormEntry* form(const std::string& name) const;
  // Runs the program or shows the form; false when the name is not registered, or is a form
  // and there is no host to show it.
  bool open(const std::string& name) const;

  // The session that holds the registry (the one its programs run over).
  Session& session() const { return session_; }

  // Hands a written file to the host to open; without a host nothing opens.
  void openFile(const std::string& path) const {
    if (host_) host_->openFile(path);
  }

  void setHost(RegistryHost* host) { host_ = host; }
  RegistryHost* host() const { return host_; }

  void addDispatcher(const std::string& name, Dispatcher d) { dispatchers_[name] = std::move(d); }
  const Dispatcher* dispatcher(const std::string& name) const;

  // The registry's one table of kind T (made empty on first use): the layers above this one
  // keep their tables here, so none of them is a global.
  template <class T>
  T& part() {
    std::shared_ptr<void>& slot = parts_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  const T* findPart() const {
    auto it = parts_.find(std::type_index(typeid(T)));
    return it == parts_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }

 private:
  struct Entry {
    Program run;  // empty for a form
    AfterRun after = AfterRun::Nothing;
    FormEntry form;
  };
  std::map<std::string, Entry> entries_;
  std::map<std::string, Dispatcher> dispatchers_;
  std::map<std::type_index, std::shared_ptr<void>> parts_;
  Session& session_;
  RegistryHost* host_ = nullptr;
};

}  // namespace runtime
