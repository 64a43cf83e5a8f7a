// The engine's scenario fixture: a machine of its own for each test (natively a fresh POSIX
// sandbox as drive C:, under Wine a fresh folder on the prefix's drive), the base product
// installed in "Program Files\LM4", the descriptor set up as start-up and the install
// action would set it (this build's product values, the settings' defaults, the folders of
// the machine), the data volumes made by make_volumes.sh beside a stand-in setup program,
// and the progress window shown modally as the install action shows it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/mainstu3.h"

namespace engine_test {

// ---- Files ----

void WriteFile(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadFile(const std::string& path);

// What a folder holds, by relative path: folders, file contents, read-only, times.
struct Entry {
  bool folder = false;
  std::string bytes;
  bool readOnly = false;
  int64_t time = 0;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;
Tree Snapshot(const std::string& folder);
// The relative paths of a snapshot, for readable failure messages.
std::vector<std::string> Paths(const Tree& tree);

// The folder of the volumes that make_volumes.sh made at build time.
std::string VolumesDir();
// The bytes a member of the made volumes holds (its source text and a line break).
std::string MemberText(const std::string& text);

// Expects the rollback's error box naming volume `volume` (answered "OK").
void ExpectRollBackBox(int volume);

// ---- What differs between the two builds (posix/ and win32/) ----

// A machine of its own: the folder that stands for its root ("C:" natively).
std::string PrepareMachine();
void ReleaseMachine(const std::string& root);
// Makes `path` the setup program's own path where the backend lets tests (natively);
// elsewhere the test program's own file stands for it.
void SetProgramPath(const std::string& path);
// Holds a file open so that it can be neither deleted nor moved, as a running program
// holds its files, until released.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  void Release();

 private:
  struct Handle;
  std::string path_;
  std::unique_ptr<Handle> handle_;
};
// Links: whether this build can make them for a test (natively; Wine shows a Unix link as
// a plain folder), and a link at `link` to the folder `target`.
bool HasLinks();
bool MakeFolderLink(const std::string& link, const std::string& target);
// Puts a program at `path` that, when started, writes its working folder and then each of
// its arguments, one per line, into "started.txt" beside itself.
void InstallRecorder(const std::string& path);
// A folder as the recorder writes it.
std::string RecordedFolder(const std::string& windowsFolder);

// ---- The fixture ----

class Scenario : public ::testing::Test {
 public:
  // The path of volume `number` beside the setup program.
  std::string Volume(int number) const;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the volumes of a made set ("product", "three", "folderlast") beside the setup
  // program as setup.dat, setup.dat2, ... and sets VolumeCount to their number.
  void UseVolumes(const std::string& set);
  // Creates the progress window as start-up does (`beforeShow` may change it then) and
  // shows it modally: the whole run happens in its activation event. Every expected box
  // must have been shown by the end.
  void Run(const std::function<void(engine::TInstF3&)>& beforeShow = {});
  // Creates the progress window without showing it, for tests that drive its steps.
  engine::TInstF3& CreateProgressWindow();
  // The lines the follow-up recorder wrote, waiting a while for the started program.
  std::optional<std::vector<std::string>> RecordedStart();

  std::string root;
  std::string installDir;   // the base product's folder, the installation folder
  std::string sourceDir;    // the setup program's folder with the volumes
  std::string systemDir;    // the machine's system folder
  std::string programsDir;  // the Start menu's Programs folder
  std::string desktopDir;
  std::string groupDir;  // programsDir + "\ZI did 1O"
  engine::TInstF3* window = nullptr;
};

// The base product's required files, as the fixture makes them.
inline const char* const kBaseFiles[] = {"results.dat", "VI4Diroz.exe", "LM4Demo.exe",
                                         "LM4Load.exe", "LM4Res.exe"};

}  // namespace engine_test
