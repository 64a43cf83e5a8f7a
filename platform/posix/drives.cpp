// The POSIX backend's drives: the map of drive letters to host folders (Z: is "/", C: the
// sandbox), the layout of a fresh sandbox, Windows paths to host paths and back, and the
// system's folders and drive facts as Wine would answer them.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "platform/posix/hostpath.h"
#include "platform/posix/sandbox.h"
#include "platform/winpath.h"

namespace platform {
namespace posix {
namespace {

// One mapped drive. SetDrive has already made host absolute and lexically normal, with trailing
// slashes stripped. type and label are what GetDriveType and GetVolumeLabel report.
struct Drive {
  std::string host;  // without a trailing "/", except "/" itself
  DriveType type = DriveType::Fixed;
  std::string label;
};

// Process-wide state, reached only through Current(). drives is keyed by upper-case letter, so
// iterating the map gives DriveLetters its A-Z order. inUse and loaded hold host paths as ToHost
// produced them, so a mark matches only that exact host spelling.
struct State {
  std::map<char, Drive> drives;
  std::set<std::string> inUse;
  std::set<std::string> loaded;
  std::string programPath;  // set by tests; empty: the running program's own path
};

// Comes from $USER, or "user" when it is unset or empty. Slashes become underscores so the name
// stays one path component, e.g. "a/b" gives "a_b".
std::string UserName() {
  const char* user = std::getenv("USER");
  std::string name = user && *user ? user : "user";
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

std::string ProgramsFolder() {
  return "C:\\users\\" + UserName() +
         "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
}
std::string DesktopFolder() {
  return "C:\\users\\" + UserName() + "\\Desktop";
}
// The all-users folders, where Wine has them.
constexpr const char* kCommonProgramsFolder =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* kCommonDesktopFolder = "C:\\users\\Public\\Desktop";
constexpr const char* kTempFolder = "C:\\windows\\temp";

// Only swaps separators. Callers first drop the "C:" with substr(2), so "C:\windows\temp" becomes
// "/windows/temp", which is appended to the sandbox's host root.
std::string ToSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Creates the folders and the registry file that Windows (and Wine) have on drive C:.
void LayOutSandbox(const std::string& root) {
  // Failures are ignored: a folder that cannot be made leaves the layout incomplete without
  // reporting anything.
  std::error_code ignored;
  for (const std::string& folder :
       {std::string("C:\\Program Files"), std::string("C:\\windows\\system32"),
        std::string(kTempFolder), ProgramsFolder(), DesktopFolder(),
        std::string(kCommonProgramsFolder), std::string(kCommonDesktopFolder)}) {
    // substr(2) drops the "C:" that every listed folder starts with.
    std::filesystem::create_directories(root + ToSlashes(folder.substr(2)), ignored);
  }
  // This is the same path that RegistryFile returns for the current sandbox.
  CreateRegistryFileIfMissing(root + "/windows/registry.reg");
}

void SetDrive(std::map<char, Drive>& drives, char letter, const std::string& hostFolder,
              DriveType type, const std::string& label) {
  // The letter is upper-cased first; anything outside A-Z then leaves the map untouched.
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'A' || letter > 'Z') return;
  // An empty host folder unmaps the letter; SetSandboxRoot("") removes C: this way.
  if (hostFolder.empty()) {
    drives.erase(letter);
    return;
  }
  std::error_code error;
  // The folder is resolved against the process's current folder, and "." and ".." are resolved as
  // text without touching the disk. On error the map is left unchanged.
  std::string host = std::filesystem::absolute(hostFolder, error).lexically_normal().string();
  if (error) return;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  drives[letter] = Drive{host, type, label};
}

State& Current() {
  // The state is built on the first call and never freed. Z: is always mapped to "/"; C: is mapped
  // only when SETUP_SANDBOX names a folder.
  static State* state = [] {
    auto* s = new State;
    s->drives['Z'] = Drive{"/", DriveType::Fixed, ""};
    if (const char* sandbox = std::getenv("SETUP_SANDBOX"); sandbox && *sandbox) {
      std::error_code ignored;
      std::filesystem::create_directories(sandbox, ignored);
      SetDrive(s->drives, 'C', sandbox, DriveType::Fixed, "");
      // SetDrive may have refused the folder (absolute() failed), so C: is looked up again before
      // laying it out.
      if (s->drives.count('C')) LayOutSandbox(s->drives['C'].host);
    }
    return s;
  }();
  return *state;
}

// Windows refuses these in names; a path holding one cannot be made on either system.
bool IsForbiddenInName(char c) {
  // Control characters below 0x20 and the reserved punctuation are rejected. The backslash is the
  // separator and '/' has already been turned into one, so neither is listed.
  return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' ||
         c == '|' || c == '?' || c == '*';
}

}  // namespace

// Maps or unmaps a letter in the shared state, with SetDrive's rules.
void MapDrive(char letter, const std::string& hostFolder, DriveType type,
              const std::string& label) {
  SetDrive(Current().drives, letter, hostFolder, type, label);
}

// Marks the resolved host path. A path ToHost cannot resolve is silently ignored, and
// IsMarkedInUse later compares host paths only.
void SimulateInUse(const std::string& path, bool inUse) {
  std::string host;
  if (ToHost(path, &host) != FsError::None) return;
  if (inUse) {
    Current().inUse.insert(host);
  } else {
    Current().inUse.erase(host);
  }
}

// Stored verbatim; ProgramPath returns it unchanged while it is non-empty.
void SetProgramPath(const std::string& windowsPath) {
  Current().programPath = windowsPath;
}

bool IsMarkedInUse(const std::string& hostPath) {
  return Current().inUse.count(hostPath) != 0;
}

void SimulateLoaded(const std::string& path, bool loaded) {
  std::string host;
  if (ToHost(path, &host) != FsError::None) return;
  if (loaded) {
    Current().loaded.insert(host);
  } else {
    Current().loaded.erase(host);
  }
}

bool IsMarkedLoaded(const std::string& hostPath) {
  return Current().loaded.count(hostPath) != 0;
}

// Carries the loaded mark along with a renamed file. When fromHost had no mark, nothing is
// inserted.
void MoveLoadedMark(const std::string& fromHost, const std::string& toHost) {
  if (Current().loaded.erase(fromHost) != 0) Current().loaded.insert(toHost);
}

// Strips a "\\?\" prefix. A path without "X:" takes the current folder's drive, so "rel\x" gives
// that drive's letter. The result is 0 when the current folder lies on no drive, e.g. "\\?\d:\x"
// gives 'D'.
char DriveLetterOf(const std::string& windowsPath) {
  std::string path = winpath::ToBackslashes(windowsPath);
  if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
  if (path.size() < 2 || path[1] != ':') path = CurrentDirectory();
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

// An empty result means no drive C:, and callers (RegistryFile, GetSpecialFolder, TempDirectory)
// treat that as having no sandbox.
std::string SandboxRoot() {
  const auto& drives = Current().drives;
  const auto c = drives.find('C');
  return c == drives.end() ? std::string() : c->second.host;
}

std::string RegistryFile() {
  const std::string root = SandboxRoot();
  return root.empty() ? root : root + "/windows/registry.reg";
}

// Windows tells a missing file from a missing folder on the way, so ENOENT checks the parent. An
// existing parent folder gives NotFound, otherwise PathNotFound: "/tmp/a/b" with /tmp/a missing
// gives PathNotFound. An empty parent checks "/".
FsError FromErrno(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT: {
      const std::string parent = std::filesystem::path(hostPath).parent_path().string();
      struct stat st {};
      const bool parentIsFolder =
          stat(parent.empty() ? "/" : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return parentIsFolder ? FsError::NotFound : FsError::PathNotFound;
    }
    case ENOTDIR:
      return FsError::PathNotFound;
    case EEXIST:
      return FsError::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:  // writing to a file opened for reading
      return FsError::AccessDenied;
    case ENOTEMPTY:
      return FsError::NotEmpty;
    case ENOSPC:
    case EDQUOT:
      return FsError::DiskFull;
    case ENAMETOOLONG:
      return FsError::TooLong;
    case EILSEQ:
    case EINVAL:
      return FsError::Invalid;
    case EBUSY:
    case ETXTBSY:
      return FsError::InUse;
    default:
      return FsError::Other;
  }
}

// Success means the path maps to a host path, not that the target exists. seen records what lstat
// learned (Present with its stat, Absent, or Unknown) so callers can avoid a second look.
FsError ToHost(const std::string& windowsPath, std::string* hostPath, Seen* seen) {
  Seen ignored;
  if (seen == nullptr) seen = &ignored;
  seen->what = Seen::Unknown;
  if (windowsPath.empty() || !IsValidUtf8(windowsPath)) return FsError::Invalid;
  std::string path = winpath::ToBackslashes(windowsPath);
  if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
  // After the "\\?\" prefix is removed, any path still starting with "\\" is a UNC path.
  if (path.rfind("\\\\", 0) == 0) return FsError::PathNotFound;  // no network shares here

  char letter = 0;
  std::string rest;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    rest = path.substr(2);
  } else {
    // With no drive letter, the path takes the current folder's drive. "\x" starts at that drive's
    // root; "a\b" with current "C:\work" gives rest "\work\a\b".
    const std::string current = CurrentDirectory();
    if (current.size() < 2) return FsError::PathNotFound;
    letter = current[0];
    rest = path[0] == '\\' ? path : current.substr(2) + "\\" + path;
  }

  std::vector<std::string> names;
  size_t start = 0;
  // The loop runs while start <= size so the name after the last backslash is taken too. Empty
  // names from doubled or trailing backslashes are skipped.
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();  // never above the drive's root
      continue;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) continue;
    for (char c : name) {
      if (IsForbiddenInName(c)) return FsError::Invalid;
    }
    names.push_back(std::move(name));
  }

