/*
 * Maps the classic family names to their substitutes and sizes fonts in pixels from points through
 * PointsToPixels. MakeFont, NormalizeFont and DefaultFont all go through these two steps, and
 * InstallFontSubstitutes registers the same mapping with Qt.
 */
#include "platform/forms/fonts.h"

#include "platform/base/vbtext.h"

#include <QStringList>

namespace vlt::forms {

QString MapFontFamily(const QString &family)
{
    // Compared trimmed and lower-cased, so " TAHOMA " maps too; an unknown family is returned as
    // given, untrimmed.
    const QString key = family.trimmed().toLower();
    if (key == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("ms sans serif") || key == QLatin1String("tahoma"))
        return QStringLiteral("DejaVu Sans");
    return family;
}

QFont MakeFont(const QString &family, double points, bool bold, bool italic)
{
    QFont font(MapFontFamily(family));
    // The pixel size is at least 1, so a zero or tiny point size still gives a valid font.
    font.setPixelSize(qMax(1, PointsToPixels(points)));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont NormalizeFont(const QFont &font)
{
    QFont result(font);
    result.setFamily(MapFontFamily(font.family()));
    // Only a font sized in points is converted; one already sized in pixels keeps its size.
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        result.setPixelSize(qMax(1, PointsToPixels(font.pointSizeF())));
    return result;
}

QFont DefaultFont()
{
    return MakeFont(QStringLiteral("Tahoma"), 8);
}

void InstallFontSubstitutes()
{
    for (const char *family : {"Arial", "MS Sans Serif", "Tahoma"}) {
        const QString name = QString::fromLatin1(family);
        const QString target = MapFontFamily(name);
        // A substitution already present is not added again, so repeated calls leave the list as
        // it is.
        if (!QFont::substitutes(name).contains(target, Qt::CaseInsensitive))
            QFont::insertSubstitution(name, target);
    }
}

} // namespace vlt::forms
