#include "roads/rm3crew.h"

#include <QApplication>

#include "lookups/lookupkey.h"
#include "roads/fielddefs.h"

namespace roads {

using fields::text;

formclasses::FormDef rm3crewForm() {
  formclasses::FormDef d;
  d.name = "rm3crew";
  d.caption = QStringLiteral("RM3CREW");
  d.title = QStringLiteral("Crew Table File");
  d.tables = {{"rm3crew", "..\\..\\ZUVM\\DATA\\rm3crew.dbf", ""}};
  d.mainAlias = "rm3crew";
  d.items() = {text("rm3crew.crew", "Crew:"), text("rm3crew.desc", "Description:"), text("rm3crew.foreman", "Foreman:"),
               text("rm3crew.workloc", "Location:"), fields::memo("rm3crew.notes", "Notes:")};
  // zuvmpop with neither guard.
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvmpop", false, false);
  d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

CrewForm::CrewForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : MasterForm(env, rm3crewForm(), lookups, parent) {
  setFirstField("crew");
  setLookupRunner([this](const formclasses::LookupBehaviour& b) {
    // A picker writes into the row only as an edit: while viewing, Edit first, keeping the
    // control the key was pressed in.
    if (!editing()) {
      QWidget* at = QApplication::focusWidget();
      buttons()->editAction();
      if (at && isAncestorOf(at)) at->setFocus();
    }
    lookups::lookupKey(*this, this->lookups(), {b.dispatcher, false, false}, editing());
  });
}

}  // namespace roads
