#pragma once
// A numbered text of a language file, read the plain way, so tests compare
// what the program wrote with the file itself.

#include <QFile>
#include <QString>

inline QString LanguageFileText(const QString &languageFile, int number)
{
    QFile file(languageFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = "kvtext." + QByteArray::number(number) + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    }
    return QString();
}
