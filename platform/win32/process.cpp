// The process through the Win32 API: its command line, the account it runs as, whether its
// window station is the one a person sees, and the machine-wide lock, a named mutex that
// Windows hands on as abandoned when its holder dies.
#include <set>
#include <vector>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// The names this process holds: a mutex would let its owning thread take it again.
std::set<std::string>& HeldNames() {
  static auto* names = new std::set<std::string>;
  return *names;
}

class MutexMachineLock final : public MachineLock {
 public:
  MutexMachineLock(HANDLE mutex, std::string name) : mutex_(mutex), name_(std::move(name)) {
    HeldNames().insert(name_);
  }
  // Released by the thread that took it, as mutexes are.
  ~MutexMachineLock() override {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
    HeldNames().erase(name_);
  }

 private:
  HANDLE mutex_;
  std::string name_;
};

}  // namespace

std::string CommandLine() {
  const wchar_t* line = GetCommandLineW();
  return line ? win32::FromWide(line, wcslen(line)) : std::string();
}

bool RunsAsSystemAccount() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool system = false;
  if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    system = IsWellKnownSid(user->User.Sid, WinLocalSystemSid);
  }
  CloseHandle(token);
  return system;
}

bool HasInteractiveDesktop() {
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed))
    return false;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::unique_ptr<MachineLock> MachineLock::TryAcquire(const std::string& name) {
  std::wstring wide;
  if (name.empty() || name.find_first_of("\\/") != std::string::npos ||
      HeldNames().count(name) != 0 || !win32::ToWide("Global\\" + name, &wide))
    return nullptr;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (!mutex) return nullptr;
  // A mutex whose holder died without letting go is abandoned, and free.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return nullptr;
  }
  return std::make_unique<MutexMachineLock>(mutex, name);
}

}  // namespace platform