  const auto& drives = Current().drives;
  const auto drive = drives.find(letter);
  if (drive == drives.end()) return FsError::PathNotFound;
  // A "/" root becomes empty so that joining with "/" + name never doubles the slash.
  std::string host = drive->second.host == "/" ? std::string() : drive->second.host;

  // Most paths are spelled as they are on disk: one look at the whole path, or at its folder
  // when only the last name is new, saves looking at every component. The names are matched
  // without regard to case only where the exact spelling is not there.
  std::string exact = host;
  for (const std::string& name : names) exact += "/" + name;
  struct stat st {};
  // With no names the result is the drive's root, and seen stays Unknown.
  if (names.empty() || lstat(exact.c_str(), &st) == 0) {
    *hostPath = exact.empty() ? "/" : exact;
    if (!names.empty()) *seen = {Seen::Present, st};
    return FsError::None;
  }
  // Removes "/" plus the last name. The result is empty for a single name under Z:, as in
  // "Z:\etc".
  const std::string folder = exact.substr(0, exact.size() - names.back().size() - 1);
  // When the parent folder exists as spelled, only the last name is searched without case. If no
  // spelling is found, the name is used as given and Absent is recorded. The folder's stat is
  // handed on except at the root.
  if (folder.empty() || (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    const auto found = FindWithoutCase(folder, names.back(), folder.empty() ? nullptr : &st);
    *hostPath = folder + "/" + (found ? *found : names.back());
    if (!found) seen->what = Seen::Absent;  // the exact spelling was looked at above
    return FsError::None;
  }

  // Slow path, walking every component. A missing exact spelling is looked up without case; once a
  // component is missing, the remaining names are appended as given with no more lookups, and seen
  // stays Unknown.
  bool parentExists = true;
  for (const std::string& name : names) {
    std::string candidate = host + "/" + name;
    if (parentExists && lstat(candidate.c_str(), &st) != 0) {
      if (const auto found = FindWithoutCase(host, name)) {
        candidate = host + "/" + *found;
      } else {
        parentExists = false;
      }
    }
    host = std::move(candidate);
  }
  *hostPath = host.empty() ? "/" : host;
  return FsError::None;
}

}  // namespace posix

