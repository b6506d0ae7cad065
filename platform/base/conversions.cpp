/*
 * Turns a Variant into a double, giving 0 for anything that can't be converted or isn't finite.
 */
#include "platform/base/conversions.h"

#include <cmath>
#include <limits>

namespace vlt {

double ToDouble(const Variant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

double ToLong(const Variant &value)
{
    bool ok = false;
    const qint64 n = value.toInteger(&ok);
    // Values outside the 32-bit range, such as 3000000000, give 0.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return 0.0;
    return double(n);
}

double ToInt(const Variant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // floor rounds toward minus infinity: -2.5 gives -3.
    return ok && std::isfinite(d) ? std::floor(d) : 0.0;
}

} // namespace vlt
