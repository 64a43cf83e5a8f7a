// Files and folders on POSIX, behaving as Windows does for the setup: move never replaces,
// a read-only file resists deletion and overwriting (even for root, who POSIX would let
// through), folders are removed only when empty, a file marked "in use" refuses everything
// that would need to open it, and one marked "loaded" refuses what would change it but not
// a rename on its volume. A symbolic link where a file is created is replaced, never
// written through. Every call that changes something counts one operation (operations.cpp).
//
// Windows attributes that POSIX has no bit for (hidden set by call, system, archive, and
// read-only of a folder) live in an attribute store kept for the life of the process.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "platform/posix/hostpath.h"
#include "platform/posix/sandbox.h"
#include "platform/winpath.h"

namespace platform {
namespace {

using posix::FromErrno;
using posix::IsMarkedInUse;
using posix::IsMarkedLoaded;
using posix::NoteAdded;
using posix::NoteRemoved;
using posix::ToHost;

// What the file system still takes (LimitWrites); negative: no limit.
int64_t& WritesLeft() {
  static int64_t left = -1;
  return left;
}

// Attributes without a POSIX bit, by host path. A file that is not here has the archive
// attribute (new files get it on Windows); a folder has none.
constexpr uint32_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;

std::map<std::string, uint32_t>& AttributeStore() {
  static auto* store = new std::map<std::string, uint32_t>;
  return *store;
}

std::string NameOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

uint32_t AttributesOf(const std::string& host, const struct stat& st) {
  uint32_t attributes = 0;
  const auto stored = AttributeStore().find(host);
  if (S_ISDIR(st.st_mode)) {
    attributes = kAttrDirectory;
    if (stored != AttributeStore().end())
      attributes |= stored->second & (kStoredBits | kAttrReadOnly);
  } else {
    attributes = stored != AttributeStore().end() ? stored->second & kStoredBits : kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  }
  if (NameOf(host).rfind('.', 0) == 0) attributes |= kAttrHidden;
  return attributes == 0 ? kAttrNormal : attributes;
}

// The permission bits that give a file the read-only attribute or take it away.
mode_t ModeFor(const struct stat& st, uint32_t attributes) {
  const mode_t mode = (attributes & kAttrReadOnly) ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                   : st.st_mode | S_IWUSR;
  return mode & 07777;
}

bool IsReadOnlyFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Resolves `path` and reports whether something is there (st filled).
// Whether something is at `host` without following a link there (st: its lstat()), from
// what the lookup saw when it can tell.
bool LinkStat(const std::string& host, const posix::Seen& seen, struct stat* st) {
  if (seen.what == posix::Seen::Unknown) return lstat(host.c_str(), st) == 0;
  *st = seen.link;
  return seen.what == posix::Seen::Present;
}

FsError Look(const std::string& path, std::string* host, struct stat* st, bool* exists) {
  posix::Seen seen;
  if (const FsError error = ToHost(path, host, &seen); error != FsError::None) return error;
  // The lookup's own look serves unless it found a link, which is followed here.
  *exists = LinkStat(*host, seen, st) && (!S_ISLNK(st->st_mode) || stat(host->c_str(), st) == 0);
  return FsError::None;
}

// Writes `count` bytes, as far as the file system (and LimitWrites) takes them; the bytes
// written, with the reason in *error when fewer.
int64_t WriteAll(int fd, const char* bytes, int64_t count, int* error) {
  int64_t& left = WritesLeft();
  const int64_t allowed = left >= 0 ? std::min(count, left) : count;
  if (left >= 0) left -= allowed;
  int64_t done = 0;
  while (done < allowed) {
    const ssize_t put = write(fd, bytes + done, static_cast<size_t>(allowed - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *error = put < 0 ? errno : EIO;
      return done;
    }
    done += put;
  }
  if (done < count) *error = ENOSPC;  // the simulated disk is full
  return done;
}

// Copies the bytes of one open file into another; 0, or the errno that stopped it.
int CopyContents(int from, int to) {
  char block[65536];
  for (;;) {
    const ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    int error = 0;
    if (WriteAll(to, block, got, &error) < got) return error;
  }
}

// The folder of a host path ("/" for a name at the root).
std::string HostFolderOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : host.substr(0, slash);
}

// fsync of a host folder: the names made, renamed or removed in it reach the disk.
FsError SyncFolder(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, host);
  const FsError error = fsync(fd) == 0 ? FsError::None : FromErrno(errno, host);
  close(fd);
  return error;
}

class PosixFile final : public File {
 public:
  // `host`: the file's host path (for the attribute store); `known`: its stat() when the
  // opener knows it (an existing file that was emptied); `movable`: the Windows path of a
  // file opened by CreateMovable, which MoveTo moves (empty for any other).
  PosixFile(int fd, std::string host, std::optional<struct stat> known = std::nullopt,
            std::string movable = {})
      : fd_(fd), host_(std::move(host)), known_(known), movable_(std::move(movable)) {}
  ~PosixFile() override { close(fd_); }