// An empty folder unmaps C:. Otherwise the folder is created, mapped and laid out, and the layout
// runs only when the mapping took hold. Repeated calls re-run the layout, which creates only what
// is missing.
void SetSandboxRoot(const std::string& hostFolder) {
  if (hostFolder.empty()) {
    posix::MapDrive('C', "");
    return;
  }
  std::error_code ignored;
  std::filesystem::create_directories(hostFolder, ignored);
  posix::MapDrive('C', hostFolder, DriveType::Fixed, "");
  const std::string root = posix::SandboxRoot();
  if (!root.empty()) posix::LayOutSandbox(root);
}

// The deepest mapped root containing the path wins, and Z:'s "/" counts as length 0 so any other
// match beats it. With C: at "/tmp/sb", "/tmp/sb/x" gives "C:\x", while "/tmp/sbx" is not inside
// C:. On equal length the earlier letter stays. The result is "" on error or when no drive
// matches.
std::string HostToWindowsPath(const std::string& hostPath) {
  std::error_code error;
  std::string host = std::filesystem::absolute(hostPath, error).lexically_normal().string();
  if (error) return {};
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  char bestLetter = 0;
  size_t bestLength = 0;
  for (const auto& [letter, drive] : posix::Current().drives) {
    const std::string& root = drive.host;
    const bool inside = root == "/" || host == root || host.rfind(root + "/", 0) == 0;
    if (inside && (bestLetter == 0 || root.size() > bestLength)) {
      bestLetter = letter;
      bestLength = root == "/" ? 0 : root.size();
    }
  }
  if (bestLetter == 0) return {};
  // The remainder keeps its leading "/", so it becomes "\x" after C:. A path equal to its root
  // leaves just "C:", and "/" leaves "Z:\" before the trailing backslash is trimmed.
  std::string windows = std::string(1, bestLetter) + ":" + host.substr(bestLength);
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return winpath::DropTrailingBackslash(windows);
}

