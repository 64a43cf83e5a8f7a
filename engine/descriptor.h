// The installation descriptor: the one process-wide record that tells the setup what to
// install and how, read by the front end and the engine alike.
//
// Four groups of fields: the compiled-in descriptor of the product (assigned at start-up
// from the product's data file, front/product.cpp), the folders found at start-up, the
// values of the settings file, and the run-time state (installation folder, skip list,
// created folders). Strings are UTF-8 (the product's Russian texts are Windows-1251 text
// where they reach the disk). Folder values are absolute Windows paths without a trailing
// backslash; a drive root is two characters such as "C:".
//
// Tables have a fixed capacity and a separate count: only entries below the count take
// effect, and every index is checked against the capacity (ERangeError outside it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"

namespace engine {

// A table of fixed capacity, indexed from 0. An index outside 0..Capacity-1 raises the
// range error instead of touching memory; the count of used entries is kept beside it.
template <class T, int Capacity>
class TTable {
 public:
  static constexpr int kCapacity = Capacity;
  T& operator[](int index) { return items_[Checked(index)]; }
  const T& operator[](int index) const { return items_[Checked(index)]; }

 private:
  static int Checked(int index) {
    if (index < 0 || index >= Capacity)
      throw platform::ERangeError("Range check error: index " + std::to_string(index) +
                                  " outside 0.." + std::to_string(Capacity - 1));
    return index;
  }
  T items_[Capacity] = {};
};

// One shortcut: the file it points to (made only when that file exists), its arguments and
// working folder, the folder the shortcut file is created in (it must exist), and the
// shortcut's file name without ".lnk".
struct TLink {
  std::string Target;
  std::string Arguments;
  std::string WorkDir;
  std::string Folder;
  std::string Name;
};

// One file-type association: the extension without its dot (also the file-type key's
// name), the folder and file name of the program that opens such files, the file type's
// description and the icon's index inside that program.
struct TFileExt {
  std::string Extension;
  std::string Folder;
  std::string ProgramName;
  std::string Description;
  int32_t IconIndex = 0;
};

// The placeholders. Matching ignores letter case ("%InstallDir%" is "%INSTALLDIR%").
inline constexpr std::string_view kProgramFilesDirPlaceholder = "%PROGRAMFILESDIR%";
inline constexpr std::string_view kInstallDirPlaceholder = "%INSTALLDIR%";
inline constexpr std::string_view kStartDirPlaceholder = "%STARTDIR%";

struct SetupDescriptor {
  // ---- Folders found at start-up ----
  std::string SourceDir;        // folder of the running setup program
  std::string ProgramFilesDir;  // Program Files; empty only when no drive C..Z exists
  std::string SystemDir;        // the Windows system folder
  std::string ProgramsDir;      // the user's Start-menu Programs folder; may be empty
  std::string DesktopDir;       // the user's desktop folder; may be empty
  std::string ArchiveName;      // file name of the first volume: the program's name, ".dat"

  // ---- Run-time state ----
  std::string InstallDir;  // the chosen installation folder, the value of %INSTALLDIR%
  // Upper-case names of top-level archive folders whose members are not placed. Created
  // when the installation starts, freed when the main window closes; absent before.
  std::unique_ptr<std::vector<std::string>> SkipList;
  TTable<std::string, 101> CreatedDirs;  // folders created for the installation
  int32_t CreatedDirCount = 0;

