#include "core/lib/conversions.h"

#include "platform/base/vbtext.h"

#include <cmath>
#include <limits>

namespace vlt {

Variant NormalizeFieldValue(const Variant &value, int fieldType)
{
    switch (fieldType) {
    case AdCurrency:
        return Variant(ToDouble(value));
    case AdBigInt:
        return Variant(ToLong(value));
    default:
        return value;
    }
}

bool InDevEnvironment()
{
    return false;
}

double CeilToStep(double value, double step)
{
    // A first start can leave the grid at 0; dividing by it would give NaN.
    if (!(step > 0.0))
        return value;
    const double q = value / step;
    const double whole = std::floor(q);
    return (q - whole > 0.000001 ? whole + 1.0 : whole) * step;
}

double RoundToStep(double value, double step)
{
    if (!(step > 0.0))
        return value;
    // The tiny addend turns round-half-even into half-up for exact halves.
    return RoundHalfEven((value + 0.0000001) / step) * step;
}

QString ProperCase(const QString &text)
{
    // A word's first letter up, the rest down, whatever the alphabet: an
    // umlaut neither stays small at a word's start nor starts a new word, and
    // a combining mark (a decomposed umlaut) belongs to the letter before it.
    QString result = text.toLower();
    bool inWord = false;
    for (QChar &c : result) {
        if (inWord && c.isMark())
            continue;
        const bool letter = c.isLetter();
        if (letter && !inWord)
            c = c.toUpper();
        inWord = letter;
    }
    return result;
}

} // namespace vlt
