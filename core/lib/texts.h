#pragma once
// The numbered texts of the active language.

#include <QString>

namespace vlt {

void SetText(int number, const QString &text);
void ClearTexts();
// Text n with the markers @1..@4 replaced in that order; an empty argument
// leaves its marker; a missing or negative number gives the empty text.
QString GetText(int number, const QString &p1 = QString(), const QString &p2 = QString(),
                const QString &p3 = QString(), const QString &p4 = QString());

} // namespace vlt
