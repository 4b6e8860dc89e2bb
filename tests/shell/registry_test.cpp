// Forms and programs opened by name through the session's registry, with the application as the
// host: a child form beside the others, a dialog held modal over the main window and gone when
// it closes, the reason a form cannot open, and the System menu dropping down again after an
// upkeep program.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

#include "formclasses/rptform.h"
#include "shell/mainwindow.h"
#include "shell_test_util.h"
#include "xbase/error.h"

using namespace shelltest;

namespace {

// Every test starts the application on a fresh site through Opened, registers its own names and
// opens them with runDocument. Results come back three ways: the MDI child list, the recorded
// notifier messages and locals that the registered lambdas capture by reference. PlainForm is a
// stand-alone widget with FormActions and no data session, so the child-form test needs no tables.
struct PlainForm : QWidget, runtime::FormActions {
  xbase::DataSession* dataSession() override { return nullptr; }
  bool saveForm() override { return true; }
  void revertForm() override {}
};

// The member order matters: run is built from site, and on destruction the program ends before its
// folder is removed.
struct Opened {
  Site site;
  Running run{site};
  Opened() {
    EXPECT_EQ(run.start(), shell::StartOutcome::Running);
    run.app().mainWindow().mdi()->closeAllSubWindows();  // the start form
    // Closed subwindows may still await deletion; flushing it here makes children() start from
    // zero.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.notifier.clear();
  }
  QList<QMdiSubWindow*> children() { return run.app().mainWindow().mdi()->subWindowList(); }
};

TEST(RegistryHost, ChildFormsAndTheReasonAFormCannotOpen) {
  Opened o;
  runtime::FormEnv seen;
  o.run.registry.addForm("plain", runtime::FormShow::Child, [&](const runtime::FormEnv& env) {
    seen = env;
    return new PlainForm;
  });
  // The return type is spelled out because a body that only throws would deduce void.
  o.run.registry.addForm("broken", runtime::FormShow::Child, [](const runtime::FormEnv&) -> runtime::FormActions* {
    throw xbase::error(xbase::errc::not_found, "DATA/projprio.dbf: no such table");
  });

  o.run.app().runDocument("plain");
  EXPECT_EQ(seen.session, &o.run.session);
  EXPECT_EQ(seen.caption, "Hollowmere 9.0 by Quillfen, Inc.");
  EXPECT_EQ(seen.caller, nullptr);
  ASSERT_EQ(o.children().size(), 1);
  EXPECT_NE(dynamic_cast<PlainForm*>(o.children()[0]->widget()), nullptr);
  EXPECT_TRUE(o.run.notifier.messages().empty());

  // The thrown error's text becomes the message, and the child count stays at the one plain form
  // opened above.
  o.run.app().runDocument("broken");
  ASSERT_EQ(o.run.notifier.messages().size(), 1u);
  EXPECT_EQ(o.run.notifier.messages()[0].text, "DATA/projprio.dbf: no such table");
  EXPECT_EQ(o.run.notifier.messages()[0].icon, runtime::Icon::Stop);
  EXPECT_EQ(o.children().size(), 1);

  o.run.notifier.clear();
  o.run.app().runDocument("nothing");
  ASSERT_EQ(o.run.notifier.messages().size(), 1u);
  EXPECT_EQ(o.run.notifier.messages()[0].text, "Feature not available.");
}

TEST(RegistryHost, ModalFormsBelongToTheMainWindowUntilTheyClose) {
  Opened o;
  QPointer<formclasses::RptForm> made;
  bool modalOverMain = false;
  o.run.registry.addForm("dialog", runtime::FormShow::Modal, [&](const runtime::FormEnv& env) {
    made = new formclasses::RptForm(env, "dialog", QStringLiteral("Dialog"), runtime::SessionMode::Own);
    return made.data();
  });
  // Set up before runDocument, which does not return while the dialog is modal. The timer fires
  // inside the dialog's own event loop, and ticks that find no RptForm active do nothing.
  Driver closing([&] {
    auto* d = dynamic_cast<formclasses::RptForm*>(QApplication::activeModalWidget());
    if (!d) return false;
    modalOverMain = d->isModal() && d->parentWidget() == &o.run.app().mainWindow();
    d->reject();
    return true;
  });
  o.run.app().runDocument("dialog");
  EXPECT_TRUE(modalOverMain);
  EXPECT_TRUE(made.isNull());  // deleted when it closed
  EXPECT_TRUE(o.children().empty());
}

TEST(RegistryHost, UpkeepProgramsDropTheSystemMenuDownAgain) {
  Opened o;
  int runs = 0;
  runtime::Session* over = nullptr;
  o.run.registry.add("upkeep", [&](runtime::Session& s) {
    ++runs;
    over = &s;
  }, runtime::AfterRun::SystemMenuAgain);
  o.run.registry.add("quiet", [&] { ++runs; });

  o.run.app().runDocument("quiet");
  // Gives a delayed menu drop time to happen, so its absence means something.
  QTest::qWait(50);
  EXPECT_NE(o.run.app().mainWindow().menuBar()->activeAction(), o.run.app().menu("system")->menuAction());

  o.run.app().runDocument("upkeep");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(over, &o.run.session);
  // Polled, since the menu may drop only once the event loop runs again.
  EXPECT_TRUE(waitUntil([&] {
    return o.run.app().mainWindow().menuBar()->activeAction() == o.run.app().menu("system")->menuAction();
  }, 3000));
}

}  // namespace
