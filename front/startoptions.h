// How the setup was started: what its command line asks of start-up, the main window and the
// install action. The program entry fills it from the switches; without any, it is the
// default and the setup behaves as it always has. A switch wins over the settings file.
#pragma once

#include <optional>
#include <string>

namespace front {

struct StartOptions {
  enum class Silence {
    None,        // the main window, as always
    Silent,      // /SILENT: no main or environment window, the progress window shown
    VerySilent,  // /VERYSILENT: no window at all
  };
  Silence silence = Silence::None;
  // /DIR as given: %PROGRAMFILESDIR% is expanded as in the settings file, and a folder that
  // is not a full path is refused.
  std::optional<std::string> installDir;
  // /ALLUSERS: the program group and the desktop shortcut go to the common folders (also
  // when the program runs as the system account, whatever this says).
  bool allUsers = false;

  bool Silent() const { return silence != Silence::None; }
};

}  // namespace front
