#include "core/lib/customersearch.h"

#include "core/lib/database.h"
#include "platform/base/vbtext.h"

#include <QStringList>

namespace vlt {

QString CustomerSearchCondition(const QString &searchText)
{
    if (Trim(searchText).isEmpty())
        return {};
    QStringList parts;
    for (const char *field : kCustomerSearchFields)
        parts.append(BuildSearchCondition(QString::fromLatin1(field) + QStringLiteral(" like"), searchText,
                                          QStringLiteral("@@AND@@"), QStringLiteral("%")));
    return parts.join(QStringLiteral(" OR "));
}

} // namespace vlt
