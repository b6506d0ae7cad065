#include "output/backup/backupfile.h"

#include "output/backup/backupcheck.h"
#include "output/backup/pendingfile.h"

#include "core/lib/errorseam.h"
#include "core/lib/shutdowncopy.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/adotypes.h"
#include "platform/db/connection.h"
#include "platform/db/forwardrows.h"
#include "platform/db/recordset.h"

#include "vlt_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QHash>

#include <cerrno>
#include <optional>

namespace vlt {

namespace {

// The program's own messages.
constexpr int TextTableNotSaved = 911;   // @1 table
constexpr int TextFileNotWritten = 912;  // @1 path
constexpr int TextDiskFull = 1467;       // @1 folder
constexpr int TextFolderNotWritable = 1468; // @1 folder
constexpr int TextNoFolder = 1469;       // @1 folder
constexpr int TextNoBackupSaved = 914;

const QString kQuoteEscape = QStringLiteral("@@34@@");

// Out could not be written; error: the system's number, 0 when unknown.
class WriteFailed : public BackupError
{
public:
    WriteFailed(int error, const QString &words) : BackupError(words, words), m_error(error) {}
    int error() const { return m_error; }

private:
    int m_error;
};

// Why a file in folder could not be written, in the user's words: the disk is
// full, the folder can't be written or isn't there; "" for other faults.
QString WriteFailureReason(int error, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (IsNoRoom(error))
        return GetText(TextDiskFull, shown);
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return GetText(TextFolderNotWritable, shown);
    case ENOENT:
    case ENOTDIR:
        return GetText(TextNoFolder, shown);
    default:
        return QString();
    }
}

BackupError FileNotWritten(const QString &path, int error, const QString &words)
{
    const QString reason = WriteFailureReason(error, QFileInfo(path).absolutePath());
    return BackupError(GetText(TextFileNotWritten, path) + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                       words);
}

QString &PinnedVersion()
{
    static QString version;
    return version;
}

// Rows encoded and written together: few writes, little memory.
constexpr int kRowsPerChunk = 500;

void AppendItem(QString &chunk, const QString &text)
{
    chunk += QLatin1Char('"');
    chunk += text;
    chunk += QLatin1String("\"\r\n");
}

void WriteChunk(QIODevice &out, QString &chunk)
{
    const QByteArray bytes = chunk.toUtf8();
    if (out.write(bytes) != bytes.size()) {
        const auto *file = dynamic_cast<const PendingFile *>(&out);
        throw WriteFailed(file ? file->Error() : 0, out.errorString());
    }
    chunk.clear();
}

} // namespace

QString BackupError::Text(const QString &closing) const
{
    QStringList parts{m_message};
    if (!closing.isEmpty())
        parts << closing;
    // The database repeats a refused value whole: its start is enough here.
    constexpr qsizetype kMostDetail = 400;
    if (!m_detail.isEmpty())
        parts << DetailLine(m_detail.size() > kMostDetail ? m_detail.left(kMostDetail) + QStringLiteral("...")
                                                          : m_detail);
    return parts.join(QStringLiteral("\n\n"));
}

BackupError DatabaseFailure(const QString &sentence, const db::DbError &error)
{
    const QString kind = GetText(DatabaseErrorText(error.code()));
    return BackupError(kind.isEmpty() ? sentence : sentence + QStringLiteral("\n\n") + kind, error.description());
}

const QStringList &BackupTables()
{
    static const QStringList tables{
        QStringLiteral("tbl_Settings"),    QStringLiteral("tbl_ClosedDays"),   QStringLiteral("tbl_OpenHours"),
        QStringLiteral("tbl_Users"),       QStringLiteral("tbl_TimeFilters"),  QStringLiteral("tbl_States"),
        QStringLiteral("tbl_Salutations"), QStringLiteral("tbl_Prefs"),        QStringLiteral("tbl_Durations"),
        QStringLiteral("tbl_Venues"),      QStringLiteral("tbl_VenueObjects"), QStringLiteral("tbl_Groups"),
        QStringLiteral("tbl_Clients"),     QStringLiteral("tbl_ClientsPrefs"), QStringLiteral("tbl_Reservations"),
        QStringLiteral("tbl_ResvObjects"),
    };
    return tables;
}