  int64_t Read(void* buffer, int64_t count) override {
    if (count < 0) return Failed(FsError::Invalid);
    int64_t done = 0;
    while (done < count) {
      const ssize_t got =
          read(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failed(FromErrno(errno, host_));
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (count < 0) return Failed(FsError::Invalid);
    if (count == 0) return 0;
    posix::Operation operation;
    int error = 0;
    const int64_t done = WriteAll(fd_, static_cast<const char*>(buffer), count, &error);
    if (done < count) lastError_ = FromErrno(error, host_);
    return done;
  }

  int64_t Seek(int64_t offset, int origin) override {
    const int whence = origin == 0   ? SEEK_SET
                       : origin == 1 ? SEEK_CUR
                       : origin == 2 ? SEEK_END
                                     : -1;
    if (whence < 0) return Failed(FsError::Invalid);
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    return position < 0 ? Failed(FromErrno(errno, host_)) : static_cast<int64_t>(position);
  }

  int64_t Size() override {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  std::optional<int64_t> LastWriteTime() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec);
  }

  FsError SetTimeAndAttributes(std::optional<int64_t> unixSeconds,
                               std::optional<uint32_t> attributes) override {
    if (!unixSeconds && !attributes) return FsError::None;
    posix::Operation operation;
    if (unixSeconds) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*unixSeconds), 0}};
      if (futimens(fd_, times) != 0) return FromErrno(errno, host_);
    }
    if (!attributes) return FsError::None;
    struct stat st {};
    if (known_) {
      st = *known_;
    } else if (fstat(fd_, &st) != 0) {
      return FromErrno(errno, host_);
    }
    const mode_t mode = ModeFor(st, *attributes);
    if (mode != (st.st_mode & 07777) && fchmod(fd_, mode) != 0) return FromErrno(errno, host_);
    AttributeStore()[host_] = *attributes & kStoredBits;
    return FsError::None;
  }

  FsError Flush() override { return fsync(fd_) == 0 ? FsError::None : FromErrno(errno, host_); }

  // The open file keeps its descriptor across the rename; MoveFile moves its attributes
  // and marks with it.
  FsError MoveTo(const std::string& to) override {
    if (movable_.empty()) return FsError::AccessDenied;  // as a handle without the right
    if (const FsError error = MoveFile(movable_, to); error != FsError::None) return error;
    movable_ = to;
    ToHost(to, &host_);
    return FsError::None;
  }

  FsError LastError() const override { return lastError_; }

 private:
  // Notes why a read, write or seek failed; its result -1.
  int64_t Failed(FsError error) {
    lastError_ = error;
    return -1;
  }

  int fd_;
  std::string host_;
  std::optional<struct stat> known_;
  std::string movable_;
  FsError lastError_ = FsError::None;
};

}  // namespace

bool FileExists(const std::string& path) {
  std::string host;
  struct stat st {};
  bool exists = false;
  return Look(path, &host, &st, &exists) == FsError::None && exists && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  std::string host;
  struct stat st {};
  bool exists = false;
  return Look(path, &host, &st, &exists) == FsError::None && exists && S_ISDIR(st.st_mode);
}

