// The customer export file byte for byte, with the settings editor's query:
// UTF-8 with its mark, header, values in the locale's forms, quoted by
// RFC 4180, formulas shown as text; Python's csv module reads back the same
// cells; and its failures, which leave an earlier file alone.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "output/backup/csvexport.h"
#include "platform/base/vlocale.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

const QString kCustomerQuery = QStringLiteral(
    "SELECT  tbl_Clients.*, tbl_Groups.GroupName FROM tbl_Groups INNER JOIN tbl_Clients ON tbl_Groups.GroupID = "
    "tbl_Clients.GroupFX ORDER BY tbl_Clients.LastName");

const QByteArray kHeader = "\xEF\xBB\xBF" "ClientID;SalutationFX;LastName;FirstName;Firm;Address;ZIP;City;Phone;Mobile;Fax;Email;"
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
        // By last name; CR LF inside a value becomes a blank; a value with
        // ";", a quote or a lone LF or CR goes in quotes, its quotes doubled;
        // the customer of a missing group is left out.
        QTest::newRow("customers")
            << QStringList{"UPDATE tbl_Clients SET Comments='eins' || char(10) || 'zwei' || char(13) || 'drei' "
                           "WHERE ClientID=2",
                           "INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (3, 'Aebi', 9)"}
            << QByteArray(kHeader
                          + "1;2;M\xC3\xBCller;Anna;;Hauptstrasse 1 8000 Z\xC3\xBCrich;8000;Z\xC3\xBCrich;+41 44 123 45 67;;;"
                            "anna@example.org;Schweiz;\"Mag \"\"Fenster\"\"; ruhig Zweite Zeile = wichtig\";K-001;1;"
                            "03.05.2024 10:15:00;03.05.2024 10:15:00;System;Stammg\xC3\xA4ste;\r\n"
                            "2;1;O'Brien;Sean;Firma & Co;;;Bern;;;;;;\"eins\nzwei\rdrei\";;2;;;;\"Club \"\"Nord\"\"\";\r\n");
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
        if (fixture::ReadFile(path) != bytes)
            fixture::WriteFile(QStringLiteral(VLT_ARTIFACTS_DIR "/csvexport.actual.csv"), fixture::ReadFile(path));
        QCOMPARE(fixture::ReadFile(path), bytes);
    }

    // One value as a cell: quoted by RFC 4180, formulas shown as text,
    // numbers and phone numbers as written.
    void fields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Anna" << "Anna";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("separator") << "a;b" << "\"a;b\"";
        QTest::newRow("quotes") << "Club \"Nord\"" << "\"Club \"\"Nord\"\"\"";
        QTest::newRow("lone LF") << "a\nb" << "\"a\nb\"";
        QTest::newRow("lone CR") << "a\rb" << "\"a\rb\"";
        QTest::newRow("CR LF becomes a blank") << "a\r\nb" << "a b";
        QTest::newRow("formula") << "=HYPERLINK(\"http://x.example\")" << "\"'=HYPERLINK(\"\"http://x.example\"\")\"";
        QTest::newRow("at sign") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("plus formula") << "+A1*2" << "'+A1*2";
        QTest::newRow("minus formula") << "-2+3+cmd|' /C calc'!A0" << "'-2+3+cmd|' /C calc'!A0";
        QTest::newRow("leading tab") << "\t=1" << "'\t=1";
        QTest::newRow("phone number") << "+49 30 1234567" << "+49 30 1234567";
        QTest::newRow("phone number with area code") << "+49 (0)30 123-45/67" << "+49 (0)30 123-45/67";
        QTest::newRow("negative number") << "-12,50" << "-12,50";
        QTest::newRow("plus alone") << "+" << "'+";
        QTest::newRow("mail address") << "anna@example.org" << "anna@example.org";
    }

    void fields()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(CsvField(value), field);
    }

    // Python's csv module reads the export back to the same cells.
    void pythonReadsTheCells()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        G().DbConnection->Execute(QString::fromUtf8(
            "UPDATE tbl_Clients SET LastName='Dvořák; Łódź', FirstName='=1+2', Phone='+49 30 1234567', "
            "Comments='eins' || char(10) || 'zwei \"drei\"' || char(13) || '🎉' WHERE ClientID=1"));
        const QString path = m_dir.filePath("Kunden.csv");
        QString errorText;
        QCOMPARE(ExportRecordsetCSV(QStringLiteral("SELECT ClientID, LastName, FirstName, Phone, Comments FROM "
                                                   "tbl_Clients ORDER BY ClientID"),
                                    path, errorText),
                 0);
        QProcess process;
        process.start(python, {QStringLiteral(VLT_SOURCE_DIR "/scripts/csv_cells.py"), path});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        QList<QStringList> cells;
        for (const QJsonValue &row : rows)
            cells << row.toVariant().toStringList();
        const QList<QStringList> expected{
            {"ClientID", "LastName", "FirstName", "Phone", "Comments", ""},
            {"1", QString::fromUtf8("Dvořák; Łódź"), "'=1+2", "+49 30 1234567",
             QString::fromUtf8("eins\nzwei \"drei\"\r🎉"), ""},
            {"2", "O'Brien", "Sean", "", "", ""},
        };
        QCOMPARE(cells, expected);
    }

    // The export is made as any new file of its folder, also over an older
    // file of the same name.
    void modeOfTheFile_data() { backupfixture::NewFileModeRows(); }

    void modeOfTheFile()
    {
        backupfixture::CheckNewFileMode([](const QString &path) {
            QString errorText;
            const int result = ExportRecordsetCSV(kCustomerQuery, path, errorText);
            if (result != 0)
                qWarning("%d %s", result, qPrintable(errorText));
            return result == 0 && fixture::ReadFile(path).startsWith(kHeader);
        });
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
