// The helper process in the Windows build: CreateProcessW with the command line quoted as
// the platform's POSIX backend joins one, TerminateProcess to end it.
#include "tests/platform/helper_process.h"

#include <windows.h>

#include <vector>

#include "platform/platform.h"
#include "platform/winpath.h"

namespace platform_test {
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = platform::Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

}  // namespace

// With a non-empty environment nothing is started, so started_ stays false, Wait returns -1 and
// Kill does nothing.
HelperProcess::HelperProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
  if (!environment.empty()) return;  // the Windows build's helpers take none
  const std::string program =
      winpath::Join(winpath::FolderOf(platform::ProgramPath()), "platform_test_helper.exe");
  commandLine_ = "\"" + program + "\"";
  for (const std::string& argument : arguments) {
    // Empty arguments and those with a space or tab are wrapped in quotes; any other argument is
    // passed unquoted.
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    commandLine_ += " " + (quoted ? "\"" + argument + "\"" : argument);
  }
  std::wstring line = Wide(commandLine_);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line it is given, so it gets the writable buffer
  // line rather than a temporary's.
  started_ = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info);
  if (!started_) return;
  // Only the process handle is kept for Wait and Kill, so the thread handle is closed at once.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
}

HelperProcess::~HelperProcess() {
  if (started_ && !ended_) Kill();
  if (process_) CloseHandle(static_cast<HANDLE>(process_));
}

void HelperProcess::Kill() {
  if (!started_ || ended_) return;
  TerminateProcess(static_cast<HANDLE>(process_), 137);
  // Waiting after TerminateProcess records the exit code and sets ended_, so the destructor does
  // not kill again.
  Wait();
}

int HelperProcess::Wait() {
  if (!started_) return -1;
  // After the first wait the exit code is stored, and later calls return it without touching the
  // handle.
  if (ended_) return exitCode_;
  WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
  ended_ = true;
  exitCode_ = static_cast<int>(code);
  return exitCode_;
}

}  // namespace platform_test
