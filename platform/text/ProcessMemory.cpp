#include "platform/text/ProcessMemory.h"

#include <malloc.h>

namespace cadrelle::text {

void keepFreedMemoryForReuse() {
    // Blocks up to 32 MiB come from the heap; up to 64 MiB of freed heap
    // stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace cadrelle::text
