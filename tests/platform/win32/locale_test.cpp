// The Windows the suite runs under is the one the Wine runner was asked for: a Russian
// Windows by default (the product's users' own), a Western one in the second runs that show
// nothing depends on the system's code pages. Without the runner (a real Windows) there is
// nothing to compare with.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

TEST(WindowsUnderTest, HasTheCodePagesAndLanguageOfTheLocaleAsked) {
  const char* asked = std::getenv("WINE_RUN_LOCALE");
  if (!asked) GTEST_SKIP() << "not run by the Wine runner";
  const std::string locale = asked;
  struct Expected {
    UINT ansi, oem;
    LCID lcid;
  } expected;
  if (locale.rfind("ru_RU", 0) == 0) {
    expected = {1251, 866, 0x419};
  } else if (locale.rfind("C.", 0) == 0 || locale.rfind("en_US", 0) == 0) {
    expected = {1252, 437, 0x409};
  } else {
    GTEST_SKIP() << "no expectation for the locale " << locale;
  }
  SCOPED_TRACE(locale);
  EXPECT_EQ(GetACP(), expected.ansi);
  EXPECT_EQ(GetOEMCP(), expected.oem);
  EXPECT_EQ(GetSystemDefaultLCID(), expected.lcid);
  EXPECT_EQ(GetUserDefaultLCID(), expected.lcid);
}

}  // namespace
