/*
 * Turns the palette's OLE colours into style-sheet text and measures contrast by relative
 * luminance; MarkColour builds on ContrastRatio to pick an outline colour that stands out over a
 * given background.
 */
#include "platform/codes/palette.h"

#include <algorithm>
#include <cmath>

namespace vlt::palette {

namespace {

double Channel(int value)
{
    const double c = value / 255.0;
    // Maps a 0 to 255 channel onto 0 to 1: small values scale linearly, the rest follow the power
    // curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb c)
{
    return 0.2126 * Channel(qRed(c)) + 0.7152 * Channel(qGreen(c)) + 0.0722 * Channel(qBlue(c));
}

} // namespace

QString Css(std::uint32_t ole)
{
    const QRgb c = Rgb(ole);
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

QString InputBoxStyle(const QString &selector, std::uint32_t border)
{
    const QString frame = border == 0 ? QStringLiteral("border: none;")
                                      : QStringLiteral("border: 1px solid %1; padding: 1px 4px;").arg(Css(border));
    return QStringLiteral("%1 { background: %2; color: %3; %4 selection-background-color: %5; selection-color: %6; }")
        .arg(selector, Css(kInputBack), Css(kLightText), frame, Css(kAccent), Css(kDarkText));
}

double ContrastRatio(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Taking max and min makes the order of a and b irrelevant; white against black gives 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb MarkColour(QRgb behind)
{
    if (ContrastRatio(Rgb(kAccent), behind) >= kLeastMarkContrast)
        return Rgb(kAccent);
    // On a tie the dark text wins, because of >=.
    return ContrastRatio(Rgb(kDarkText), behind) >= ContrastRatio(Rgb(kWhite), behind) ? Rgb(kDarkText) : Rgb(kWhite);
}

} // namespace vlt::palette
