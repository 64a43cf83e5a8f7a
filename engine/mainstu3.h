// The progress window `TInstF3`: it carries out the whole installation while it is shown.
//
// The install action of the main window places it under the main window and shows it
// modally; its activation handler `FormShow` then runs the installation to its end:
// extraction of every data volume into the staging folder, placement of each file as soon
// as it is out, and either the completion (shell integration, uninstall list, report,
// follow-up program) or the rollback. Both end the application; the window refuses every
// close request.
#pragma once

#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "toolkit/forms.h"

namespace engine {

class TInstF3 : public toolkit::TForm {
 public:
  explicit TInstF3(toolkit::TComponent* owner);

  // ---- Controls ----
  toolkit::TPanel* Panel1;
  toolkit::TLabel* Label1;  // the status line
  toolkit::TProgressBar* ProgressBar1;
  archive::TUnZipper* UnZipper1;

  // ---- Event handlers ----
  void FormShow(toolkit::TObject* sender);  // the activation event: the whole run
  void FormCloseQuery(toolkit::TObject* sender, bool& canClose);
  void UnZipper1TotalPercentDone(archive::TUnZipper& sender, int percent);
  void UnZipper1EndUnZip(archive::TUnZipper& sender, int fileIndex, const std::string& fName);

  // ---- Fields of one run ----
  std::vector<std::string> UninstallList;  // header line, extras, placed files, shortcuts
  std::string NotUpdatedFiles;             // report: ordinary files not placed
  std::string NotCreatedFiles;             // report: preserved files not created
  std::string NotCreatedLinks;             // report: shortcuts not created
  std::string GroupError;                  // report: the program group not created
  bool Completed = false;                  // the uninstall data has been written
};

// The instance, created at start-up and owned by the application.
extern TInstF3* InstF3;

}  // namespace engine
