// The memory the system can still hand out, which sizes the log table.
#pragma once

#include <cstdint>

namespace units {

// Bytes of memory available without swapping: MemAvailable of /proc/meminfo,
// else the free physical pages; 0 when neither can be read.
std::uint64_t freeMemoryBytes();

}  // namespace units