QString BuildLine()
{
    const QString version = PinnedVersion().isEmpty()
                                ? QStringLiteral("%1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(
                                      VLT_VERSION_REVISION)
                                : PinnedVersion();
    return QStringLiteral("------------- vorlanta - Build ") + version;
}

void SetBackupVersion(const QString &version)
{
    PinnedVersion() = version;
}

QString FieldTypePrefix(int adoType)
{
    switch (adoType) {
    case db::adInteger:
        return QStringLiteral("lng");
    case db::adSingle:
        return QStringLiteral("sng");
    case db::adBoolean:
        return QStringLiteral("bln");
    case db::adUnsignedTinyInt:
        return QStringLiteral("byt");
    case db::adVarWChar:
    case db::adLongVarWChar:
        return QStringLiteral("str");
    default:
        return QStringLiteral("var");
    }
}

QString EscapeQuotes(const Variant &value)
{
    QString text = value.toText();
    text.replace(QLatin1Char('"'), kQuoteEscape);
    return text;
}

QString UnescapeQuotes(const QString &text)
{
    QString out = text;
    out.replace(kQuoteEscape, QStringLiteral("\""));
    return out;
}

QString KeyOfLine(const QString &item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? item : item.left(eq);
}

QString ValueOfLine(const QString &item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? item : item.mid(eq + 1);
}

namespace {

// The value's text in the file's fixed form (see FixedValueText), with each
// day and each time of day formatted once: a backup writes the same few
// thousand days and times hundreds of thousands of times.
class ValueTexts
{
public:
    QString Text(int adoType, const Variant &value)
    {
        if (adoType == db::adBoolean) {
            if (value.isNull() || value.isEmpty())
                return QString();
            bool ok = false;
            const bool flag = value.toBool(&ok);
            // What is no yes or no is written as it stands, so the test of
            // the values finds it instead of a silent "0".
            if (!ok)
                return EscapeQuotes(value);
            return flag ? QStringLiteral("1") : QStringLiteral("0");
        }
        if (value.type() == Variant::Type::Double)
            return FixedNumberText(value.rawDouble());
        if (!value.isDate())
            // Only texts can hold a double quote, but no value may end its item early.
            return EscapeQuotes(value);
        const double serial = value.rawDouble();
        const double day = DateOnly(serial);
        const double time = TimeOnly(serial);
        if (day == 0.0)
            return TimeText(time);
        if (time == 0.0)
            return DayText(day);
        return DayText(day) + QLatin1Char(' ') + TimeText(time);
    }

private:
    const QString &DayText(double day)
    {
        auto it = m_days.find(qint64(day));
        if (it == m_days.end()) {
            const DateParts p = SplitSerial(day);
            it = m_days.insert(qint64(day), QStringLiteral("%1-%2-%3")
                                                .arg(p.year, 4, 10, QLatin1Char('0'))
                                                .arg(p.month, 2, 10, QLatin1Char('0'))
                                                .arg(p.day, 2, 10, QLatin1Char('0')));
        }
        return *it;
    }

    const QString &TimeText(double time)
    {
        const int second = int(qRound(time * 86400.0));
        auto it = m_times.find(second);
        if (it == m_times.end())
            it = m_times.insert(second, QStringLiteral("%1:%2:%3")
                                            .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                            .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                            .arg(second % 60, 2, 10, QLatin1Char('0')));
        return *it;
    }

    QHash<qint64, QString> m_days;
    QHash<int, QString> m_times;
};

} // namespace

