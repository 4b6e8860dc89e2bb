/*
 * Packs the files of the data location into one zip archive and puts them back, with a small form
 * to start either job. Both directions prepare their result under a temporary name and rename it
 * into place at the end, so a failure during packing or unpacking leaves the earlier files as they
 * were. The outcome travels in an ArchiveResult: ok, a message for the user and the files handled.
 * ArchiveForm::run takes the paths from the session, calls one of the two functions and shows that
 * message.
 */
#include "upkeep/backup.h"

#include <zip.h>

#include <QKeyEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "runtime/session.h"
#include "xbase/table.h"

namespace upkeep {

namespace fs = std::filesystem;

// The folder has to bring its closing separator, since the name is appended directly: "E:\BAK\"
// gives "E:/BAK/PDATA.ZIP".
std::string backupArchive(const std::string& cfbakdrv) {
  std::string folder = cfbakdrv;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder + "PDATA.ZIP";
}

namespace {

std::string lower(std::string s) {
  // Taking each character as unsigned char matters: tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool isTableFile(const fs::path& p) { return lower(p.extension().string()) == ".dbf"; }

std::string randomSuffix() {
  std::random_device rd;
  return std::to_string(rd() % 100000000u);
}

// A plain file name: no folder part, nothing that climbs out, no device or drive.
bool plainName(const std::string& name) {
  // An empty name is refused too, which also covers entries whose name could not be read, as
  // restoreData passes those on as "".
  if (name.empty() || name == "." || name == "..") return false;
  // Backslash and colon are refused even where the file system allows them in names, so
  // "sub/A.DBF", "sub\A.DBF" and "C:A.DBF" all fail alike.
  return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

// An entry that unpacks to an ordinary file: not a link, device, pipe or folder, whichever
// system wrote the archive.
bool regularEntry(zip_t* za, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  // Attributes that cannot be read count against the entry.
  if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0) return false;
  if (opsys == ZIP_OPSYS_UNIX) {
    // Unix writers keep the file mode in the upper 16 bits: 0x81A40000 gives 0x81A4, octal 100644,
    // an ordinary file, while 0xA1FF is octal 120777, a link, and is refused.
    const mode_t mode = mode_t(attr >> 16);
    return (mode & S_IFMT) == 0 || S_ISREG(mode);  // some writers store no file type
  }
  if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS) return (attr & 0x10u) == 0;  // folder bit
  // For other systems the attributes are not interpreted and the entry is accepted on its name
  // alone.
  return true;
}

// Returns a copy of the text, because the one libzip hands out belongs to the archive and is gone
// after zip_discard.
std::string zipError(zip_t* za) { return za ? zip_strerror(za) : "the archive could not be opened"; }

// A failed zip_open gives no handle to ask, just a code, so a temporary error object is needed to
// turn it into text; its string must be copied before the fini call.
std::string openError(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

}  // namespace

ArchiveResult backupData(const std::string& dataFolder, const std::string& archive) {
  ArchiveResult r;
  std::error_code ec;
  // Made absolute so that parent_path is a real folder even when the archive is given as a bare
  // file name.
  const fs::path target = fs::absolute(archive, ec);
  if (!fs::is_directory(dataFolder, ec)) {
    r.message = "The data location " + dataFolder + " does not exist.";
    return r;
  }
  if (!fs::is_directory(target.parent_path(), ec)) {
    r.message = "The backup folder " + target.parent_path().string() + " does not exist.";
    return r;
  }
  // Lies beside the target so that the final rename stays within one file system, and an older
  // backup survives until the new one is complete.
  const fs::path temp = target.parent_path() / (".~pdata" + randomSuffix() + ".zip");
  int err = 0;
  zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) {
    r.message = "The backup " + target.string() + " could not be written: " + openError(err);
    return r;
  }
  std::vector<fs::path> files;
  // The backup folder may be the data location itself, so the previous archive and the temporary
  // one are left out. The archive is compared by file identity, which also catches a differently
  // spelled path. Subfolders are not entered.
  for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec))
    if (e.is_regular_file(ec) && !fs::equivalent(e.path(), target, ec) && e.path() != temp) files.push_back(e.path());
  // Directory order is unspecified; sorting gives the same entry order for the same set of files.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    zip_source_t* src = zip_source_file(za, p.c_str(), 0, -1);
    zip_int64_t i = src ? zip_file_add(za, p.filename().c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (i < 0) {
      // The archive takes over the source just when the add succeeds; after a failure it still
      // belongs to this function and would leak.
      if (src) zip_source_free(src);
      r.message = "The backup could not take " + p.string() + ": " + zipError(za);
      zip_discard(za);
      fs::remove(temp, ec);
      return r;
    }
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    r.files.push_back(p.filename().string());
  }
  // The files are read and compressed here, not in the loop above, so a file that cannot be read
  // may first show up at this point. A failed close leaves the handle open, hence the discard.
  if (zip_close(za) != 0) {
    r.message = "The backup " + target.string() + " could not be written: " + zipError(za);
    zip_discard(za);
    fs::remove(temp, ec);
    return r;
  }
  if (files.empty()) {
    // libzip writes no file for an empty archive.
    r.message = "The data location " + dataFolder + " holds no files to back up.";
    fs::remove(temp, ec);
    return r;
  }
  // Replaces an older archive of that name. Up to here, each early return leaves that archive in
  // place.
  fs::rename(temp, target, ec);
  if (ec) {
    r.message = "The backup " + target.string() + " could not be written: " + ec.message();
    fs::remove(temp, ec);
    return r;
  }
  r.ok = true;
  r.message = std::to_string(r.files.size()) + " data files were backed up to " + target.string() + ".";
  return r;
}

