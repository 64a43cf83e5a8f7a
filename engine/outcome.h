// How the program ended, as its exit code: a deployment tool that starts the setup reads the
// outcome from it without anyone reading the report. One table for every way out.
#pragma once

namespace engine {

enum class RunOutcome {
  Installed = 0,              // installed without problems
  InstalledWithProblems = 1,  // installed; the report lists what could not be placed or recorded
  RolledBack = 2,             // the run failed and was rolled back
  Left = 3,                   // the user left before a run (the start value)
  CheckFailed = 4,            // an unattended run stopped at a check before any change
  RecoveryFailed = 5,         // an interrupted run could not be undone or finished
  AnotherSetupRunning = 1618, // another setup holds the machine's setup lock
  InvalidCommandLine = 1639,  // a switch that is not understood
};

// Set by the run (completion or rollback) and by the checks; the program entry returns it.
extern RunOutcome Outcome;

}  // namespace engine