QString FixedNumberText(double value)
{
    if (!qIsFinite(value))
        return QString();
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString FixedValueText(int adoType, const Variant &value)
{
    ValueTexts texts;
    return texts.Text(adoType, value);
}

QString FieldItem(const QString &column, int adoType, const Variant &value)
{
    return FieldTypePrefix(adoType) + QLatin1Char('.') + column + QLatin1Char('=') + FixedValueText(adoType, value);
}

void ExportTable(db::Connection &connection, const QString &table, QIODevice &out, BackupCheck &check)
{
    QString chunk;
    ValueTexts texts;
    try {
        // Row by row from one snapshot: a table of any size costs the memory
        // of one chunk of rows. The count comes from the same snapshot.
        const db::ReadScope snapshot(connection);
        // The table names are the program's own: never from outside.
        const auto count = connection.OpenRecordset(QStringLiteral("select count(*) from ") + table);
        const qint64 records = count->Field(0).toInteger();   // raises the query's error when it failed
        db::ForwardRows rows(connection, QStringLiteral("select * from ") + table);
        const int fields = rows.FieldCount();
        AppendItem(chunk, BuildLine());
        AppendItem(chunk, QStringLiteral("Table=") + table);
        AppendItem(chunk, QStringLiteral("Recordcount=") + QString::number(records));
        AppendItem(chunk, QStringLiteral("Fields=") + QString::number(fields));
        // Each item's text up to its value: "<prefix>.<column>=".
        std::vector<QString> heads;
        std::vector<int> types;
        QStringList names;
        for (int i = 0; i < fields; ++i) {
            const db::Field &f = rows.FieldInfo(i);
            names << FieldTypePrefix(f.Type()) + QLatin1Char('.') + f.Name();
            heads.push_back(names.last() + QLatin1Char('='));
            types.push_back(f.Type());
        }
        check.TableBegins(table, names);
        std::vector<QString> values(static_cast<size_t>(fields));
        qint64 written = 0;
        while (rows.Next()) {
            // More rows than counted can't be in one snapshot; refuse rather
            // than write a block its count contradicts.
            if (++written > records)
                throw db::DbError(db::ErrRowChanged, QStringLiteral("The table changed while it was read."));
            for (int i = 0; i < fields; ++i)
                values[size_t(i)] = texts.Text(types[size_t(i)], rows.Field(i));
            // Only what its restore takes goes into the file.
            check.Row(values);
            for (int i = 0; i < fields; ++i) {
                chunk += QLatin1Char('"');
                chunk += heads[size_t(i)];
                chunk += values[size_t(i)];
                chunk += QLatin1String("\"\r\n");
            }
            if (written % kRowsPerChunk == 0)
                WriteChunk(out, chunk);
        }
        if (written != records)
            throw db::DbError(db::ErrRowChanged, QStringLiteral("The table changed while it was read."));
        WriteChunk(out, chunk);
    } catch (const db::DbError &e) {
        throw DatabaseFailure(GetText(TextTableNotSaved, table), e);
    }
}

void ExportAllTables(db::Connection &connection, QIODevice &out, const PendingEvents &pending)
{
    // One state of the database for all tables: a reservation saved while the
    // backup runs is in the file with its customer and objects, or not at all.
    std::optional<db::ReadScope> snapshot;
    std::optional<BackupCheck> check;
    try {
        snapshot.emplace(connection);
        check.emplace(connection);
    } catch (const db::DbError &e) {
        throw DatabaseFailure(GetText(TextTableNotSaved, BackupTables().first()), e);
    }
    for (const QString &table : BackupTables()) {
        if (pending)
            pending();
        ExportTable(connection, table, out, *check);
    }
    check->Finish();
}

bool WriteBackupFile(db::Connection &connection, const QString &path, QString *error, const PendingEvents &pending)
{
    const db::MemoryReturnScope giveBack(connection);
    // Readable as the database beside it is: a colleague restores it too.
    PendingFile file(path);
    try {
        if (!file.Create())
            throw WriteFailed(file.Error(), file.errorString());
        // UTF-8 with its mark: every name comes back as it was written.
        QString mark(QChar(0xFEFF));
        WriteChunk(file, mark);
        ExportAllTables(connection, file, pending);
        QString end;
        AppendItem(end, QString::fromLatin1(BackupEndItem));
        AppendItem(end, QString(61, QLatin1Char('-')));
        WriteChunk(file, end);
        if (!file.Commit())
            throw WriteFailed(file.Error(), file.errorString());
    } catch (const WriteFailed &e) {
        // The pending file goes with its object.
        if (error)
            *error = FileNotWritten(path, e.error(), e.detail()).Text(GetText(TextNoBackupSaved));
        return false;
    } catch (const BackupError &e) {
        if (error)
            *error = e.Text(GetText(TextNoBackupSaved));
        return false;
    }
    if (error)
        error->clear();
    return true;
}

QString FileNameDate(double serial)
{
    QString text = VLocale::ShortDate(serial);
    for (QChar &c : text)
        if (QStringView(u"/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('-');
    return text;
}

} // namespace vlt
