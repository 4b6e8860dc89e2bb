// The start-up: the variables it leaves, the defaults of what control.mem lacks, the stop on a
// missing configuration, the password gate with its texts, the single-instance lock between
// processes, the re-entry guard, the splash and the run-wide keys.
#include <signal.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTest>

#include "shell/configuration.h"
#include "shell/keys.h"
#include "shell/mainwindow.h"
#include "shell/password.h"
#include "shell_test_util.h"

using namespace shelltest;
using shell::StartOutcome;

namespace {

// Each test lays out a site folder, wraps it in a Running and calls start(), which runs the
// start-up without the main event loop and returns its outcome. What happened is then read from
// the session variables, the recording notifier and Application::current(). Password prompts and
// the splash block inside start(), so a Driver has to exist beforehand to send their keys from a
// timer. Tests about separate processes launch the real program or the setpass tool with QProcess
// and meet them through files in the site folder.
TEST(Startup, RestoresControlMemWithDefaultsAndTheModuleIdentity) {
  auto vars = siteVariables();
  vars["cfi"] = text("DATA\\      ");  // trailing blanks are cut
  vars["cfprndev"] = text("LPT1  ");
  vars["cfsysdate"] = Value::date(xbase::julianFromYmd(2001, 1, 2));  // replaced by today
  vars["cfcompany"] = text("Quill County Engineer");
  vars["cfiemp"] = text("AB123");
  Site site(vars);
  Running run(site);
  // Set before the start to show that variables from an earlier state do not survive it.
  run.session.setText("leftover", "set before the start");
  ASSERT_EQ(run.start(), StartOutcome::Running);

  runtime::Session& s = run.session;
  EXPECT_FALSE(s.vars().has("leftover"));
  EXPECT_EQ(s.text("cfi"), "DATA\\");
  EXPECT_EQ(s.text("cfprndev"), "LPT1");
  EXPECT_EQ(s.date("cfsysdate"), runtime::todayJulian());
  EXPECT_EQ(s.text("curapp"), "L");
  EXPECT_EQ(s.text("zuvmodule"), "ROADWORK");
  EXPECT_EQ(s.text("popfield1"), " ");
  EXPECT_EQ(s.text("cfiemp"), "AB123");
  // Defaults for what the file lacks.
  EXPECT_EQ(s.text("cfinvloc"), std::string(10, ' '));
  EXPECT_EQ(s.text("cfcity"), std::string(20, ' '));
  EXPECT_EQ(s.text("cfstate"), std::string(2, ' '));
  EXPECT_EQ(s.text("cfzip"), std::string(12, ' '));
  EXPECT_EQ(s.text("cftwp"), std::string(3, ' '));
  EXPECT_EQ(s.text("cfvqm"), std::string(3, ' '));
  EXPECT_EQ(s.text("cfmatp"), std::string(3, ' '));
  EXPECT_EQ(s.text("cfeqpp"), std::string(3, ' '));
  // Presence is asserted before the type check, because that check dereferences the pointer. Each
  // percentage has to exist as a number equal to zero, not merely be absent.
  for (const char* n : {"cfpctfb", "cfpctloh", "cfpctmoh"}) {
    ASSERT_NE(s.vars().get(n), nullptr) << n;
    EXPECT_TRUE(s.vars().get(n)->isNumeric());
    EXPECT_EQ(s.number(n), xbase::Decimal());
  }
  EXPECT_EQ(s.text("cfcompany"), "Quill County Engineer");
  EXPECT_FALSE(s.vars().has("cfaddr1"));  // no default of its own
  EXPECT_EQ(s.dataFolder(), site.data() + "/");
  EXPECT_GE(s.number("chk").toInt64(), 0);
  // The application object, its caption and the session settings.
  EXPECT_EQ(shell::Application::current(), &run.app());
  EXPECT_EQ(run.startup->mainWindow()->windowTitle().toStdString(), "Hollowmere 9.0 by Quillfen, Inc.");
  EXPECT_TRUE(run.startup->mainWindow()->isMaximized());
  EXPECT_EQ(s.defaultData().settings().reprocess, 0);
  EXPECT_TRUE(run.notifier.shown.empty());
}

TEST(Startup, AMissingConfigurationStopsTheStartAndSaysWhy) {
  struct Case {
    const char* drop;  // the variable left out; nullptr: no control.mem at all
    const char* named;
  };
  // The comma after cfi is part of the expected text, so the name must end there; a message about
  // a longer name beginning with cfi would not match.
  for (const Case& c : {Case{nullptr, "control.mem is missing"}, Case{"cfi", "lacks the folder variable cfi,"},
                        Case{"cfsysdrv", "cfsysdrv"}}) {
    auto vars = siteVariables();
    if (c.drop) vars.erase(c.drop);
    Site site(vars);
    // The Site constructor writes control.mem in any case, so the case without the file removes it
    // afterwards.
    if (!c.drop) std::filesystem::remove(site.path("control.mem"));
    Running run(site);
    EXPECT_EQ(run.start(), StartOutcome::NoConfiguration);
    auto msgs = run.notifier.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].text.find(c.named), std::string::npos) << msgs[0].text;
    EXPECT_NE(msgs[0].text.find("tools/mksite"), std::string::npos);
    EXPECT_EQ(msgs[0].icon, runtime::Icon::Stop);
    EXPECT_EQ(shell::Application::current(), nullptr);
  }
}

