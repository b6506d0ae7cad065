#pragma once
// The backup file: the rows of 16 tables as quoted items, UTF-8 with a
// byte-order mark (older files are Windows-1252).
//
// Every item is a double quote, its text, a double quote and CR LF. A block
// per table: the build line, "Table=<name>", "Recordcount=<n>", "Fields=<m>",
// then n times m field items "<prefix>.<column>=<value>"; after the last block
// the item "End Of QZV" and a rule of 61 hyphens. Numbers and dates are
// written in one form whatever the locale (ISO 8601 dates, "." decimals);
// the restore also reads the locale forms of older files. All tables are
// read from one state of the database (a read snapshot).
//
// The file is written beside its name and renamed into place when it is
// complete, so a failed backup never leaves a half file under that name.
// Every value and every reference the restore keeps whole is tested as the
// restore would take it before the file is complete: a backup its restore
// would refuse is not made.

#include "platform/base/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QIODevice;

namespace vlt {

namespace db {
class Connection;
class DbError;
}

// A backup or restore that can't go on. The message is the user's text;
// the detail, when there is one, the database's or the system's own words,
// which belong on the technical-detail line after everything else.
class BackupError : public std::runtime_error
{
public:
    explicit BackupError(const QString &message, const QString &detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {
    }
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // The text to show: the message, then closing (what became of the data),
    // then the detail line.
    QString Text(const QString &closing) const;

private:
    QString m_message;
    QString m_detail;
};

// The error of a failure of the database: the sentence, the language's text
// for the failure's kind, and the database's words as the detail.
BackupError DatabaseFailure(const QString &sentence, const db::DbError &error);

// Lets pending events run (without user input) while a long step works.
using PendingEvents = std::function<void()>;

// The 16 tables of the file, in file order.
const QStringList &BackupTables();

inline constexpr const char *BackupEndItem = "End Of QZV";

// "------------- vorlanta - Build <major>.<minor>.<revision>".
QString BuildLine();
// Pins the version of the build line (tests); an empty text returns to the
// program's own version.
void SetBackupVersion(const QString &version);

// "lng", "sng", "bln", "byt", "str" for their ADO types, "var" for any other.
QString FieldTypePrefix(int adoType);
// The value's text with each double quote written as "@@34@@"; "" for Null.
QString EscapeQuotes(const Variant &value);
// "@@34@@" back to double quotes.
QString UnescapeQuotes(const QString &text);
// The text before the first "=" of an item, or the whole item without one.
QString KeyOfLine(const QString &item);
// The text after the first "=" of an item, or the whole item without one.
QString ValueOfLine(const QString &item);

// A value's text in the file: flags as 1 and 0, texts with their quotes
// escaped, dates as "yyyy-MM-dd HH:mm:ss" ("yyyy-MM-dd" at midnight,
// "HH:mm:ss" for a time alone), numbers with a "." and no grouping.
QString FixedValueText(int adoType, const Variant &value);
// A number as FixedValueText writes it: the shortest text that reads back to it.
QString FixedNumberText(double value);

// One field item's text: "<prefix>.<column>=<value>" with FixedValueText.
QString FieldItem(const QString &column, int adoType, const Variant &value);

class BackupCheck;

// Appends one table's block to out, each value tested by check as the
// restore would take it. Throws BackupError when the table can't be read, a
// value would be refused by the restore, or out can't be written.
void ExportTable(db::Connection &connection, const QString &table, QIODevice &out, BackupCheck &check);
// The blocks of the 16 tables in file order; pending runs before each table.
// Throws BackupError as ExportTable does, and for a row that refers to a
// row the file doesn't hold where the restore keeps its rows whole.
void ExportAllTables(db::Connection &connection, QIODevice &out, const PendingEvents &pending = {});

// The whole backup file at path, made as any new file of its folder (0666
// less the umask, the folder's group where it passes it on; see
// PendingFile), only when its restore would
// take every value and reference in it. False and the whole message in
// *error (the reason, that no backup was saved, and the database's or the
// system's words on the last line) when a table can't be read, a value or a
// reference would be refused, or the file can't be written (a full disk and
// a folder without rights say so); a file that was there before is then
// left as it was, and no other file is left behind.
bool WriteBackupFile(db::Connection &connection, const QString &path, QString *error,
                     const PendingEvents &pending = {});

// A date as the locale's short date, fit to be part of a file name: the
// characters a file name can't hold ("/" in some locales) become "-".
QString FileNameDate(double serial);

} // namespace vlt