  // ---- Compiled-in descriptor ----
  std::string CompanyName;     // the maker: the setup's registry key and lock carry it
  std::string ProductName;     // short product name for messages and captions
  std::string ProductNoun;     // product noun, nominative case
  std::string ProductNounGen;  // product noun, genitive case
  std::string ProductVersion;  // version shown in the main window
  std::string InstallCaption;  // "Установка " + ProductName: prefix of the progress texts
  std::string GroupSubdir;     // "\" + the program group's name, below ProgramsDir
  std::string PrevVersionDir;  // if set and present, the installation is refused ...
  std::string PrevVersionNotice;           // ... with this warning
  TTable<std::string, 101> RequiredFiles;  // relative to the installation folder; must exist
  int32_t RequiredFileCount = 0;
  std::string RequiredFilesNotice;          // error text for a missing required file; %INSTALLDIR%
  int32_t VolumeCount = 0;                  // number of archive volumes (at least 1 once assigned)
  TTable<std::string, 101> PreservedFiles;  // archive paths never overwritten when present
  int32_t PreservedFileCount = 0;
  std::string SelfCopyName;  // if set, a copy of the setup program under this name
  TTable<TLink, 51> Links;
  int32_t LinkCount = 0;
  TTable<TFileExt, 21> FileExts;
  int32_t FileExtCount = 0;
  std::string UninstallLogName;             // file name of the uninstall list in InstallDir\UNINST
  std::string UninstallTitle;               // the uninstaller's window title
  std::string UninstallQuestion;            // its confirmation question
  std::string UninstallDone;                // its text after a complete removal
  std::string UninstallPartial;             // its text when some files stayed
  TTable<std::string, 51> UninstallExtras;  // further paths for the uninstall list
  int32_t UninstallExtraCount = 0;
  std::string SetupProgram;          // run after a successful installation; placeholders
  std::string SetupParams;           // its parameters; replaced by ParamsSetting when that is set
  std::string SetupWorkDir;          // its working folder; placeholders
  std::string SetupNotice;           // added to the report when the follow-up program will run
  int32_t EnvCount = 0;              // environments offered (0: no environment handling)
  TTable<std::string, 21> EnvNames;  // display names, one line each in the environment window
  TTable<std::string, 21> EnvIds;    // top-level archive folders / base product subfolders
  std::string EnvDialogCaption;
  std::string EnvDialogPrompt;
  int32_t EnvDialogExtraHeight = 0;  // pixels given to the environment list
  bool EnvListLocked = false;        // the OK button stays enabled whatever is ticked
  bool EnvAutoDetect = false;        // tick the environments whose folder exists
  // The password of the data volumes (traditional encryption), held by the program.
  std::string ArchivePassword;

  // ---- Settings file ----
  std::string InstallDirSetting;        // [Main] InstallDir
  bool AutoRunSetting = false;          // [Main] AutoRun
  bool SelectDialogSetting = false;     // [Main] SelectDialog
  bool FinalMessageSetting = false;     // [Main] FinalMessage
  bool StartMenuSetting = false;        // [Links] StartMenu
  bool DesktopSetting = false;          // [Links] Desktop
  bool RunSetting = false;              // [Setup] Run
  std::string ParamsSetting;            // [Setup] Params
  TTable<std::string, 21> ExcludeDirs;  // [ExcludeDir] 1..20
  int32_t ExcludeDirCount = 0;

  // ---- Command line (a switch wins over the settings file) ----
  // /SILENT or /VERYSILENT: nobody is meant to watch, so the run's report goes to the
  // installation log instead of a box, and the follow-up program (an interactive one) is
  // not started.
  bool SilentSetting = false;
};

// The single instance. It lives for the whole process.
extern SetupDescriptor Descriptor;

// Back to the state of program start: every string empty, every count 0, every flag
// false, no skip list (tests run many setups in one process).
void ResetDescriptor();

// The text appended to ArchiveName for volume n (from 1): empty for the first volume, else n
// in decimal, so the volumes of setup.exe are setup.dat, setup.dat2, setup.dat3, ...
std::string VolumeSuffix(int32_t volume);

// ---- Placeholder expansion ----

// Replaces every occurrence of `placeholder` in `text`, found without regard to letter
// case (ASCII upper-casing, so positions stay), by `value`; inserted text is not searched
// again and the letters outside the placeholder keep their case.
std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value);
// Every "%INSTALLDIR%" by Descriptor.InstallDir. A text that is the placeholder alone gets
// a drive root such as "D:" with its backslash ("D:\"): "D:" alone would name the current
// folder of drive D, not its root (a working folder, a created folder).
std::string ExpandInstallDir(std::string_view text);
// Every "%STARTDIR%" by Descriptor.SourceDir; a drive root such as "D:" is inserted with
// its backslash ("D:\").
std::string ExpandStartDir(std::string_view text);

}  // namespace engine
