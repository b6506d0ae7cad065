// Backups that are whole and portable: a backup taken while another
// workstation saves holds every row its rows refer to; the restore refuses a
// file that doesn't, naming the first reference; names in any script survive
// backup, restore and export; a backup made under one locale restores under
// another, and the older Windows-1252 files still restore.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "output/backup/backupfile.h"
#include "output/backup/csvexport.h"
#include "output/backup/restore.h"
#include "platform/base/cp1252.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vlt;

namespace {

// Every reference the restore keeps whole, as queries that count the rows
// referring to nothing.
const QStringList &DanglingQueries()
{
    static const QStringList queries{
        "SELECT Count(*) FROM tbl_Reservations r LEFT JOIN tbl_Clients c ON c.ClientID = r.ClientFX "
        "WHERE r.ClientFX <> 0 AND c.ClientID IS NULL",
        "SELECT Count(*) FROM tbl_ResvObjects o LEFT JOIN tbl_Reservations r ON r.ReservationID = o.ReservationFX "
        "WHERE r.ReservationID IS NULL",
        "SELECT Count(*) FROM tbl_ResvObjects o LEFT JOIN tbl_VenueObjects v ON v.VenueObjectID = o.VenueObjectFX "
        "WHERE v.VenueObjectID IS NULL",
        "SELECT Count(*) FROM tbl_VenueObjects o LEFT JOIN tbl_Venues v ON v.VenueID = o.VenueFX "
        "WHERE o.VenueFX <> 0 AND v.VenueID IS NULL",
        "SELECT Count(*) FROM tbl_Clients c LEFT JOIN tbl_Groups g ON g.GroupID = c.GroupFX "
        "WHERE c.GroupFX <> 0 AND g.GroupID IS NULL",
        "SELECT Count(*) FROM tbl_ClientsPrefs p LEFT JOIN tbl_Clients c ON c.ClientID = p.ClientFX "
        "WHERE c.ClientID IS NULL",
    };
    return queries;
}

int Dangling(db::Connection &conn)
{
    int n = 0;
    for (const QString &sql : DanglingQueries())
        n += int(conn.OpenRecordset(sql)->Field(0).toInteger());
    return n;
}

// The tables a restore writes with the file's own keys, as Dump shows them.
QStringList Kept(db::Connection &conn)
{
    QStringList all;
    for (const auto &[table, key] : QList<std::pair<QString, QString>>{{"tbl_Venues", "VenueID"},
                                                                       {"tbl_VenueObjects", "VenueObjectID"},
                                                                       {"tbl_Groups", "GroupID"},
                                                                       {"tbl_Clients", "ClientID"},
                                                                       {"tbl_Reservations", "ReservationID"},
                                                                       {"tbl_Settings", "SettingsID"},
                                                                       {"tbl_Prefs", "PrefID"}})
        all << "# " + table << backupfixture::Dump(conn, table, key);
    all << "# tbl_ClosedDays" << backupfixture::Dump(conn, "tbl_ClosedDays", "ClosedDate", {"ClosedDayID"});
    all << "# tbl_ResvObjects"
        << backupfixture::Dump(conn, "tbl_ResvObjects", "ReservationFX, VenueObjectFX", {"ResvObjectID"});
    return all;
}

// Names of many scripts, in every kind of column the backup writes.
const QStringList &Names()
{
    static const QStringList names{
        QString::fromUtf8("Dvořák"), QString::fromUtf8("Łódź"),  QString::fromUtf8("Nguyễn Thị Minh Khai"),
        QString::fromUtf8("Zoë 🎉"),  QString::fromUtf8("Müller"), QString::fromUtf8("Ελληνικά ✓"),
    };
    return names;
}

QString Sql(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

// RFC 4180 with ";" as the separator: the cells of every line.
QList<QStringList> ParseCsv(const QString &text)
{
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            cells << cell;
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            cells << cell;
            lines << cells;
            cells.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return lines;
}

} // namespace

class BackupWholeTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::shared_ptr<db::Connection> Fresh(const QString &name)
    {
        return backupfixture::FreshCopy(m_dir.filePath("template.mdb"), m_dir.filePath(name));
    }

