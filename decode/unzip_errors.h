// The archive reader's exception classes. They live in the entry decoder, the lowest layer
// that raises them, and the extraction component (archive/) raises the same classes.
#pragma once

#include "platform/exceptions.h"

namespace decode {

// The central directory is unusable and no local header was found.
class EBadZipFile : public platform::Exception {
  using Exception::Exception;
};
// No end record, while incomplete archives count as parts of a spanned set.
class EIncompleteZip : public platform::Exception {
  using Exception::Exception;
};
// Archive data ended before the member did ("Premature end of file reached").
class EFatalUnzipError : public platform::Exception {
  using Exception::Exception;
};
// The user refused a dialog or a volume, or an abort was requested.
class EUserCanceled : public platform::Exception {
  using Exception::Exception;
};
// A member's output grew past its recorded uncompressed size.
class EBiggerThanUncompressed : public platform::Exception {
  using Exception::Exception;
};

}  // namespace decode