// Two runs share one TMPDIR holding ZUV.bmp. The first shows the picture; the second adds
// NOPIC.FXP to its site folder and gets none, although the bitmap is still there.
TEST(Startup, BackgroundPictureOrPlainTitle) {
  testutil::TempDir tmp;
  QImage img(8, 4, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(QString::fromStdString(tmp / "ZUV.bmp"), "BMP"));
  // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
  // set is kept separately and decides between restoring and unsetting at the end.
  const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
  QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(tmp.path()));
  {
    Site site;
    Running run(site);
    ASSERT_EQ(run.start(), StartOutcome::Running);
    EXPECT_TRUE(run.startup->mainWindow()->hasPicture());
  }
  {
    Site site;
    testutil::writeFile(site.path("NOPIC.FXP"), "");
    // An empty password file is enough to bring up the prompt, and the blank entries sent below
    // are all refused.
    testutil::writeFile(site.path("PWORD.MEM"), "");
    Running run(site);
    // The title getmain sets is on the window while the password is asked.
    std::string titleAtPrompt;
    // The hook runs at each notifier message, while start() is still blocked. Running stores the
    // Startup before calling run(), so run.startup is valid here, but the main window may not
    // exist yet and is checked. Only the first title found is kept.
    run.notifier.onShow = [&](const runtime::RecordingNotifier::Shown&) {
      if (titleAtPrompt.empty() && run.startup->mainWindow())
        titleAtPrompt = run.startup->mainWindow()->windowTitle().toStdString();
    };
    Driver typing([] {
      if (auto* d = dynamic_cast<shell::PasswordDialog*>(QApplication::activeModalWidget()))
        QTest::keyClick(d->field(), Qt::Key_Return);
      return true;
    });
    EXPECT_EQ(run.start(), StartOutcome::PasswordRefused);
    EXPECT_EQ(titleAtPrompt, "Quillfen, Inc.");
    EXPECT_FALSE(run.startup->mainWindow()->hasPicture());
  }
  if (hadTmp)
    qputenv("TMPDIR", oldTmp);
  else
    qunsetenv("TMPDIR");
}

