#include "core/lib/globals.h"

#include "core/lib/seams.h"

namespace vlt {

GlobalState &G()
{
    static GlobalState state;
    // Whatever uses the program's state has its seams in the layers below.
    static const bool seams = (InstallCoreSeams(), true);
    (void)seams;
    return state;
}

} // namespace vlt
