#include "output/backup/csvexport.h"

#include "output/backup/pendingfile.h"

#include "core/lib/database.h"
#include "platform/base/cp1252.h"
#include "platform/base/heapreturn.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace vlt {

namespace {

// The classic file errors' numbers, so callers can tell the kinds apart.
constexpr int ErrPathNotFound = 76;
constexpr int ErrPermissionDenied = 70;
constexpr int ErrPathFileAccess = 75;

FileWriteError ErrorOf(const QString &path, const QFileDevice &file)
{
    if (!QFileInfo(path).absoluteDir().exists())
        return {ErrPathNotFound, file.errorString()};
    if (file.error() == QFileDevice::PermissionsError)
        return {ErrPermissionDenied, file.errorString()};
    return {ErrPathFileAccess, file.errorString()};
}

FileWriteError ErrorOf(const QString &path, const PendingFile &file)
{
    switch (file.Error()) {
    case ENOENT:
    case ENOTDIR:
        return {ErrPathNotFound, file.errorString()};
    case EACCES:
    case EPERM:
    case EROFS:
        return {ErrPermissionDenied, file.errorString()};
    default:
        return {QFileInfo(path).absoluteDir().exists() ? ErrPathFileAccess : ErrPathNotFound, file.errorString()};
    }
}

template <class File>
void Write(File &file, const QString &path, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size())
        throw ErrorOf(path, file);
}

// The bytes as the whole new content of path: written beside it and renamed
// into place, as any new file of its folder.
void Replace(const QString &path, const QByteArray &bytes)
{
    PendingFile file(path);
    if (!file.Create())
        throw ErrorOf(path, file);
    Write(file, path, bytes);
    if (!file.Commit())
        throw ErrorOf(path, file);
}

// A phone number or a plain number: digits, blanks and the signs numbers are
// written with, nothing a spreadsheet could run.
bool LooksLikeNumber(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u" +-()/.,").contains(c))
            return false;
    }
    return digit;
}

} // namespace

QString CsvField(const QString &value)
{
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // What a spreadsheet would run as a formula is shown as text: a leading
    // apostrophe. Numbers and phone numbers ("+49 30 1234567") stay as written.
    if (!text.isEmpty()) {
        const QChar first = text.front();
        const bool formula = first == u'=' || first == u'@' || first == u'\t' || first == u'\r'
                             || ((first == u'+' || first == u'-') && !LooksLikeNumber(text));
        if (formula)
            text.prepend(QLatin1Char('\''));
    }
    // RFC 4180: a value with the separator, a quote or a line break goes in
    // quotes, its quotes doubled.
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r'))
        || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

void WriteTextFile(const QString &path, const QString &text, bool append)
{
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw ErrorOf(path, file);
        Write(file, path, EncodeAnsi(text));
        return;
    }
    Replace(path, EncodeAnsi(text));
}

void WriteUtf8File(const QString &path, const QString &text)
{
    Replace(path, text.toUtf8());
}

int ExportRecordsetCSV(const QString &sql, const QString &path, QString &errorText)
{
    const FreedMemoryReturn giveBack;
    errorText.clear();
    try {
        const RecordsetPtr rs = OpenRecordset(sql);
        const int fields = rs->FieldCount();   // raises the query's error when it failed
        // UTF-8 with its mark: spreadsheets then read every name right.
        QString text(QChar(0xFEFF));
        for (int i = 0; i < fields; ++i)
            text += CsvField(rs->FieldInfo(i).Name()) + QLatin1Char(';');
        text += QLatin1String("\r\n");
        for (; !rs->EOF_(); rs->MoveNext()) {
            for (int i = 0; i < fields; ++i)
                text += CsvField(rs->Field(i).toText()) + QLatin1Char(';');
            text += QLatin1String("\r\n");
        }
        WriteUtf8File(path, text);
        return 0;
    } catch (const db::DbError &e) {
        errorText = e.description();
        return e.code();
    } catch (const FileWriteError &e) {
        errorText = e.description;
        return e.number;
    }
}

} // namespace vlt
