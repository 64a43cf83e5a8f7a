// The POSIX backend's stand-ins for what a test cannot make of a real machine: a disk that
// fills up (the write limit, and a small file system of its own where a private mount is
// possible), a drive's free space, short names, a loaded library, the system account, and
// the delayed deletions recorded in the sandbox's registry file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "platform/posix/sandbox.h"
#include "tests/platform/helper_process.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform_test::ReadBytes;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

std::string HostText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FullDisk, TheWriteLimitReportsAFullDisk) {
  ScratchFolder dir;
  WriteBytes(dir / "source.bin", std::string(100, 's'));
  platform::posix::LimitWrites(6);
  {
    auto file = platform::File::Open(dir / "out.bin", platform::File::Mode::Create);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("0123", 4), 4);
    EXPECT_EQ(file->LastError(), FsError::None);
    EXPECT_EQ(file->Write("456789", 6), 2);  // what was left
    EXPECT_EQ(file->LastError(), FsError::DiskFull);
    EXPECT_EQ(file->Write("x", 1), 0);
    EXPECT_EQ(file->LastError(), FsError::DiskFull);
  }
  // A copy meets the same full disk and leaves no part of itself.
  EXPECT_EQ(platform::CopyFile(dir / "source.bin", dir / "copy.bin", true), FsError::DiskFull);
  EXPECT_FALSE(platform::FileExists(dir / "copy.bin"));
  platform::posix::LimitWrites(-1);
  EXPECT_EQ(ReadBytes(dir / "out.bin"), "012345");
  EXPECT_EQ(platform::CopyFile(dir / "source.bin", dir / "copy.bin", true), FsError::None);
}

