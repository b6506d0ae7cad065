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

// A text the user typed as a message echoes it: on one line (blanks and line
// breaks between its words become one blank), cut to at most maxChars
// characters with "…" at the end, so a long input never makes a dialog
// taller than the screen.
inline constexpr int kEchoMaxChars = 60;
QString EchoText(const QString &userText, int maxChars = kEchoMaxChars);

} // namespace vlt
