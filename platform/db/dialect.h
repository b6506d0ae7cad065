#pragma once
// The program's SQL texts as SQLite runs them, and the forms in which values
// are written into SQL texts.
//
// The program writes its SQL in the Jet dialect. SQLite runs nearly all of it
// as it stands (joins, aggregates, IN lists, Is Null, <>, LIKE); what differs
// is translated here or supplied by functions each connection registers:
//   SELECT TOP n ...      becomes ... LIMIT n (at the end of the statement)
//   CDate('text')         a registered function: the date as an OLE serial
//   Month(d), Day(d)      registered functions on serials (or date texts)
//
// Lifted literals. Date literals in the layer's own form (CDate('yyyy-mm-dd
// hh:nn:ss')), decimal numbers (digits with one point) and lists of whole
// numbers after IN become ? marks with their values beside the text: every
// day, window, series and set of objects then shares one prepared statement.
// A decimal is bound as the value the linked SQLite reads from that literal
// (asked of the library), so a lifted statement finds exactly the rows the
// literal finds. Lifted are the literals of a SELECT after its FROM and those
// anywhere in INSERT, UPDATE and DELETE. Kept as written:
//   - every select list of a SELECT, nested ones too (an unaliased column is
//     named by its text: "Price * 1.5" stays "Price * 1.5");
//   - whole numbers outside an IN list, texts in quotes, other date forms;
//   - the whole text when it carries marks of its own, names an index
//     (INDEXED BY), holds more than 2,000 such values, or is any other kind
//     of statement (a definition takes no marks).
// A lifted statement can't use a partial index whose condition holds such a
// literal: SQLite matches that condition by the literal, and it prepares the
// statement before the values are bound. A query that needs such an index
// names it (INDEXED BY), which keeps its literals in the text.
//
// A text holds exactly one statement: anything but blanks after its first
// ";" is refused, never run as a second statement.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3_stmt;

namespace vlt::db {

// The result of translating one SQL text.
struct TranslatedSql
{
    QByteArray sql;           // UTF-8 text for SQLite
    bool isSelect = false;    // the statement begins with SELECT
    // For a SELECT that reads exactly one table or view by name (no join, no
    // grouping, no DISTINCT): that name unquoted, the name as written, and the
    // byte offset in sql of its FROM, where the layer may add the row's key
    // columns after the select list. Otherwise empty and -1.
    QString sourceName;
    QByteArray sourceRef;
    int keyInsertAt = -1;
    // The values of the literals that became marks, in the order of the marks,
    // and for each whether it was a whole number (bound as one).
    std::vector<double> lifted;
    std::vector<bool> liftedWhole;
};

// Binds the lifted values to a statement prepared from sql. Returns SQLite's code.
int BindLifted(sqlite3_stmt *statement, const TranslatedSql &sql);

// Translates a SQL text. Throws DbError for an empty text, a second statement
// after the first, or a string literal or quoted name that is never closed.
// liftLiterals false keeps every literal in the text (a statement whose marks
// its caller binds).
TranslatedSql TranslateSql(const QString &text, bool liftLiterals = true);

// The one way a date goes into an SQL text: CDate('yyyy-mm-dd hh:nn:ss').
// Every writer of a date into SQL uses it, so the text never depends on the
// locale and reads back to the same second.
QString SqlDate(double serial);

// A text as an SQL string literal: between single quotes, each single quote
// inside doubled, so the text can't end the literal.
QString SqlText(const QString &text);

// Reads a date text as CDate does: "yyyy-mm-dd hh:nn:ss" and "yyyy-mm-dd" first,
// then the forms of the user's locale (VLocale::ParseDateTime, a two-digit
// year as the date boxes read it). False for a text that is no date.
bool ReadDateText(QStringView text, double *serial);
// The same for a date stored as text (a column another tool wrote, a backup):
// a two-digit year keeps the files' rule (VLocale::ParseStoredDateTime).
bool ReadStoredDateText(QStringView text, double *serial);

} // namespace vlt::db
