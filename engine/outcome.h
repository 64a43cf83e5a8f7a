// How the run ended, for the exit code of the program: an unattended run (automatic start)
// tells its caller the outcome without a person reading the report.
#pragma once

namespace engine {

enum class RunOutcome {
  Installed = 0,              // installed without problems
  InstalledWithProblems = 1,  // installed; the report lists files or shortcuts that failed
  RolledBack = 2,             // the run failed and was rolled back
  Left = 3,                   // the user left before installing (the start value)
};

// Set by the run (completion or rollback); the program entry returns it as the exit code.
extern RunOutcome Outcome;

}  // namespace engine
