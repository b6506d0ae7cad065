#include "core/lib/texts.h"

#include "core/lib/seams.h"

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
    InstallCoreSeams();
    Table().insert(number, text);
}

void ClearTexts()
{
    Table().clear();
}

QString TableText(int number)
{
    return Table().value(number);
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