std::optional<uint32_t> GetAttributes(const std::string& path) {
  std::string host;
  struct stat st {};
  bool exists = false;
  if (Look(path, &host, &st, &exists) != FsError::None || !exists) return std::nullopt;
  return AttributesOf(host, st);
}

FsError SetAttributes(const std::string& path, uint32_t attributes) {
  std::string host;
  struct stat st {};
  bool exists = false;
  if (const FsError error = Look(path, &host, &st, &exists); error != FsError::None) return error;
  if (!exists) return FromErrno(ENOENT, host);
  posix::Operation operation;
  if (S_ISDIR(st.st_mode)) {
    AttributeStore()[host] = attributes & (kStoredBits | kAttrReadOnly);
    return FsError::None;
  }
  if (chmod(host.c_str(), ModeFor(st, attributes)) != 0) return FromErrno(errno, host);
  AttributeStore()[host] = attributes & kStoredBits;
  return FsError::None;
}

std::optional<int64_t> GetLastWriteTime(const std::string& path) {
  std::string host;
  struct stat st {};
  bool exists = false;
  if (Look(path, &host, &st, &exists) != FsError::None || !exists) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

FsError SetLastWriteTime(const std::string& path, int64_t unixSeconds) {
  std::string host;
  if (const FsError error = ToHost(path, &host); error != FsError::None) return error;
  if (IsMarkedInUse(host)) return FsError::InUse;
  posix::Operation operation;
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unixSeconds), 0}};
  return utimensat(AT_FDCWD, host.c_str(), times, 0) == 0 ? FsError::None : FromErrno(errno, host);
}

// Whether `host` is a symbolic link, and whether it leads to a folder.
bool IsLink(const std::string& host, bool* toFolder) {
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  *toFolder = stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return true;
}

FsError DeleteFile(const std::string& path) {
  std::string host;
  posix::Seen seen;
  if (const FsError error = ToHost(path, &host, &seen); error != FsError::None) return error;
  struct stat st {};
  if (!LinkStat(host, seen, &st)) return FromErrno(ENOENT, host);
  // A link is deleted as an entry (a link to a folder only through RemoveDirectory).
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    if (stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return FsError::AccessDenied;
    if (IsMarkedInUse(host)) return FsError::InUse;
    posix::Operation operation;
    if (unlink(host.c_str()) != 0) return FromErrno(errno, host);
    NoteRemoved(host);
    return FsError::None;
  }
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) return FsError::AccessDenied;
  if (IsMarkedInUse(host) || IsMarkedLoaded(host)) return FsError::InUse;
  posix::Operation operation;
  if (unlink(host.c_str()) != 0) return FromErrno(errno, host);
  NoteRemoved(host);
  AttributeStore().erase(host);
  return FsError::None;
}

bool IsLink(const std::string& path) {
  std::string host;
  posix::Seen seen;
  struct stat st {};
  return ToHost(path, &host, &seen) == FsError::None && LinkStat(host, seen, &st) &&
         S_ISLNK(st.st_mode);
}

bool FileOrLinkExists(const std::string& path) {
  std::string host;
  posix::Seen seen;
  struct stat st {};
  return ToHost(path, &host, &seen) == FsError::None && LinkStat(host, seen, &st) &&
         (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode));
}

FsError CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  std::string source;
  std::string target;
  struct stat sourceStat {};
  struct stat targetStat {};
  bool sourceExists = false;
  bool targetExists = false;
  if (const FsError error = Look(from, &source, &sourceStat, &sourceExists); error != FsError::None)
    return error;
  if (const FsError error = Look(to, &target, &targetStat, &targetExists); error != FsError::None)
    return error;
  if (!sourceExists) return FromErrno(ENOENT, source);
  if (S_ISDIR(sourceStat.st_mode)) return FsError::AccessDenied;
  if (IsMarkedInUse(source) || IsMarkedInUse(target) || source == target) return FsError::InUse;
  if (targetExists) {
    if (failIfExists) return FsError::AlreadyExists;
    if (S_ISDIR(targetStat.st_mode) || IsReadOnlyFile(targetStat)) return FsError::AccessDenied;
    if (IsMarkedLoaded(target)) return FsError::InUse;
  }
  posix::Operation operation;
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FromErrno(errno, source);
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    const int error = errno;
    close(in);
    return FromErrno(error, target);
  }
  if (!targetExists) NoteAdded(target);
  const int copyError = CopyContents(in, out);
  // Windows gives the copy the source's time and attributes.
  struct timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
  futimens(out, times);
  fchmod(out, sourceStat.st_mode & 07777);
  close(in);
  close(out);
  if (copyError != 0) {
    unlink(target.c_str());
    NoteRemoved(target);
    return FromErrno(copyError, target);
  }
  const auto stored = AttributeStore().find(source);
  if (stored != AttributeStore().end()) {
    AttributeStore()[target] = stored->second;
  } else {
    AttributeStore().erase(target);
  }
  return FsError::None;
}

