// The setup program: the same run for every entry of it.
#pragma once

namespace app {

// Creates the main window for this program's own path and this build's product (its
// creation step is the whole start-up), runs the message loop until the program is told to
// end, and returns the run's outcome as the exit code.
int RunSetup();

}  // namespace app
