// The main window `TInstF1`: the product's title, the version of the data, the installation
// folder with its browse button, the buttons for the description, the licence, the
// installation and leaving.
//
// Its creation step is the setup's start-up (startup.cpp): it fills the installation
// descriptor from the folders found, the settings file and the product, checks that every
// data volume is there (a missing one ends the program before any window shows) and creates
// the other three windows. The window's own behaviour is in mainwindow.cpp, the install
// action in install.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/outcome.h"
#include "engine/recovery.h"
#include "front/product.h"
#include "front/startoptions.h"
#include "platform/platform.h"
#include "toolkit/forms.h"

namespace front {

class TInstF1 : public toolkit::TForm {
 public:
  // Builds the window and runs its creation step for the setup program at `programPath`
  // (its folder holds the volumes and the text files, its name gives the settings file and
  // the archive name) installing `product`, started as `options` say.
  TInstF1(toolkit::TComponent* owner, std::string programPath, const Product& product,
          StartOptions options = {});
  ~TInstF1() override;

  // ---- Controls, back to front ----
  toolkit::TLabel* Label2;  // the title's grey shadow
  toolkit::TLabel* Label1;  // the title
  toolkit::TLabel* Label3;  // the subtitle
  toolkit::TLabel* Label4;  // the author line
  toolkit::TBevel* Bevel1;
  toolkit::TLabel* Label5;  // the folder prompt
  toolkit::TBevel* Bevel2;
  toolkit::TLabel* Label6;    // the version line
  toolkit::TEdit* Edit1;      // the installation folder
  toolkit::TButton* Button1;  // "Обзор..."
  toolkit::TButton* Button2;  // the description (tag 1)
  toolkit::TButton* Button3;  // the licence (tag 2)
  toolkit::TButton* Button4;  // "Установка"
  toolkit::TButton* Button5;  // "Выход"
  toolkit::TTimer* Timer1;    // the automatic start

  // ---- Event handlers ----
  void FormCreate();  // start-up: the descriptor, the texts, the other windows
  void FormShow(toolkit::TObject* sender);
  void FormKeyPress(toolkit::TObject* sender, char32_t& key);
  void FormKeyDown(toolkit::TObject* sender, uint16_t& key, unsigned shift);
  void FormCloseQuery(toolkit::TObject* sender, bool& canClose);
  void FormClose(toolkit::TObject* sender, toolkit::TCloseAction& action);
  void Timer1Timer(toolkit::TObject* sender);
  void Button1Click(toolkit::TObject* sender);  // the folder browser
  void Button2Click(toolkit::TObject* sender);  // description and licence: the tag decides
  void Button4Click(toolkit::TObject* sender);  // the install action
  void Button5Click(toolkit::TObject* sender);

  // Reads the settings file into the descriptor's settings fields.
  void ReadSettings();

 private:
  // The parts of the creation step.
  bool CheckVolumes();
  void SetVersionLine();
  void PrepareEnvironmentWindow();
  // A warning about the settings file (the values concerned keep their defaults).
  void SettingsWarning(const std::string& what);
  // The switches over the settings file; false when /DIR was refused in a run that nobody
  // watches (the program ends).
  bool ApplyStartOptions();
  // The settings in force and the folders found, for the installation log.
  void LogSettings(const std::string& settingsFile) const;
  void LogFolders() const;
  // An information box; a silent run shows none, and the text goes to the log alone.
  void Inform(const std::string& text);
  // Start-up before everything else: one setup at a time, and the run that was stopped.
  bool TakeSetupLock();
  // The box for a recovered run; false (the program ends with its code) when it failed.
  bool ReportRecovery(const engine::RecoveryResult& result);
  // A journal left in the chosen folder without its registry value; false when it could
  // not be recovered (the program ends).
  bool RecoverLeftJournal();
  // Ends the program before the main window is shown, with `outcome` as the exit code.
  void EndNow(engine::RunOutcome outcome);

  std::string programPath_;
  std::unique_ptr<platform::MachineLock> setupLock_;
  const Product product_;  // what start-up assigns
  const StartOptions options_;
};

// The instance, created by the program entry.
extern TInstF1* InstF1;

// If `programFilesDir` is empty, sets it to the first "Program Files" folder found at the
// root of the drives C to Z; otherwise leaves it alone.
void FindProgramFilesOnDrives(std::string& programFilesDir);

// A settings flag: a decimal integer, or a hexadecimal one written "0x..." (at least three
// characters); 0 is false, any other integer true. nullopt for a text that is no integer.
std::optional<bool> ParseFlag(const std::string& value);

// The installation folder that the text of the folder field names: blanks around it
// trimmed, made absolute by the system's full-path rules, one trailing backslash dropped
// (a drive root stays "C:"). An empty text gives "". nullopt for a text that cannot name a
// folder to install into: a device name, a name the system cannot make absolute, or a
// folder too long to hold the installation.
std::optional<std::string> InstallFolderFromText(const std::string& text);

// True when a file can be created in `folder` ("$$tfile$.tmp", truncated if it is there,
// then closed and deleted; failures of those two are not reported).
bool IsFolderWritable(const std::string& folder);

// The date of a file's last write in local time as "dd.mm.yyyy", or nullopt when the time
// cannot be read or lies outside the DOS date range (1980-2107).
std::optional<std::string> FileDateText(const std::string& path);

}  // namespace front
