// What start-up asks of the system, the same against both backends: the program's own
// path, the system, temporary and shell folders (the user's and all users'), Program Files
// from the registry, drives and roots, the account and desktop the process has, registry
// writes under HKEY_CLASSES_ROOT read back and undone, and the setup's own values in the
// 32-bit view of HKEY_LOCAL_MACHINE.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/platform/scratch.h"

namespace {

using platform::DriveType;
using platform::FsError;

// SetUp runs before every TEST_F below, so each test starts from the drive as
// platform_test::PrepareTestDrive leaves it.
class System : public testing::Test {
 protected:
  void SetUp() override { platform_test::PrepareTestDrive(); }
};

TEST_F(System, FoldersStartUpAsksFor) {
  const std::string program = platform::ProgramPath();
  EXPECT_TRUE(winpath::IsAbsolute(program)) << program;
  EXPECT_TRUE(platform::FileExists(program)) << program;

  // AnsiSameText ignores letter case, so a system folder spelled "C:\WINDOWS\System32" passes as
  // well.
  EXPECT_TRUE(platform::AnsiSameText(platform::SystemDirectory(), "C:\\windows\\system32"));
  EXPECT_TRUE(platform::DirectoryExists(platform::SystemDirectory()));

  const struct {
    platform::SpecialFolder folder;
    // Only the start is compared letter case aside; the ending goes through ends_with, which is
    // exact.
    const char* start;  // letter case aside
    const char* ending;
  } folders[] = {
      {platform::SpecialFolder::Programs, "C:\\users\\", "\\Start Menu\\Programs"},
      {platform::SpecialFolder::Desktop, "C:\\users\\", "\\Desktop"},
      {platform::SpecialFolder::CommonPrograms, "C:\\ProgramData\\Microsoft\\Windows\\",
       "\\Start Menu\\Programs"},
      {platform::SpecialFolder::CommonDesktop, "C:\\users\\Public\\", "\\Desktop"},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.start + std::string("...") + f.ending);
    const auto path = platform::GetSpecialFolder(f.folder);
    ASSERT_TRUE(path.has_value());
    const std::string start = f.start;
    // substr(0, n) never throws and clips to the path's length, so a path shorter than the
    // expected start simply compares unequal.
    EXPECT_TRUE(platform::AnsiSameText(path->substr(0, start.size()), start)) << *path;
    EXPECT_TRUE(path->ends_with(f.ending)) << *path;
    EXPECT_TRUE(platform::DirectoryExists(*path)) << *path;
  }
  // The optionals themselves are compared, so if both lookups gave nullopt they would be equal and
  // this check would fail too.
  EXPECT_NE(platform::GetSpecialFolder(platform::SpecialFolder::Programs),
            platform::GetSpecialFolder(platform::SpecialFolder::CommonPrograms));
  EXPECT_NE(platform::GetSpecialFolder(platform::SpecialFolder::Desktop),
            platform::GetSpecialFolder(platform::SpecialFolder::CommonDesktop));

  // Windows: the user's temporary folder; natively the sandbox's C:\windows\temp.
  const std::string temp = platform::TempDirectory();
  // Only the drive is fixed; with no trailing backslash, a caller appending "\name" gets exactly
  // one separator.
  EXPECT_TRUE(platform::AnsiSameText(temp.substr(0, 3), "C:\\")) << temp;
  EXPECT_FALSE(temp.ends_with("\\")) << temp;
  EXPECT_TRUE(platform::DirectoryExists(temp)) << temp;

  const std::string current = platform::CurrentDirectory();
  EXPECT_TRUE(winpath::IsAbsolute(current)) << current;
  EXPECT_TRUE(platform::DirectoryExists(current)) << current;
}

TEST_F(System, ProgramFilesFromTheRegistry) {
  // The leading backslash is how the setup names the key; both spellings work.
  for (const char* key : {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                          "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"}) {
    SCOPED_TRACE(key);
    // The same value must come back for both spellings, so the leading backslash is dropped before
    // the key is opened.
    const auto value = platform::RegReadLocalMachine(key, "ProgramFilesDir");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(platform::AnsiSameText(*value, "C:\\Program Files")) << *value;
    EXPECT_TRUE(platform::DirectoryExists(*value));
  }
  // A missing value and a missing key both give nullopt, never an empty string.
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
    // An empty value name reads the key's default value, and the same write must also show under
    // SOFTWARE\Classes of HKEY_LOCAL_MACHINE.
    EXPECT_EQ(platform::RegReadClassesRoot(w.key, ""), w.value);
    EXPECT_EQ(platform::RegReadLocalMachine(std::string("SOFTWARE\\Classes\\") + w.key, ""),
              w.value);
  }
  // Parents made on the way exist; an existing value is overwritten.
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4test\\Shell", "Open"));
  // Key names match letter case aside: "LM4TEST\shell" finds the key written as "lm4test\Shell".
  EXPECT_EQ(platform::RegReadClassesRoot("LM4TEST\\shell", ""), "Open");
  ASSERT_TRUE(platform::RegWriteClassesRootDefault(".lm4test", "changed"));
  EXPECT_EQ(platform::RegReadClassesRoot(".lm4test", ""), "changed");
  // Writing the default values of lm4test\Shell and .lm4test must leave the deeper command key's
  // value as it was.
  EXPECT_EQ(platform::RegReadClassesRoot("lm4test\\Shell\\Open\\command", ""), writes[3].value);
  // An empty key and a key name that is not valid UTF-8 are both refused with false rather than
  // written.
  EXPECT_FALSE(platform::RegWriteClassesRootDefault("", "no key"));
  EXPECT_FALSE(platform::RegWriteClassesRootDefault("bad\xFF", "not UTF-8"));
}

