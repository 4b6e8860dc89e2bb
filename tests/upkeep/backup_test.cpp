// Backup and restore of the data location through PDATA.ZIP.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "upkeep/backup.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using formtest::text;

// Reads in binary mode so that memo and index files compare exactly. A file that cannot be opened
// gives an empty string, not a failure.
std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A site with two tables, one of them with a memo value, and a backup folder inside the site's
// temporary folder. The base class is built first, so that temporary folder already has a path
// when bak is set from it.
struct BackupSite : formtest::Site {
  std::string bak = dir.path() + "/backup/";
  BackupSite() {
    fs::create_directories(bak);
    // The trailing slash of bak matters: PDATA.ZIP is joined to the stored folder with nothing in
    // between.
    session.setText("cfbakdrv", bak);
    table("rdclass", {{{"class", text("GRAVEL")}, {"desc", text("Gravel road")}, {"notes", text("a memo")}}});
    table("projtype", {{{"type", text("PAVE")}}});
  }
  // Keyed by name as stored, so comparing two snapshots catches a file added, removed or renamed
  // as well as one whose bytes changed. It looks only at the top level of the data location.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> m;
    for (auto& e : fs::directory_iterator(data())) m[e.path().filename().string()] = bytes(e.path());
    return m;
  }
};

TEST(Backup, ArchiveNameFollowsTheFolderAsStored) {
  EXPECT_EQ(upkeep::backupArchive("A:"), "A:PDATA.ZIP");
  EXPECT_EQ(upkeep::backupArchive("C:\\BACK\\"), "C:/BACK/PDATA.ZIP");
  EXPECT_EQ(upkeep::backupArchive("/media/usb/"), "/media/usb/PDATA.ZIP");
}

TEST(Backup, RoundTripRestoresEveryFileByteForByte) {
  BackupSite s;
  auto before = s.snapshot();
  // Two tables with an index each and one memo file come to five, so the comparison at the end
  // covers every kind.
  ASSERT_GE(before.size(), 5u);  // tables, memo and index files

  upkeep::DataBackForm back(s.env());
  EXPECT_EQ(back.windowTitle(), "Back Up Data");
  back.continueButton->click();
  ASSERT_TRUE(fs::exists(s.bak + "PDATA.ZIP")) << testing::PrintToString(s.notifier.texts());
  EXPECT_TRUE(s.notifier.sawText("Backing Up Data Files - Please do not interrupt"));

  // Change and add data after the backup, then restore.
  {
    // The block closes this table before the restore, which refuses to run while a table of the
    // data location is open.
    auto t = s.other("rdclass");
    t->replace(1, t->fieldIndex("desc"), text("Changed"));
  }
  s.notifier.clear();
  s.notifier.answers = {runtime::Answer::Yes};
  upkeep::DataRestForm rest(s.env());
  EXPECT_TRUE(rest.run());
  EXPECT_TRUE(s.notifier.sawText("Restoring Data Files - Please do not interrupt"));
  EXPECT_EQ(s.snapshot(), before);
}

TEST(Restore, RefusesAnArchiveThatReachesOutside) {
  BackupSite s;
  auto before = s.snapshot();
  std::string archive = s.bak + "PDATA.ZIP";
  // The ordinary entry comes first, so a restore that wrote entries as it met them would already
  // have replaced rdclass.dbf with a single x, and the snapshot below would show it.
  std::string cmd = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'w'); "
                    "z.writestr('rdclass.dbf','x'); z.writestr('../x','escaped'); z.close()\" '" + archive + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  upkeep::ArchiveResult r = upkeep::restoreData(archive, s.data());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("\"../x\""), std::string::npos) << r.message;
  EXPECT_EQ(s.snapshot(), before);
  EXPECT_FALSE(fs::exists(s.dir.path() + "/x"));
}