FsError MoveFile(const std::string& from, const std::string& to) {
  std::string source;
  std::string target;
  struct stat sourceStat {};
  struct stat targetStat {};
  bool sourceExists = false;
  bool targetExists = false;
  if (const FsError error = Look(from, &source, &sourceStat, &sourceExists); error != FsError::None)
    return error;
  if (const FsError error = ToHost(to, &target); error != FsError::None) return error;
  if (!sourceExists) return FromErrno(ENOENT, source);
  if (IsMarkedInUse(source)) return FsError::InUse;
  // Another volume means a copy and a deletion, which a loaded file refuses.
  if (IsMarkedLoaded(source) && posix::DriveLetterOf(from) != posix::DriveLetterOf(to))
    return FsError::InUse;
  if (target == source) {
    // The same file under another letter case: Windows renames it to the new spelling.
    const std::string literal =
        winpath::FileNameOf(winpath::DropTrailingBackslash(winpath::ToBackslashes(to)));
    const std::string renamed = source.substr(0, source.rfind('/') + 1) + literal;
    if (literal.empty() || renamed == source) return FsError::AlreadyExists;
    target = renamed;
  } else {
    targetExists = lstat(target.c_str(), &targetStat) == 0;
    if (targetExists) return FsError::AlreadyExists;
  }
  posix::Operation operation;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ||
      (errno == EINVAL && rename(source.c_str(), target.c_str()) == 0)) {
    NoteRemoved(source);
    NoteAdded(target);
    const auto stored = AttributeStore().find(source);
    if (stored != AttributeStore().end()) {
      AttributeStore()[target] = stored->second;
      AttributeStore().erase(source);
    }
    posix::MoveLoadedMark(source, target);
    return FsError::None;
  }
  if (errno != EXDEV || S_ISDIR(sourceStat.st_mode)) return FromErrno(errno, target);
  // Another file system: Windows moves a file across volumes by copying it.
  if (const FsError error = CopyFile(from, to, true); error != FsError::None) return error;
  unlink(source.c_str());
  NoteRemoved(source);
  AttributeStore().erase(source);
  return FsError::None;
}

FsError MoveFileReplacing(const std::string& from, const std::string& to) {
  std::string source;
  std::string target;
  struct stat sourceStat {};
  bool sourceExists = false;
  posix::Seen seen;
  if (const FsError error = Look(from, &source, &sourceStat, &sourceExists); error != FsError::None)
    return error;
  if (const FsError error = ToHost(to, &target, &seen); error != FsError::None) return error;
  if (!sourceExists) return FromErrno(ENOENT, source);
  if (IsMarkedInUse(source)) return FsError::InUse;
  // One volume only: Windows refuses the move between drives (it would be a copy).
  if (posix::DriveLetterOf(from) != posix::DriveLetterOf(to)) return FsError::Other;
  if (target == source) {
    // The same file under another letter case: it takes the new spelling.
    const std::string literal =
        winpath::FileNameOf(winpath::DropTrailingBackslash(winpath::ToBackslashes(to)));
    target = HostFolderOf(source) + "/" + literal;
    if (literal.empty() || target == source) return FsError::None;
    seen = posix::Seen{};  // the lookup saw the source, not the new spelling
  }
  struct stat targetStat {};
  const bool targetExists = LinkStat(target, seen, &targetStat);
  if (targetExists) {
    // Never a folder, nor a link that leads to one; a read-only or held file stays.
    struct stat followed {};
    const bool toFolder = S_ISDIR(targetStat.st_mode) ||
                          (S_ISLNK(targetStat.st_mode) && stat(target.c_str(), &followed) == 0 &&
                           S_ISDIR(followed.st_mode));
    if (toFolder || S_ISDIR(sourceStat.st_mode) || IsReadOnlyFile(targetStat))
      return FsError::AccessDenied;
    if (IsMarkedInUse(target) || IsMarkedLoaded(target)) return FsError::InUse;
  }
  posix::Operation operation;
  if (rename(source.c_str(), target.c_str()) != 0) return FromErrno(errno, target);
  NoteRemoved(source);
  if (!targetExists) NoteAdded(target);
  const auto stored = AttributeStore().find(source);
  if (stored != AttributeStore().end()) {
    AttributeStore()[target] = stored->second;
    AttributeStore().erase(source);
  } else {
    AttributeStore().erase(target);
  }
  posix::MoveLoadedMark(source, target);
  return SyncFolder(HostFolderOf(target));
}

