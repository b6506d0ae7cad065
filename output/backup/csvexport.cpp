#include "output/backup/csvexport.h"

#include "core/lib/database.h"
#include "platform/base/cp1252.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

template <class File>
void Write(File &file, const QString &path, const QString &text)
{
    const QByteArray bytes = EncodeAnsi(text);
    if (file.write(bytes) != bytes.size())
        throw ErrorOf(path, file);
}

QString CsvValue(const Variant &value)
{
    QString text = value.toText();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return text;
}

} // namespace

void WriteTextFile(const QString &path, const QString &text, bool append)
{
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw ErrorOf(path, file);
        Write(file, path, text);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ErrorOf(path, file);
    Write(file, path, text);
    if (!file.commit())
        throw ErrorOf(path, file);
}

int ExportRecordsetCSV(const QString &sql, const QString &path, QString &errorText)
{
    errorText.clear();
    try {
        const RecordsetPtr rs = OpenRecordset(sql);
        const int fields = rs->FieldCount();   // raises the query's error when it failed
        QString text;
        for (int i = 0; i < fields; ++i)
            text += rs->FieldInfo(i).Name() + QLatin1Char(';');
        text += QLatin1String("\r\n");
        for (; !rs->EOF_(); rs->MoveNext()) {
            for (int i = 0; i < fields; ++i)
                text += CsvValue(rs->Field(i)) + QLatin1Char(';');
            text += QLatin1String("\r\n");
        }
        WriteTextFile(path, text, false);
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
