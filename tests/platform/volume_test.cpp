// What the checks before an installation ask of a volume, the same against both backends:
// the free space for the caller and the cluster size of the volume holding a folder, and the
// short (8.3) form of a path, which a path made only of 8.3 names is already.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace {

using platform_test::ScratchFolder;
using platform_test::WriteBytes;

TEST(Volume, FreeSpaceAndClusterSizeOfTheVolumeHoldingAFolder) {
  ScratchFolder dir;
  const auto space = platform::GetDiskSpace(dir.Path());
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->freeBytes, 0u);
  // A cluster is a power of two of at least one sector.
  EXPECT_GE(space->clusterBytes, 512u);
  EXPECT_EQ(space->clusterBytes & (space->clusterBytes - 1), 0u) << space->clusterBytes;
  const auto root = platform::GetDiskSpace("C:");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->clusterBytes, space->clusterBytes);

  WriteBytes(dir / "file.txt", "x");
  EXPECT_FALSE(platform::GetDiskSpace(dir / "file.txt").has_value());  // a folder is asked for
  EXPECT_FALSE(platform::GetDiskSpace(dir / "missing").has_value());
}

TEST(Volume, APathOfShortNamesIsItsOwnShortForm) {
  EXPECT_EQ(platform::ShortPathName("C:\\windows\\system32"), "C:\\windows\\system32");
  ScratchFolder dir;
  EXPECT_EQ(platform::ShortPathName(dir / "missing.txt"), std::nullopt);
}

}  // namespace
