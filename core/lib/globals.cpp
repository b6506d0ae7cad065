#include "core/lib/globals.h"

namespace vlt {

GlobalState &G()
{
    static GlobalState state;
    return state;
}

} // namespace vlt
