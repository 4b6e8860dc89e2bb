// databack and datarest: the whole data location into the archive PDATA.ZIP in the backup
// folder cfbakdrv, and back. The archive is an ordinary .zip written and read with libzip.
//
// A backup writes the archive under a temporary name beside it and renames it into place only
// when it is complete. A restore accepts only archives whose every entry is a plain file name
// (none reaches outside the data location), refuses while a table it would replace is open
// here or in another program, unpacks into a temporary folder in the data location first, and
// replaces the files only when that worked.
#pragma once

#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"

namespace upkeep {

struct ArchiveResult {
  bool ok = false;
  std::string message;             // what was done, or why it failed
  std::vector<std::string> files;  // the file names packed or restored
};

// The archive of a backup folder as configured: the folder followed directly by "PDATA.ZIP"
// (backslashes read as separators).
std::string backupArchive(const std::string& cfbakdrv);

ArchiveResult backupData(const std::string& dataFolder, const std::string& archive);
// inUse(path) says whether a file of the data location is open in this program.
ArchiveResult restoreData(const std::string& archive, const std::string& dataFolder,
                          const std::function<bool(const std::string&)>& inUse = {});

// The two forms: a title label, "Continue" and "Exit". "Continue" runs, reports and closes.
class ArchiveForm : public formclasses::RptForm {
 public:
  enum class Kind { Backup, Restore };
  ArchiveForm(const runtime::FormEnv& env, Kind kind, QWidget* parent = nullptr);

  QPushButton* continueButton = nullptr;
  QPushButton* exitButton = nullptr;
  // Whether a file is open in this program (the application supplies it).
  std::function<bool(const std::string&)> inUse;

  // "Continue": true when the backup or the restore was done.
  bool run();
  bool keyPress(QKeyEvent* e) override;

 private:
  Kind kind_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
};

// The title and buttons of the two forms.
formclasses::FormDef archiveForm(ArchiveForm::Kind kind);

class DataBackForm : public ArchiveForm {
 public:
  explicit DataBackForm(const runtime::FormEnv& env, QWidget* parent = nullptr)
      : ArchiveForm(env, Kind::Backup, parent) {}
};
class DataRestForm : public ArchiveForm {
 public:
  explicit DataRestForm(const runtime::FormEnv& env, QWidget* parent = nullptr)
      : ArchiveForm(env, Kind::Restore, parent) {}
};

}  // namespace upkeep
