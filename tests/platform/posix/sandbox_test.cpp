// What only the POSIX backend has: the sandbox behind drive C:, extra drives for tests, the
// "in use" seam, the registry file that tests read, and starting a program from the sandbox.
#include "platform/posix/sandbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace {

using platform::DriveType;
using platform::FsError;
using platform_test::ReadBytes;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

// Reads a host file as raw bytes; a missing file gives "", which the polling loop in
// ShellExecuteStartsAnExecutableFile relies on.
std::string HostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Sandbox, PathsNeverLeaveTheirDrive) {
  platform_test::PrepareTestDrive();
  // The expected host paths are built from this root, so the cases hold wherever the sandbox lies.
  const std::string root = platform::WindowsToHostPath("C:");
  ASSERT_FALSE(root.empty());
  const struct {
    const char* windows;
    const char* host;
  } cases[] = {
      {"C:\\..\\..\\etc\\passwd", "/etc/passwd"},
      {"C:\\a\\..\\..\\..\\b", "/b"},
      {"C:/x/./y", "/x/y"},
      {"C:\\name. . ", "/name"},  // Windows drops trailing dots and blanks
  };
  // ".." stops at the drive root: in C:\a\..\..\..\b the first ".." leaves a, the other two stay
  // at the root, and the result is root + "/b".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(platform::WindowsToHostPath(c.windows), root + c.host);
  }
  // An unmapped letter or a UNC path maps to no host path at all, shown by an empty string.
  EXPECT_EQ(platform::WindowsToHostPath("Q:\\x"), "");              // no such drive
  EXPECT_EQ(platform::WindowsToHostPath("\\\\server\\share"), "");  // no network
  EXPECT_EQ(platform::HostToWindowsPath(root + "/Program Files"), "C:\\Program Files");
  EXPECT_EQ(platform::HostToWindowsPath(root), "C:");
  // The host's own root is drive Z:, so any host path has a Windows name.
  EXPECT_EQ(platform::HostToWindowsPath("/"), "Z:");
}

TEST(Sandbox, FreshSandboxHasWindowsFoldersAndRegistry) {
  const std::filesystem::path host =
      std::filesystem::temp_directory_path() / ("platform-fresh-" + std::to_string(getpid()));
  // Removed first so the folders checked below are the ones SetSandboxRoot makes, not leftovers of
  // an earlier run with the same pid.
  std::filesystem::remove_all(host);
  platform::SetSandboxRoot(host.string());
  EXPECT_TRUE(std::filesystem::is_directory(host / "Program Files"));
  EXPECT_TRUE(std::filesystem::is_directory(host / "windows" / "system32"));
  EXPECT_TRUE(
      platform::DirectoryExists(*platform::GetSpecialFolder(platform::SpecialFolder::Programs)));
  EXPECT_TRUE(
      platform::DirectoryExists(*platform::GetSpecialFolder(platform::SpecialFolder::Desktop)));
  EXPECT_EQ(platform::posix::RegistryFile(), (host / "windows" / "registry.reg").string());
  EXPECT_EQ(platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                          "ProgramFilesDir"),
            "C:\\Program Files");

  // What the registry file says wins, even for a folder that is not there.
  std::ofstream(platform::posix::RegistryFile())
      << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
         "\"ProgramFilesDir\"=\"D:\\\\Programs\"\n";
  // Key and value names match without regard to case. The file holds D:\\Programs, and the read
  // gives D:\Programs, because the file's format doubles each backslash.
  EXPECT_EQ(platform::RegReadLocalMachine("software\\microsoft\\windows\\currentversion",
                                          "programfilesdir"),
            "D:\\Programs");

  // An empty root means no sandbox: drive C: is gone, folder and registry lookups give nullopt,
  // and writes fail.
  platform::SetSandboxRoot("");
  EXPECT_FALSE(platform::DirectoryExists("C:"));
  EXPECT_EQ(platform::GetSpecialFolder(platform::SpecialFolder::Programs), std::nullopt);
  EXPECT_EQ(platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                          "ProgramFilesDir"),
            std::nullopt);
  EXPECT_FALSE(platform::RegWriteClassesRootDefault(".x", "x"));
  EXPECT_EQ(platform::ForceDirectories("C:\\Program Files\\LM4"), FsError::PathNotFound);

  std::filesystem::remove_all(host);
  // Puts a sandbox back, so the later tests in this process have a drive C: again.
  platform::SetSandboxRoot(
      (std::filesystem::temp_directory_path() / ("platform-tests-" + std::to_string(getpid())))
          .string());
}

