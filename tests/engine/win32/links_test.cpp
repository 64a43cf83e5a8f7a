// Deleting a folder in the Windows build: a symbolic link to a folder inside it (what a
// junction to another TEMP would be) is removed as an entry, never what it leads to.
#include <gtest/gtest.h>
#include <windows.h>

#include "engine/fileops.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"

namespace engine_test {
namespace {

std::wstring Wide(const std::string& path) {
  const std::u16string wide = platform::Utf8ToUtf16(path);
  return std::wstring(wide.begin(), wide.end());
}

TEST(RemoveTree, LeavesWhatLinksLeadTo) {
  const std::string root = PrepareMachine();
  const std::string tree = root + "\\TEMP";
  WriteFile(root + "\\elsewhere\\kept.txt", "kept");
  WriteFile(tree + "\\own.txt", "goes");
  if (!CreateSymbolicLinkW(Wide(tree + "\\folder-link").c_str(), Wide(root + "\\elsewhere").c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    ReleaseMachine(root);
    GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
  }
  engine::RemoveTree(tree);
  EXPECT_FALSE(platform::DirectoryExists(tree));
  EXPECT_EQ(ReadFile(root + "\\elsewhere\\kept.txt"), "kept");
  ReleaseMachine(root);
}

}  // namespace
}  // namespace engine_test
