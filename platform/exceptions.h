// The exception classes shared by every layer.
//
// `Exception` is the base of every error the program raises; it carries the message text
// (UTF-8). The classes below are the generic ones that the platform and the toolkit raise
// and that the archive reader reuses; each layer adds its own classes on top (the archive
// reader's `EBadZipFile`, `EIncompleteZip`, ...).
#pragma once

#include <stdexcept>
#include <string>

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
// A file that cannot be opened for reading / created for writing.
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
// A read or write that failed at the operating-system level.
class EInOutError : public Exception {
  using Exception::Exception;
};

}  // namespace platform
