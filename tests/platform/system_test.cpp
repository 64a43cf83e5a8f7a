// What start-up asks of the system, the same against both backends: the program's own
// path, the system and shell folders, Program Files from the registry, drives and roots,
// and registry writes under HKEY_CLASSES_ROOT read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/platform/scratch.h"

namespace {

using platform::DriveType;
using platform::FsError;

class System : public testing::Test {
 protected:
  void SetUp() override { platform_test::PrepareTestDrive(); }
};

TEST_F(System, FoldersStartUpAsksFor) {
  const std::string program = platform::ProgramPath();
  EXPECT_TRUE(winpath::IsAbsolute(program)) << program;
  EXPECT_TRUE(platform::FileExists(program)) << program;

  EXPECT_TRUE(platform::AnsiSameText(platform::SystemDirectory(), "C:\\windows\\system32"));
  EXPECT_TRUE(platform::DirectoryExists(platform::SystemDirectory()));

  const struct {
    platform::SpecialFolder folder;
    const char* ending;
  } folders[] = {
      {platform::SpecialFolder::Programs, "\\Start Menu\\Programs"},
      {platform::SpecialFolder::Desktop, "\\Desktop"},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.ending);
    const auto path = platform::GetSpecialFolder(f.folder);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(platform::AnsiSameText(winpath::FolderOf(*path).substr(0, 9), "C:\\users\\"))
        << *path;
    EXPECT_TRUE(path->ends_with(f.ending)) << *path;
    EXPECT_TRUE(platform::DirectoryExists(*path)) << *path;
  }

  const std::string current = platform::CurrentDirectory();
  EXPECT_TRUE(winpath::IsAbsolute(current)) << current;
  EXPECT_TRUE(platform::DirectoryExists(current)) << current;
}

TEST_F(System, ProgramFilesFromTheRegistry) {
  // The leading backslash is how the setup names the key; both spellings work.
  for (const char* key : {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                          "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"}) {
    SCOPED_TRACE(key);
    const auto value = platform::RegReadLocalMachine(key, "ProgramFilesDir");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(platform::AnsiSameText(*value, "C:\\Program Files")) << *value;
    EXPECT_TRUE(platform::DirectoryExists(*value));
  }
  EXPECT_EQ(
      platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "NoSuchValue"),
      std::nullopt);
  EXPECT_EQ(platform::RegReadLocalMachine("SOFTWARE\\No\\Such\\Key", "ProgramFilesDir"),
            std::nullopt);
}

TEST_F(System, ClassesRootWritesReadBack) {
  const struct {
    const char* key;
    const char* value;
  } writes[] = {
      {".lm4test", "lm4test"},
      {"lm4test", "Задачник LM4"},
      {"lm4test\\DefaultIcon", "C:\\Program Files\\LM4\\lm4.exe,0"},
      {"lm4test\\Shell\\Open\\command", "\"C:\\Program Files\\LM4\\lm4.exe\" \"%1\""},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.key);
    ASSERT_TRUE(platform::RegWriteClassesRootDefault(w.key, w.value));
    EXPECT_EQ(platform::RegReadClassesRoot(w.key, ""), w.value);
    EXPECT_EQ(platform::RegReadLocalMachine(std::string("SOFTWARE\\Classes\\") + w.key, ""),
              w.value);
  }
  // Parents made on the way exist; an existing value is overwritten.
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4test\\Shell", "Open"));
  EXPECT_EQ(platform::RegReadClassesRoot("LM4TEST\\shell", ""), "Open");
  ASSERT_TRUE(platform::RegWriteClassesRootDefault(".lm4test", "changed"));
  EXPECT_EQ(platform::RegReadClassesRoot(".lm4test", ""), "changed");
  EXPECT_EQ(platform::RegReadClassesRoot("lm4test\\Shell\\Open\\command", ""), writes[3].value);
  EXPECT_FALSE(platform::RegWriteClassesRootDefault("", "no key"));
  EXPECT_FALSE(platform::RegWriteClassesRootDefault("bad\xFF", "not UTF-8"));
}

TEST_F(System, DriveRoots) {
  const std::vector<char> letters = platform::DriveLetters();
  EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
  for (char letter : {'C', 'Z'}) {
    EXPECT_NE(std::find(letters.begin(), letters.end(), letter), letters.end()) << letter;
  }
  for (const char* root : {"C:", "C:\\", "c:", "c:/", "Z:"}) {
    SCOPED_TRACE(root);
    EXPECT_TRUE(platform::DirectoryExists(root));
    EXPECT_EQ(platform::GetDriveType(root), DriveType::Fixed);
    EXPECT_TRUE(platform::GetVolumeLabel(root).has_value());
  }
  char missing = 0;
  for (char letter = 'Y'; letter > 'C'; --letter) {
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) {
      missing = letter;
      break;
    }
  }
  ASSERT_NE(missing, 0);
  const std::string missingRoot = std::string(1, missing) + ":";
  EXPECT_EQ(platform::GetDriveType(missingRoot), DriveType::NoRootDir);
  EXPECT_EQ(platform::GetVolumeLabel(missingRoot), std::nullopt);
  EXPECT_FALSE(platform::DirectoryExists(missingRoot));
  EXPECT_EQ(platform::ForceDirectories(missingRoot + "\\Program Files\\LM4"),
            FsError::PathNotFound);
  for (const char* bad : {"", "C", "CC:", "C:\\x", "1:"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(platform::GetDriveType(bad), DriveType::NoRootDir);
  }
}

TEST_F(System, HostPathsAreDriveZ) {
  EXPECT_EQ(platform::HostToWindowsPath("/usr/share"), "Z:\\usr\\share");
  EXPECT_EQ(platform::WindowsToHostPath("Z:\\usr\\share"), "/usr/share");
  EXPECT_TRUE(platform::DirectoryExists(platform::HostToWindowsPath("/usr")));
}

}  // namespace
