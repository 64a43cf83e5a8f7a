// The fixture archives made by old and independent ZIP programs are other people's files:
// they stay outside the repository, in the folder that the environment variable
// SETUP_FIXTURES_DIR names (MANIFEST.tsv and archives/ in it); there is no default place.
//
// A case that reads them begins with SETUP_NEEDS_FIXTURE_ARCHIVES(). Without the setting it
// is skipped with kFixturesNotFound as the reason, so a bare clone passes everything else and
// scripts/test.sh counts the skip under that reason. A setting that names a folder without
// MANIFEST.tsv fails the case instead: a wrong path must not pass as a skip. A case that
// runs records the property "fixture_archives" in the XML report, which shows CI that the
// fixture cases ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace setup_test {

inline constexpr const char* kFixturesNotFound =
    "fixture archives of old ZIP programs not found: set SETUP_FIXTURES_DIR";

// The setting as given (a host path), empty when it is not set.
inline std::string FixturesSetting() {
  const char* value = std::getenv("SETUP_FIXTURES_DIR");
  return value != nullptr ? value : "";
}

// Whether the manifest is there; under Wine the host root is drive SETUP_TEST_HOST_DRIVE.
inline bool FixturesManifestFound() {
  std::ifstream manifest(SETUP_TEST_HOST_DRIVE + FixturesSetting() + "/MANIFEST.tsv");
  return manifest.good();
}

}  // namespace setup_test

#define SETUP_NEEDS_FIXTURE_ARCHIVES()                                                            \
  do {                                                                                            \
    if (::setup_test::FixturesSetting().empty()) GTEST_SKIP() << ::setup_test::kFixturesNotFound; \
    ASSERT_TRUE(::setup_test::FixturesManifestFound())                                            \
        << "SETUP_FIXTURES_DIR names a folder without MANIFEST.tsv: "                             \
        << ::setup_test::FixturesSetting();                                                       \
    ::testing::Test::RecordProperty("fixture_archives", ::setup_test::FixturesSetting());         \
  } while (false)
