// The progress window `TInstF3`: it carries out the whole installation while it is shown.
//
// The install action of the main window places it under the main window and shows it
// modally; its activation handler `FormShow` then runs the installation to its end:
// extraction of every data volume into the staging folder, placement of each file as soon
// as it is out, and either the completion (shell integration, uninstall list, report,
// follow-up program) or the rollback. Both end the application; the window refuses every
// close request.
//
// The code behind the window is split by job: the design (mainstu3.cpp), the run and the
// rollback (run.cpp), placement (placement.cpp), shell integration and the uninstall list
// (shell.cpp), and the completion (completion.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/unzipper.h"
#include "engine/journal.h"
#include "engine/runfailure.h"
#include "engine/runplan.h"
#include "toolkit/forms.h"

namespace engine {

// The number (from 1) of the volume being extracted; 0 until the first volume starts.
extern int32_t CurrentVolume;

class TInstF3 : public toolkit::TForm {
 public:
  explicit TInstF3(toolkit::TComponent* owner);

  // ---- Controls ----
  toolkit::TPanel* Panel1;
  toolkit::TLabel* Label1;  // the status line
  toolkit::TProgressBar* ProgressBar1;
  archive::TUnZipper* UnZipper1;

  // ---- Event handlers ----
  // The activation event: the whole run, once; a second activation returns at once.
  void FormShow(toolkit::TObject* sender);
  void FormCloseQuery(toolkit::TObject* sender, bool& canClose);
  void UnZipper1TotalPercentDone(archive::TUnZipper& sender, int percent);
  void UnZipper1EndUnZip(archive::TUnZipper& sender, int fileIndex, const std::string& fName);
  // A member that does not extract (skipped, refused, a CRC or password failure) ends the
  // volume, and so the run, in the rollback.
  void UnZipper1SkippingFile(archive::TUnZipper& sender, archive::TSkipReason reason,
                             const std::string& fName, int fileIndex);
  void UnZipper1BadCRC(archive::TUnZipper& sender, uint32_t calcCrc, uint32_t storedCrc,
                       int fileIndex);
  void UnZipper1BadPassword(archive::TUnZipper& sender, int fileIndex, std::string& newPassword);

  // A run is going on (from the activation until it has ended).
  bool Running() const { return running_; }

  // ---- What the install action hands over ----
  // The run's folders and plan, made by the checks before any change (runchecks.h); a run
  // started without them makes them itself.
  RunFolders Folders;
  RunPlan Plan;
  bool InstallDirMade = false;  // the install action made the installation folder

  // ---- The run (run.cpp) ----
  // Everything before the first volume: placeholders, the plan (when none was handed over),
  // the journal, the run's folders, the self copy, the uninstall list's first lines.
  // ERunFailed when the run cannot start. Public for tests that place files by hand.
  void PrepareRun();
  // The failure path: everything the journal says the run changed is undone (the recovery
  // of a run that cannot go on), then the message naming the cause, then the end.
  void RollBack(const RunFailure& failure);

  // ---- Placement (placement.cpp) ----
  // Places one member staged by hand at its path under the staging folder (such as
  // "ZIdid1O\readme.txt" or "SYSTEM\x.dll"), announcing it in the journal first when its
  // volume did not. ERunFailed when the run cannot go on.
  void PlaceFile(const std::string& path);

  // ---- Shell integration and the uninstall list (shell.cpp) ----
  void RegisterFileTypes();
  void CreateProgramGroup();
  void CreateShortcuts();
  // Writes (or merges into) InstallDir\UNINST\UninstallLogName, replacing the earlier list
  // in one step: the run's commit. ERunFailed when it cannot.
  void WriteUninstallListFile();

  // ---- Completion (completion.cpp) ----
  void FinishInstallation();

  // ---- Fields of one run ----
  std::vector<std::string> UninstallList;  // header line, extras, placed files, shortcuts
  std::string NotUpdatedFiles;             // report: ordinary files not placed
  std::string NotCreatedFiles;             // report: files that are missing afterwards
  std::string NotCreatedLinks;             // report: shortcuts not created
  std::string NotRecordedFiles;            // report: paths the uninstall list cannot name
  std::string GroupError;                  // report: the program group not created
  bool Completed = false;                  // the uninstall data has been written
  // Where the component extracts: Folders.stagingDir.
  std::string StageDir;
  // Files of replaced programs that were running: deleted at the next start of Windows.
  std::vector<std::string> DeletedAtReboot;

 private:
  // run.cpp
  void ExpandPlaceholders();
  void StartJournal();
  void FlushJournal();
  void CreateRunFolders();
  void CopySelf();
  void ExtractVolume(int volume);
  // placement.cpp
  void PlaceSelfCopy();
  // Places the file staged at `source` as the member of path `path`.
  void PlaceOne(const std::string& path, bool ownFile, const std::string& source);
  void Announce(const std::vector<PlannedMember>& members);
  bool AnnounceFolder(const std::string& root, const std::string& folder);
  void PlaceMember(const PlannedMember& member, const std::string& source);
  bool PlaceSystemFile(const PlannedMember& member, const std::string& source);
  bool PlaceInstallFile(const PlannedMember& member, const std::string& source, bool look);
  void CreateTargetFolder(const std::string& root, const std::string& folder);
  void DropStaged(const std::string& source);
  std::string BackupPlace(const std::string& path);
  bool Retrying(const std::string& target, const std::function<platform::FsError()>& attempt);
  // shell.cpp
  std::string UninstallListFile() const;
  void AnnounceShell();
  std::vector<std::string> RecordableLines(const std::vector<std::string>& lines);
  // completion.cpp
  void FinishCommittedRun();
  // run.cpp: ends the run with the failure (ERunFailed); a full disk or a path too long is
  // named as such whatever `cause` says.
  [[noreturn]] void Fail(RunFailure::Cause cause, const std::string& path, platform::FsError error);

  bool runStarted_ = false;
  bool running_ = false;
  int membersPlaced_ = 0;  // end-of-member events of the current volume
  std::unique_ptr<JournalWriter> journal_;
  std::string backupDir_;        // made on the first replacement
  bool backupDirTried_ = false;  // ... tried once per run
  platform::FsError retryError_ = platform::FsError::None;  // why Retrying gave up
  std::unordered_set<std::string> placedTargets_;     // upper-case paths this run placed
  // Upper-case targets in the journal: whether a file was there when they were announced.
  std::unordered_map<std::string, bool> announcedTargets_;
  std::unordered_set<std::string> announcedFolders_;  // upper-case folders the run makes
  std::unordered_set<std::string> checkedFolders_;    // upper-case folders found link-free
  std::unordered_set<std::string> existingFolders_;   // upper-case target folders made or found
};

// The instance, created at start-up and owned by the application.
extern TInstF3* InstF3;

}  // namespace engine
