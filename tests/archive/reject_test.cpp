// Hostile archives (tests/archive/reject/, one file per fault, made by make_reject.py): each
// must end with one of the component's errors or with refused members, never a crash, a
// hang, a file outside the destination folder, or output beyond the recorded sizes. The test
// loops over the folder, so adding a file adds a case.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "archive/unzipper.h"
#include "method_archives.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "support.h"
#include "tests/fixture_archives.h"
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

// What each hostile archive of the reader's hardening gives through the component: the
// member-level refusals (OnSkippingFile, in catalogue order) or the exception that ends the
// run, and the files left behind, which are only those that came out whole.
TEST(RejectFolder, EachFaultEndsAsItShould) {
  using R = archive::TSkipReason;
  struct Row {
    const char* file;
    const char* error;  // a part of the exception's text, or "" for a run that completes
    std::vector<R> reasons;
    std::vector<std::string> files;
  };
  const std::vector<R> climbs(8, archive::srUnsafeName), devices(11, archive::srUnsafeName),
      copies(63, archive::srOverlappingData);
  const Row rows[] = {
      {"drive_relative_names.zip", "", climbs, {"ok.txt"}},
      {"reserved_device_names.zip", "", devices, {"ok.txt"}},
      {"deep_path.zip", "", {archive::srPathTooLong}, {}},
      {"disk_number_copies.zip", "", copies, {"copy63"}},
      {"stored_two_gib.zip", "", {archive::srUnsupportedSize}, {}},
      {"stored_zip64_sizes.zip", "", {archive::srUnsupportedSize}, {}},
      {"stored_runs_out.zip", "Premature end of file reached", {}, {}},
      {"deflate_runs_past_end.zip", "Premature end of file reached", {}, {}},
      {"failures_with_crc_zero.zip",
       "",
       {archive::srUnsupportedMethod, archive::srUnsupportedEncryption,
        archive::srUnsupportedEncryption, archive::srDamagedData, archive::srDamagedData,
        archive::srDamagedData, archive::srDamagedData},
       {}},
      {"end_record_counts_none.zip", "Not a valid zip file!", {}, {}},
      {"end_record_counts_one.zip", "Not a valid zip file!", {}, {}},
      {"end_record_size_wrong.zip", "Not a valid zip file!", {}, {}},
  };
  const std::string folder = archive_test::SourceDir() + "\\tests\\archive\\reject";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    toolkit::headless::Reset();
    toolkit::headless::SetBoxHandler(
        [](const toolkit::headless::BoxInfo&) { return toolkit::ModalResult::OK; });
    archive_test::TempDir dir;
    archive::TUnZipper z;
    z.SetZipName(folder + "\\" + row.file);
    z.SetDestDir(dir.File("out"));
    z.RecreateDirs = true;
    z.DoAll = true;
    z.OverwriteMode = archive::Always;
    std::vector<R> reasons;
    int badCrcs = 0, ended = 0;
    z.OnSkippingFile = [&](archive::TUnZipper&, R reason, const std::string&, int) {
      reasons.push_back(reason);
    };
    z.OnBadCRC = [&](archive::TUnZipper&, uint32_t, uint32_t, int) { ++badCrcs; };
    z.OnEndUnZip = [&](archive::TUnZipper&, int, const std::string&) { ++ended; };
    std::string error;
    int result = -1;
    try {
      result = z.UnZip();
    } catch (const platform::Exception& e) {
      error = e.what();
    }
    if (*row.error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_EQ(result, ended);
    } else {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
    EXPECT_EQ(reasons, row.reasons);
    EXPECT_EQ(badCrcs, 0);
    EXPECT_EQ(ended, static_cast<int>(row.files.size()));
    EXPECT_EQ(archive_test::ListTree(dir.File("out")), row.files);
  }
}

// Seeded random damage to whole archives (changed bytes, cut files): reading and decoding
// every member ends normally or with one of the program's exceptions, never a crash or a
// hang (the sanitizer build checks the memory accesses). 120 rounds per archive, each
// archive opened with `password`.
void DamageEach(const std::vector<std::pair<std::string, std::string>>& archives,
                const std::string& password) {
  std::mt19937 random(20261212);
  archive_test::TempDir dir;
  int runs = 0;
  for (const auto& [source, original] : archives) {
    for (int round = 0; round < 120; ++round) {
      std::string bytes = original;
      if (round % 4 == 3) {
        bytes.resize(random() % bytes.size());
      } else {
        for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k)
          bytes[random() % bytes.size()] = static_cast<char>(random());
      }
      SCOPED_TRACE(source + " round " + std::to_string(round));
      std::string path = dir.File(std::to_string(runs++) + ".zip");
      archive_test::WriteFile(path, bytes);
      toolkit::headless::Reset();
      toolkit::headless::SetBoxHandler(
          [](const toolkit::headless::BoxInfo&) { return toolkit::ModalResult::OK; });
      archive::TUnZipper z;
      z.TestOnly = true;
      z.DoAll = true;
      z.Password = password;
      z.SetZipName(path);
      try {
        z.UnZip();
      } catch (const platform::Exception&) {
      }
    }
  }
  EXPECT_EQ(runs, 120 * static_cast<int>(archives.size()));
}

// The archives of every method's hand-built stream, the encrypted one included.
TEST(DamagedArchives, MethodArchivesEndCleanly) {
  std::vector<std::pair<std::string, std::string>> archives;
  for (const archive_test::MethodArchive& a : archive_test::MethodArchives())
    archives.emplace_back(a.name, a.bytes);
  DamageEach(archives, "legacy");
}

// Archives of old PKZIP versions and other programs, from the fixture archives.
TEST(DamagedArchives, FixtureArchivesEndCleanly) {
  SETUP_NEEDS_FIXTURE_ARCHIVES();
  std::vector<std::pair<std::string, std::string>> archives;
  for (const char* source : {"zipcrypto.zip", "implode-8k-2trees.zip", "SHRUNK.ZIP",
                             "gen_enc_deflate_stored.zip", "HWREDUCE.ZIP"}) {
    std::optional<std::string> bytes =
        archive_test::ReadFile(archive_test::FixturesDir() + "\\" + source);
    ASSERT_TRUE(bytes.has_value()) << source;
    archives.emplace_back(source, *bytes);
  }
  DamageEach(archives, "legacy");
}

}  // namespace
