#pragma once
// The customer export file: the rows of a query as semicolon-separated
// text, UTF-8 with a byte-order mark. Line 1 holds the column names, each
// followed by ";"; then one line per row, each value followed by ";", every
// line ended by CR LF. Values are written as the locale writes them, Null as
// nothing, a CR LF inside a value as one blank, and quoted by RFC 4180 (see
// CsvField).

#include <QString>

namespace vlt {

// Writes the rows of sql to path, replacing the file. 0 and an empty
// errorText when it was written; otherwise the number of the first failure
// (the database's, or a file error: 76 folder missing, 70 no access, 75 any
// other) and its description in errorText. Shows nothing itself. A file that
// was there before is replaced only by a complete export, made as any new
// file of its folder (PendingFile), whatever mode the earlier file had.
int ExportRecordsetCSV(const QString &sql, const QString &path, QString &errorText);

// One value as the file holds it: a CR LF pair becomes one blank; a value a
// spreadsheet would run as a formula (beginning with "=", "@", a tab or CR,
// or with "+" or "-" and more than a number's characters) gets a leading
// apostrophe, so it shows as text, while numbers and phone numbers such as
// "+49 30 1234567" stay as written; a value that then holds ";", a double
// quote, CR or LF is put in double quotes, its double quotes doubled.
QString CsvField(const QString &value);

// A file failure: its number and description.
struct FileWriteError
{
    int number;
    QString description;
};

// Writes text in Windows-1252 to path: appended when append is true, else
// replacing the file as WriteUtf8File does. Throws FileWriteError.
void WriteTextFile(const QString &path, const QString &text, bool append);
// Writes text as UTF-8 to path, replacing the file only when the whole text
// is written, with a new file's mode. Throws FileWriteError.
void WriteUtf8File(const QString &path, const QString &text);

} // namespace vlt
