#pragma once
// Small numeric and text rules of the classic platform that the layers share.

#include <QString>

namespace vlt {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Sizes kept in twips become pixels at a fixed 15 twips per pixel, halves to even.
int TwipsToPixels(double twips);
// Font sizes in points become pixels at a fixed 96 DPI, halves to even.
int PointsToPixels(double points);

// Removes blanks (U+0020) only, not tabs or line breaks, as the classic Trim does.
QString Trim(const QString &text);
QString LTrim(const QString &text);
QString RTrim(const QString &text);

// A plain name of a table, field, form or control: an ASCII letter or "_",
// then ASCII letters, digits and "_", nothing else (no line break either).
// Such a name may stand unquoted in an SQL text or a resource path.
bool IsIdentifier(const QString &name);

} // namespace vlt
