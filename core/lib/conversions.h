#pragma once
// Conversions of database values that never fail (ToDouble, ToLong, ToInt
// live beside Variant), and the roundings of hours to a time step. Forms of
// every part of the program call them.

#include "platform/base/conversions.h"
#include "platform/base/variant.h"

#include <QString>

namespace vlt {

// ADO type codes that NormalizeFieldValue treats specially.
constexpr int AdCurrency = 6;
constexpr int AdBigInt = 20;

// A control's value prepared for a field of the given ADO type: currency
// through ToDouble, big integer through ToLong, any other type unchanged.
Variant NormalizeFieldValue(const Variant &value, int fieldType);

// Always false: the program never runs inside a development environment.
bool InDevEnvironment();

// Hours rounded up to the next multiple of step; a remainder of at most 1e-6
// steps counts as none. A step of 0 or less returns the value unchanged.
double CeilToStep(double value, double step);
// Hours rounded to the nearest multiple of step, exact halves up. A step of 0
// or less returns the value unchanged.
double RoundToStep(double value, double step);

// Lower case, then each letter upper-cased that does not follow a letter
// (umlauts and accented letters count as letters; after a blank, digit,
// hyphen or apostrophe a new word starts).
QString ProperCase(const QString &text);

} // namespace vlt