FsError FlushFolder(const std::string& folder) {
  std::string host;
  struct stat st {};
  bool exists = false;
  if (const FsError error = Look(folder, &host, &st, &exists); error != FsError::None) return error;
  if (!exists) return FromErrno(ENOENT, host);
  if (!S_ISDIR(st.st_mode)) return FsError::Invalid;  // as RemoveDirectory answers for a file
  return SyncFolder(host);
}

FsError CreateDirectory(const std::string& path) {
  std::string host;
  if (const FsError error = ToHost(path, &host); error != FsError::None) return error;
  posix::Operation operation;
  if (mkdir(host.c_str(), 0777) != 0) return FromErrno(errno, host);
  NoteAdded(host);
  return FsError::None;
}

FsError ForceDirectories(const std::string& path) {
  const std::string folder = winpath::DropTrailingBackslash(winpath::ToBackslashes(path));
  if (folder.empty()) return FsError::Invalid;
  std::string host;
  if (const FsError error = ToHost(folder, &host); error != FsError::None) return error;
  const std::string drive = folder.size() >= 2 && folder[1] == ':'
                                ? folder.substr(0, 2)
                                : CurrentDirectory().substr(0, 2);
  std::string root;
  if (ToHost(drive, &root) != FsError::None) return FsError::PathNotFound;
  // Up from the folder to the first host folder that exists, then the missing ones down
  // from there: one look and one creation per level, so the time follows the depth.
  std::vector<std::string> missing;
  std::string at = host;
  struct stat st {};
  while (stat(at.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return FromErrno(errno, at);  // a name too long
    const size_t slash = at.rfind('/');
    if (slash == std::string::npos || at.size() <= root.size())
      return FsError::PathNotFound;  // a drive that is not there
    missing.push_back(at);
    at = slash == 0 ? std::string("/") : at.substr(0, slash);
  }
  if (!S_ISDIR(st.st_mode)) return FsError::AlreadyExists;  // a file in the way
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    posix::Operation operation;
    if (mkdir(level->c_str(), 0777) == 0) {
      NoteAdded(*level);
    } else if (errno != EEXIST || stat(level->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      // Someone else may have made it in between; that is just as good.
      return errno == EEXIST ? FsError::AlreadyExists : FromErrno(errno, *level);
    }
  }
  return FsError::None;
}

FsError RemoveDirectory(const std::string& path) {
  std::string host;
  struct stat st {};
  bool exists = false;
  if (const FsError error = Look(path, &host, &st, &exists); error != FsError::None) return error;
  if (!exists) return FromErrno(ENOENT, host);
  if (!S_ISDIR(st.st_mode)) return FsError::Invalid;  // Windows: "the directory name is invalid"
  if (IsMarkedInUse(host)) return FsError::InUse;
  if (host == "/" || host == posix::SandboxRoot()) return FsError::AccessDenied;
  posix::Operation operation;
  // A link to a folder goes as a junction does: the link, not the folder it leads to.
  if (bool toFolder = false; IsLink(host, &toFolder)) {
    if (unlink(host.c_str()) != 0) return FromErrno(errno, host);
    NoteRemoved(host);
    return FsError::None;
  }
  if (rmdir(host.c_str()) != 0) return errno == EEXIST ? FsError::NotEmpty : FromErrno(errno, host);
  NoteRemoved(host);
  AttributeStore().erase(host);
  return FsError::None;
}

std::optional<std::vector<DirEntry>> ListDirectory(const std::string& path, FsError* error) {
  const auto fail = [&](FsError e) -> std::optional<std::vector<DirEntry>> {
    if (error) *error = e;
    return std::nullopt;
  };
  std::string host;
  struct stat st {};
  bool exists = false;
  if (const FsError e = Look(path, &host, &st, &exists); e != FsError::None) return fail(e);
  if (!exists) return fail(FsError::PathNotFound);  // as Windows answers for "folder\\*"
  if (!S_ISDIR(st.st_mode)) return fail(FsError::PathNotFound);
  DIR* dir = opendir(host.c_str());
  if (!dir) return fail(FromErrno(errno, host));
  std::vector<DirEntry> entries;
  const std::string prefix = host == "/" ? host : host + "/";
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == ".." || !IsValidUtf8(name)) continue;
    struct stat entryStat {};
    DirEntry entry;
    entry.name = name;
    if (lstat((prefix + name).c_str(), &entryStat) != 0) continue;
    const bool link = S_ISLNK(entryStat.st_mode);
    if (link && stat((prefix + name).c_str(), &entryStat) != 0) {
      entry.attributes = kAttrReparsePoint;  // a dangling link
      entries.push_back(std::move(entry));
      continue;
    }
    entry.attributes = AttributesOf(prefix + name, entryStat);
    if (link) entry.attributes = (entry.attributes & ~kAttrNormal) | kAttrReparsePoint;
    entry.size = S_ISDIR(entryStat.st_mode) ? 0 : static_cast<uint64_t>(entryStat.st_size);
    entry.lastWriteTime = static_cast<int64_t>(entryStat.st_mtim.tv_sec);
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  if (error) *error = FsError::None;
  return entries;
}

