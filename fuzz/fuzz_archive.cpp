// libFuzzer target over a whole archive: the catalogue is read (end record, central
// records, the local-header scan when the end record is missing) and every member is
// extracted, with folders, through every method, encrypted or not (password "legacy", that of
// the encrypted method archives of tests/archive/method_archives.h and of the fixture
// archives' gen_enc_*). The input is the archive file itself, so test archives are the seeds.
//
// What must hold for any input besides what the sanitizers check: the run ends with the
// component's own exception or normally, and nothing is written outside the destination.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/unzipper.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "toolkit/headless/driver.h"

namespace {

namespace fs = std::filesystem;

struct Workspace {
  fs::path root, archive, dest;
  std::string archiveName, destName;

  Workspace() {
    root = fs::path("/dev/shm") / ("fuzz-archive-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "c");
    platform::SetSandboxRoot((root / "c").string());
    archive = root / "in.zip";
    dest = root / "out";
    archiveName = platform::HostToWindowsPath(archive.string());
    destName = platform::HostToWindowsPath(dest.string());
    toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
      return toolkit::headless::BoxAnswer(toolkit::ModalResult::Cancel);
    });
  }
};

Workspace& Work() {
  static Workspace work;
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Workspace& w = Work();
  fs::remove_all(w.dest);
  if (FILE* f = std::fopen(w.archive.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();
  }

  {
    archive::TUnZipper zipper;
    zipper.DoProcessMessages = false;
    zipper.IncompleteZipMode = archive::izAssumeBad;
    zipper.RecreateDirs = true;
    zipper.DoAll = true;
    zipper.OverwriteMode = archive::Always;
    zipper.Password = "legacy";
    try {
      zipper.SetZipName(w.archiveName);
      zipper.SetDestDir(w.destName);
      zipper.UnZip();
    } catch (const platform::Exception&) {
      // The component's own errors are the expected end of damaged archives.
    }
  }

  // Nothing may appear beside the archive, the destination and the sandbox's drive C:.
  for (const auto& entry : fs::directory_iterator(w.root)) {
    const fs::path name = entry.path().filename();
    if (name != "in.zip" && name != "out" && name != "c") {
      std::fprintf(stderr, "written outside the destination: %s\n", entry.path().c_str());
      std::abort();
    }
  }
  return 0;
}
