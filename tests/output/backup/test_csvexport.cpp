// The customer export file byte for byte, with the settings editor's query:
// header, values in the locale's forms, line breaks, umlauts as single
// Windows-1252 bytes; and its failures, which leave an earlier file alone.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "output/backup/csvexport.h"
#include "platform/base/vlocale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

const QString kCustomerQuery = QStringLiteral(
    "SELECT  tbl_Clients.*, tbl_Groups.GroupName FROM tbl_Groups INNER JOIN tbl_Clients ON tbl_Groups.GroupID = "
    "tbl_Clients.GroupFX ORDER BY tbl_Clients.LastName");

const QByteArray kHeader = "ClientID;SalutationFX;LastName;FirstName;Firm;Address;ZIP;City;Phone;Mobile;Fax;Email;"
                           "Country;Comments;ClientNo;GroupFX;Created;MutDate;MutUser;GroupName;\r\n";

} // namespace

class CsvExportTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
    }

    // Each test on a fresh copy of the fixture.
    void init()
    {
        const QString path = m_dir.filePath("db.mdb");
        QFile::remove(path);
        QVERIFY(QFile::copy(m_dir.filePath("template.mdb"), path));
        fixture::UseDatabase(path);
    }

    void cleanup() { fixture::CloseDatabase(); }

    void exactBytes_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no customers") << QStringList{"DELETE FROM tbl_Clients"} << kHeader;
        QTest::newRow("none with a matching group") << QStringList{"UPDATE tbl_Clients SET GroupFX=9"} << kHeader;
        // By last name; CR LF inside a value becomes a blank, a lone LF or CR
        // stays; ";" and quotes are written as they are; the customer of a
        // missing group is left out.
        QTest::newRow("customers")
            << QStringList{"UPDATE tbl_Clients SET Comments='eins' || char(10) || 'zwei' || char(13) || 'drei' "
                           "WHERE ClientID=2",
                           "INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (3, 'Aebi', 9)"}
            << QByteArray(kHeader
                          + "1;2;M\xFCller;Anna;;Hauptstrasse 1 8000 Z\xFCrich;8000;Z\xFCrich;+41 44 123 45 67;;;"
                            "anna@example.org;Schweiz;Mag \"Fenster\"; ruhig Zweite Zeile = wichtig;K-001;1;"
                            "03.05.2024 10:15:00;03.05.2024 10:15:00;System;Stammg\xE4ste;\r\n"
                            "2;1;O'Brien;Sean;Firma & Co;;;Bern;;;;;;eins\nzwei\rdrei;;2;;;;Club \"Nord\";\r\n");
    }

    void exactBytes()
    {
        QFETCH(QStringList, statements);
        QFETCH(QByteArray, bytes);
        for (const QString &sql : statements)
            G().DbConnection->Execute(sql);
        const QString path = m_dir.filePath("Kunden.csv");
        QVERIFY(fixture::WriteFile(path, QByteArray(5000, 'x')));   // replaced, not appended to
        QString errorText = QStringLiteral("stale");
        QCOMPARE(ExportRecordsetCSV(kCustomerQuery, path, errorText), 0);
        QCOMPARE(errorText, QString());
        QCOMPARE(fixture::ReadFile(path), bytes);
    }

    void missingFolder()
    {
        const QString path = m_dir.filePath("missing/Kunden.csv");
        QString errorText;
        QCOMPARE(ExportRecordsetCSV(kCustomerQuery, path, errorText), 76);
        QVERIFY(!errorText.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // A query that fails writes nothing: an earlier file stays as it was.
    void failingQuery()
    {
        const QString path = m_dir.filePath("Kunden.csv");
        QVERIFY(fixture::WriteFile(path, "earlier"));
        QString errorText;
        QVERIFY(ExportRecordsetCSV(QStringLiteral("SELECT * FROM tbl_NoSuchTable"), path, errorText) != 0);
        QVERIFY(errorText.contains(QLatin1String("tbl_NoSuchTable")));
        QCOMPARE(fixture::ReadFile(path), QByteArray("earlier"));
    }

    void appendingWrite()
    {
        const QString path = m_dir.filePath("t.txt");
        WriteTextFile(path, QString::fromUtf8("Grün\r\n"), false);
        WriteTextFile(path, QStringLiteral("x"), true);
        QCOMPARE(fixture::ReadFile(path), QByteArray("Gr\xFCn\r\nx"));
    }
};

QTEST_GUILESS_MAIN(CsvExportTest)
#include "test_csvexport.moc"
