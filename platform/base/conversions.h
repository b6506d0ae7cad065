#pragma once
// Conversions of values that never fail: what cannot be converted gives 0.

#include "platform/base/variant.h"

namespace vlt {

// The value as a double; 0 for Null, an empty or non-numeric text, an object.
// Texts are read in the user's locale.
double ToDouble(const Variant &value);
// The value rounded to a 32-bit integer (halves to even), returned as a
// double; 0 when it cannot be converted or lies outside the 32-bit range.
double ToLong(const Variant &value);
// The largest whole number not above the value (-1.5 gives -2); 0 on failure.
double ToInt(const Variant &value);

} // namespace vlt
