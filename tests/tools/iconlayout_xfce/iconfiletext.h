#pragma once
// The Xfce desktop's icon file as the desktop writes it, for the tests that
// stand in for the desktop.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace layvault_test {

// One group per icon given as "name row col" (the name may hold blanks),
// keyed by its path in the Desktop folder desktop.
inline QByteArray IconFileText(const QString &desktop, const QStringList &icons)
{
    QByteArray text = "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n";
    for (const QString &icon : icons) {
        const QStringList w = icon.split(u' ');
        const QString name = w.mid(0, w.size() - 2).join(u' ');
        text += "[" + (desktop + u'/' + name).toUtf8() + "]\nrow=" + w[w.size() - 2].toUtf8() + "\ncol="
            + w.last().toUtf8() + "\n\n";
    }
    return text;
}

} // namespace layvault_test
