// Undoing or finishing a run from its journal: the rollback of a run that fails, and the
// recovery at start-up of a run that was stopped (a killed process, a machine that lost
// power). Both are the same steps read from the journal, and every step is safe to redo, so
// a recovery that is itself stopped is simply run again.
//
// A run that had not committed (its uninstall list not yet in place) is undone: the files it
// placed go, the files it replaced come back from their backups, its shortcuts, file-type
// keys and folders go, and its staging and backup folders are removed. System files it
// placed stay, as after any failed run: they are shared components placed only when newer.
// A run that had committed is finished: its backups and staging folder are removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/journal.h"

namespace engine {

struct RecoveryResult {
  enum class Outcome {
    RolledBack,      // undone
    RolledForward,   // it had committed: finished
    Failed,          // something could not be put back or removed: the journal stays
    UnknownVersion,  // a journal this setup does not understand: left alone
  };
  Outcome outcome = Outcome::RolledBack;
  bool damagedJournal = false;               // only the records before the damage were used
  std::vector<std::string> failedPaths;      // what could not be put back or removed
  std::vector<std::string> deletedAtReboot;  // backups in use, deleted at the next start
};

// Whether the journal's run had committed: its uninstall list took its place and the run was
// not being undone.
bool IsCommitted(const std::vector<JournalRecord>& records);

// Undoes (or, committed, finishes) the run of the journal at `journalPath` and deletes the
// journal once everything is done.
RecoveryResult RecoverRun(const std::string& journalPath);

// Start-up: the unfinished run that the registry value PendingRun names, if there is one.
// The value is deleted with its journal; a value whose journal is gone is deleted without
// anything else done (nullopt).
std::optional<RecoveryResult> RecoverUnfinishedRun();

// Hexadecimal text of bytes and back (the journal keeps shortcuts' earlier bytes so).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex);

}  // namespace engine
