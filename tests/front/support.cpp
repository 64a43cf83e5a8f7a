// The scenario tests' fixture: scratch folders, files, starting the program, recording the
// hand-over to the progress window.
#include "tests/front/support.h"

#include "decode/crc32.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace front_test {

using namespace toolkit;

namespace {

// Deletes a folder tree, clearing read-only attributes on the way.
void RemoveTree(const std::string& folder) {
  // A folder that is missing or unreadable gives no entries, so removing an absent tree does
  // nothing, as SetUp needs on a first run.
  const auto entries = platform::ListDirectory(folder);
  if (!entries) return;
  for (const platform::DirEntry& entry : *entries) {
    const std::string path = winpath::Join(folder, entry.name);
    if (entry.attributes & platform::kAttrDirectory) {
      RemoveTree(path);
    } else {
      // Replacing all attributes with the archive attribute clears read-only, so the delete that
      // follows can succeed.
      platform::SetAttributes(path, platform::kAttrArchive);
      platform::DeleteFile(path);
    }
  }
  platform::RemoveDirectory(folder);
}

}  // namespace

// The change runs after AssignProductValues, so it overrides the build's values. The change is
// captured by value, so the product stays usable after the caller's function is gone.
front::Product ProductWith(std::function<void(engine::SetupDescriptor&)> change) {
  front::Product product = front::ThisProduct();
  product.AssignValues = [change](engine::SetupDescriptor& d) {
    front::AssignProductValues(d);
    change(d);
  };
  return product;
}

// Each test gets a scratch folder named after its suite and test, with '/' from parameterised
// names replaced by '_'. The folder is emptied first in case an earlier run left files there.
// setup.dat holds a one-member ZIP, so the volume check passes.
void SetupTest::SetUp() {
  PrepareTestDrive();
  hl::Reset();
  engine::ResetDescriptor();
  engine::Outcome = engine::RunOutcome::Left;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  Dir = "C:\\front-tests\\" + name;
  RemoveTree(Dir);
  SetupDir = Dir + "\\Setup";
  ASSERT_EQ(platform::ForceDirectories(SetupDir), platform::FsError::None);
  ProgramPath = SetupDir + "\\setup.exe";
  WriteBytes(SetupDir + "\\setup.dat", StoredZip("ZIdid1O/readme.txt", "read me\n"));
}

std::string StoredZip(const std::string& name, const std::string& content) {
  const auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
  const auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  // This is the standard CRC-32: it starts from all ones and the result is inverted.
  const uint32_t crc = ~decode::CrcUpdate(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(content.data()),
                                          content.size());
  const auto size = static_cast<uint32_t>(content.size());
  const auto nameSize = static_cast<uint32_t>(name.size());
  // Stored, dated 1980-01-01: version, flags, method, time, date, CRC, sizes, name length.
  const std::string fields = u16(10) + u16(0) + u16(0) + u16(0) + u16(0x21) + u32(crc) + u32(size) +
                             u32(size) + u16(nameSize) + u16(0);
  const std::string local = u32(0x04034B50) + fields + name + content;
  // The central entry repeats the local fields after a made-by version of 20. It then holds zero
  // comment length, disk, internal and external attributes, and a local header offset of 0.
  const std::string central =
      u32(0x02014B50) + u16(20) + fields + u16(0) + u16(0) + u16(0) + u32(0) + u32(0) + name;
  // The end record lists one entry on disk 0. The central directory's offset equals the local
  // part's size because the central directory follows it directly.
  return local + central + u32(0x06054B50) + u16(0) + u16(0) + u16(1) + u16(1) +
         u32(static_cast<uint32_t>(central.size())) + u32(static_cast<uint32_t>(local.size())) +
         u16(0);
}

void SetupTest::TearDown() {
  // StartOver runs first, so boxes that were expected but never shown are reported before the
  // folder is removed.
  StartOver();
  RemoveTree(Dir);
}

void SetupTest::StartOver() {
  const auto unmet = hl::UnmetExpectations();
  // The streamed message, and with it unmet.front(), is only evaluated when the assertion fails,
  // that is, when the list is not empty.
  EXPECT_TRUE(unmet.empty()) << "a box was expected but not shown: " << unmet.front();
  hl::Reset();
  // InstF3 is cleared so that Start attaches its recorder only to a progress window created by the
  // new start-up.
  engine::InstF3 = nullptr;
  engine::ResetDescriptor();
  engine::Outcome = engine::RunOutcome::Left;
  handOvers.clear();
  endAtHandOver = true;
}

void SetupTest::WriteBytes(const std::string& path, const std::string& bytes) {
  platform::FsError error = platform::FsError::None;
  auto file = platform::File::Open(path, platform::File::Mode::Create, &error);
  // ASSERT here returns only from this helper, not from the calling test.
  ASSERT_NE(file, nullptr) << path << ": " << platform::DescribeFsError(error);
  ASSERT_EQ(file->Write(bytes.data(), static_cast<int64_t>(bytes.size())),
            static_cast<int64_t>(bytes.size()));
}

void SetupTest::WriteText(const std::string& path, const std::string& utf8) {
  WriteBytes(path, platform::Utf8ToCp1251(utf8));
}

void SetupTest::MakeBaseProduct(const std::string& folder) {
  ASSERT_EQ(platform::ForceDirectories(folder), platform::FsError::None);
  for (const char* name :
       {"results.dat", "VI4Diroz.exe", "LM4Demo.exe", "LM4Load.exe", "LM4Res.exe"})
    WriteBytes(folder + "\\" + name, "");
}

// The product is stored in the fixture before the main window is created from it. Creating the
// main window performs the whole start-up.
front::TInstF1& SetupTest::Start(const front::Product& product,
                                 const front::StartOptions& options) {
  product_ = product;
  Application->CreateForm<front::TInstF1>(ProgramPath, product_, options);
  // The progress window exists only when start-up went through, so after a missing volume no
  // recorder is attached.
  if (engine::InstF3 != nullptr) {
    engine::InstF3->OnActivate = [this](TObject*) {
      HandOver h;
      engine::TInstF3& f = *engine::InstF3;
      h.left = f.Left();
      h.top = f.Top();
      h.width = f.Width();
      h.barLeft = f.ProgressBar1->Left();
      h.barWidth = f.ProgressBar1->Width();
      h.status = f.Label1->Caption();
      h.modal = f.Modal();
      h.shown = f.Visible();
      h.mainShown = front::InstF1->Visible();
      h.mainEnabled = front::InstF1->Enabled();
      h.time = hl::Now();
      h.installDir = engine::Descriptor.InstallDir;
      if (engine::Descriptor.SkipList) h.skipList = *engine::Descriptor.SkipList;
      handOvers.push_back(h);
      // Once the hand-over is recorded, Terminate lets Run return. Tests that clear endAtHandOver
      // keep the loop going instead.
      if (endAtHandOver) Application->Terminate();
    };
  }
  return *front::InstF1;
}

void SetupTest::Run() {
  Application->Run();
}

void SetupTest::Install(const std::string& folder) {
  // The folder is typed into the field before the click, so the install action reads the typed
  // text.
  hl::TypeText(*Main().Edit1, folder);
  hl::Click(*Main().Button4);
}

}  // namespace front_test