// Works in three passes: check all entries and the target folder, unpack everything into a
// subfolder, then move the files over one by one. Nothing in the data location is replaced before
// the third pass.
ArchiveResult restoreData(const std::string& archive, const std::string& dataFolder,
                          const std::function<bool(const std::string&)>& inUse) {
  ArchiveResult r;
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) {
    r.message = "The backup " + archive + " was not found.";
    return r;
  }
  if (!fs::is_directory(dataFolder, ec)) {
    r.message = "The data location " + dataFolder + " does not exist.";
    return r;
  }
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) {
    r.message = "The backup " + archive + " could not be read: " + openError(err);
    return r;
  }
  // Releases the archive on each of the many returns below. Discarding is enough, as it was opened
  // for reading and has no changes to write.
  struct Closer {
    zip_t* z;
    ~Closer() { zip_discard(z); }
  } closer{za};

  // Every entry must be an ordinary file landing in the data location itself.
  const zip_int64_t n = zip_get_num_entries(za, 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(za, zip_uint64_t(i), 0);
    std::string s = name ? name : "";
    if (!plainName(s)) {
      r.message = "The backup " + archive + " holds the entry \"" + s +
                  "\", which lies outside the data location; nothing was restored.";
      return r;
    }
    if (!regularEntry(za, zip_uint64_t(i))) {
      r.message = "The backup " + archive + " holds the entry \"" + s +
                  "\", which is not an ordinary file; nothing was restored.";
      return r;
    }
    // Either each entry is added or the function returns, so names[i] belongs to entry i; the
    // unpacking loop relies on that.
    names.push_back(s);
  }
  if (names.empty()) {
    r.message = "The backup " + archive + " holds no files; nothing was restored.";
    return r;
  }

  // No table of the data location may be open, here or in another program, and nothing the
  // archive would replace may be a folder.
  for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec)) {
    // A file cannot be renamed over a folder, and finding that out in the last pass would leave
    // the restore half done. Links to folders are not counted here.
    if (e.is_directory(ec) && !e.is_symlink(ec)) {
      const std::string f = lower(e.path().filename().string());
      if (std::any_of(names.begin(), names.end(), [&](const std::string& x) { return lower(x) == f; })) {
        r.message = "The data location holds a folder named " + e.path().filename().string() +
                    ", where the backup has a file; nothing was restored.";
        return r;
      }
    }
    // The check for use covers .dbf files; other files are replaced without asking.
    if (!e.is_regular_file(ec) || !isTableFile(e.path())) continue;
    const std::string p = e.path().string();
    // The callback is optional and is asked first; openElsewhere is then consulted for a table it
    // does not claim.
    if ((inUse && inUse(p)) || xbase::Table::openElsewhere(p)) {
      r.message = "The table " + e.path().filename().string() + " is in use; nothing was restored.";
      return r;
    }
  }

  // Unpacked into a temporary folder first.
  const fs::path stage = fs::path(dataFolder) / ("_restore" + randomSuffix());
  // Cleans up and fills in the common result. It also clears r.files, which the replacing loop
  // below has to work around.
  auto failed = [&](const std::string& why) {
    fs::remove_all(stage, ec);
    r.message = why;
    r.files.clear();
    return r;
  };
  if (!fs::create_directory(stage, ec)) return failed("The restore could not make a folder in " + dataFolder + ".");
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!zf) return failed("The backup " + archive + " could not be read: " + zipError(za));
    std::ofstream out(stage / names[size_t(i)], std::ios::binary);
    char buf[65536];
    // Declared outside the loop because its last value decides the outcome: 0 is the end of the
    // entry, a negative number a read error such as damaged data.
    zip_int64_t got;
    while ((got = zip_fread(zf, buf, sizeof buf)) > 0) out.write(buf, std::streamsize(got));
    zip_fclose(zf);
    // Closed before the test so that a write error surfacing at the final flush, on a full disk
    // for instance, is seen too.
    out.close();
    if (got < 0 || !out) return failed("The file " + names[size_t(i)] + " of " + archive + " could not be unpacked.");
  }

  // Then the files replace those of the data location (same name without regard to case).
  std::vector<fs::path> existing;
  for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec))
    if (e.is_regular_file(ec)) existing.push_back(e.path());
  for (const std::string& name : names) {
    // The archive's spelling is used for a new file. If "ITEM.DBF" exists and the archive holds
    // "item.dbf", the target becomes "ITEM.DBF", which avoids a second file on a case-sensitive
    // system.
    fs::path dest = fs::path(dataFolder) / name;
    for (const fs::path& p : existing)
      if (lower(p.filename().string()) == lower(name)) dest = p;
    fs::rename(stage / name, dest, ec);
    if (ec) {
      std::string why = "The file " + dest.string() + " could not be replaced: " + ec.message();
      // Saved and put back around failed(), which clears the list. If the third of five files
      // fails, the first two stay restored, the other three keep their old content, and the caller
      // still learns which two were done.
      std::vector<std::string> done = r.files;
      failed(why + (done.empty() ? "; nothing was restored." : "; the files before it were restored."));
      r.files = done;
      return r;
    }
    r.files.push_back(name);
  }
  // Each file has been moved out by now, so this removes an empty folder.
  fs::remove_all(stage, ec);
  r.ok = true;
  r.message = std::to_string(r.files.size()) + " data files were restored from " + archive + ".";
  return r;
}

