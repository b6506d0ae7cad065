#pragma once
// The numbered texts of the active language. GetText reads them through the
// seam of the layers below (platform/base/seams.h), which this table fills.

#include "platform/base/seams.h"

#include <QString>

namespace vlt {

// Stores text n; from the first text on the table is the one GetText reads.
void SetText(int number, const QString &text);
void ClearTexts();

// A text the user typed as a message echoes it: on one line (blanks and line
// breaks between its words become one blank), cut to at most maxChars
// characters with "…" at the end, so a long input never makes a dialog
// taller than the screen.
inline constexpr int kEchoMaxChars = 60;
QString EchoText(const QString &userText, int maxChars = kEchoMaxChars);

// The raw text n of the table, "" when it has none: what it installs.
QString TableText(int number);

} // namespace vlt
