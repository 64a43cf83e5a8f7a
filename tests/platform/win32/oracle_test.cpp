// Windows' own objects as oracles for the platform layer, run under Wine: a shortcut from
// our Shell Link writer loads in the shell's link object with the same target, arguments
// and working folder, and shortcuts to Cyrillic targets read back through both; a file held
// open without sharing is reported as in use; our code-page tables and profile reader agree
// with the system's (Cyrillic files under a Russian Windows); ShellExecute really starts a
// program.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/shelllink_format.h"
#include "tests/platform/profile_cases.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = platform::Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* wide) {
  return platform::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide)));
}

struct ShellLinkFields {
  std::string target, arguments, workingDirectory;
};

// Loads a .lnk with the shell's link object; HRESULT failures fail the test.
ShellLinkFields LoadWithTheShell(const std::string& linkPath) {
  ShellLinkFields fields;
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  if (FAILED(hr)) return fields;
  IPersistFile* file = nullptr;
  hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  EXPECT_TRUE(SUCCEEDED(hr));
  if (SUCCEEDED(hr)) {
    hr = file->Load(Wide(linkPath).c_str(), STGM_READ);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    wchar_t buffer[2048];
    if (SUCCEEDED(link->GetPath(buffer, 2048, nullptr, SLGP_RAWPATH)))
      fields.target = Narrow(buffer);
    if (SUCCEEDED(link->GetArguments(buffer, 2048))) fields.arguments = Narrow(buffer);
    if (SUCCEEDED(link->GetWorkingDirectory(buffer, 2048)))
      fields.workingDirectory = Narrow(buffer);
    file->Release();
  }
  link->Release();
  return fields;
}

// Whether the system's ANSI code page holds every character of a text.
bool AnsiCodePageHolds(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  return !lossy;
}

// Arguments and working folders (always UTF-16) carry Cyrillic here; Cyrillic targets are
// the next test's.
TEST(WindowsOracle, OurShortcutLoadsInTheShellsLinkObject) {
  ScratchFolder dir;
  WriteBytes(dir / "lm4.exe", "MZ");
  ASSERT_EQ(platform::CreateDirectory(dir / "Задачник"), FsError::None);
  const platform::ShellLinkData cases[] = {
      {dir / "lm4.exe", "", dir.Path(), "", "", 0},
      {dir / "lm4.exe", "\"C:\\Program Files\\Задачник\\UNINST\\zidid1o1_0.log\"", dir / "Задачник",
       "", "", 0},
      {dir / "lm4.exe", "/q \"a b\" Ёлка", "C:\\windows\\system32", "described", "", 0},
  };
  int n = 0;
  for (const platform::ShellLinkData& link : cases) {
    SCOPED_TRACE(link.target + " " + link.arguments);
    const std::string linkPath = dir / ("ours" + std::to_string(++n) + ".lnk");
    const std::vector<uint8_t> bytes = platform::shelllink::Build(link);
    WriteBytes(linkPath, std::string(bytes.begin(), bytes.end()));
    const ShellLinkFields read = LoadWithTheShell(linkPath);
    EXPECT_EQ(read.target, link.target);
    EXPECT_EQ(read.arguments, link.arguments);
    EXPECT_EQ(read.workingDirectory, link.workingDirectory);
  }
}

// A shortcut to a Cyrillic target, written by the shell's link object (CreateShellLink) and
// by our writer, reads back with its target through the shell's link object and through our
// reader. Wine's link object takes the target from LinkInfo's ANSI path, decoded with the
// system's ANSI code page, so it reads a Cyrillic target right only under a Russian Windows
// (Windows itself reads the Unicode forms); our reader takes it from the Unicode forms
// under any.
TEST(WindowsOracle, CyrillicTargetsReadBackThroughTheShellAndOurReader) {
  ScratchFolder dir;
  ASSERT_EQ(platform::CreateDirectory(dir / "Задачник"), FsError::None);
  const std::string target = dir / "Задачник\\Задачник Ёлка.exe";
  WriteBytes(target, "MZ");
  const platform::ShellLinkData link{target, "/q Ёлка", dir / "Задачник", "", "", 0};
  const std::string byTheShell = dir / "Задачник (оболочка).lnk";
  ASSERT_EQ(platform::CreateShellLink(byTheShell, link), FsError::None);
  const std::string byUs = dir / "Задачник (наш).lnk";
  const std::vector<uint8_t> bytes = platform::shelllink::Build(link);
  WriteBytes(byUs, std::string(bytes.begin(), bytes.end()));

  for (const std::string& linkPath : {byTheShell, byUs}) {
    SCOPED_TRACE(linkPath);
    const auto ours = platform::ReadShellLink(linkPath);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->target, target);
    EXPECT_EQ(ours->arguments, link.arguments);
    EXPECT_EQ(ours->workingDirectory, link.workingDirectory);
    const ShellLinkFields shells = LoadWithTheShell(linkPath);
    if (AnsiCodePageHolds(target)) {
      EXPECT_EQ(shells.target, target);
    }
    EXPECT_EQ(shells.arguments, link.arguments);
    EXPECT_EQ(shells.workingDirectory, link.workingDirectory);
  }
}

