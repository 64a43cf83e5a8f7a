// The shell through COM and the Win32 API: shortcut files through the shell's own link
// object, and starting a program without waiting for it.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// HRESULTs that wrap a Win32 code are unwrapped and mapped like Win32 errors. For example
// E_ACCESSDENIED has facility 7 and code 5, so it becomes AccessDenied. Any other failure becomes
// Other.
FsError FromHresult(HRESULT result) {
  if (SUCCEEDED(result)) return FsError::None;
  if (HRESULT_FACILITY(result) == FACILITY_WIN32)
    return win32::FromWin32Error(HRESULT_CODE(result));
  return FsError::Other;
}

}  // namespace

FsError CreateShellLink(const std::string& linkPath, const ShellLinkData& link) {
  std::wstring path, target, arguments, folder, description, icon;
  // Only the link's own path goes through ToWidePath. The fields stored in the link are converted
  // as given.
  if (!win32::ToWidePath(linkPath, &path) || !win32::ToWide(link.target, &target) ||
      !win32::ToWide(link.arguments, &arguments) ||
      !win32::ToWide(link.workingDirectory, &folder) ||
      !win32::ToWide(link.description, &description) || !win32::ToWide(link.iconLocation, &icon)) {
    return FsError::Invalid;
  }
  CoInitialize(nullptr);  // S_FALSE when this thread has it already; COM stays up either way
  IShellLinkW* shellLink = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&shellLink));
  if (FAILED(result)) return FromHresult(result);
  IPersistFile* file = nullptr;
  // If this fails, file stays null, and every later step is skipped by the SUCCEEDED chain.
  result = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  // Each step runs only while all earlier ones succeeded, so the HRESULT returned is that of the
  // first failure.
  if (SUCCEEDED(result)) result = shellLink->SetPath(target.c_str());
  if (SUCCEEDED(result)) result = shellLink->SetArguments(arguments.c_str());
  if (SUCCEEDED(result)) result = shellLink->SetWorkingDirectory(folder.c_str());
  // Description and icon are set only when given, while arguments and working directory are set
  // even when empty.
  if (SUCCEEDED(result) && !description.empty())
    result = shellLink->SetDescription(description.c_str());
  if (SUCCEEDED(result) && !icon.empty())
    result = shellLink->SetIconLocation(icon.c_str(), link.iconIndex);
  if (SUCCEEDED(result)) result = file->Save(path.c_str(), TRUE);
  // Both interfaces are released on every path once the link object exists.
  if (file) file->Release();
  shellLink->Release();
  return FromHresult(result);
}

bool ShellExecute(const std::string& file, const std::string& parameters,
                  const std::string& directory) {
  std::wstring wideFile, wideParameters, wideDirectory;
  if (!win32::ToWide(file, &wideFile) || !win32::ToWide(parameters, &wideParameters) ||
      !win32::ToWide(directory, &wideDirectory)) {
    return false;
  }
  // ShellExecuteEx may use COM and wants an apartment-threaded thread. The result of this call is
  // not checked.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = wideFile.c_str();
  // Empty parameters or directory are passed as null, meaning no arguments and the caller's
  // current directory.
  info.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
  info.lpDirectory = wideDirectory.empty() ? nullptr : wideDirectory.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) return false;
  // Not waited for; only our handle to it is let go.
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

}  // namespace platform
