// Symbolic links in the destination folder are never written through (native build; under
// Wine the platform suite checks the same rule on what Wine offers): a link where a file
// goes counts as an existing file and is replaced, a link among a member's folders refuses
// the member.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive/unzipper.h"
#include "platform/platform.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

namespace fs = std::filesystem;
using archive::TUnZipper;
using archive_test::BuildZip;

// Converts a path in the component's Windows form into the host path with
// platform::WindowsToHostPath, so that std::filesystem can make and remove the links natively.
fs::path Host(const std::string& windowsPath) {
  return fs::path(platform::WindowsToHostPath(windowsPath));
}

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit::headless::Reset();
    platform::ForceDirectories(Out());
    platform::ForceDirectories(Outside());
    // The archive has two members, one per test: evil.txt at the top level, and sub/x.txt, whose
    // folder is where the second test puts a directory link.
    archive_test::WriteFile(dir_.File("test.zip"),
                            BuildZip({{"evil.txt", "from the archive"}, {"sub/x.txt", "x"}}).bytes);
    zipper_.SetZipName(dir_.File("test.zip"));
    zipper_.SetDestDir(Out());
    // With RecreateDirs the member sub/x.txt needs the folder Out\sub, so a link there lies on the
    // member's path.
    zipper_.RecreateDirs = true;
    zipper_.DoAll = true;
    // Each refusal is kept as the name and the numeric reason in one string, so one comparison
    // checks both.
    zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                                 int) { skipped_.push_back(name + " " + std::to_string(reason)); };
  }
  // Links are removed here: the tree removal of the test folder would follow them.
  void TearDown() override {
    // The error_code overload keeps a missing link from throwing; fs::remove on a link removes the
    // link, not its target, and it also removes a regular file that replaced the link.
    std::error_code ignored;
    fs::remove(Host(Out() + "\\evil.txt"), ignored);
    fs::remove(Host(Out() + "\\sub"), ignored);
  }
  std::string Out() const { return dir_.File("out"); }
  std::string Outside() const { return dir_.File("outside"); }
  archive_test::TempDir dir_;
  TUnZipper zipper_;
  std::vector<std::string> skipped_;
};

TEST_F(Links, LinkWhereAFileGoesIsAnExistingFileThatIsReplacedNotFollowed) {
  struct Row {
    const char* name;
    bool dangling;  // the link's target does not exist (yet)
    archive::TUZOverwriteMode mode;
    bool replaced;
  };
  // With Never the link stays and the member is refused with srNoOverwrite; with Always, or Prompt
  // answered yes, the link itself gives way to a regular file.
  const Row rows[] = {{"dangling link, never overwrite", true, archive::Never, false},
                      {"dangling link, overwrite", true, archive::Always, true},
                      {"link to a file, never overwrite", false, archive::Never, false},
                      {"link to a file, overwrite", false, archive::Always, true},
                      {"link to a file, prompt answered yes", false, archive::Prompt, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's link or file, since create_symlink fails on a path that already
    // exists.
    TearDown();
    skipped_.clear();
    const std::string target = Outside() + "\\created.txt";
    platform::DeleteFile(target);
    if (!row.dangling) archive_test::WriteFile(target, "outside");
    fs::create_symlink(Host(target), Host(Out() + "\\evil.txt"));
    zipper_.OverwriteMode = row.mode;
    bool asked = false;
    // The handler answers yes and notes that it was called; the check after UnZip shows that only
    // Prompt mode calls it.
    zipper_.OnPromptForOverwrite = [&](TUnZipper&, bool& overWriteIt, int, std::string&) {
      asked = overWriteIt = true;
    };
    zipper_.FilesList = {"evil.txt"};
    zipper_.DoAll = false;
    zipper_.UnZip();
    EXPECT_EQ(asked, row.mode == archive::Prompt);
    // In every row the target is untouched: a dangling target stays absent, so nothing was written
    // through the link.
    EXPECT_EQ(archive_test::ReadFile(target),
              row.dangling ? std::nullopt : std::optional<std::string>("outside"));
    EXPECT_EQ(platform::IsLink(Out() + "\\evil.txt"), !row.replaced);
    if (row.replaced) {
      EXPECT_EQ(*archive_test::ReadFile(Out() + "\\evil.txt"), "from the archive");
      EXPECT_TRUE(skipped_.empty());
    } else {
      EXPECT_EQ(skipped_,
                std::vector<std::string>{"evil.txt " + std::to_string(archive::srNoOverwrite)});
    }
  }
}

TEST_F(Links, LinkAmongTheFoldersOfAMemberRefusesIt) {
  // Out\sub becomes a link to Outside; writing sub\x.txt through it would put the file outside the
  // destination.
  fs::create_directory_symlink(Host(Outside()), Host(Out() + "\\sub"));
  zipper_.OverwriteMode = archive::Always;
  // Only evil.txt comes out, even with Always; the refusal reports the name with a backslash.
  EXPECT_EQ(zipper_.UnZip(), 1);
  EXPECT_EQ(skipped_,
            std::vector<std::string>{"sub\\x.txt " + std::to_string(archive::srLinkInPath)});
  EXPECT_EQ(archive_test::ListTree(Outside()), std::vector<std::string>{});
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\evil.txt"), "from the archive");
}

}  // namespace
