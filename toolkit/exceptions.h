// The toolkit's exception classes: the program-wide base class `Exception` and the generic
// classes (list, stream, range, resource, file and input-output errors) live in the platform
// layer; the toolkit offers them under its own names so that layers above it (the archive
// reader, the setup) derive their classes from "the toolkit's base exception class".
#pragma once

#include "platform/exceptions.h"

namespace toolkit {

using platform::EFCreateError;
using platform::EFOpenError;
using platform::EInOutError;
using platform::EListError;
using platform::EOutOfResources;
using platform::ERangeError;
using platform::EStreamError;
using platform::Exception;

}  // namespace toolkit
