#pragma once
#include <cstdint>

// The process's peak resident memory so far, in KiB.
uint64_t PeakResidentKiB();
