/*
 * Multiplies the resident-page count, the second field of /proc/self/statm, by the page size; an
 * unreadable file gives 0.
 */
#include "support/resident_memory.h"

#include <unistd.h>

#include <fstream>

namespace qz::test {

size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace qz::test