// Types each entry into the next password dialog and leaves the field with Enter (or by the
// tenth character, when the entry is that long).
struct PasswordTyping {
  // Taken in order through next; once they are used up the driver leaves any further dialog alone.
  std::vector<QString> entries;
  size_t next = 0;
  std::vector<QString> shownText;  // what the field displayed
  // Optional hook, called with the dialog before each entry is typed, for keys that have to come
  // first.
  std::function<void(shell::PasswordDialog*)> before;
  // Declared last so that it is built after the members its step uses and destroyed before them;
  // no tick can then reach a member that is gone.
  Driver driver{[this] {
    auto* d = dynamic_cast<shell::PasswordDialog*>(QApplication::activeModalWidget());
    if (!d || next >= entries.size()) return true;
    if (before) before(d);
    QString e = entries[next++];
    QTest::keyClicks(d->field(), e);
    shownText.push_back(d->field()->displayText());
    // A tenth character may already have ended the entry, so Enter goes only to a dialog that is
    // still showing.
    if (d->isVisible()) QTest::keyClick(d->field(), Qt::Key_Return);
    return true;
  }};
};

// Starts from an empty MemFile, so PWORD.MEM ends up with this one variable and whatever it held
// before is lost.
void writePassword(const Site& site, const char* var, const std::string& value) {
  xbase::MemFile m;
  m.set(var, text(value));
  m.save(site.path("PWORD.MEM"));
}

