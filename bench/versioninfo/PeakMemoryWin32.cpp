/*
 * Reports the peak working set in whole KiB, rounded down, or 0 if the query fails.
 */
#include "bench/versioninfo/PeakMemory.h"

#include <windows.h>
#include <psapi.h>

uint64_t PeakResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize / 1024;
}
