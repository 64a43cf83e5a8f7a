// The exception classes shared by every layer.
//
// `Exception` is the base of every error the program raises; it carries the message text
// (UTF-8). The classes below are the generic ones that the platform and the toolkit raise
// and that the archive reader reuses; each layer adds its own classes on top (the archive
// reader's `EBadZipFile`, `EIncompleteZip`, ...).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/fserror.h"

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A list index or capacity outside its range, a duplicate in a sorted list.
class EListError : public Exception {
  using Exception::Exception;
};
// A buffered stream that cannot seek or put back.
class EStreamError : public Exception {
  using Exception::Exception;
};
// A resource that cannot be loaded or locked.
class EOutOfResources : public Exception {
  using Exception::Exception;
};
// An index outside the range of an indexed accessor.
class ERangeError : public Exception {
  using Exception::Exception;
};

// What a file error knows of its cause, when the code that raised it did: the system's
// reason and the path of the file. A full disk or a path too long is then told from damaged
// data without reading the message. `Cause` is nullopt when the reason is not known (a
// reason of FsError::None given to the constructor counts as not known); `Path` is "" when
// no file was named.
class FileErrorCause {
 public:
  std::optional<FsError> Cause() const { return cause_; }
  const std::string& Path() const { return path_; }

 protected:
  FileErrorCause(std::optional<FsError> cause, std::string path)
      : cause_(cause == FsError::None ? std::nullopt : cause), path_(std::move(path)) {}

 private:
  std::optional<FsError> cause_;
  std::string path_;
};

// A file that cannot be opened for reading / created for writing.
class EFOpenError : public EStreamError, public FileErrorCause {
 public:
  explicit EFOpenError(const std::string& message, std::optional<FsError> cause = std::nullopt,
                       std::string path = {})
      : EStreamError(message), FileErrorCause(cause, std::move(path)) {}
};
class EFCreateError : public EStreamError, public FileErrorCause {
 public:
  explicit EFCreateError(const std::string& message, std::optional<FsError> cause = std::nullopt,
                         std::string path = {})
      : EStreamError(message), FileErrorCause(cause, std::move(path)) {}
};
// A read or write that failed at the operating-system level.
class EInOutError : public Exception, public FileErrorCause {
 public:
  explicit EInOutError(const std::string& message, std::optional<FsError> cause = std::nullopt,
                       std::string path = {})
      : Exception(message), FileErrorCause(cause, std::move(path)) {}
};

}  // namespace platform
