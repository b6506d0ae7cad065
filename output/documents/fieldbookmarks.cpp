/*
 * Splits a bookmark name at its underscores into field and kind, and turns a value into the text
 * written at a bookmark or cell.
 */
#include "output/documents/fieldbookmarks.h"

#include "platform/base/vlocale.h"

namespace vlt::docs {

std::optional<FieldBookmark> ParseFieldBookmark(const QString &name)
{
    const int first = name.indexOf(QLatin1Char('_'));
    if (first < 0)
        return std::nullopt;
    FieldBookmark b;
    b.field = name.left(first);
    const int second = name.indexOf(QLatin1Char('_'), first + 1);
    // Without a second "_" the kind stays "".
    if (second >= 0)
        b.kind = name.mid(second + 1).toLower();
    return b;
}

std::optional<QString> BookmarkText(const Variant &value, const QString &kind)
{
    if (value.isNull() || value.isEmpty())
        return QString();
    if (kind == QLatin1String("longdate")) {
        bool ok = false;
        // A value that does not convert to a date gives nothing, leaving the bookmark unchanged.
        const double serial = value.toDate(&ok);
        if (!ok)
            return std::nullopt;
        return VLocale::LongDate(serial);
    }
    return value.toText();
}

} // namespace vlt::docs
