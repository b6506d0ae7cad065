/*
 * Marks the 2 MiB-aligned interior of a buffer for huge pages on Linux; elsewhere it does nothing.
 */
#include "platform/base/largepages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vlt {

void AdviseLargePages(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) * 1024 * 1024;
    if (!data || bytes < 2 * kLargePage)
        return;
    // Rounds begin up and end down: data at 0x1001000 with 5 MiB gives 0x1200000..0x1400000, one
    // large page.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLargePage - 1);
    // Only advice: a system without large pages keeps the small ones.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vlt