formclasses::FormDef archiveForm(ArchiveForm::Kind kind) {
  formclasses::FormDef d;
  const bool backup = kind == ArchiveForm::Kind::Backup;
  d.name = backup ? "databack" : "datarest";
  d.caption = backup ? QStringLiteral("Back Up Data") : QStringLiteral("Restore Data");
  d.title = backup ? QStringLiteral("Please place backup media in backup drive")
                   : QStringLiteral("Please place media in drive for Restore");
  d.buttons = {{"continue", QStringLiteral("&Continue")}, {"exit", QStringLiteral("&Exit")}};
  // Both lookup keys are swallowed, as the form has no field to look anything up for.
  d.lookup = d.secondLookup = formclasses::LookupBehaviour::swallowed();
  return d;
}

ArchiveForm::ArchiveForm(const runtime::FormEnv& env, Kind kind, QWidget* parent)
    : RptForm(env, kind == Kind::Backup ? "databack" : "datarest",
              kind == Kind::Backup ? QStringLiteral("Back Up Data") : QStringLiteral("Restore Data"),
              runtime::SessionMode::Own, parent),
      kind_(kind),
      def_(archiveForm(kind)) {
  // The layout creates the buttons, so it has to run before they are fetched by name.
  formclasses::layOneColumn(this, Label1, laid_, def_);
  continueButton = laid_.button("continue");
  exitButton = laid_.button("exit");
  connect(continueButton, &QPushButton::clicked, this, [this] {
    // The choice is recorded before the work starts, and the form closes whatever run returns,
    // including after a declined restore.
    prtwhere = "Continue";
    run();
    close();
  });
  connect(exitButton, &QPushButton::clicked, this, [this] {
    prtwhere = "Exit";
    close();
  });
  finishDesign({});
}

bool ArchiveForm::keyPress(QKeyEvent* e) { return formclasses::definitionLookupKey(e, def_, laid_, {}); }

bool ArchiveForm::run() {
  runtime::Notifier& say = session().notifier();
  // Both paths are read when the job starts, not when the form opens.
  const std::string archive = backupArchive(session().text("cfbakdrv"));
  const std::string data = session().dataFolder();
  ArchiveResult r;
  if (kind_ == Kind::Backup) {
    say.wait("Backing Up Data Files - Please do not interrupt", runtime::WaitKind::Progress);
    r = backupData(data, archive);
  } else {
    // Asked before the progress text is shown, so a refusal can return at once with nothing to
    // clear.
    if (say.message("The data files in " + data + " will be replaced by those of " + archive +
                        ".\nDo you want to restore them now?",
                    env().caption, runtime::Icon::Question, runtime::Buttons::YesNo) != runtime::Answer::Yes)
      return false;
    say.wait("Restoring Data Files - Please do not interrupt", runtime::WaitKind::Progress);
    r = restoreData(archive, data, inUse);
  }
  // The progress text is taken down before the result is shown, on success and failure alike.
  say.clearWait();
  say.message(r.message, env().caption, r.ok ? runtime::Icon::Information : runtime::Icon::Stop);
  return r.ok;
}

}  // namespace upkeep
