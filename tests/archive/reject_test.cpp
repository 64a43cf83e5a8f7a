// Hostile archives (tests/archive/reject/, one file per fault, made by make_reject.py): each
// must end with one of the component's errors or with refused members, never a crash, a
// hang, a file outside the destination folder, or output beyond the recorded sizes. The test
// loops over the folder, so adding a file adds a case.
#include <gtest/gtest.h>

#include <string>

#include "archive/unzipper.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

TEST(RejectFolder, EveryFileEndsCleanly) {
  std::string folder = archive_test::SourceDir() + "\\tests\\archive\\reject";
  std::optional<std::vector<platform::DirEntry>> entries = platform::ListDirectory(folder);
  ASSERT_TRUE(entries.has_value()) << folder;
  int cases = 0;
  for (const platform::DirEntry& entry : *entries) {
    if (winpath::ExtensionOf(entry.name) != ".zip") continue;
    SCOPED_TRACE(entry.name);
    ++cases;
    toolkit::headless::Reset();
    toolkit::headless::SetBoxHandler(
        [](const toolkit::headless::BoxInfo&) { return toolkit::ModalResult::OK; });
    archive_test::TempDir dir;
    archive_test::WriteFile(dir.File("a.zip"), *archive_test::ReadFile(folder + "\\" + entry.name));
    int64_t recorded = 0;
    {
      archive::TUnZipper z;
      z.SetZipName(dir.File("a.zip"));
      z.SetDestDir(dir.File("out"));
      z.RecreateDirs = true;
      z.DoAll = true;
      z.OverwriteMode = archive::Always;
      z.Password = "secret";
      try {
        z.UnZip();
      } catch (const platform::Exception& e) {
        EXPECT_NE(std::string(e.what()), "");
      }
      for (int i = 0; i < z.Count(); ++i)
        recorded += static_cast<uint32_t>(z.Member(i).UncompressedSize);
    }
    for (const std::string& f : archive_test::ListTree(dir.path())) {
      EXPECT_TRUE(f == "a.zip" || f.rfind("out\\", 0) == 0) << f;
      if (f != "a.zip") {
        std::optional<std::string> bytes = archive_test::ReadFile(dir.path() + "\\" + f);
        if (bytes) recorded -= static_cast<int64_t>(bytes->size());
      }
    }
    EXPECT_GE(recorded, 0) << "more output than the records allow";
  }
  EXPECT_GT(cases, 5);
}

}  // namespace
