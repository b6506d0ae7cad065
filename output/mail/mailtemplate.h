#pragma once
// The mail template: an HTML file of the active language,
// "<program folder>/Templates/Mail_<language>.htm", whose placeholders
// "[name]" stand for a column of the reservation's row of qry_ReservationPrint,
// or, written "[s_name]" (lower-case "s_"), for a column of the settings row.
// The template's own text is used as it stands; only the values put in are
// HTML-encoded.

#include "core/lib/database.h"

#include <QHash>
#include <QString>

namespace vlt::mail {

// The template's path for the active language; "" when the language name is
// not fit to be part of a path.
QString MailTemplatePath();

// The text with each character of the mail's entity list (110 names of
// HTML 4, such as "&lt;", "&quot;", "&uuml;", "&euro;") replaced by its
// named reference. Every other character stays, among them "&", "'", "[",
// "]" and "ß".
QString HtmlEncode(const QString &text);

// The template with every placeholder replaced by the HTML-encoded text of
// its value: a column's default text in the user's locale, "" for Null, for a
// name that is no column, for "[]" and for every name when the reservation
// has no row (for "s_" names also when the settings row is missing). The
// recordsets stand on the row to read; a recordset that fails to read gives
// "" too.
//
// A placeholder that a value brings in is filled as well, except one whose
// name is already being filled around it ("[Comments]" inside Comments gives
// ""), so every fill ends. A "[" without a "]" after it ends the fill: it and
// the rest stay as they are. The values bring in at most MaxFilledLength
// characters in all, and one that would go beyond gives "", so values that
// bring each other in many times over can't grow the text without bound.
//
// made holds values the program makes, by lower-case name, for names that are
// no column (such as the line of cancelled dates); they are filled as a
// column's value is.
QString FillMailTemplate(const QString &Template, const RecordsetPtr &Reservation, const RecordsetPtr &Settings,
                         const QHash<QString, QString> &made = {});

inline constexpr qsizetype MaxFilledLength = 4 * 1024 * 1024;

} // namespace vlt::mail