std::string WindowsToHostPath(const std::string& windowsPath) {
  std::string host;
  // Any ToHost failure gives "". Success may still name a host path that does not exist.
  return posix::ToHost(windowsPath, &host) == FsError::None ? host : std::string();
}

std::string ProgramPath() {
  if (!posix::Current().programPath.empty()) return posix::Current().programPath;
  std::vector<char> buffer(4096);
  // readlink does not add a terminator, so the returned length bounds the string. A failure or
  // empty result gives "".
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return HostToWindowsPath(std::string(buffer.data(), static_cast<size_t>(length)));
}

std::string SystemDirectory() {
  return "C:\\windows\\system32";
}

std::string CurrentDirectory() {
  std::error_code error;
  const std::string host = std::filesystem::current_path(error).string();
  // Because Z: is "/", any current folder gets a letter while Z: stays mapped.
  return error ? std::string() : HostToWindowsPath(host);
}

std::optional<std::string> GetSpecialFolder(SpecialFolder folder) {
  // The folder names are fixed text, but they are offered only while a sandbox (drive C:) exists.
  if (posix::SandboxRoot().empty()) return std::nullopt;
  switch (folder) {
    case SpecialFolder::Programs:
      return posix::ProgramsFolder();
    case SpecialFolder::Desktop:
      return posix::DesktopFolder();
    case SpecialFolder::CommonPrograms:
      return posix::kCommonProgramsFolder;
    case SpecialFolder::CommonDesktop:
      return posix::kCommonDesktopFolder;
  }
  return std::nullopt;
}

std::string TempDirectory() {
  // Windows has it from the start; a test may have removed it since the sandbox was laid out.
  if (const std::string root = posix::SandboxRoot(); !root.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(
        root + posix::ToSlashes(std::string(posix::kTempFolder).substr(2)), ignored);
  }
  return posix::kTempFolder;
}

std::vector<char> DriveLetters() {
  std::vector<char> letters;
  for (const auto& entry : posix::Current().drives) letters.push_back(entry.first);
  return letters;
}

namespace {

// The drive of "C:", "c:\" or "C:/"; nullptr for anything else or an unmapped letter.
const posix::Drive* DriveOfRoot(const std::string& root) {
  // Accepts only "X:" or "X:" followed by one separator, so "C:\x" gives nullptr.
  if (root.size() < 2 || root.size() > 3 || root[1] != ':') return nullptr;
  if (root.size() == 3 && root[2] != '\\' && root[2] != '/') return nullptr;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  const auto& drives = posix::Current().drives;
  const auto drive = drives.find(letter);
  if (drive == drives.end()) return nullptr;
  struct stat st {};
  // The mapped host folder must exist as a folder now; otherwise GetDriveType reports NoRootDir
  // and GetVolumeLabel reports nullopt.
  if (stat(drive->second.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return &drive->second;
}

}  // namespace

DriveType GetDriveType(const std::string& root) {
  const posix::Drive* drive = DriveOfRoot(root);
  return drive ? drive->type : DriveType::NoRootDir;
}

std::optional<std::string> GetVolumeLabel(const std::string& root) {
  const posix::Drive* drive = DriveOfRoot(root);
  if (!drive) return std::nullopt;
  return drive->label;
}

CodePages SystemCodePages() {
  // Fixed values, whatever the host's locale.
  return CodePages{1251, 866};
}

}  // namespace platform