TEST(Sandbox, RegistryFileIsPlainTextTestsCanRead) {
  platform_test::PrepareTestDrive();
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4file\\Shell\\Open\\command",
                                                   "\"C:\\LM4\\lm4.exe\" \"%1\""));
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4file", "Задачник\r\nв две строки"));
  const std::string text = HostFile(platform::posix::RegistryFile());
  // Class keys are stored under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, and the default value is
  // written as @=. Quotes and backslashes get a backslash each: "C:\LM4 becomes \"C:\\LM4.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\lm4file\\Shell\\Open\\command]\n"
                      "@=\"\\\"C:\\\\LM4\\\\lm4.exe\\\" \\\"%1\\\"\"\n"),
            std::string::npos)
      << text;
  // A value with CR LF and Cyrillic text reads back unchanged.
  EXPECT_EQ(platform::RegReadClassesRoot("lm4file", ""), "Задачник\r\nв две строки");
  // The writes above kept the keys the fresh sandbox had.
  EXPECT_EQ(platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                          "ProgramFilesDir"),
            "C:\\Program Files");
}

TEST(Sandbox, ExtraDriveWithTypeAndLabel) {
  ScratchFolder dir;
  const std::string host = platform::WindowsToHostPath(dir.Path());
  platform::posix::MapDrive('A', host, DriveType::Removable, "BACKUP003");
  EXPECT_EQ(platform::GetDriveType("A:\\"), DriveType::Removable);
  // The label lookup takes a lower-case letter without a backslash.
  EXPECT_EQ(platform::GetVolumeLabel("a:"), "BACKUP003");
  EXPECT_EQ(platform::DriveLetters().front(), 'A');
  WriteBytes("A:\\backup.zip", "PK");
  EXPECT_EQ(ReadBytes(dir / "backup.zip"), "PK");
  // The file lies under both the C: root and A:'s folder; the mapping with the longer host prefix,
  // A:, names it.
  EXPECT_EQ(platform::HostToWindowsPath(host + "/backup.zip"),
            "A:\\backup.zip");  // the longest mapping wins
  // An empty host folder removes the mapping, so the letter has no root and its files can no
  // longer be reached.
  platform::posix::MapDrive('A', "");
  EXPECT_EQ(platform::GetDriveType("A:"), DriveType::NoRootDir);
  EXPECT_FALSE(platform::FileExists("A:\\backup.zip"));
}

TEST(Sandbox, SimulatedInUseFileRefusesWhatWouldOpenIt) {
  ScratchFolder dir;
  const std::string path = dir / "held.dll";
  WriteBytes(path, "locked");
  WriteBytes(dir / "new.dll", "new");
  // Every call that would open, replace, move or delete the marked path reports InUse.
  platform::posix::SimulateInUse(path, true);
  FsError error = FsError::None;
  EXPECT_EQ(platform::DeleteFile(path), FsError::InUse);
  EXPECT_EQ(platform::MoveFile(path, dir / "moved.dll"), FsError::InUse);
  EXPECT_EQ(platform::CopyFile(dir / "new.dll", path, false), FsError::InUse);
  EXPECT_EQ(platform::File::Open(path, platform::File::Mode::Read, &error), nullptr);
  EXPECT_EQ(error, FsError::InUse);
  EXPECT_TRUE(platform::FileExists(path));                           // looking is still allowed
  // The mark is found by any spelling of the path, here the upper-case one, and removed.
  platform::posix::SimulateInUse(platform::AnsiUpper(path), false);  // any spelling of it
  EXPECT_EQ(platform::DeleteFile(path), FsError::None);
}

TEST(Sandbox, ReadOnlyHoldsEvenForRoot) {
  // Tests and CI run as root, whom POSIX permissions do not stop; the backend must.
  ScratchFolder dir;
  const std::string path = dir / "ro.txt";
  WriteBytes(path, "x");
  // Besides the attribute, the host file loses its owner-write bit. A process running as root
  // ignores that bit, so the refusal to delete comes from the backend.
  ASSERT_EQ(platform::SetAttributes(path, platform::kAttrReadOnly), FsError::None);
  EXPECT_EQ(std::filesystem::status(platform::WindowsToHostPath(path)).permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  EXPECT_EQ(platform::DeleteFile(path), FsError::AccessDenied);
  // A rename keeps the attribute with the file, as the next check shows.
  EXPECT_EQ(platform::MoveFile(path, dir / "renamed.txt"), FsError::None);  // renaming is allowed
  EXPECT_EQ(*platform::GetAttributes(dir / "renamed.txt") & platform::kAttrReadOnly,
            platform::kAttrReadOnly);
}

TEST(Sandbox, CaseOnlyRenameTakesTheNewSpelling) {
  ScratchFolder dir;
  WriteBytes(dir / "readme.txt", "x");
  // The source spelled README.TXT finds readme.txt, and the listing afterwards shows only the
  // target's spelling.
  EXPECT_EQ(platform::MoveFile(dir / "README.TXT", dir / "ReadMe.Txt"), FsError::None);
  const auto entries = platform::ListDirectory(dir.Path());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, "ReadMe.Txt");
  // Replacing it by itself under another spelling renames it the same way, read-only or not.
  ASSERT_EQ(platform::SetAttributes(dir / "readme.txt", platform::kAttrReadOnly), FsError::None);
  // The read-only mark set just above does not stop a replace onto the same file under another
  // spelling.
  EXPECT_EQ(platform::MoveFileReplacing(dir / "readme.txt", dir / "README.TXT"), FsError::None);
  const auto renamed = platform::ListDirectory(dir.Path());
  ASSERT_TRUE(renamed.has_value());
  ASSERT_EQ(renamed->size(), 1u);
  EXPECT_EQ(renamed->front().name, "README.TXT");
  // Clears read-only, which would otherwise make DeleteFile refuse the file.
  platform::SetAttributes(dir / "readme.txt", platform::kAttrNormal);
}

