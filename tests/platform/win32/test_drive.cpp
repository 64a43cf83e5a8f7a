// Drive C: for the platform tests under Wine: the prefix's own drive, thrown away with it.
#include "tests/platform/scratch.h"

namespace platform_test {

void PrepareTestDrive() {}

}  // namespace platform_test
