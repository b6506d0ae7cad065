/*
 * Rounds halves to even, converts twips and points to pixels through that rounding, trims blanks
 * only, and checks for plain ASCII names.
 */
#include "platform/base/vbtext.h"

#include <cfenv>
#include <climits>
#include <cmath>

namespace vlt {

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; make sure of it without disturbing the caller.
    const int mode = std::fegetround();
    // The mode is changed only when it differs, so the common case skips saving and restoring it.
    if (mode == FE_TONEAREST)
        return std::nearbyint(value);
    // Switching to to-nearest and then back leaves the caller's rounding mode as it was.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return r;
}

int TwipsToPixels(double twips)
{
    const double px = RoundHalfEven(twips / 15.0);
    // The negated test catches NaN as well as values at or below INT_MIN; NaN differs from itself
    // and gives 0. For example, 37.5 twips gives 2.5 and then 2.
    if (!(px > double(INT_MIN)))
        return px != px ? 0 : INT_MIN;
    if (px > double(INT_MAX))
        return INT_MAX;
    return int(px);
}

int PointsToPixels(double points)
{
    return int(RoundHalfEven(points * 96.0 / 72.0));
}

QString LTrim(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString RTrim(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString Trim(const QString &text)
{
    return LTrim(RTrim(text));
}

bool IsIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // Digits pass only after the first character, so "a9" is accepted and "9a" is not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace vlt