std::unique_ptr<File> File::Open(const std::string& path, Mode mode, FsError* error) {
  const auto fail = [&](FsError e) -> std::unique_ptr<File> {
    if (error) *error = e;
    return nullptr;
  };
  std::string host;
  posix::Seen seen;
  if (const FsError e = ToHost(path, &host, &seen); e != FsError::None) return fail(e);
  if (IsMarkedInUse(host)) return fail(FsError::InUse);
  const bool create = mode == Mode::Create || mode == Mode::CreateMovable;
  if (create && IsMarkedLoaded(host)) return fail(FsError::InUse);
  struct stat st {};
  if (!create) {
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(FsError::AccessDenied);
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(FromErrno(errno, host));
    if (error) *error = FsError::None;
    return std::make_unique<PosixFile>(fd, host);
  }
  // Created files never follow a link: a link where the file goes is replaced by the file.
  bool exists = LinkStat(host, seen, &st);
  if (exists && !S_ISLNK(st.st_mode) && (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)))
    return fail(FsError::AccessDenied);
  posix::Operation operation;
  if (exists && S_ISLNK(st.st_mode)) {
    if (unlink(host.c_str()) != 0) return fail(FromErrno(errno, host));
    AttributeStore().erase(host);
    exists = false;
  }
  const int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(FromErrno(errno, host));
  if (!exists) {
    NoteAdded(host);
    AttributeStore().erase(host);
  }
  if (error) *error = FsError::None;
  // An emptied file keeps its permissions, which the lookup has seen; a new one's follow the
  // process's umask.
  return std::make_unique<PosixFile>(fd, host,
                                     exists ? std::optional<struct stat>(st) : std::nullopt,
                                     mode == Mode::CreateMovable ? path : std::string());
}

void posix::LimitWrites(int64_t bytes) {
  WritesLeft() = bytes < 0 ? -1 : bytes;
}

}  // namespace platform
