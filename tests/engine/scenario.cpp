// The engine's scenario fixture (see scenario.h).
#include "tests/engine/scenario.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/descriptor.h"
#include "engine/outcome.h"
#include "front/product.h"
#include "platform/platform.h"
#include "toolkit/headless/driver.h"

namespace engine_test {

using engine::Descriptor;

// Creates every folder above the file first (everything before the last backslash), then creates
// the file and writes all of it. The ASSERTs return only from this helper, so a failed write marks
// the test as failed but the caller's next line still runs.
void WriteFile(const std::string& path, const std::string& bytes) {
  platform::ForceDirectories(path.substr(0, path.rfind('\\')));
  platform::FsError error = platform::FsError::None;
  auto file = platform::File::Open(path, platform::File::Mode::Create, &error);
  ASSERT_TRUE(file) << path << ": " << platform::DescribeFsError(error);
  ASSERT_EQ(file->Write(bytes.data(), static_cast<int64_t>(bytes.size())),
            static_cast<int64_t>(bytes.size()));
}

// Sizes the buffer from the file's size before reading. It gives nullopt, not a partial string,
// when the file cannot be opened or fewer bytes come back than that size.
std::optional<std::string> ReadFile(const std::string& path) {
  auto file = platform::File::Open(path, platform::File::Mode::Read);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  if (file->Read(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    return std::nullopt;
  return bytes;
}

namespace {

// Walks depth-first and keys each entry by its backslash path relative to the snapshot's root.
// Folders keep Entry's defaults, so only the files' contents, read-only flags and write times
// decide whether two snapshots are equal. An unreadable file is kept as "<unreadable>" so its path
// still shows, and a folder that cannot be listed adds nothing.
void SnapshotInto(const std::string& folder, const std::string& prefix, Tree& tree) {
  const auto entries = platform::ListDirectory(folder);
  if (!entries) return;
  for (const platform::DirEntry& e : *entries) {
    const std::string path = folder + "\\" + e.name;
    const std::string name = prefix + e.name;
    Entry entry;
    entry.folder = (e.attributes & platform::kAttrDirectory) != 0;
    if (!entry.folder) {
      entry.bytes = ReadFile(path).value_or("<unreadable>");
      entry.readOnly = (e.attributes & platform::kAttrReadOnly) != 0;
      entry.time = e.lastWriteTime;
    }
    tree[name] = entry;
    if (entry.folder) SnapshotInto(path, name + "\\", tree);
  }
}

// Takes the variable when it is set and the fallback otherwise, then turns the host path into the
// Windows form.
std::string EnvPath(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return platform::HostToWindowsPath(value != nullptr ? value : fallback);
}

}  // namespace

// A folder that does not exist gives an empty tree.
Tree Snapshot(const std::string& folder) {
  Tree tree;
  SnapshotInto(folder, "", tree);
  return tree;
}

std::vector<std::string> Paths(const Tree& tree) {
  std::vector<std::string> paths;
  for (const auto& [path, entry] : tree) paths.push_back(path);
  return paths;
}

std::string VolumesDir() {
  return EnvPath("SETUP_BINARY_DIR", ".") + "\\tests\\engine\\volumes";
}

std::string MemberText(const std::string& text) {
  return text + "\n";
}

// The text names the archive with the volume's suffix, so the expectation matches only a rollback
// of that volume.
void ExpectRollBackBox(int volume) {
  toolkit::headless::ExpectBox(toolkit::MsgKind::Error,
                               "Ошибка при чтении данных. Вероятно, испорчен файл setup.dat" +
                                   engine::VolumeSuffix(volume) +
                                   ".\r\nПродолжение установки невозможно.",
                               toolkit::ModalResult::OK);
}

// Resets the toolkit, the descriptor, the outcome and the current volume before anything else, so
// no state from the previous test reaches this one. Each base file holds "base " and its name, so
// a test can tell a kept base file from an installed one.
void Scenario::SetUp() {
  toolkit::headless::Reset();
  engine::ResetDescriptor();
  engine::Outcome = engine::RunOutcome::Left;
  engine::CurrentVolume = 0;

  root = PrepareMachine();
  installDir = root + "\\Program Files\\LM4";
  sourceDir = root + "\\Setup";
  systemDir = root + "\\windows\\system32";
  programsDir = root + "\\Menu\\Programs";
  desktopDir = root + "\\Desktop";
  groupDir = programsDir + "\\ZI did 1O";
  for (const std::string& folder : {installDir, sourceDir, systemDir, programsDir, desktopDir})
    ASSERT_EQ(platform::ForceDirectories(folder), platform::FsError::None) << folder;
  for (const char* name : kBaseFiles)
    WriteFile(installDir + "\\" + name, "base " + std::string(name));
  WriteFile(systemDir + "\\delvora.exe", "the uninstaller");
  WriteFile(sourceDir + "\\setup.exe", "the setup program");
  SetProgramPath(sourceDir + "\\setup.exe");

  // As start-up sets it: the folders found, the settings' defaults, this build's values.
  engine::SetupDescriptor& d = Descriptor;
  d.SourceDir = sourceDir;
  d.ProgramFilesDir = root + "\\Program Files";
  d.SystemDir = systemDir;
  d.ProgramsDir = programsDir;
  d.DesktopDir = desktopDir;
  d.SelectDialogSetting = d.FinalMessageSetting = d.StartMenuSetting = d.DesktopSetting = true;
  // Tests that start the follow-up program (a recorder in place of the base product's)
  // turn [Setup] Run on.
  d.RunSetting = false;
  d.VolumeCount = 1;
  // Product values come after the settings' defaults and before InstallCaption, which is built
  // from ProductName. ArchiveName is set after them, so this value holds whatever they assign.
  front::AssignProductValues(d);
  d.ArchiveName = "setup.dat";
  d.InstallCaption = "Установка " + d.ProductName;
  // As the install action sets it.
  d.InstallDir = installDir;
  d.SkipList = std::make_unique<std::vector<std::string>>();
}

// Clears the InstF3 global so that no later test sees this test's window, and removes the machine
// folder as the last step.
void Scenario::TearDown() {
  toolkit::headless::Reset();
  engine::InstF3 = nullptr;
  engine::ResetDescriptor();
  SetProgramPath("");
  ReleaseMachine(root);
}

// Probes volume numbers upward from 1 and stops at the first one the set lacks. A set with volumes
// 1 to 3 copies three files and sets VolumeCount to 3. A set with none fails the test.
void Scenario::UseVolumes(const std::string& set) {
  int count = 0;
  for (int n = 1;; ++n) {
    const std::string name = "setup.dat" + engine::VolumeSuffix(n);
    const std::string made = VolumesDir() + "\\" + set + "\\" + name;
    if (!platform::FileExists(made)) break;
    ASSERT_EQ(platform::CopyFile(made, sourceDir + "\\" + name, false), platform::FsError::None);
    count = n;
  }
  ASSERT_GT(count, 0) << "no volumes made for " << set << " in " << VolumesDir();
  Descriptor.VolumeCount = count;
}

std::string Scenario::Volume(int number) const {
  return sourceDir + "\\setup.dat" + engine::VolumeSuffix(number);
}

// A shown form named "InstF1" is created first to sit beneath the progress window. The window is
// also stored in engine::InstF3, which TearDown clears.
engine::TInstF3& Scenario::CreateProgressWindow() {
  auto* main = toolkit::Application->CreateForm<toolkit::TForm>();
  main->Name = "InstF1";
  main->Show();
  window = toolkit::Application->CreateForm<engine::TInstF3>();
  engine::InstF3 = window;
  return *window;
}

// ShowModal returns only when the run has ended. Comparing with an empty vector puts any unshown
// expected boxes into the failure message.
void Scenario::Run(const std::function<void(engine::TInstF3&)>& beforeShow) {
  CreateProgressWindow();
  if (beforeShow) beforeShow(*window);
  // The install action places the window and sets the status line before showing it.
  window->Label1->SetCaption(Descriptor.InstallCaption + ": чтение данных...");
  window->ShowModal();
  EXPECT_TRUE(toolkit::Application->Terminated());
  EXPECT_EQ(toolkit::headless::UnmetExpectations(), std::vector<std::string>{});
}

// Polls up to 200 times at 50 ms, about ten seconds, and parses only once "<end>" is present, so a
// half-written record is never read. Lines split at CR or LF and empty pieces are skipped, so a CR
// LF pair ends a single line.
std::optional<std::vector<std::string>> Scenario::RecordedStart() {
  const std::string record = installDir + "\\started.txt";
  // The program runs on its own; give it a while to write down what it saw.
  for (int tries = 0; tries < 200; ++tries) {
    if (auto text = ReadFile(record); text && text->find("<end>") != std::string::npos) {
      std::vector<std::string> lines;
      size_t start = 0;
      for (size_t end; (end = text->find_first_of("\r\n", start)) != std::string::npos;
           start = end + 1) {
        if (end > start) lines.push_back(text->substr(start, end - start));
      }
      lines.pop_back();  // <end>
      return lines;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace engine_test