// The tests run as a person does, not as a deployment tool's system account.
TEST_F(System, AnOrdinaryAccountWithADesktopAPersonSees) {
  EXPECT_FALSE(platform::RunsAsSystemAccount());
  EXPECT_TRUE(platform::HasInteractiveDesktop());
}

// Undoing file types: keys read back, a default value removed leaves its key, a key goes
// only without subkeys, and what is already gone counts as removed.
TEST_F(System, ClassesRootKeysAreUndone) {
  // Writing the deepest key first makes Shell and Open on the way, which the checks at 429 rely
  // on.
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4undo\\Shell\\Open\\command", "lm4.exe"));
  ASSERT_TRUE(platform::RegWriteClassesRootDefault("lm4undo", "Задачник"));
  EXPECT_TRUE(platform::RegClassesRootKeyExists("lm4undo"));
  EXPECT_TRUE(platform::RegClassesRootKeyExists("LM4UNDO\\shell"));  // made on the way
  EXPECT_FALSE(platform::RegClassesRootKeyExists("lm4undo\\Missing"));

  // Removing the default value keeps the key, and removing a value that is already gone, or one
  // under a missing key, still returns true.
  EXPECT_TRUE(platform::RegDeleteClassesRootDefault("lm4undo"));
  EXPECT_EQ(platform::RegReadClassesRoot("lm4undo", ""), std::nullopt);
  EXPECT_TRUE(platform::RegClassesRootKeyExists("lm4undo"));
  EXPECT_TRUE(platform::RegDeleteClassesRootDefault("lm4undo"));  // already gone
  EXPECT_TRUE(platform::RegDeleteClassesRootDefault("lm4undo\\Missing"));

  // A key with a subkey is refused, so the loop below deletes from the deepest key up to lm4undo.
  EXPECT_FALSE(platform::RegDeleteClassesRootKey("lm4undo\\Shell"));  // it has a subkey
  EXPECT_EQ(platform::RegReadClassesRoot("lm4undo\\Shell\\Open\\command", ""), "lm4.exe");
  for (const char* key :
       {"lm4undo\\Shell\\Open\\command", "lm4undo\\Shell\\Open", "lm4undo\\Shell", "lm4undo"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(platform::RegDeleteClassesRootKey(key));
    EXPECT_FALSE(platform::RegClassesRootKeyExists(key));
  }
  EXPECT_TRUE(platform::RegDeleteClassesRootKey("lm4undo"));  // already gone
  // An empty key name would mean the root itself, so it is refused and never reported as existing.
  EXPECT_FALSE(platform::RegDeleteClassesRootKey(""));        // never the root itself
  EXPECT_FALSE(platform::RegClassesRootKeyExists(""));
}

TEST_F(System, TheSetupsOwnValuesInThe32BitView) {
  const std::string key = "SOFTWARE\\LM4 Platform Test\\Setup";
  EXPECT_EQ(platform::RegReadLocalMachine32(key, "PendingRun"), std::nullopt);
  ASSERT_TRUE(platform::RegWriteLocalMachine32(key, "PendingRun", "C:\\Программы\\LM4\\setup.jnl"));
  EXPECT_EQ(platform::RegReadLocalMachine32(key, "PendingRun"), "C:\\Программы\\LM4\\setup.jnl");
  // Leading and trailing backslashes on the key and the letter case of the value name make no
  // difference to the lookup.
  EXPECT_EQ(platform::RegReadLocalMachine32("\\" + key + "\\", "pendingrun"),
            "C:\\Программы\\LM4\\setup.jnl");
  ASSERT_TRUE(platform::RegWriteLocalMachine32(key, "PendingRun", "C:\\LM4\\setup.jnl"));
  EXPECT_EQ(platform::RegReadLocalMachine32(key, "PendingRun"), "C:\\LM4\\setup.jnl");
  EXPECT_TRUE(platform::RegDeleteLocalMachine32(key, "PendingRun"));
  EXPECT_EQ(platform::RegReadLocalMachine32(key, "PendingRun"), std::nullopt);
  // Deleting a value that is gone, or one under a key that never existed, counts as done.
  EXPECT_TRUE(platform::RegDeleteLocalMachine32(key, "PendingRun"));  // already gone
  EXPECT_TRUE(platform::RegDeleteLocalMachine32("SOFTWARE\\No\\Such\\Key", "PendingRun"));
  EXPECT_FALSE(platform::RegWriteLocalMachine32("", "PendingRun", "x"));
}

TEST_F(System, DriveRoots) {
  // The letters must come back in ascending order, with C and Z always among them.
  const std::vector<char> letters = platform::DriveLetters();
  EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
  for (char letter : {'C', 'Z'}) {
    EXPECT_NE(std::find(letters.begin(), letters.end(), letter), letters.end()) << letter;
  }
  // Each spelling of a root is accepted: with or without a backslash, in lower case, or with a
  // forward slash.
  for (const char* root : {"C:", "C:\\", "c:", "c:/", "Z:"}) {
    SCOPED_TRACE(root);
    EXPECT_TRUE(platform::DirectoryExists(root));
    EXPECT_EQ(platform::GetDriveType(root), DriveType::Fixed);
    EXPECT_TRUE(platform::GetVolumeLabel(root).has_value());
  }
  char missing = 0;
  // The search goes down from Y and stops before C, so letters {C, Z} give Y; if every letter from
  // D to Y is present, missing stays 0 and the assertion below stops the test.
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
  // Making folders on a drive that does not exist reports PathNotFound instead of creating
  // anything.
  EXPECT_EQ(platform::ForceDirectories(missingRoot + "\\Program Files\\LM4"),
            FsError::PathNotFound);
  // Anything but a bare drive root counts as no root, including "C:\x", which names a folder on an
  // existing drive.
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