TEST(Startup, PasswordGate) {
  struct Case {
    const char* stored;
    std::vector<QString> typed;
    StartOutcome outcome;
    int sorry;
  };
  // The first entry has nine characters with its blanks, so it stays below the limit of ten, needs
  // Enter and shows nine asterisks. One letter too many or too few is refused. The last stored
  // password has eleven characters: the field cannot take it whole, and its first ten do not match
  // either, so all three tries fail.
  const Case cases[] = {
      {"Secret", {"  sECRET "}, StartOutcome::Running, 0},                     // case and blanks ignored
      {"Secret", {"secrets", "secre", "SECRET"}, StartOutcome::Running, 2},     // right on the third try
      {"Secret", {"x", "secretx", ""}, StartOutcome::PasswordRefused, 3},
      {"ABCDEFGHIJK", {"ABCDEFGHIJK", "abcdefghijk", "ABCDEFGHIJ"}, StartOutcome::PasswordRefused, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Site site;
    writePassword(site, "xxpwenter", c.stored);
    Running run(site);
    // Must exist before start(), which does not return until the prompt is settled.
    PasswordTyping typing{c.typed};
    EXPECT_EQ(run.start(), c.outcome);
    // Builds one refusal text per wrong try, two for the case that succeeds on the third. The
    // administrator notice follows only when the gate gives up, which makes four texts for three
    // wrong tries.
    std::vector<std::string> expected(size_t(c.sorry), "Sorry - incorrect password");
    if (c.outcome == StartOutcome::PasswordRefused) expected.push_back("Contact Administrator for Password");
    EXPECT_EQ(run.notifier.texts(), expected);
    // Messages of other kinds are passed over; each wait notice has to stay until a key is
    // pressed.
    for (const auto& s : run.notifier.shown)
      if (s.kind == runtime::RecordingNotifier::Shown::Kind::Wait) {
        EXPECT_EQ(s.waitKind, runtime::WaitKind::UntilKey);
      }
    EXPECT_EQ(shell::Application::current() != nullptr, c.outcome == StartOutcome::Running);
    // The start-up's working variables, the stored password among them, must not stay in the
    // session where later programs could read them.
    EXPECT_FALSE(run.session.vars().has("xxpwenter"));
    EXPECT_FALSE(run.session.vars().has("runnow"));
    // Each character shows as an asterisk, and the field takes ten at most.
    ASSERT_FALSE(typing.shownText.empty());
    // (A tenth character ends the entry at once, and the field is emptied.)
    EXPECT_EQ(typing.shownText[0], c.typed[0].size() < 10 ? QString(c.typed[0].size(), QLatin1Char('*')) : QString());
  }
}

TEST(Startup, PasswordPromptHasNoCloseBox) {
  // Built directly, without a site, since only the window's behaviour is examined. The check
  // passed in refuses every entry.
  shell::PasswordDialog d([](QString&) { return false; });
  const Qt::WindowFlags f = d.windowFlags();
  EXPECT_TRUE(f.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  // Without one of the other title buttons the X11 window manager is offered every function,
  // closing included.
  EXPECT_TRUE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  d.show();
  // Equal minimum and maximum sizes mean the user cannot resize the prompt.
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  EXPECT_FALSE(d.close());  // Alt+F4 and the window manager's close are refused as well
  EXPECT_TRUE(d.isVisible());
}

TEST(Startup, PasswordGateTakesTheHashFromSetpassBeforeThePlainPassword) {
  Site site;
  // The plain password is written first, so that the file has an older entry for the hash to win
  // over.
  writePassword(site, "xxpwenter", "OLD");
  QProcess setpass;
  setpass.start(QStringLiteral(ROADWORK_SETPASS), {QStringLiteral("--keep-legacy"), QString::fromStdString(site.folder())});
  setpass.write(" Sesame \n");
  // Ends the tool's standard input, so it cannot sit waiting for more after the one line.
  setpass.closeWriteChannel();
  ASSERT_TRUE(setpass.waitForFinished(30000));
  ASSERT_EQ(setpass.exitCode(), 0) << setpass.readAllStandardError().toStdString();
  xbase::MemFile file = xbase::MemFile::load(site.path("PWORD.MEM"));
  ASSERT_NE(file.find("xxpwhash"), nullptr);
  // Looks for the upper-case form, the one a case-blind comparison would be likely to keep, to
  // show that the password is not readable inside the hash.
  EXPECT_EQ(file.find("xxpwhash")->value.str().find("SESAME"), std::string::npos);

  Running run(site);
  // The word old would satisfy the plain password written above, yet it is refused because the
  // hash decides. Then sesame is accepted although the tool was given it with a capital and
  // surrounding blanks.
  PasswordTyping typing{{"old", "sesame"}};
  EXPECT_EQ(run.start(), StartOutcome::Running);
  EXPECT_EQ(run.notifier.texts(), std::vector<std::string>{"Sorry - incorrect password"});
  EXPECT_FALSE(run.session.vars().has("xxpwhash"));

  // Too long for the prompt: refused, the file left alone.
  QProcess tooLong;
  tooLong.start(QStringLiteral(ROADWORK_SETPASS), {QString::fromStdString(site.folder())});
  // Eleven characters, one more than the prompt's field takes; such a password could never be
  // typed in.
  tooLong.write("ELEVENCHARS\n");
  tooLong.closeWriteChannel();
  ASSERT_TRUE(tooLong.waitForFinished(30000));
  EXPECT_NE(tooLong.exitCode(), 0);
}

TEST(Startup, AltF1EndsTheProgramAtThePasswordPrompt) {
  Site site;
  writePassword(site, "xxpwenter", "Secret");
  Running run(site);
  PasswordTyping typing{{"secret"}};
  // Alt+F1 arrives before the first letter. Running replaces the end of the program with a
  // counter, so the process lives on, the password is still typed and start() returns normally.
  typing.before = [&](shell::PasswordDialog* d) { QTest::keyClick(d->field(), Qt::Key_F1, Qt::AltModifier); };
  run.start();
  EXPECT_EQ(run.endCalls, 1);
}

TEST(Startup, ASecondCopyIsRefusedWhileTheFirstRunsAndAcceptedOnceItIsGone) {
  Site site;
  const std::string lockPath = site.path(shell::instanceLockName("ROADWORK"));
  QProcess first;
  // The program gets no arguments, so its working directory is what leads it to this site.
  first.setWorkingDirectory(QString::fromStdString(site.folder()));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(ROADWORK_APP), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // A started process has not necessarily taken its lock yet. Starting the second copy before then
  // could let it win, so the test polls until another process holds the lock.
  ASSERT_TRUE(waitUntil([&] { return shell::instanceLockHeldElsewhere(lockPath); }, 20000));

  {
    // Scoped so that this refused copy is torn down, its locks released, before the third start
    // below.
    Running second(site);
    EXPECT_EQ(second.start(), StartOutcome::SecondCopy);
    auto msgs = second.notifier.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "Application is already running");
    EXPECT_EQ(msgs[0].title, "Title");
    EXPECT_EQ(msgs[0].icon, runtime::Icon::Stop);
    EXPECT_EQ(shell::Application::current(), nullptr);
  }

  first.kill();  // a crash: the lock file stays on disk
  ASSERT_TRUE(first.waitForFinished(10000));
  // Shows that the file is still present, so the start that follows succeeds because the dead
  // process no longer holds the lock, not because the file vanished.
  ASSERT_TRUE(std::filesystem::exists(lockPath));
  Running again(site);
  EXPECT_EQ(again.start(), StartOutcome::Running);
  EXPECT_TRUE(again.notifier.messages().empty());
}

TEST(Startup, ReentryInsideARunningCopySaysSoAndLeavesItRunning) {
  Site site;
  Running run(site);
  ASSERT_EQ(run.start(), StartOutcome::Running);
  // Kept to show afterwards that the current application is the very same object.
  shell::Application* app = &run.app();

  shell::StartupOptions o;
  o.runEventLoop = false;
  o.splashMs = 0;
  // Built by hand on the same session, because Running::start would replace the Startup that owns
  // the running application. Its message therefore lands in run.notifier.
  shell::Startup again(run.session, o);
  EXPECT_EQ(again.run(), StartOutcome::AlreadyRunning);
  auto msgs = run.notifier.messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, "Application already running.");
  EXPECT_EQ(msgs[0].icon, runtime::Icon::Exclamation);
  EXPECT_EQ(msgs[0].title, "Hollowmere 9.0 by Quillfen, Inc.");
  EXPECT_EQ(shell::Application::current(), app);
  EXPECT_FALSE(app->released());
}

