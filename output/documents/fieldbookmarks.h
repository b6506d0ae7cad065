#pragma once
// The naming rule of field bookmarks and the texts values become in a document.
//
// A bookmark whose name holds a "_" is a field bookmark: the field is the text
// before the first "_", the text up to a second "_" is not read, and the kind
// is everything after the second "_", lower-cased ("" without one). So
// "Company_1_settings" is the field Company of the kind "settings",
// "Company_settings" the field Company of the kind "", and "City_1_settings_x"
// the kind "settings_x". Names without "_" ("Room", "DateTime", "List") are
// fixed bookmarks that the rule never touches.

#include "platform/base/variant.h"

#include <QString>

#include <optional>

namespace vlt::docs {

struct FieldBookmark
{
    QString field;
    QString kind;   // lower case
};

// The field and kind of a field bookmark; nothing for a fixed bookmark.
std::optional<FieldBookmark> ParseFieldBookmark(const QString &name);

// The text a value becomes in a bookmark or a table cell. Null and Empty give
// "". The kind "longdate" writes the date in the user's long date format; any
// other kind the value's default text in the user's locale (numbers with its
// decimal separator and no grouping, dates as the short date followed by the
// time when it is not midnight, a time alone without a date). Nothing when a
// "longdate" value is no date: the caller leaves that bookmark as it is.
std::optional<QString> BookmarkText(const Variant &value, const QString &kind = QString());

} // namespace vlt::docs
