#include "platform/base/heapreturn.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vlt {

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace vlt
