// The system account (natively SETUP_SYSTEM_ACCOUNT=1): its own folders belong to a profile
// no pupil sees, so the setup takes the common Programs and desktop folders without
// /ALLUSERS.
#include <cstdlib>

#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;

using SystemAccountTest = SetupTest;

TEST_F(SystemAccountTest, TakesTheCommonFoldersAsAllUsersWould) {
  ::setenv("SETUP_SYSTEM_ACCOUNT", "1", 1);
  Start();
  ::unsetenv("SETUP_SYSTEM_ACCOUNT");
  EXPECT_EQ(Descriptor.ProgramsDir,
            platform::GetSpecialFolder(platform::SpecialFolder::CommonPrograms));
  EXPECT_EQ(Descriptor.DesktopDir,
            platform::GetSpecialFolder(platform::SpecialFolder::CommonDesktop));
  EXPECT_EQ(Descriptor.Links[3].Folder, Descriptor.ProgramsDir + "\\ZI did 1O");
}

}  // namespace
}  // namespace front_test