// Links, devices and folders in an archive refuse the whole of it, whatever precedes them.
TEST(Restore, RefusesEntriesThatAreNotOrdinaryFiles) {
  struct Case {
    const char* name;
    const char* mode;  // Unix mode stored in the entry's attributes, or DOS attributes
    // False stores mode in the upper 16 bits of the external attributes, where Unix modes live;
    // true marks the entry as made under DOS and stores mode in the low bits, unshifted.
    bool dos;
  };
  const Case cases[] = {
      {"moptab.dbf", "0o120777", false},  // a symbolic link to /etc/hostname
      {"town.dbf", "0o020644", false},    // a character device
      {"paytab.dbf", "0o010644", false},  // a pipe
      {"raw.dbf", "0o040755", false},     // a folder without a trailing slash
      {"bucds.dbf", "0x10", true},        // a folder by its DOS attribute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackupSite s;
    auto before = s.snapshot();
    std::string archive = s.bak + "PDATA.ZIP";
    std::string cmd = std::string("python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'w'); "
                                  "z.writestr('rdclass.dbf','x'); i=zipfile.ZipInfo('") +
                      c.name + "'); " + (c.dos ? "i.create_system=0; i.external_attr=" : "i.external_attr=") +
                      c.mode + (c.dos ? "" : "<<16") + "; z.writestr(i,'/etc/hostname'); z.close()\" '" +
                      archive + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    upkeep::ArchiveResult r = upkeep::restoreData(archive, s.data());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "The backup " + archive + " holds the entry \"" + c.name +
                             "\", which is not an ordinary file; nothing was restored.");
    EXPECT_EQ(s.snapshot(), before);
  }

  // A folder in the data location where the archive has a file is refused before anything moves.
  BackupSite s;
  // A real backup is the base, and the entry is then appended to it with mode 'a', so the folder
  // is the only thing in the way.
  ASSERT_TRUE(upkeep::backupData(s.data(), s.bak + "PDATA.ZIP").ok);
  // Upper case here and lower case in the archive: the two names have to be matched without regard
  // to case, and the message gives the name on disk.
  fs::create_directory(s.data() + "/PROJTYPE.FPT");
  auto before = s.snapshot();
  std::string cmd = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'a'); "
                    "z.writestr('projtype.fpt','memo'); z.close()\" '" + s.bak + "PDATA.ZIP'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  upkeep::ArchiveResult r = upkeep::restoreData(s.bak + "PDATA.ZIP", s.data());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The data location holds a folder named PROJTYPE.FPT, where the backup has a file; "
                       "nothing was restored.");
  EXPECT_EQ(s.snapshot(), before);
}

TEST(Restore, RefusesWhileATableIsOpenAndAsksFirst) {
  BackupSite s;
  ASSERT_TRUE(upkeep::backupData(s.data(), s.bak + "PDATA.ZIP").ok);
  auto before = s.snapshot();
  {
    auto held = s.other("projtype");
    upkeep::ArchiveResult r = upkeep::restoreData(s.bak + "PDATA.ZIP", s.data());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "The table projtype.dbf is in use; nothing was restored.");
  }
  EXPECT_EQ(s.snapshot(), before);

  // No to the question restores nothing; a missing archive is reported as a failure.
  s.notifier.answers = {runtime::Answer::No};
  upkeep::DataRestForm rest(s.env());
  EXPECT_FALSE(rest.run());
  fs::remove(s.bak + "PDATA.ZIP");
  s.notifier.clear();
  // Yes gets past the question, so the false result now comes from the missing archive.
  s.notifier.answers = {runtime::Answer::Yes};
  EXPECT_FALSE(rest.run());
  EXPECT_TRUE(s.notifier.sawText("The backup " + s.bak + "PDATA.ZIP was not found."));
}

TEST(Backup, FormsOpenWithTheirTitleAndButtonsWhole) {
  BackupSite s;
  // Each form is passed as a function that makes it, and the site is captured by reference, so it
  // has to outlive both calls.
  layoutcheck::expectWhole("databack", [&] { return std::make_unique<upkeep::DataBackForm>(s.env()); });
  layoutcheck::expectWhole("datarest", [&] { return std::make_unique<upkeep::DataRestForm>(s.env()); });
}

}  // namespace
