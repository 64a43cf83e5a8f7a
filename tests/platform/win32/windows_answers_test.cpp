// What Windows (and Wine, where these suites run) answers for the calls whose results depend
// on the system: the short names it makes up for long and non-ASCII names, and the 32-bit
// view of the registry, seen from a 64-bit program. The engine's tests under Wine rely on
// these answers.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform_test::ReadBytes;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Windows makes short names like "CAFE~1"; Wine 8 makes its own from a hash of the long
// name, the letters it cannot keep becoming "_": "Łódź" is "__D_~1WW", "Café" "CAF_~EZK",
// "Задачник LM4" "____~40C", "sub folder" "SUB_~2WO" (and "Program Files" "PROG~FBU"), in
// any folder. Either way each is an 8.3 name that reaches the same file.
TEST(WindowsAnswers, ShortNamesOfLongAndNonAsciiNames) {
  ScratchFolder dir;
  const struct {
    const char* name;
    const char* underWine;
  } rows[] = {
      {"Łódź", "__D_~1WW"},
      {"Café", "CAF_~EZK"},
      {"Задачник LM4", "____~40C"},
      {"sub folder", "SUB_~2WO"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(platform::ForceDirectories(dir / row.name), FsError::None);
    WriteBytes(dir / row.name + "\\readme.txt", row.name);
    const auto shortPath = platform::ShortPathName(dir / row.name + "\\readme.txt");
    ASSERT_TRUE(shortPath.has_value());
    const std::string shortName = winpath::FileNameOf(winpath::FolderOf(*shortPath));
    EXPECT_TRUE(winpath::IsShortName(shortName)) << *shortPath;
    EXPECT_EQ(winpath::FileNameOf(*shortPath), "readme.txt");  // an 8.3 name already
    if (UnderWine()) {
      EXPECT_EQ(shortName, row.underWine);
    }
    EXPECT_EQ(ReadBytes(*shortPath), row.name);
  }
}

// A 64-bit program sees the 32-bit view's values under Wow6432Node; a 32-bit one sees them
// where it writes them.
TEST(WindowsAnswers, TheSetupsValueLandsInThe32BitView) {
  const std::string key = "SOFTWARE\\LM4 Platform Test\\View";
  ASSERT_TRUE(platform::RegWriteLocalMachine32(key, "PendingRun", "C:\\LM4\\setup.jnl"));
  EXPECT_EQ(platform::RegReadLocalMachine32(key, "PendingRun"), "C:\\LM4\\setup.jnl");
  if (sizeof(void*) == 8) {
    EXPECT_EQ(platform::RegReadLocalMachine("SOFTWARE\\Wow6432Node\\LM4 Platform Test\\View",
                                            "PendingRun"),
              "C:\\LM4\\setup.jnl");
    EXPECT_EQ(platform::RegReadLocalMachine(key, "PendingRun"), std::nullopt);
  } else {
    EXPECT_EQ(platform::RegReadLocalMachine(key, "PendingRun"), "C:\\LM4\\setup.jnl");
  }
  EXPECT_TRUE(platform::RegDeleteLocalMachine32(key, "PendingRun"));
}

}  // namespace
