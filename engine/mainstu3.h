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
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/unzipper.h"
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

  // ---- The run (run.cpp) ----
  // Everything before the first volume: placeholders, progress range, the run's folders
  // (an error when the folder UNINST or the staging folder cannot be made), the self copy,
  // the uninstall list's first lines. Public for tests that place files by hand.
  void PrepareRun();
  // The failure path: the message naming the volume, the run's own files deleted, replaced
  // files put back, the run's folders removed, the application ended.
  void RollBack();

  // ---- Placement (placement.cpp) ----
  // Places one extracted member (a path relative to the staging folder, such as
  // "ZIdid1O\readme.txt" or "SYSTEM\x.dll").
  void PlaceFile(const std::string& path);

  // ---- Shell integration and the uninstall list (shell.cpp) ----
  void RegisterFileTypes();
  void CreateProgramGroup();
  void CreateShortcuts();
  // Writes (or merges into) InstallDir\UNINST\UninstallLogName; an error when it cannot.
  void WriteUninstallListFile();

  // ---- Completion (completion.cpp) ----
  void FinishInstallation();

  // ---- Fields of one run ----
  std::vector<std::string> UninstallList;  // header line, extras, placed files, shortcuts
  std::string NotUpdatedFiles;             // report: ordinary files not placed
  std::string NotCreatedFiles;             // report: files that are missing afterwards
  std::string NotCreatedLinks;             // report: shortcuts not created
  std::string GroupError;                  // report: the program group not created
  bool Completed = false;                  // the uninstall data has been written
  // Where the component extracts: InstallDir\TEMP when the run made that folder, else a
  // new folder of the run's own inside it.
  std::string StageDir;

 private:
  // A file of an earlier installation moved aside before its replacement, kept until the
  // run has completed so that the rollback can put it back.
  struct Backup {
    std::string target;    // where it belongs
    std::string copy;      // where it waits, in the backup folder
    bool system = false;   // in the system folder: the rollback leaves the new file there
    bool missing = false;  // its replacement failed and it could not be put back
  };

  // run.cpp
  void ExpandPlaceholders();
  void CreateRunFolders();
  void CopySelf();
  void ExtractVolume(int volume);
  void RemoveStage();
  // placement.cpp
  void RemoveLeftStageFolders(const std::string& folder);
  void CreateTargetFolder(const std::string& folder);
  bool Replace(const std::string& path, const std::string& source, const std::string& target,
               bool system);
  std::string BackupFolder();
  bool Retrying(const std::string& target, const std::function<bool()>& attempt);
  void RemoveBackups();

  bool runStarted_ = false;
  int membersPlaced_ = 0;        // end-of-member events of the current volume
  std::string lastStageFolder_;  // the folder, relative to StageDir, of the last member placed
  std::string backupDir_;        // made on the first replacement
  std::vector<Backup> backups_;
  std::unordered_set<std::string> placedTargets_;  // upper-case paths this run placed
  std::vector<std::string> createdFiles_;          // files and shortcuts this run made
  std::vector<std::string> createdFolders_;        // folders this run made, outermost first
};

// The instance, created at start-up and owned by the application.
extern TInstF3* InstF3;

}  // namespace engine
