#pragma once
// The program's entry: the command line, switch mode and tray mode.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace layvault {

// Runs the program with its arguments (taken from argv before the
// application object read Qt's own options); returns the exit code. The
// application object must exist.
int RunLayvault(const QStringList &arguments);

// A window id as /H reads it: blanks, a sign, decimal digits, or hex digits
// after "$" or "0x"; reading stops at the first other character. Its lower
// 32 bits.
quint32 ParseWindowHandle(const QString &text);

// Expands %VAR%, $VAR and ${VAR} from the environment; unknown variables stay
// as written. False when the result is longer than a path may be.
bool ExpandEnvironment(const QString &text, QString &result);

// Whether the display the platform needs is there; otherwise message names
// what is missing. Checked before the application object is made.
bool DisplayAvailable(QString &message);

} // namespace layvault
