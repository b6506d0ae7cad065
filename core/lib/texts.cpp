#include "core/lib/texts.h"

#include <QHash>

namespace vlt {

namespace {

QHash<int, QString> &Table()
{
    static QHash<int, QString> table;
    return table;
}

} // namespace

void SetText(int number, const QString &text)
{
    // A negative number can never be fetched, so it is not stored either.
    if (number < 0)
        return;
    Table().insert(number, text);
}

void ClearTexts()
{
    Table().clear();
}

QString GetText(int number, const QString &p1, const QString &p2, const QString &p3, const QString &p4)
{
    if (number < 0)
        return QString();
    QString text = Table().value(number);
    // One argument after the other, so a marker brought in by p1 is filled by its own turn.
    const QString *args[] = {&p1, &p2, &p3, &p4};
    for (int i = 0; i < 4; ++i) {
        if (!args[i]->isEmpty())
            text.replace(QStringLiteral("@%1").arg(i + 1), *args[i], Qt::CaseSensitive);
    }
    return text;
}

QString EchoText(const QString &userText, int maxChars)
{
    QString text = userText.simplified();
    if (text.size() > maxChars) {
        text.truncate(qMax(0, maxChars - 1));
        text = text.trimmed() + QChar(0x2026);
    }
    return text;
}

} // namespace vlt