TEST(Sandbox, ShellExecuteStartsAnExecutableFile) {
  ScratchFolder dir;
  const std::string script = dir / "follow-up.sh";
  WriteBytes(script, "#!/bin/sh\necho \"$1|$2\" > started.txt\n");
  // A file without an execute bit is refused.
  EXPECT_FALSE(platform::ShellExecute(script, "", dir.Path()));  // not executable yet
  std::filesystem::permissions(platform::WindowsToHostPath(script),
                               std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  // A bare name resolves in the working folder. The arguments split as a shell would: "two words"
  // second gives $1 = two words and $2 = second.
  ASSERT_TRUE(platform::ShellExecute("follow-up.sh", "\"two words\" second", dir.Path()));
  const std::string marker = dir / "started.txt";
  // The program runs on its own; wait (bounded) for the line it writes.
  for (int i = 0; i < 200 && !HostFile(platform::WindowsToHostPath(marker)).ends_with("\n"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(platform::FileExists(marker));
  EXPECT_EQ(ReadBytes(marker), "two words|second\n");
  EXPECT_FALSE(platform::ShellExecute(dir / "missing.sh", "", dir.Path()));
  // A missing file and a folder are both refused.
  EXPECT_FALSE(platform::ShellExecute(dir.Path(), "", dir.Path()));  // a folder
}

}  // namespace

namespace {

// Links made on the host side (Windows' junctions and symbolic links are the same idea): a
// listing marks them, and removing one removes the link, never what it leads to.
TEST(Sandbox, LinksAreEntriesOfTheirOwn) {
  ScratchFolder dir;
  ScratchFolder elsewhere;
  WriteBytes(elsewhere / "kept.txt", "kept");
  ASSERT_EQ(platform::CreateDirectory(dir / "tree"), FsError::None);
  const std::string tree = platform::WindowsToHostPath(dir / "tree");
  const std::string target = platform::WindowsToHostPath(elsewhere.Path());
  // The links are made with the host's symlink call, beside the platform layer, as another program
  // would make them.
  ASSERT_EQ(symlink(target.c_str(), (tree + "/folder-link").c_str()), 0);
  ASSERT_EQ(symlink((target + "/kept.txt").c_str(), (tree + "/file-link").c_str()), 0);
  ASSERT_EQ(symlink((target + "/gone.txt").c_str(), (tree + "/dangling").c_str()), 0);

  const auto entries = platform::ListDirectory(dir / "tree");
  ASSERT_TRUE(entries);
  std::map<std::string, uint32_t> attributes;
  for (const auto& entry : *entries) attributes[entry.name] = entry.attributes;
  ASSERT_EQ(attributes.size(), 3u);
  // A link to a folder is marked as a directory and a reparse point. A link to a file, or a link
  // whose target is gone, is a reparse point only.
  EXPECT_EQ(attributes["folder-link"], platform::kAttrDirectory | platform::kAttrReparsePoint);
  EXPECT_TRUE(attributes["file-link"] & platform::kAttrReparsePoint);
  EXPECT_FALSE(attributes["file-link"] & platform::kAttrDirectory);
  EXPECT_EQ(attributes["dangling"], platform::kAttrReparsePoint);

  // DeleteFile refuses a folder link, and RemoveDirectory removes it. Because only links are
  // removed, the now empty tree can go and kept.txt survives.
  EXPECT_EQ(platform::DeleteFile(dir / "tree\\folder-link"), FsError::AccessDenied);
  EXPECT_EQ(platform::RemoveDirectory(dir / "tree\\folder-link"), FsError::None);
  EXPECT_EQ(platform::DeleteFile(dir / "tree\\file-link"), FsError::None);
  EXPECT_EQ(platform::DeleteFile(dir / "tree\\dangling"), FsError::None);
  EXPECT_EQ(platform::RemoveDirectory(dir / "tree"), FsError::None);
  EXPECT_EQ(ReadBytes(elsewhere / "kept.txt"), "kept");
}

TEST(Sandbox, ProgramPathCanStandInForTheSetupProgram) {
  const std::string own = platform::ProgramPath();
  EXPECT_FALSE(own.empty());
  // SetProgramPath replaces what ProgramPath reports, and an empty path brings back the real one.
  platform::posix::SetProgramPath("C:\\Setup\\setup.exe");
  EXPECT_EQ(platform::ProgramPath(), "C:\\Setup\\setup.exe");
  platform::posix::SetProgramPath("");
  EXPECT_EQ(platform::ProgramPath(), own);
}

}  // namespace
