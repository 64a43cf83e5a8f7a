// Every method through a whole archive, with nothing from outside the repository: the
// archives of the decode suite's whole streams (method_archives.h) read by the component.
// The catalogue shows each member's method and flags, extraction writes the content its
// stream stands for with the CRC-32 the record gives, and the encrypted archive opens only
// with its password.
#include "method_archives.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "archive/unzipper.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;

TEST(MethodArchives, EveryMemberExtractsToItsContent) {
  std::set<int> methods;
  for (const archive_test::MethodArchive& a : archive_test::MethodArchives()) {
    SCOPED_TRACE(a.name);
    toolkit::headless::Reset();
    archive_test::TempDir dir;
    archive_test::WriteFile(dir.File(a.name), a.bytes);
    TUnZipper z;
    z.SetZipName(dir.File(a.name));
    z.SetDestDir(dir.File("out"));
    z.DoAll = true;
    z.Password = a.password;
    int badCrcs = 0;
    z.OnBadCRC = [&](TUnZipper&, uint32_t, uint32_t, int) { ++badCrcs; };
    EXPECT_EQ(z.UnZip(), static_cast<int>(a.members.size()));
    EXPECT_EQ(badCrcs, 0);
    ASSERT_EQ(z.Count(), static_cast<int>(a.members.size()));
    for (int i = 0; i < z.Count(); ++i) {
      const auto& [name, content] = a.members[static_cast<size_t>(i)];
      SCOPED_TRACE(name);
      EXPECT_EQ(z.Member(i).FullName(), name);
      EXPECT_EQ(z.Member(i).Flags & 1, a.password.empty() ? 0 : 1);
      methods.insert(z.Member(i).Method);
      const std::optional<std::string> got = archive_test::ReadFile(dir.File("out\\" + name));
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(*got == content) << got->substr(0, 200);
    }
  }
  EXPECT_EQ(methods, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 8}));
}

TEST(MethodArchives, AWrongPasswordSkipsEveryEncryptedMember) {
  for (const archive_test::MethodArchive& a : archive_test::MethodArchives()) {
    if (a.password.empty()) continue;
    toolkit::headless::Reset();
    archive_test::TempDir dir;
    archive_test::WriteFile(dir.File(a.name), a.bytes);
    TUnZipper z;
    z.SetZipName(dir.File(a.name));
    z.SetDestDir(dir.File("out"));
    z.DoAll = true;
    z.Password = "not " + a.password;
    int badPasswords = 0;
    z.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string&, int) {
      badPasswords += reason == archive::srBadPassword;
    };
    EXPECT_EQ(z.UnZip(), 0);
    EXPECT_EQ(badPasswords, static_cast<int>(a.members.size()));
    EXPECT_TRUE(archive_test::ListTree(dir.File("out")).empty());
  }
}

}  // namespace
