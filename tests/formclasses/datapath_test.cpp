// The data location rule, and the tables of a form's design opening from it.
#include "runtime/datapath.h"
#include "formclasses/formcore.h"
#include "formclasses/qfform.h"
#include "formtest.h"
#include "xbase/error.h"

using runtime::setDataPath;

namespace {

TEST(DataPath, Rule) {
  struct Case {
    const char *designed, *cfsysdrv, *cfi, *source;
  };
  const Case cases[] = {
      // Only the designed file name counts once either variable is set.
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "", "C:\\ROADS\\DATA\\", "C:\\ROADS\\DATA\\rdmast.dbf"},
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "C:\\PROG\\", "DATA\\", "C:\\PROG\\DATA\\rdmast.dbf"},
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "", "", "..\\..\\ZUVM\\DATA\\rdmast.dbf"},
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "   ", "  ", "..\\..\\ZUVM\\DATA\\rdmast.dbf"},
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "", "C:\\DATA\\   ", "C:\\DATA\\rdmast.dbf"},
      {"..\\..\\ZUVM\\DATA\\rdmast.dbf", "  C:\\PROG\\ ", " DATA\\ ", "C:\\PROG\\DATA\\rdmast.dbf"},
      // No backslash: the whole designed text, trimmed, is the file name.
      {" rdmast.dbf ", "", "DATA\\", "DATA\\rdmast.dbf"},
      // No separator is inserted.
      {"x\\rdmast.dbf", "C:\\PROG", "DATA\\", "C:\\PROGDATA\\rdmast.dbf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setDataPath(c.designed, c.cfsysdrv, c.cfi), c.source) << c.designed << " | " << c.cfsysdrv << " | " << c.cfi;
}

TEST(DataPath, TablesOpenFromTheDataLocation) {
  formtest::Site site;
  site.table("rdclass", {{{"class", formtest::text("A")}}});
  // Found whatever the case of the file name on disk.
  std::filesystem::rename(site.path("rdclass"), site.data() + "/RDCLASS.DBF");
  EXPECT_EQ(runtime::tableFile(site.session, "..\\..\\ZUVM\\DATA\\rdclass.dbf"), site.data() + "/RDCLASS.DBF");

  // A full folder in cfi, with trailing blanks.
  site.session.setText("cfi", site.data() + "/   ");
  EXPECT_EQ(runtime::tableFile(site.session, "..\\..\\ZUVM\\DATA\\rdclass.dbf"), site.data() + "/RDCLASS.DBF");

  // Both blank: the designed path, relative to the current folder.
  site.session.setText("cfi", "");
  EXPECT_THROW(runtime::tableFile(site.session, "..\\..\\ZUVM\\DATA\\rdclass.dbf"), xbase::error);
  EXPECT_EQ(runtime::tableFile(site.session, "DATA\\rdclass.dbf"), site.data() + "/RDCLASS.DBF");
}

TEST(DataPath, MissingTableStopsTheFormAndClosesWhatOpened) {
  formtest::Site site;
  site.table("rdclass");
  xbase::DataSession& caller = site.session.defaultData();
  runtime::FormData fd(site.session, runtime::SessionMode::Caller, &caller);
  try {
    fd.openTables({{"rdclass", "x\\rdclass.dbf", ""}, {"rdtype", "x\\rdtype.dbf", ""}});
    FAIL() << "rdtype is missing";
  } catch (const xbase::error& e) {
    EXPECT_EQ(e.code(), xbase::errc::not_found);
    EXPECT_NE(std::string(e.what()).find("rdtype.dbf"), std::string::npos);
  }
  EXPECT_FALSE(caller.used("rdclass"));
}

TEST(WindowSize, MaxkMarkerMaximises) {
  formtest::Site site;
  EXPECT_FALSE(formclasses::opensMaximised(site.session));
  testutil::writeFile(site.dir.path() + "/MAXK.FXP", "MZ");
  EXPECT_TRUE(formclasses::opensMaximised(site.session));
  formclasses::QfForm form(site.env(), "plain", QStringLiteral("PLAIN"));
  form.showForm();
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

}  // namespace
