#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/notifier.h"
#include "runtime/registry.h"
#include "runtime/session.h"
#include "xbase/test_util.h"

namespace {

struct Shown : runtime::RegistryHost {
  std::vector<runtime::FormShow> forms;
  std::vector<runtime::AfterRun> after;
  void showForm(const runtime::FormEntry& f) override { forms.push_back(f.show); }
  void afterRun(runtime::AfterRun a) override { after.push_back(a); }
};

// Each session's registry holds its own tables, so two runs (or two tests) never see each
// other's registrations.
TEST(Registry, NamesAndTablesBelongToTheirSession) {
  testutil::TempDir dir;
  runtime::RecordingNotifier n;
  runtime::Session a(n, dir.path()), b(n, dir.path());
  a.registry().part<std::vector<std::string>>().push_back("filestat");
  EXPECT_EQ(a.registry().part<std::vector<std::string>>().size(), 1u);
  EXPECT_EQ(b.registry().findPart<std::vector<std::string>>(), nullptr);
  EXPECT_TRUE(b.registry().part<std::vector<std::string>>().empty());

  std::vector<std::string> ran;
  a.registry().add("zuvlidx", [&](runtime::Session& s) { ran.push_back(&s == &a ? "zuvlidx in a" : "elsewhere"); },
                   runtime::AfterRun::SystemMenuAgain);
  a.registry().addForm("projtype", runtime::FormShow::Child, [](const runtime::FormEnv&) { return nullptr; });
  EXPECT_FALSE(b.registry().has("zuvlidx"));
  EXPECT_EQ(a.registry().form("zuvlidx"), nullptr);
  ASSERT_NE(a.registry().form("projtype"), nullptr);

  // Without a host a form cannot open; a program runs all the same.
  EXPECT_FALSE(a.registry().open("projtype"));
  EXPECT_TRUE(a.registry().open("zuvlidx"));
  EXPECT_FALSE(a.registry().open("getwork"));
  Shown host;
  a.registry().setHost(&host);
  EXPECT_TRUE(a.registry().open("projtype"));
  EXPECT_TRUE(a.registry().open("zuvlidx"));
  EXPECT_EQ(ran, (std::vector<std::string>{"zuvlidx in a", "zuvlidx in a"}));
  EXPECT_EQ(host.forms, std::vector<runtime::FormShow>{runtime::FormShow::Child});
  EXPECT_EQ(host.after, std::vector<runtime::AfterRun>{runtime::AfterRun::SystemMenuAgain});

  // A later registration under a name replaces the earlier one, whatever its kind.
  a.registry().add("projtype", [&] { ran.push_back("program"); });
  EXPECT_EQ(a.registry().form("projtype"), nullptr);
  EXPECT_TRUE(a.registry().open("projtype"));
  EXPECT_EQ(ran.back(), "program");
}

}  // namespace
