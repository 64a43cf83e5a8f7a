// The processors this process may run on, from its affinity mask (a program started under
// `taskset -c 0` sees one, whatever the machine has).
#include <sched.h>

#include <thread>

#include "platform/platform.h"

namespace platform {

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

}  // namespace platform