TEST(Startup, SplashStaysTwoSecondsUnlessAKeyIsPressed) {
  Site site;
  {
    Running run(site);
    QElapsedTimer t;
    t.start();
    run.start(600);
    // The limit is 50 ms under the requested 600 so that a slightly early timer does not fail the
    // test.
    EXPECT_GE(t.elapsed(), 550);
  }
  Running run(site);
  // Finds the splash by object name among the visible top-level windows and presses Space on it;
  // ticks before it appears have no effect.
  Driver press([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("app_splash") && w->isVisible()) QTest::keyClick(w, Qt::Key_Space);
    return true;
  });
  QElapsedTimer t;
  t.start();
  run.start(2000);
  // The time covers the whole start, not just the splash, and still has to end half a second
  // before the 2000 ms the splash would otherwise last.
  EXPECT_LT(t.elapsed(), 1500);
}

// A widget that notes the keys it gets.
struct KeyLog : QLineEdit {
  std::vector<int> keys;
  // Notes the key as the widget receives it, after any translation on the way, then lets the line
  // edit handle it as usual.
  void keyPressEvent(QKeyEvent* e) override {
    keys.push_back(e->key());
    QLineEdit::keyPressEvent(e);
  }
};

TEST(Startup, LookupKeysArriveAsF5AndF6AndAltF1EndsTheRun) {
  Site site;
  Running run(site);
  ASSERT_EQ(run.start(), StartOutcome::Running);
  auto* edit = new KeyLog;
  run.app().addForm(edit);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F10);
  QTest::keyClick(edit, Qt::Key_F11);
  QTest::keyClick(edit, Qt::Key_F5);
  // F10 arrives as F5 and F11 as F6, while a real F5 passes through unchanged.
  EXPECT_EQ(edit->keys, (std::vector<int>{Qt::Key_F5, Qt::Key_F6, Qt::Key_F5}));
  QTest::keyClick(edit, Qt::Key_F1, Qt::AltModifier);
  EXPECT_EQ(run.endCalls, 1);
}

}  // namespace
