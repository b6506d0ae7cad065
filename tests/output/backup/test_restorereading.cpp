// The reading of a backup file without its byte-order mark: one that reads
// as UTF-8 throughout asks, and restores in the reading chosen (this
// version's file whose mark was lost back with no difference, or every value
// as Windows-1252 reads it); one with bytes that are no UTF-8 asks nothing and
// takes a value whose Windows-1252 reading doesn't fit its column in its
// UTF-8 reading, naming it; a value that can't be stored says which reading
// was used and why.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "platform/base/cp1252.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

Q_DECLARE_METATYPE(vlt::BackupReading)

namespace {

using backupfixture::Block;
using backupfixture::End;

const QByteArray kMark = "\xEF\xBB\xBF";

// 46 characters, 55 bytes in UTF-8, for a column of 50.
const QString kObject = QStringLiteral("Tisch 4 – Terrasse „Süd“ für Gäste am Rondell.");

// 250 characters with umlauts and dashes, for a column of 255.
QString LongFirm()
{
    return QStringLiteral("Müller & Söhne Gärtnerei Zürich – ").repeated(8).left(250);
}

// Each table the restore writes, the keys the database gives left out.
QStringList Kept(db::Connection &conn)
{
    QStringList all;
    const QList<QStringList> tables{
        {"tbl_Settings", "SettingsID"},   {"tbl_ClosedDays", "ClosedDate", "ClosedDayID"},
        {"tbl_OpenHours", "OpenHourID"},  {"tbl_Users", "UserID"},
        {"tbl_TimeFilters", "TimeFilterID"}, {"tbl_States", "StateID"},
        {"tbl_Salutations", "SalutationID"}, {"tbl_Prefs", "PrefID"},
        {"tbl_Venues", "VenueID"},        {"tbl_VenueObjects", "VenueObjectID"},
        {"tbl_Groups", "GroupID"},        {"tbl_Clients", "ClientID"},
        {"tbl_ClientsPrefs", "ClientFX, PrefFX", "ClientPrefID"},
        {"tbl_Reservations", "ReservationID"}, {"tbl_ResvObjects", "ReservationFX", "ResvObjectID"},
    };
    for (const QStringList &t : tables)
        all << "# " + t[0] << backupfixture::Dump(conn, t[0], t[1], t.mid(2));
    return all;
}

QString Text(db::Connection &conn, const QString &sql)
{
    return conn.OpenRecordset(sql)->Field(0).toText();
}

} // namespace

class RestoreReadingTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::shared_ptr<db::Connection> Fresh(const QString &name)
    {
        return backupfixture::FreshCopy(m_dir.filePath("template.mdb"), m_dir.filePath(name));
    }

    // This version's backup of the database, its bytes.
    QByteArray Backup(db::Connection &conn, const QString &name)
    {
        QString error;
        if (!WriteBackupFile(conn, m_dir.filePath(name), &error))
            qWarning("%s", qPrintable(error));
        return fixture::ReadFile(m_dir.filePath(name));
    }

    // The message of a refused restore, the database as it was.
    QString Refusal(db::Connection &conn, const BackupContent &content)
    {
        const QStringList before = backupfixture::DumpAll(conn);
        try {
            ApplyBackup(conn, content);
        } catch (const BackupError &e) {
            if (backupfixture::DumpAll(conn) != before)
                return QStringLiteral("changed");
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
    }

    void cleanupTestCase() { VLocale::Pin(QString()); }

    // This version's file saved again without its mark: the question shows
    // two values in both readings, nothing is written without an answer;
    // answered UTF-8 it restores with no difference, answered Windows-1252
    // every value comes back as those bytes read in Windows-1252.
    void ownFileWithoutItsMark_data()
    {
        QTest::addColumn<BackupReading>("reading");
        QTest::newRow("answered UTF-8") << BackupReading::Utf8;
        QTest::newRow("answered Windows-1252") << BackupReading::Windows1252;
    }
    void ownFileWithoutItsMark()
    {
        QFETCH(BackupReading, reading);
        const auto source = Fresh("source.mdb");
        QVERIFY(source);
        source->Execute("UPDATE tbl_Groups SET GroupName='Müller & Söhne' WHERE GroupID=1");
        source->Execute("UPDATE tbl_Clients SET Firm=" + db::SqlText(LongFirm().left(200)) + " WHERE ClientID=2");
        const QByteArray own = Backup(*source, "own.bak");
        QVERIFY(own.startsWith(kMark));
        const QByteArray saved = own.mid(kMark.size());

        BackupContent content = ParseBackup(saved, "saved.bak");
        QVERIFY(!content.Marked());
        QVERIFY(content.AsksReading());
        QCOMPARE(content.NotUtf8Line(), qint64(-1));
        QVERIFY(!content.Reading());
        // The first two values of two columns, each in both readings.
        const auto shown = [&](const QByteArray &column, const QString &value) {
            const qint64 line = saved.left(saved.indexOf("str." + column + "=")).count('\n') + 1;
            return GetText(1701, QString::number(line), "tbl_Settings", column) + ' '
                   + GetText(1763, '"' + value + '"', '"' + DecodeWindows1252(value.toUtf8()) + '"');
        };
        QCOMPARE(ReadingQuestion(content).split('\n'),
                 (QStringList{GetText(1760, "saved.bak"), QString(), shown("SignPerson", "Anna Müller"), QString(),
                              shown("JobDescription", "Geschäftsführerin")}));

        const auto target = Fresh("target.mdb");
        const QStringList before = backupfixture::DumpAll(*target);
        QCOMPARE(Refusal(*target, content), GetText(1769, "saved.bak"));
        QCOMPARE(backupfixture::DumpAll(*target), before);

        content.ChooseReading(reading);
        const AppliedBackup applied = ApplyBackup(*target, content);
        QCOMPARE(applied.takenAsUtf8Count, qint64(0));
        QCOMPARE(RestoredMessage(content, applied), GetText(44));
        if (reading == BackupReading::Utf8) {
            QCOMPARE(Kept(*target), Kept(*source));
            return;
        }
        // Byte for byte: each value's Windows-1252 bytes are the file's.
        QStringList read;
        for (const QString &row : Kept(*source))
            read << DecodeWindows1252(row.toUtf8());
        QCOMPARE(Kept(*target), read);
        const QString group = Text(*target, "SELECT GroupName FROM tbl_Groups WHERE GroupID=1");
        QCOMPARE(EncodeAnsi(group), QString("Müller & Söhne").toUtf8());
    }

    // An older file with one value a UTF-8 editor wrote: no question; a
    // value whose Windows-1252 reading is longer than its column while its
    // UTF-8 reading fits is restored as that text and named with both
    // readings; the other values as Windows-1252 reads them.
    void valueThatFitsOnlyAsUtf8()
    {
        const QByteArray bytes =
            Block("tbl_Venues", {{"lng.VenueID=1", "str.VenueText=Saal"}})
            + Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.VenueFX=1", "str.ObjectText=" + kObject.toUtf8()}})
            + Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=M\xFCller"}})
            + Block("tbl_Clients", {{"lng.ClientID=1", "str.LastName=Gr\xFC\xDF", "str.Firm=" + LongFirm().toUtf8(),
                                     "lng.GroupFX=1"}})
            + End();
        const BackupContent content = ParseBackup(bytes, "older.bak");
        QVERIFY(!content.AsksReading());
        QCOMPARE(content.Reading(), BackupReading::ValueByValue);
        QCOMPARE(content.NotUtf8Line(), qint64(bytes.left(bytes.indexOf("M\xFC")).count('\n') + 1));
        const auto target = Fresh("older.mdb");
        const AppliedBackup applied = ApplyBackup(*target, content);
        QCOMPARE(Text(*target, "SELECT ObjectText FROM tbl_VenueObjects"), kObject);
        QCOMPARE(Text(*target, "SELECT Firm FROM tbl_Clients"), LongFirm());
        QCOMPARE(Text(*target, "SELECT LastName FROM tbl_Clients"), QStringLiteral("Grüß"));
        QCOMPARE(Text(*target, "SELECT GroupName FROM tbl_Groups"), QStringLiteral("Müller"));

        QCOMPARE(applied.takenAsUtf8Count, qint64(2));
        QCOMPARE(applied.takenAsUtf8.size(), std::size_t(2));
        const QStringList where{"tbl_VenueObjects.ObjectText", "tbl_Clients.Firm"};
        const QStringList texts{kObject, LongFirm()};
        for (int i = 0; i < 2; ++i) {
            const TwoReadings &v = applied.takenAsUtf8[std::size_t(i)];
            QCOMPARE(v.table + '.' + v.column, where[i]);
            QCOMPARE(v.utf8, texts[i]);
            QCOMPARE(v.windows1252, DecodeWindows1252(texts[i].toUtf8()));
            QCOMPARE(v.line, qint64(bytes.left(bytes.indexOf(texts[i].toUtf8())).count('\n') + 1));
        }
        const QStringList lines = RestoredMessage(content, applied).split('\n');
        QCOMPARE(lines.value(0), GetText(44));
        QCOMPARE(lines.value(2), GetText(1761, "2"));
        QCOMPARE(lines.size(), 6);   // and nothing else that reads both ways
        QVERIFY2(lines[4].startsWith(GetText(1701, QString::number(applied.takenAsUtf8[0].line), "tbl_VenueObjects",
                                             "ObjectText")),
                 qPrintable(lines[4]));
        QVERIFY2(lines[4].endsWith(GetText(1762, '"' + kObject + '"', '"' + DecodeWindows1252(kObject.toUtf8()) + '"')),
                 qPrintable(lines[4]));
    }

    // A value beyond ASCII that can't be stored: the refusal says which
    // reading was used and why (and, read value by value, that its UTF-8
    // reading doesn't fit either); a value in ASCII says nothing of it.
    void refusalSaysTheReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("chosen");   // -1 none, else a BackupReading
        QTest::addColumn<QString>("why");
        const QString tooLong = kObject + QStringLiteral(" Ölbaum");   // 53 characters in UTF-8 too
        const auto file = [](const QByteArray &object, const QByteArray &group) {
            return Block("tbl_Venues", {{"lng.VenueID=1", "str.VenueText=Saal"}})
                   + Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.VenueFX=1", "str.ObjectText=" + object}})
                   + Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=" + group}}) + End();
        };
        const QByteArray utf8Group = QString("Stammgäste").toUtf8();
        QTest::newRow("this version's file") << kMark + file(tooLong.toUtf8(), utf8Group) << -1 << GetText(1764);
        QTest::newRow("chosen UTF-8") << file(tooLong.toUtf8(), utf8Group) << int(BackupReading::Utf8)
                                      << GetText(1765);
        QTest::newRow("chosen Windows-1252") << file(kObject.toUtf8(), utf8Group) << int(BackupReading::Windows1252)
                                             << GetText(1766);
        QTest::newRow("value by value, too long either way")
            << file(tooLong.toUtf8(), "M\xFCller") << -1
            << GetText(1767, "19") + ' ' + GetText(1768, '"' + tooLong + '"');
        QTest::newRow("value by value, in Windows-1252") << file(EncodeAnsi(tooLong), "M\xFCller") << -1
                                                          << GetText(1767, "13");
        QTest::newRow("in ASCII") << file(QByteArray(51, 'x'), "M\xFCller") << -1 << QString();
    }
    void refusalSaysTheReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, chosen);
        QFETCH(QString, why);
        BackupContent content = ParseBackup(bytes, "t.bak");
        QCOMPARE(content.AsksReading(), chosen >= 0);
        if (chosen >= 0)
            content.ChooseReading(BackupReading(chosen));
        const auto target = Fresh("refused.mdb");
        const QStringList paragraphs = Refusal(*target, content).split(QStringLiteral("\n\n"));
        QVERIFY2(paragraphs.value(0).contains("tbl_VenueObjects.ObjectText"), qPrintable(paragraphs.join('|')));
        QCOMPARE(paragraphs.size(), why.isEmpty() ? 1 : 2);
        if (!why.isEmpty())
            QCOMPARE(paragraphs.last(), why);
    }
};

QTEST_GUILESS_MAIN(RestoreReadingTest)
#include "test_restorereading.moc"