TEST(WindowsOracle, FileHeldOpenWithoutSharingIsInUse) {
  ScratchFolder dir;
  const std::string path = dir / "held.dll";
  WriteBytes(path, "locked");
  HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FsError error = FsError::None;
  EXPECT_EQ(platform::DeleteFile(path), FsError::InUse);
  EXPECT_EQ(platform::MoveFile(path, dir / "moved.dll"), FsError::InUse);
  EXPECT_EQ(platform::File::Open(path, platform::File::Mode::Read, &error), nullptr);
  EXPECT_EQ(error, FsError::InUse);
  WriteBytes(dir / "new.dll", "new");
  EXPECT_EQ(platform::CopyFile(dir / "new.dll", path, false), FsError::InUse);
  CloseHandle(held);
  EXPECT_EQ(platform::DeleteFile(path), FsError::None);

  // Held by a writer: a reader that denies writing is refused, a plain reader is not.
  WriteBytes(path, "written");
  held = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::File::Open(path, platform::File::Mode::ReadDenyWrite, &error), nullptr);
  EXPECT_EQ(error, FsError::InUse);
  EXPECT_NE(platform::File::Open(path, platform::File::Mode::Read), nullptr);
  CloseHandle(held);
}

TEST(WindowsOracle, CodePageTablesMatchTheSystems) {
  const struct {
    UINT codePage;
    std::string (*ours)(std::string_view);
  } tables[] = {
      {1251, platform::Cp1251ToUtf8},
      {866, platform::Cp866ToUtf8},
      {437, platform::Cp437ToUtf8},
  };
  for (const auto& table : tables) {
    for (int b = 0x20; b < 256; ++b) {
      SCOPED_TRACE(std::to_string(table.codePage) + " byte " + std::to_string(b));
      const char byte = static_cast<char>(b);
      wchar_t wide[4] = {};
      ASSERT_EQ(MultiByteToWideChar(table.codePage, 0, &byte, 1, wide, 4), 1);
      EXPECT_EQ(table.ours(std::string_view(&byte, 1)), Narrow(wide));
    }
  }
}

TEST(WindowsOracle, ProfileReaderMatchesTheSystems) {
  ScratchFolder dir;
  const std::string file = dir / "setup.ini";
  std::vector<platform_test::ProfileCase> cases = platform_test::ProfileCases();
  if (GetACP() == 1251) {
    for (auto& c : platform_test::CyrillicProfileCases()) cases.push_back(c);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.text);
    wchar_t buffer[2048];
    GetPrivateProfileStringW(Wide(c.section).c_str(), Wide(c.key).c_str(),
                             Wide(c.defaultValue).c_str(), buffer, 2048, Wide(file).c_str());
    EXPECT_EQ(Narrow(buffer), c.expected);
    EXPECT_EQ(platform::ReadProfileString(file, c.section, c.key, c.defaultValue), c.expected);
  }
}

TEST(WindowsOracle, ShellExecuteStartsAProgramWithoutWaiting) {
  ScratchFolder dir;
  const std::string marker = dir / "started.txt";
  ASSERT_TRUE(platform::ShellExecute(platform::SystemDirectory() + "\\cmd.exe",
                                     "/c echo started> started.txt", dir.Path()));
  // The program runs on its own; wait (bounded) for the file it writes.
  for (int i = 0; i < 200 && !platform::FileExists(marker); ++i) Sleep(100);
  EXPECT_TRUE(platform::FileExists(marker));
}

}  // namespace
