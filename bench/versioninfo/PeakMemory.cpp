/*
 * Takes the peak from the kernel's resource usage counters for this process.
 */
#include "bench/versioninfo/PeakMemory.h"

#include <sys/resource.h>

uint64_t PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss);  // KiB on Linux
}
