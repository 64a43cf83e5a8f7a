// platform_test_helper: the second process the platform tests need, started by them
// (tests/platform/helper_process.h) in both builds. It reports to a text file, written with
// the C library so that the report itself changes nothing the platform counts.
//
//   platform_test_helper REPORT hold-lock NAME   takes the machine lock NAME, writes "held"
//                                                (or "refused" and ends with 1) and waits to
//                                                be killed
//   platform_test_helper REPORT try-lock NAME    ends with 0 when it could take the lock, 1
//                                                when another process holds it
//   platform_test_helper REPORT command-line ... writes the command line the platform reads
//   platform_test_helper REPORT free-space PATH  writes the free bytes GetDiskSpace answers
//   platform_test_helper REPORT operations       natively: a fixed series of changes on drive
//                                                C:, one report line "STEP COUNT" after each
//                                                (the operation counter's contract test)
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#ifndef _WIN32
#include "platform/posix/sandbox.h"
#endif

namespace {

std::FILE* report = nullptr;

void Report(const std::string& line) {
  std::fprintf(report, "%s\n", line.c_str());
  std::fflush(report);
}

[[noreturn]] void WaitToBeKilled() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

#ifndef _WIN32
// Each step changes the sandbox and says how far the count has come; the test holds the
// expected count of every step.
int Operations() {
  using platform::File;
  const auto step = [](const char* name) {
    Report(std::string(name) + " " + std::to_string(platform::posix::OperationCount()));
  };
  step("start");
  platform::ForceDirectories("C:\\ops\\deep");
  step("force-directories");
  {
    auto file = File::Open("C:\\ops\\deep\\a.txt", File::Mode::Create);
    step("create");
    file->Write("first ", 6);
    file->Write("second", 6);
    step("write-twice");
    file->Flush();
    char buffer[4];
    file->Seek(0, 0);
    file->Read(buffer, 4);
    step("flush-and-read");
    file->SetTimeAndAttributes(1000000000, platform::kAttrArchive);
    step("time-and-attributes");
  }
  platform::CopyFile("C:\\ops\\deep\\a.txt", "C:\\ops\\b.txt", true);
  step("copy");
  platform::MoveFile("C:\\ops\\b.txt", "C:\\ops\\c.txt");
  step("move");
  platform::MoveFileReplacing("C:\\ops\\c.txt", "C:\\ops\\deep\\a.txt");
  step("replace");
  platform::FlushFolder("C:\\ops");
  platform::FileExists("C:\\ops\\deep\\a.txt");
  platform::GetDiskSpace("C:\\ops");
  step("look");
  platform::SetAttributes("C:\\ops\\deep\\a.txt", platform::kAttrHidden);
  platform::SetLastWriteTime("C:\\ops\\deep\\a.txt", 1100000000);
  step("attributes-and-time");
  platform::CreateShellLink("C:\\ops\\a.lnk", {"C:\\ops\\deep\\a.txt", "", "C:\\ops", "", "", 0});
  step("shell-link");
  platform::RegWriteClassesRootDefault(".opstest", "opstest");
  platform::RegDeleteClassesRootDefault(".opstest");
  platform::RegDeleteClassesRootKey(".opstest");
  platform::RegWriteLocalMachine32("SOFTWARE\\OpsTest", "PendingRun", "C:\\ops");
  platform::RegDeleteLocalMachine32("SOFTWARE\\OpsTest", "PendingRun");
  step("registry");
  platform::DeleteFileAtReboot("C:\\ops\\a.lnk");
  step("delete-at-reboot");
  platform::DeleteFile("C:\\ops\\a.lnk");
  platform::CreateDirectory("C:\\ops\\empty");
  platform::RemoveDirectory("C:\\ops\\empty");
  step("delete-create-remove");
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 3;
    // The report's Windows path, on the helper's own drives (natively the host path behind it).
#ifdef _WIN32
  report = std::fopen(argv[1], "a");
#else
  report = std::fopen(platform::WindowsToHostPath(argv[1]).c_str(), "a");
#endif
  if (!report) return 3;
  const std::string command = argv[2];
  if (command == "hold-lock" && argc == 4) {
    auto lock = platform::MachineLock::TryAcquire(argv[3]);
    Report(lock ? "held" : "refused");
    if (!lock) return 1;
    WaitToBeKilled();
  }
  if (command == "try-lock" && argc == 4) return platform::MachineLock::TryAcquire(argv[3]) ? 0 : 1;
  if (command == "command-line") {
    Report(platform::CommandLine());
    return 0;
  }
  if (command == "free-space" && argc == 4) {
    const auto space = platform::GetDiskSpace(argv[3]);
    Report(space ? std::to_string(space->freeBytes) : "none");
    return 0;
  }
#ifndef _WIN32
  if (command == "operations") return Operations();
#endif
  return 3;
}
