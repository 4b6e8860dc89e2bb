// The accounting folder routine: acctloc's filesel names the folder whose buexp is listed,
// every account of it, read-only and closed again afterwards; a folder that does not exist or
// climbs out with "..", lists the data location's active accounts instead; a blank filesel is
// the data location; no account master anywhere gives the notice.
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "locations/pickersite.h"
#include "locations/poppaytp.h"
#include "resources/accountpickers.h"

namespace {

using pickersite::text;

formtest::Row account(const char* code, const char* desc, const char* acode) {
  return {{"code", text(code)}, {"desc", text(desc)}, {"type", text("T")}, {"acode", text(acode)}};
}

struct AccountingFolder : pickersite::Site {
  std::string acct;  // the accounting module's folder
  void SetUp() override {
    pickersite::Site::SetUp();
    acct = site.dir.path() + "/ACCT";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(acct)));
    // The accounting folder's master (made in the data location, then moved there), and the
    // data location's own: in code order 100 (active) and 300 (inactive) here, 500 and 700 there.
    site.table("buexp", {account("700", "ZINC", "N"), account("500", "ALPHA", "Y")});
    for (const char* ext : {".dbf", ".cdx"})
      ASSERT_TRUE(QFile::rename(QString::fromStdString(site.data() + "/buexp" + ext),
                                QString::fromStdString(acct + "/buexp" + ext)));
    site.table("buexp", {account("300", "ASPHALT", "N"), account("100", "MOWING", "Y")});
    caller("dwsfmast", "dwsfmast", {});
    resources::addAccountPickers(lookupSet);
    lookupSet.addDispatcher(locations::payFieldsDispatcher());
  }
  void filesel(const std::string& folder) { site.table("acctloc", {{{"filesel", text(folder)}}}); }
  // Runs the employee's regular account lookup; the user clicks the sort buttons named by
  // index in `sorts`, one per window, then double-clicks `row` (Esc for -1). The lists shown.
  std::vector<std::vector<std::string>> lookup(int row, std::vector<int> sorts = {}) {
    std::vector<std::vector<std::string>> lists;
    size_t window = 0;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      // The accounting folder's master is open for reading only while its pickers show.
      if (xbase::Cursor* master = data.find("buexp")) readOnly.push_back(master->table().readOnly());
      std::vector<std::string> rows;
      for (int r = 0; r < d.model().rowCount(); ++r)
        rows.push_back(runtime::rtrim(d.model().data(d.model().index(r, 0)).toString().toStdString()));
      lists.push_back(rows);
      if (window < sorts.size()) {
        QTest::mouseClick(d.sortButton(sorts[window++]), Qt::LeftButton);
        return 0;
      }
      if (row < 0)
        QTest::keyClick(d.list(), Qt::Key_Escape);
      else
        doubleClick(d, row);
      return 0;
    };
    lookupSet.dispatch("poppaytp", "dwsfmast.regact", ctx);
    return lists;
  }
  using Lists = std::vector<std::vector<std::string>>;
  std::vector<bool> readOnly;
};

TEST_F(AccountingFolder, TheFolderNamedListsEveryAccountOfItsMasterAndClosesItAgain) {
  // Named relative to the current folder (the site's), which keeps the 45 characters ample.
  for (const char* spelt : {"ACCT", "ACCT\\", "acct/"}) {
    filesel(spelt);
    opened.clear();
    EXPECT_EQ(lookup(1), (Lists{{"500", "700"}})) << spelt;
    EXPECT_EQ(opened, std::vector<std::string>{"getbuex2"});
    EXPECT_EQ(get("dwsfmast.regact"), "700");
    EXPECT_FALSE(data.used("buexp"));
  }
  EXPECT_EQ(readOnly, std::vector<bool>(3, true));
  // Description then Account: getbuex3 in description order, then getbuex2 again; Esc writes nothing.
  data.get("dwsfmast").replace("regact", text(""));
  opened.clear();
  EXPECT_EQ(lookup(-1, {0, 2}), (Lists{{"500", "700"}, {"ALPHA", "ZINC"}, {"500", "700"}}));
  EXPECT_EQ(opened, (std::vector<std::string>{"getbuex2", "getbuex3", "getbuex2"}));
  EXPECT_EQ(get("dwsfmast.regact"), "");
  EXPECT_FALSE(data.used("buexp"));
  EXPECT_TRUE(site.notifier.messages().empty());
}

TEST_F(AccountingFolder, AFolderNotThereOrClimbingOutListsTheDataLocationsActiveAccounts) {
  for (const char* folder : {"ACCT\\MISSING", "DATA\\..\\ACCT", "..\\ACCT"}) {
    filesel(folder);
    opened.clear();
    EXPECT_EQ(lookup(0), (Lists{{"100"}})) << folder;
    EXPECT_EQ(opened, std::vector<std::string>{"getbuexp"});
    EXPECT_EQ(get("dwsfmast.regact"), "100");
  }
}

TEST_F(AccountingFolder, ABlankFolderIsTheDataLocation) {
  filesel("");
  EXPECT_EQ(lookup(1), (Lists{{"100", "300"}}));
  EXPECT_EQ(opened, std::vector<std::string>{"getbuex2"});
  EXPECT_EQ(get("dwsfmast.regact"), "300");
  // No rows at all reads as blank.
  site.table("acctloc", {});
  opened.clear();
  lookup(-1);
  EXPECT_EQ(opened, std::vector<std::string>{"getbuex2"});
}

TEST_F(AccountingFolder, NoAccountMasterAnywhereSaysSo) {
  filesel("ACCT\\MISSING");
  for (const char* ext : {".dbf", ".cdx"}) QFile::remove(QString::fromStdString(site.data() + "/buexp" + ext));
  EXPECT_EQ(lookup(0), Lists{});
  EXPECT_TRUE(site.notifier.sawText(resources::kAccountingLocationWrong));
  EXPECT_EQ(get("dwsfmast.regact"), "");
  EXPECT_FALSE(anyPending());
}

}  // namespace
