#pragma once
// The customer export file: the rows of a query as semicolon-separated
// Windows-1252 text. Line 1 holds the column names, each followed by ";";
// then one line per row, each value followed by ";", every line ended by
// CR LF. Values are written as the locale writes them, Null as nothing, a
// CR LF inside a value as one blank; nothing is quoted.

#include <QString>

namespace vlt {

// Writes the rows of sql to path, replacing the file. 0 and an empty
// errorText when it was written; otherwise the number of the first failure
// (the database's, or a file error: 76 folder missing, 70 no access, 75 any
// other) and its description in errorText. Shows nothing itself. A file that
// was there before is replaced only by a complete export.
int ExportRecordsetCSV(const QString &sql, const QString &path, QString &errorText);

// A file failure: its number and description.
struct FileWriteError
{
    int number;
    QString description;
};

// Writes text in Windows-1252 to path: appended when append is true, else
// replacing the file. Throws FileWriteError.
void WriteTextFile(const QString &path, const QString &text, bool append);

} // namespace vlt