    QString Backup(db::Connection &conn, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!WriteBackupFile(conn, path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase()
    {
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        SetPasswordCost(PasswordCost::Cheap);
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
    }

    void cleanupTestCase() { VLocale::Pin(QString()); }

    // One workstation saves reservations, each with a new customer and its
    // objects, while this one backs up, 50 times: every file passes the
    // reference check and restores to whole references.
    void backupWhileSaving()
    {
        const auto main = Fresh("busy.mdb");
        QVERIFY(main);
        const QString path = main->Path();
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::atomic<int> failed{0};
        std::thread saver([&] {
            ThreadConnection own(db::Connection::Open(path));
            for (int key = 1000; !stop; ++key) {
                try {
                    db::TransactionScope scope(CurrentConnection());
                    const auto &conn = CurrentConnection();
                    conn->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) "
                                                 "VALUES (%1, 'Kunde %1', 1)").arg(key));
                    conn->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate) "
                                                 "VALUES (%1, %1, CDate('2026-12-24 18:00:00'))").arg(key));
                    conn->Execute(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) "
                                                 "VALUES (1, %1)").arg(key));
                    // Now and then a reservation goes again, with its objects and customer.
                    if (key % 3 == 0) {
                        const int old = key - 2;
                        conn->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX=%1").arg(old));
                        conn->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(old));
                        conn->Execute(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID=%1").arg(old));
                    }
                    scope.Commit();
                    ++saved;
                } catch (const db::DbError &) {
                    ++failed;
                }
                // A workstation saves now and then, not without a pause.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        const auto target = Fresh("restored.mdb");
        QVERIFY(target);
        int rounds = 0;
        for (; rounds < 50; ++rounds) {
            const QString file = Backup(*main, QStringLiteral("busy.bak"));
            BackupContent content;
            try {
                content = ReadBackupFile(file);   // the reference check among the others
                ApplyBackup(*target, content);
            } catch (const BackupError &e) {
                stop = true;
                saver.join();
                QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(rounds).arg(e.message())));
            }
            if (Dangling(*target) != 0)
                break;
        }
        stop = true;
        saver.join();
        QCOMPARE(rounds, 50);
        QCOMPARE(failed.load(), 0);
        QVERIFY(saved.load() > 0);
    }

    // A file whose rows refer to rows it lacks, where the program keeps them
    // whole (made by another tool or an earlier version, as a backup of such
    // a database is not made), is refused before anything changes, naming
    // the first such reference.
    void danglingReferences_data()
    {
        QTest::addColumn<QByteArray>("item");        // the item of the backup of the fixture changed
        QTest::addColumn<int>("occurrence");         // which of its occurrences, from 1
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<QString>("message");
        const auto text = [](const char *record, const char *table, const char *ref, const char *target) {
            return GetText(1150, record, table, ref, target);
        };
        QTest::newRow("object without its venue")
            << QByteArray("\"lng.VenueFX=1\"") << 2 << QByteArray("\"lng.VenueFX=9\"")
            << text("2", "tbl_VenueObjects", "VenueFX = 9", "tbl_Venues");
        QTest::newRow("occurrence without its series head")
            << QByteArray("\"lng.RepParentID=2\"") << 1 << QByteArray("\"lng.RepParentID=40\"")
            << text("2", "tbl_Reservations", "RepParentID = 40", "tbl_Reservations");
    }

    void danglingReferences()
    {
        QFETCH(QByteArray, item);
        QFETCH(int, occurrence);
        QFETCH(QByteArray, changed);
        QFETCH(QString, message);
        const auto source = Fresh("source.mdb");
        QByteArray bytes = fixture::ReadFile(Backup(*source, "whole.bak"));
        qsizetype at = -1;
        for (int n = 0; n < occurrence; ++n)
            at = bytes.indexOf(item, at + 1);
        QVERIFY(at >= 0);
        bytes.replace(at, item.size(), changed);
        const auto target = Fresh("target.mdb");
        const QStringList before = backupfixture::DumpAll(*target);
        try {
            ApplyBackup(*target, ParseBackup(bytes, "dangling.bak"));
            QFAIL("the file was taken");
        } catch (const BackupError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(backupfixture::DumpAll(*target), before);
    }

    // The shutdown's auto-delete removes reservations and leaves their object
    // rows behind: such a database backs up, and its restore keeps every row
    // but those object rows.
    void afterTheAutoDelete()
    {
        const auto source = Fresh("source.mdb");
        for (const QString &statement : AutoDeleteStatements(MakeSerial(2027, 1, 1)))
            source->Execute(statement);
        QCOMPARE(source->OpenRecordset("SELECT Count(*) FROM tbl_ResvObjects WHERE ReservationFX=1")->Field(0).toInteger(),
                 qint64(1));
        QString error;
        const QString file = m_dir.filePath("autodelete.bak");
        QVERIFY2(WriteBackupFile(*source, file, &error), qPrintable(error));
        const auto target = Fresh("target.mdb");
        ApplyBackup(*target, ReadBackupFile(file));
        source->Execute("DELETE FROM tbl_ResvObjects WHERE ReservationFX=1");
        QCOMPARE(Kept(*target), Kept(*source));
        QCOMPARE(Dangling(*target), 0);
    }

    // What the program's own deletes leave behind on purpose (a deleted
    // customer's reservations and guest information, a deleted group's
    // customers, a deleted object's reservation rows) restores: a backup of
    // a database in everyday use must never be refused. The full check still
    // sees the reference.
    void referencesLeftByDeletesRestore_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("customer deleted") << "DELETE FROM tbl_Clients WHERE ClientID=2";
        QTest::newRow("object deleted") << "DELETE FROM tbl_VenueObjects WHERE VenueObjectID=2";
        QTest::newRow("group deleted") << "DELETE FROM tbl_Groups WHERE GroupID=1";
        QTest::newRow("guest information of a customer gone") << "UPDATE tbl_ClientsPrefs SET ClientFX=7";
    }

    void referencesLeftByDeletesRestore()
    {
        QFETCH(QString, sql);
        const auto source = Fresh("source.mdb");
        source->Execute(sql);
        const QString file = Backup(*source, "kept.bak");
        const auto target = Fresh("target.mdb");
        const BackupContent content = ReadBackupFile(file);
        QVERIFY_THROWS_EXCEPTION(BackupError, CheckReferences(content, References::All));
        ApplyBackup(*target, content);
        QCOMPARE(Kept(*target), Kept(*source));
    }

    // A key of 0 refers to no row: no group, no customer, no series.
    void zeroRefersToNothing()
    {
        const auto source = Fresh("source.mdb");
        source->Execute("UPDATE tbl_Clients SET GroupFX=0");
        source->Execute("UPDATE tbl_Reservations SET ClientFX=0, RepParentID=0");
        source->Execute("UPDATE tbl_VenueObjects SET VenueFX=0");
        const auto target = Fresh("target.mdb");
        ApplyBackup(*target, ReadBackupFile(Backup(*source, "zero.bak")));
        QCOMPARE(Kept(*target), Kept(*source));
    }

    // Names of many scripts through backup and restore, under the locale the
    // backup was made in and under another; and through the export.
    void names_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        QTest::newRow("German, read in German") << "de_DE" << "de_DE";
        QTest::newRow("German, read under C") << "de_DE" << "C";
        QTest::newRow("C, read in German") << "C" << "de_DE";
        QTest::newRow("US English, read in German") << "en_US" << "de_DE";
    }

    void names()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        const auto source = Fresh("source.mdb");
        for (int i = 0; i < Names().size(); ++i)
            source->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, FirstName, City, Comments, "
                                           "GroupFX, Created) VALUES (%1, %2, %2, %2, %2, 1, "
                                           "CDate('2026-12-17 19:00:00'))")
                                .arg(100 + i)
                                .arg(Sql(Names().at(i))));
        source->Execute(QStringLiteral("UPDATE tbl_Users SET Login=%1 WHERE UserID=1").arg(Sql(QString::fromUtf8("jörg"))));
        // A fraction, which one locale writes with a comma and another with a point.
        source->Execute("UPDATE tbl_Prefs SET PrefText='1,5 € Rabatt' WHERE PrefID=1");

        VLocale::Pin(writer);
        const QString file = Backup(*source, "names.bak");
        VLocale::Pin(reader);
        const auto target = Fresh("target.mdb");
        try {
            ApplyBackup(*target, ReadBackupFile(file));
        } catch (const BackupError &e) {
            VLocale::Pin("de_DE");
            QFAIL(qPrintable(e.message()));
        }
        VLocale::Pin("de_DE");
        QCOMPARE(Kept(*target), Kept(*source));
        QCOMPARE(backupfixture::Dump(*target, "tbl_Users", "UserID", {"Password"}),
                 backupfixture::Dump(*source, "tbl_Users", "UserID", {"Password"}));

        // The export of the restored customers holds every name, cell for cell.
        G().DbConnection = target;
        const QString csv = m_dir.filePath("names.csv");
        QString error;
        QCOMPARE(ExportRecordsetCSV("SELECT ClientID, LastName, City FROM tbl_Clients WHERE ClientID >= 100 "
                                    "ORDER BY ClientID",
                                    csv, error),
                 0);
        G().DbConnection.reset();
        const QByteArray bytes = fixture::ReadFile(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> lines = ParseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(lines.size(), Names().size() + 1);
        for (int i = 0; i < Names().size(); ++i)
            QCOMPARE(lines.at(i + 1), (QStringList{QString::number(100 + i), Names().at(i), Names().at(i), ""}));
    }

    // The file is UTF-8 with its mark and writes dates and numbers in one
    // form, whatever the locale.
    void fixedForms()
    {
        const auto source = Fresh("source.mdb");
        const QByteArray de = [&] {
            VLocale::Pin("de_DE");
            return fixture::ReadFile(Backup(*source, "de.bak"));
        }();
        const QByteArray us = [&] {
            VLocale::Pin("en_US");
            return fixture::ReadFile(Backup(*source, "us.bak"));
        }();
        VLocale::Pin("de_DE");
        QCOMPARE(de, us);
        QVERIFY(de.startsWith("\xEF\xBB\xBF\"------------- vorlanta - Build "));
        QVERIFY(de.contains("\"var.BeginDate=2026-12-24 18:30:00\"\r\n"));
        QVERIFY(de.contains("\"var.ClosedDate=2026-12-24\"\r\n"));
        QVERIFY(de.contains(QString::fromUtf8("\"str.City=Zürich\"\r\n").toUtf8()));
    }

    // The program's own file restores the same names, naming nothing. Saved
    // again as UTF-8 without the mark, it asks its reading, every value
    // beyond ASCII read both ways: answered UTF-8 it restores the same,
    // answered Windows-1252 every value comes back in that reading. The
    // older Windows-1252 file still restores, asking nothing.
    void encodings_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("UTF-8 with mark") << "bom";
        QTest::newRow("UTF-8 without mark, answered UTF-8") << "nobom-utf8";
        QTest::newRow("UTF-8 without mark, answered Windows-1252") << "nobom";
        QTest::newRow("older Windows-1252 file, German locale") << "golden";
    }

    void encodings()
    {
        QFETCH(QString, form);
        const auto source = Fresh("source.mdb");
        QByteArray bytes;
        if (form == "golden") {
            bytes = fixture::ReadFile(QStringLiteral(VLT_SOURCE_DIR "/tests/output/backup/golden_de_1252.bak"));
            QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
            QVERIFY(bytes.contains("Z\xFCrich"));
        } else {
            source->Execute(QStringLiteral("UPDATE tbl_Clients SET LastName=%1 WHERE ClientID=1").arg(Sql(Names().at(0))));
            bytes = fixture::ReadFile(Backup(*source, "enc.bak"));
            if (form.startsWith("nobom"))
                bytes = bytes.mid(3);
        }
        const auto target = Fresh("target.mdb");
        BackupContent content = ParseBackup(bytes, "enc.bak");
        QCOMPARE(content.AsksReading(), form.startsWith("nobom"));
        content.ChooseReading(form == "nobom" ? BackupReading::Windows1252 : BackupReading::Utf8);
        ApplyBackup(*target, content);
        if (form != "nobom") {
            QCOMPARE(Kept(*target), Kept(*source));
            QCOMPARE(content.TwoWayCount() > 0, form == "nobom-utf8");
            return;
        }
        // Each row as Windows-1252 reads its UTF-8 bytes: ASCII stays as it is.
        QStringList read;
        for (const QString &row : Kept(*source))
            read << DecodeWindows1252(row.toUtf8());
        QCOMPARE(Kept(*target), read);
        // Every item beyond ASCII is named: the file holds nothing but UTF-8.
        qint64 beyondAscii = 0;
        for (const QByteArray &item : bytes.split('"'))
            beyondAscii += std::any_of(item.begin(), item.end(), [](char c) { return uchar(c) >= 0x80; });
        QVERIFY(beyondAscii > 0);
        QCOMPARE(content.TwoWayCount(), beyondAscii);
        for (const TwoReadings &value : content.ReadTwoWays())
            QCOMPARE(value.windows1252, DecodeWindows1252(value.utf8.toUtf8()));
    }

    // An older file whose dates read in neither the file's form nor this
    // locale's: the message says it was made under other regional settings.
    void otherRegionalSettings()
    {
        VLocale::Pin("en_US");
        const auto target = Fresh("target.mdb");
        const QStringList before = backupfixture::DumpAll(*target);
        try {
            ApplyBackup(*target, ReadBackupFile(QStringLiteral(VLT_SOURCE_DIR "/tests/output/backup/golden_de_1252.bak")));
            VLocale::Pin("de_DE");
            QFAIL("the file was taken");
        } catch (const BackupError &e) {
            VLocale::Pin("de_DE");
            QVERIFY2(e.message().contains(GetText(1151, "1", "tbl_ClosedDays", "ClosedDate", "\"24.12.2026\"")),
                     qPrintable(e.message()));
        }
        QCOMPARE(backupfixture::DumpAll(*target), before);
    }
};

QTEST_GUILESS_MAIN(BackupWholeTest)
#include "test_backupwhole.moc"
