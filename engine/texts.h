// The texts the installation shows: the boxes of the run, of the checks before it and of the
// recovery of an interrupted run, in the program's Russian voice. One table, so that every
// text of the setup can be read and changed in one place; the README lists them.
//
// The product is named as the messages name it: ProductNounGen + " " + ProductName
// ("задачника ZI did 1O").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace engine {

// ---- The run ----

// The box asking to close the program that holds a file open ("Повтор" / "Далее").
std::string RetryBoxText(std::string_view target);
// The rollback's message for damaged, unreadable or missing data, naming volume `volume`.
std::string RollBackText(int volume);
// The report's sentence for a program group that could not be made.
std::string GroupErrorText();
// The report's paragraph heading for files and shortcuts the uninstall list cannot name.
std::string NotRecordedHeading();

// ---- Why a run cannot go on (the run is rolled back, or does not start) ----

// The drive lacks room: `drive` such as "C:", megabytes needed and free.
std::string DiskFullText(std::string_view drive, uint64_t neededMB, uint64_t freeMB);
// The installation folder is too long for the paths the run will make.
std::string FolderTooLongText(std::string_view folder);
// A path the run would make is longer than Windows allows.
std::string PathTooLongText(std::string_view path);
// Volume `volume` holds a member the setup refuses to place.
std::string MemberRefusedText(int volume, std::string_view member);
// A folder or file the run needs cannot be made or written, with the system's reason.
std::string CannotMakeFolderText(std::string_view folder, platform::FsError error);
std::string CannotWriteFileText(std::string_view file, platform::FsError error);
// The uninstall list could not be written at the end of the run.
std::string CompletionFailedText(std::string_view file, platform::FsError error);
// The system's reason, in words: "отказано в доступе", "недостаточно места на диске", ...
std::string FsErrorReason(platform::FsError error);

// ---- The command line ----

// /DIR names a folder that is not a full path with its drive (or a network path).
std::string DirNotFullPathText(std::string_view folder);

// ---- One setup at a time, and an interrupted run ----

std::string AnotherSetupRunningText();
std::string RecoveredText();        // an unfinished run was undone
std::string RolledForwardText();    // an unfinished run had committed and was finished
// An unfinished run could not be undone or finished; `paths` are what stayed wrong.
std::string RecoveryFailedText(const std::vector<std::string>& paths);
// An unfinished run's journal was written by a setup that this one does not understand.
std::string UnknownJournalText(std::string_view journal);
// Added to the recovery's text when the journal was damaged: only what it proved was undone.
std::string DamagedJournalNote();
// The reason given to Windows for refusing to end the session during a run.
std::string SessionEndReason();

}  // namespace engine
