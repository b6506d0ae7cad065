/*
 * Turns a customer search text into one SQL condition over the customer fields, and checks
 * beforehand whether a text may be searched, by its trimmed length and blank-separated word count.
 */
#include "core/lib/customersearch.h"

#include "core/lib/database.h"
#include "platform/base/vbtext.h"

#include <QStringList>

namespace vlt {

QString CustomerSearchCondition(const QString &searchText)
{
    // Without this, each field would give an empty condition and the join would leave bare " OR "
    // separators.
    if (Trim(searchText).isEmpty())
        return {};
    QStringList parts;
    for (const char *field : kCustomerSearchFields)
        parts.append(BuildSearchCondition(QString::fromLatin1(field) + QStringLiteral(" like"), searchText,
                                          QStringLiteral("@@AND@@"), QStringLiteral("%")));
    return parts.join(QStringLiteral(" OR "));
}

int SearchTextRefusal(const QString &searchText)
{
    const QString text = Trim(searchText);
    if (text.size() > kSearchMaxChars)
        return 1263;
    // Skipping empty parts makes "Anna  Berg" count as two words; length is checked first, so 201
    // characters give 1263 whatever the word count.
    if (text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > kSearchMaxWords)
        return 1264;
    return 0;
}

} // namespace vlt
