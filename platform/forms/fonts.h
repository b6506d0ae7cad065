#pragma once
// Fonts of the forms: the classic families map to the ones Debian ships, and
// point sizes are laid out at 96 logical DPI so forms look the same on every
// screen.

#include <QFont>
#include <QString>

namespace vlt::forms {

// Arial -> Liberation Sans; MS Sans Serif and Tahoma -> DejaVu Sans; any other
// family unchanged. Letter case of the name does not matter.
QString MapFontFamily(const QString &family);

// A font of the mapped family, sized in pixels from the point size
// (PointsToPixels of platform/base).
QFont MakeFont(const QString &family, double points, bool bold = false, bool italic = false);

// The font with its family mapped and a point size turned into pixels at 96 DPI;
// a font sized in pixels keeps its size.
QFont NormalizeFont(const QFont &font);

// The default font of the forms: Tahoma 8.
QFont DefaultFont();

// Registers the family substitutions with Qt, so a family named anywhere (a
// style sheet, a stored font) resolves the same way. Safe to call again.
void InstallFontSubstitutes();

} // namespace vlt::forms