// A real file system that fills up: a 64 KiB tmpfs mounted in a mount namespace of a child
// process's own (the host never sees it). Machines that allow no such mount skip the case.
TEST(FullDisk, ARealSmallFileSystemReportsAFullDisk) {
  ScratchFolder dir;
  ASSERT_EQ(platform::CreateDirectory(dir / "small"), FsError::None);
  WriteBytes(dir / "source.bin", std::string(200000, 's'));
  const std::string small = platform::WindowsToHostPath(dir / "small");
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(results[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(99);
    std::ostringstream out;
    const auto space = platform::GetDiskSpace(dir / "small");
    out << "free " << (space ? space->freeBytes : 0) << "\n";
    {
      auto file = platform::File::Open(dir / "small\\big.bin", platform::File::Mode::Create);
      const std::string bytes(200000, 'b');
      out << "written " << (file ? file->Write(bytes.data(), 200000) : -1) << "\n";
      out << "write " << (file ? platform::DescribeFsError(file->LastError()) : "not opened")
          << "\n";
    }
    out << "copy "
        << platform::DescribeFsError(
               platform::CopyFile(dir / "source.bin", dir / "small\\copy.bin", true))
        << "\n";
    out << "copy left " << platform::FileExists(dir / "small\\copy.bin") << "\n";
    const std::string text = out.str();
    const ssize_t ignored = write(results[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(results[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(results[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(results[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "no private mount of a small file system here";
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line.rfind("free ", 0), 0u) << text;
  EXPECT_LE(std::stoull(line.substr(5)), 65536u) << text;
  std::getline(lines, line);
  ASSERT_EQ(line.rfind("written ", 0), 0u) << text;
  const long long written = std::stoll(line.substr(8));
  EXPECT_GT(written, 0) << text;
  EXPECT_LT(written, 200000) << text;
  std::getline(lines, line);
  EXPECT_EQ(line, "write disk is full") << text;
  std::getline(lines, line);
  EXPECT_EQ(line, "copy disk is full") << text;
  std::getline(lines, line);
  EXPECT_EQ(line, "copy left 0") << text;
}

TEST(Sandbox, NamesLongerThanTheFileSystemTakesAreTooLong) {
  ScratchFolder dir;
  const std::string name(300, 'n');
  FsError error = FsError::None;
  EXPECT_EQ(platform::File::Open(dir / name, platform::File::Mode::Create, &error), nullptr);
  EXPECT_EQ(error, FsError::TooLong);
  EXPECT_EQ(platform::CreateDirectory(dir / name), FsError::TooLong);
  EXPECT_EQ(platform::ForceDirectories(dir / (name + "\\sub")), FsError::TooLong);
}

TEST(Sandbox, SimulatedFreeSpaceStandsForTheDrivesFigure) {
  ScratchFolder dir;
  const auto real = platform::GetDiskSpace(dir.Path());
  ASSERT_TRUE(real.has_value());
  platform::posix::SimulateFreeSpace('c', 12345);
  const auto small = platform::GetDiskSpace(dir.Path());
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->freeBytes, 12345u);
  EXPECT_EQ(small->clusterBytes, real->clusterBytes);
  EXPECT_NE(platform::GetDiskSpace("Z:\\tmp")->freeBytes, 12345u);  // another drive
  platform::posix::SimulateFreeSpace('C', -1);
  EXPECT_NE(platform::GetDiskSpace(dir.Path())->freeBytes, 12345u);
}

// A whole program (the native setup run by a scenario) takes its figures from the
// environment.
TEST(Sandbox, FreeSpaceFromTheEnvironmentForAWholeProgram) {
  ScratchFolder dir;
  struct Row {
    const char* setting;
    const char* path;
    const char* answer;
  };
  const Row rows[] = {
      {"C=1000,Z=2000", "C:\\windows", "1000"},
      {"C=1000,Z=2000", "Z:\\tmp", "2000"},
      {"bad,c=77,D=x", "C:\\windows", "77"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.setting) + " " + row.path);
    const std::string report = dir / "report.txt";
    platform::DeleteFile(report);
    platform_test::HelperProcess helper({report, "free-space", row.path},
                                        {std::string("SETUP_FREE_SPACE=") + row.setting});
    ASSERT_EQ(helper.Wait(), 0);
    const auto lines = platform_test::ReadLines(report);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], row.answer);
  }
}

// Windows composes a short path from the short form of each name; here only the names a test
// gave one have it, and a name that is an 8.3 name already is its own.
TEST(Sandbox, SimulatedShortNames) {
  ScratchFolder dir;
  ASSERT_EQ(platform::ForceDirectories(dir / "Łódź\\LM4"), FsError::None);
  WriteBytes(dir / "Łódź\\LM4\\readme.txt", "x");
  WriteBytes(dir / "Łódź\\LM4\\Задачник.txt", "x");
  const std::string file = dir / "Łódź\\LM4\\readme.txt";
  EXPECT_EQ(platform::ShortPathName(file), std::nullopt);
  platform::posix::SimulateShortName("C:\\platform-tests", "C:\\PLATFO~1");
  platform::posix::SimulateShortName(dir.Path(), "C:\\PLATFO~1\\SCRATC~1");
  EXPECT_EQ(platform::ShortPathName(file), std::nullopt);  // Łódź has none yet
  platform::posix::SimulateShortName(dir / "Łódź", "C:\\PLATFO~1\\SCRATC~1\\LD~1");
  EXPECT_EQ(platform::ShortPathName(file), "C:\\PLATFO~1\\SCRATC~1\\LD~1\\LM4\\readme.txt");
  EXPECT_EQ(platform::ShortPathName(dir / "Łódź\\lm4"), "C:\\PLATFO~1\\SCRATC~1\\LD~1\\LM4");
  EXPECT_EQ(platform::ShortPathName(dir / "Łódź\\LM4\\Задачник.txt"), std::nullopt);
  EXPECT_EQ(platform::ShortPathName(dir / "Łódź\\LM4\\missing.txt"), std::nullopt);
  platform::posix::SimulateShortName(dir / "Łódź", "");
  EXPECT_EQ(platform::ShortPathName(file), std::nullopt);
  platform::posix::SimulateShortName("C:\\platform-tests", "");
  platform::posix::SimulateShortName(dir.Path(), "");
}

// A loaded library refuses what would change its bytes or its place on the disk, but a
// rename on its volume works, as Windows allows, and the mark goes along.
TEST(Sandbox, SimulatedLoadedLibraryMayOnlyBeRenamedOnItsVolume) {
  ScratchFolder dir;
  ScratchFolder other;
  const std::string dll = dir / "lm4.dll";
  WriteBytes(dll, "loaded");
  WriteBytes(dir / "new.dll", "new");
  platform::posix::SimulateLoaded(dll, true);
  FsError error = FsError::None;
  EXPECT_EQ(platform::DeleteFile(dll), FsError::InUse);
  EXPECT_EQ(platform::File::Open(dll, platform::File::Mode::Create, &error), nullptr);
  EXPECT_EQ(error, FsError::InUse);
  EXPECT_EQ(platform::CopyFile(dir / "new.dll", dll, false), FsError::InUse);
  EXPECT_EQ(platform::MoveFileReplacing(dir / "new.dll", dll), FsError::InUse);
  EXPECT_EQ(ReadBytes(dll), "loaded");  // reading is allowed
  EXPECT_EQ(platform::CopyFile(dll, dir / "copy.dll", true), FsError::None);

  platform::posix::MapDrive('D', platform::WindowsToHostPath(other.Path()));
  EXPECT_EQ(platform::MoveFile(dll, "D:\\lm4.dll"), FsError::InUse);  // a copy and a deletion
  platform::posix::MapDrive('D', "");
  EXPECT_EQ(platform::MoveFile(dll, dir / "lm4.dll.old"), FsError::None);
  EXPECT_EQ(platform::DeleteFile(dir / "lm4.dll.old"), FsError::InUse);  // the mark went along
  EXPECT_EQ(platform::MoveFileReplacing(dir / "new.dll", dll), FsError::None);  // free place
  EXPECT_EQ(platform::DeleteFile(dll), FsError::None);
  platform::posix::SimulateLoaded(dir / "LM4.DLL.OLD", false);
  EXPECT_EQ(platform::DeleteFile(dir / "lm4.dll.old"), FsError::None);
}

// Replacing moves within one volume; another drive letter is another volume, even when the
// host folders behind both lie on one file system.
TEST(Sandbox, ReplacingRefusesAnotherDrive) {
  ScratchFolder dir;
  ScratchFolder other;
  WriteBytes(dir / "a.txt", "a");
  platform::posix::MapDrive('D', platform::WindowsToHostPath(other.Path()));
  EXPECT_EQ(platform::MoveFileReplacing(dir / "a.txt", "D:\\a.txt"), FsError::Other);
  platform::posix::MapDrive('D', "");
  EXPECT_EQ(ReadBytes(dir / "a.txt"), "a");
}

TEST(Sandbox, SystemAccountFromTheEnvironment) {
  struct Row {
    const char* value;  // nullptr: not set
    bool system;
  };
  for (const Row& row : {Row{nullptr, false}, Row{"1", true}, Row{"0", false}, Row{"", false}}) {
    SCOPED_TRACE(row.value ? row.value : "(not set)");
    if (row.value) {
      setenv("SETUP_SYSTEM_ACCOUNT", row.value, 1);
    } else {
      unsetenv("SETUP_SYSTEM_ACCOUNT");
    }
    EXPECT_EQ(platform::RunsAsSystemAccount(), row.system);
    EXPECT_EQ(platform::HasInteractiveDesktop(), !row.system);
  }
  unsetenv("SETUP_SYSTEM_ACCOUNT");
}

TEST(Sandbox, TempFolderIsMadeAgainWhenItHasGone) {
  platform_test::PrepareTestDrive();
  platform_test::RemoveTree("C:\\windows\\temp");
  ASSERT_FALSE(platform::DirectoryExists("C:\\windows\\temp"));
  EXPECT_EQ(platform::TempDirectory(), "C:\\windows\\temp");
  EXPECT_TRUE(platform::DirectoryExists("C:\\windows\\temp"));
}

// Delayed deletions are the registry value Windows keeps, in the registry file's
// multi-string form, and survive other writes of the file; a rename pair is no deletion.
TEST(Sandbox, DelayedDeletionsInTheRegistryFile) {
  ScratchFolder dir;
  WriteBytes(dir / "old.dll", "x");
  ASSERT_EQ(platform::DeleteFileAtReboot(dir / "old.dll"), FsError::None);
  ASSERT_TRUE(platform::RegWriteClassesRootDefault(".lm4later", "written after"));
  const std::string text = HostText(platform::posix::RegistryFile());
  std::string escaped;
  for (char c : dir / "old.dll") escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager]\n"
                      "\"PendingFileRenameOperations\"=multi:"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"\\\\??\\\\" + escaped + "\",\"\""), std::string::npos) << text;

  // Written by another program: a rename pair ("!" asks to replace) is no deletion.
  const size_t line = text.find("\"PendingFileRenameOperations\"=multi:");
  const size_t lineEnd = text.find('\n', line);
  std::ofstream(platform::posix::RegistryFile(), std::ios::binary)
      << text.substr(0, line)
      << "\"PendingFileRenameOperations\"=multi:\"\\\\??\\\\C:\\\\a.tmp\",\"!\\\\??\\\\C:\\\\a."
         "dll\","
         "\"\\\\??\\\\C:\\\\Задачник\\\\gone.dll\",\"\""
      << text.substr(lineEnd);
  EXPECT_EQ(platform::FilesDeletedAtReboot(), std::vector<std::string>{"C:\\Задачник\\gone.dll"});
  EXPECT_EQ(platform::RegReadClassesRoot(".lm4later", ""), "written after");
  std::ofstream(platform::posix::RegistryFile(), std::ios::binary) << text;
}

}  // namespace
