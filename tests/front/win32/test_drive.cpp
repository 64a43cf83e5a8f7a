// Drive C: under Wine is the prefix's own drive; nothing to prepare.
#include "tests/front/support.h"

namespace front_test {

void PrepareTestDrive() {}

}  // namespace front_test
