// The backup's test of what it writes, by the restore's own rules: a database
// holding a value or a reference its restore would refuse (written there by
// another tool or an earlier version) gets no backup file and a message that
// names the table, the record's key, the column, the start of the value and
// where to correct it; once the value is corrected through the editors'
// record binding, the backup is made and restores.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/accounts.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/recordbinding.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

// Registers BoundValues with Qt's meta-type system, so that QTest::addColumn<BoundValues> and
// QFETCH can carry a correction in a data row.
Q_DECLARE_METATYPE(vlt::BoundValues)

namespace {

// Opening sentence of every message for a refused value: %1 the table, %2 the record's key as
// "Field = value", %3 the column, %4 the shown start of the value. Messages for a missing
// referenced row use their own wording instead.
const QString kStart = QStringLiteral("In der Tabelle %1 hat der Datensatz %2 für %3 den Wert \"%4\", den eine "
                                      "Wiederherstellung ablehnen würde. ");
// Closes every refusal message, after a blank line; the database's detail line, when there is one,
// comes after it.
const QString kNoBackup = QStringLiteral("\n\nEs wurde keine Datensicherung gespeichert.");

// The message without the database's words on its last line, when it has them.
QString WithoutDetail(const QString &message)
{
    // With no paragraph break, last is -1 and the whole message is returned. Only a last paragraph
    // opening with the German or English detail lead-in is cut, so a message ending in kNoBackup
    // stays whole.
    const qsizetype last = message.lastIndexOf(QStringLiteral("\n\n"));
    const QString detail = message.mid(last + 2);
    return last > 0 && (detail.startsWith(QLatin1String("Technische Angabe: The value "))
                        || detail.startsWith(QLatin1String("Technical detail: The value ")))
               ? message.left(last)
               : message;
}

// The hint that names the settings editor reaching the row, with the name in German quotes.
QString InEditor(const QString &editor)
{
    return QStringLiteral("\n\nKorrigieren Sie den Wert unter Einstellungen im Editor „%1“ und erstellen Sie die "
                          "Datensicherung dann erneut.")
        .arg(editor);
}

} // namespace

// Each slot works on a fresh copy of the fixture database made by init, so a value stored by one
// row never reaches the next; a refused backup must leave the out folder empty.
class BackupCheckTest : public QObject
{
    Q_OBJECT

private:
    // Holds template.mdb, the working db.mdb, the out folder and each restore target; it is
    // removed with the test object.
    QTemporaryDir m_dir;

    // The files of the backup folder.
    QStringList Backups() const { return QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        // German texts and the de_DE locale are set before any message is built, since the
        // expected messages are German and dates and numbers are shown in German form.
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        VLocale::Pin(QStringLiteral("de_DE"));
        SetPasswordCost(PasswordCost::Cheap);
        G().CurrentUserName = QStringLiteral("Anna");
        // The template is built once; init copies it before every slot instead of building it
        // again.
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
        QVERIFY(QDir(m_dir.path()).mkpath("out"));
    }

    void init()
    {
        const QString path = m_dir.filePath("db.mdb");
        // The previous slot's connection is closed first, so that the old copy can be removed and
        // replaced by a fresh copy of the template.
        fixture::CloseDatabase();
        QFile::remove(path);
        QVERIFY(QFile::copy(m_dir.filePath("template.mdb"), path));
        fixture::UseDatabase(path);
    }

    void cleanupTestCase()
    {
        fixture::CloseDatabase();
        // An empty name undoes the de_DE pin made in initTestCase.
        VLocale::Pin(QString());
    }

    // One row per refusal of the restore: the value as another tool stored
    // it, the message, and the correction an editor saves (none where no
    // editor reaches the row).
    void refusedUntilCorrected_data()
    {
        // Raw SQL that stores the refused value directly, past the checks an editor would apply.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // Table, key field and id name the row that SaveBoundRow corrects; an empty table means no
        // editor reaches the row, and the slot stops after the refusal.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("id");
        QTest::addColumn<BoundValues>("correction");
        QTest::addColumn<QString>("check");   // a query whose first value shows the correction restored
        // The text expected from the first field of check in the restored database.
        QTest::addColumn<QString>("restored");
        // Shared reason for every row whose number column holds something that is not a number
        // within its range.
        const QString numberOnly = QStringLiteral("Das Feld nimmt nur eine Zahl auf, die in seinen Bereich passt.");
        // The message shows the NUL as the visible symbol U+2400, so the message itself holds no
        // NUL.
        QTest::newRow("a NUL")
            << "UPDATE tbl_Groups SET GroupName='Stamm' || char(0) || 'gäste' WHERE GroupID=1"
            << kStart.arg("tbl_Groups", "GroupID = 1", "GroupName", QString::fromUtf16(u"Stamm\u2400gäste"))
                   + "Er enthält ein Nullzeichen, das kein Wert einer Datensicherung enthalten kann."
                   + InEditor("Kundengruppen") + kNoBackup
            << "tbl_Groups" << "GroupID" << 1 << BoundValues{{"GroupName", Variant("Stammgäste")}}
            << "SELECT GroupName FROM tbl_Groups WHERE GroupID=1" << "Stammgäste";
        // 60 characters against a 50-character field. The message shows all 60 with no "...",
        // because the shown start is cut only after 60 characters (see longValueShownByItsStart).
        const QString longName = QString(60, QLatin1Char('S'));
        QTest::newRow("a text longer than its field")
            << "UPDATE tbl_Venues SET VenueText='" + longName + "' WHERE VenueID=2"
            << kStart.arg("tbl_Venues", "VenueID = 2", "VenueText", longName)
                   + "Der Text ist länger als die 50 Zeichen, die das Feld fasst." + InEditor("Räume und Objekte")
                   + kNoBackup
            << "tbl_Venues" << "VenueID" << 2 << BoundValues{{"VenueText", Variant("Terrasse")}}
            << "SELECT VenueText FROM tbl_Venues WHERE VenueID=2" << "Terrasse";
        QTest::newRow("a word in a whole-number column")
            << "UPDATE tbl_VenueObjects SET Persons='gestern' WHERE VenueObjectID=1"
            << kStart.arg("tbl_VenueObjects", "VenueObjectID = 1", "Persons", "gestern") + numberOnly
                   + InEditor("Räume und Objekte") + kNoBackup
            << "tbl_VenueObjects" << "VenueObjectID" << 1 << BoundValues{{"Persons", Variant("6")}}
            << "SELECT Persons FROM tbl_VenueObjects WHERE VenueObjectID=1" << "6";
        // 9999999999 is above 2147483647, the top of the whole-number range named in the English
        // detail.
        QTest::newRow("a whole number beyond its column")
            << "UPDATE tbl_VenueObjects SET Persons=9999999999 WHERE VenueObjectID=2"
            << kStart.arg("tbl_VenueObjects", "VenueObjectID = 2", "Persons", "9999999999") + numberOnly
                   + InEditor("Räume und Objekte") + kNoBackup
            << "tbl_VenueObjects" << "VenueObjectID" << 2 << BoundValues{{"Persons", Variant("12")}}
            << "SELECT Persons FROM tbl_VenueObjects WHERE VenueObjectID=2" << "12";
        // A date's refusal points to the reservation list, not to a settings editor; the
        // correction is a serial date read back in German form as 24.12.2026 18:00:00.
        QTest::newRow("an impossible date in a date column")
            << "UPDATE tbl_Reservations SET BeginDate='32.13.2026' WHERE ReservationID=1"
            << kStart.arg("tbl_Reservations", "ReservationID = 1", "BeginDate", "32.13.2026")
                   + "Das Feld nimmt nur ein Datum oder eine Uhrzeit auf.\n\nKorrigieren oder löschen Sie die "
                     "Reservation in der Reservationsliste und erstellen Sie die Datensicherung dann erneut."
                   + kNoBackup
            << "tbl_Reservations" << "ReservationID" << 1
            << BoundValues{{"BeginDate", Variant::fromDate(MakeSerial(2026, 12, 24, 18, 0, 0))}}
            << "SELECT BeginDate FROM tbl_Reservations WHERE ReservationID=1" << "24.12.2026 18:00:00";
        // The correction Variant(true) reads back from the restored database as "True".
        QTest::newRow("a word in a yes/no column")
            << "UPDATE tbl_Venues SET Active='ja' WHERE VenueID=1"
            << kStart.arg("tbl_Venues", "VenueID = 1", "Active", "ja") + "Das Feld nimmt nur Ja oder Nein auf."
                   + InEditor("Räume und Objekte") + kNoBackup
            << "tbl_Venues" << "VenueID" << 1 << BoundValues{{"Active", Variant(true)}}
            << "SELECT Active FROM tbl_Venues WHERE VenueID=1" << "True";
        // The refused value is the key itself, so the key shown is "PrefID = acht"; with no table
        // given, no correction follows.
        QTest::newRow("a word as the key of a lookup row")
            << "UPDATE tbl_Prefs SET PrefID='acht' WHERE PrefID=8"
            << kStart.arg("tbl_Prefs", "PrefID = acht", "PrefID", "acht") + numberOnly + InEditor("Einstellungen")
                   + kNoBackup
            << "" << "" << 0 << BoundValues{} << "" << "";
        // A reference to a missing row of its own table. The correction 0 lets the backup be made
        // and restored.
        QTest::newRow("an occurrence without its series head")
            << "UPDATE tbl_Reservations SET RepParentID=40 WHERE ReservationID=2"
            << "In der Tabelle tbl_Reservations verweist der Datensatz ReservationID = 2 mit RepParentID = 40 auf "
               "eine Zeile der Tabelle tbl_Reservations, die es nicht gibt; eine Wiederherstellung würde die "
               "Sicherung deshalb ablehnen.\n\nKorrigieren oder löschen Sie die Reservation in der "
               "Reservationsliste und erstellen Sie die Datensicherung dann erneut."
                   + kNoBackup
            << "tbl_Reservations" << "ReservationID" << 2 << BoundValues{{"RepParentID", Variant(0)}}
            << "SELECT RepParentID FROM tbl_Reservations WHERE ReservationID=2" << "0";
        // No editor shows this row, so the hint says where it must be corrected instead, and the
        // row has no correction.
        QTest::newRow("an object without its venue")
            << "UPDATE tbl_VenueObjects SET VenueFX=9 WHERE VenueObjectID=2"
            << "In der Tabelle tbl_VenueObjects verweist der Datensatz VenueObjectID = 2 mit VenueFX = 9 auf eine "
               "Zeile der Tabelle tbl_Venues, die es nicht gibt; eine Wiederherstellung würde die Sicherung "
               "deshalb ablehnen.\n\nEin Objekt ohne seinen Raum zeigt kein Editor: Es wurde außerhalb des "
               "Programms geändert und ist dort zu korrigieren."
                   + kNoBackup
            << "" << "" << 0 << BoundValues{} << "" << "";
    }

    void refusedUntilCorrected()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(int, id);
        QFETCH(BoundValues, correction);
        QFETCH(QString, check);
        QFETCH(QString, restored);
        fixture::Exec(sql);
        const QString path = m_dir.filePath("out/b.bak");
        QString error;
        // The refused write must fail and leave no file behind, not even a partial or hidden one.
        QVERIFY(!WriteBackupFile(*G().DbConnection, path, &error));
        // Compared without the detail line, whose words come from the database rather than from
        // the language table.
        QCOMPARE(WithoutDetail(error), message);
        QVERIFY2(Backups().isEmpty(), qPrintable(Backups().join(", ")));
        // Rows with no editor end once the refusal is checked.
        if (table.isEmpty())
            return;

        // Saved through the record binding the editors use, so this shows that the editors' own
        // path clears what the check refuses.
        SaveBoundRow(table, keyField, id, correction);
        QVERIFY2(WriteBackupFile(*G().DbConnection, path, &error), qPrintable(error));
        QCOMPARE(Backups(), QStringList{"b.bak"});
        const QString target = m_dir.filePath("target.mdb");
        // A fresh target each row, so the restored value can only come from this backup.
        QVERIFY(fixture::MakeDatabase(target));
        const auto restoredDb = db::Connection::Open(target);
        ApplyBackup(*restoredDb, ReadBackupFile(path));
        QCOMPARE(restoredDb->OpenRecordset(check)->Field(0).toText(), restored);
        restoredDb->Close();
        // Removed so that the next row's empty-folder check holds.
        QFile::remove(path);
    }

    // A number column holding a text another tool stored (or a fraction in
    // a whole-number column): what the backup's check takes under its
    // regional settings is written as the number the column stores from it,
    // in the file's own form, and restores alike under each of the regional
    // settings a restore knows; what it doesn't take is refused, with the
    // value refused's message.
    void numberTextsRestoreAlike_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stored");    // SQL of the value of tbl_VenueObjects.Persons
        QTest::addColumn<QString>("written");   // the item's value text; "" when refused
        // Halves go to the even neighbour: 1,5 becomes 2, 2,5 becomes 2, 3,5 becomes 4, and -1,5
        // becomes -2.
        QTest::newRow("1,5 under de_DE") << "de_DE" << "'1,5'" << "2";
        QTest::newRow("2,5 under de_DE, to even") << "de_DE" << "'2,5'" << "2";
        QTest::newRow("3,5 under de_DE") << "de_DE" << "'3,5'" << "4";
        QTest::newRow("7,0 under de_DE") << "de_DE" << "'7,0'" << "7";
        QTest::newRow("-1,5 under de_DE") << "de_DE" << "'-1,5'" << "-2";
        // An exponent is taken: 1,5e1 is 15.
        QTest::newRow("1,5e1 under de_DE") << "de_DE" << "'1,5e1'" << "15";
        // Blanks around the number are ignored.
        QTest::newRow("blanks around 1,5 under de_DE") << "de_DE" << "' 1,5 '" << "2";
        // Outside de_DE the comma is not a decimal separator here, so '1,5' is refused.
        QTest::newRow("1,5 under en_US") << "en_US" << "'1,5'" << "";
        QTest::newRow("1,5 under en_GB") << "en_GB" << "'1,5'" << "";
        QTest::newRow("1,5 under C") << "C" << "'1,5'" << "";
        // Digit grouping is refused under each locale, even where the comma groups digits, as in
        // en_US.
        QTest::newRow("1,500 under en_US, digit grouping") << "en_US" << "'1,500'" << "";
        QTest::newRow("1.234,5 under de_DE, digit grouping") << "de_DE" << "'1.234,5'" << "";
        // Stored as a real number, not as text, so the locale plays no part: 1.5, 2.5 and 3.5
        // round to 2, 2 and 4.
        QTest::newRow("fraction stored as a number, de_DE") << "de_DE" << "1.5" << "2";
        QTest::newRow("fraction stored as a number, en_US") << "en_US" << "2.5" << "2";
        QTest::newRow("fraction stored as a number, C") << "C" << "3.5" << "4";
        QTest::newRow("word") << "de_DE" << "'vier'" << "";
    }

    void numberTextsRestoreAlike()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        // stored is SQL, so text rows carry their own quotes.
        fixture::Exec("UPDATE tbl_VenueObjects SET Persons=" + stored + " WHERE VenueObjectID=1");
        const QString path = m_dir.filePath("out/b.bak");
        QString error;
        // The locale is pinned only around the write and set back to de_DE before any check can
        // return early, so a failing row leaves de_DE for the next one.
        VLocale::Pin(locale);
        const bool made = WriteBackupFile(*G().DbConnection, path, &error);
        VLocale::Pin(QStringLiteral("de_DE"));
        if (written.isEmpty()) {
            QVERIFY(!made);
            // The expected value is read back through RowTexts, so the row need not spell out how
            // a stored number is shown; startsWith leaves out the hint and the detail that follow.
            QVERIFY2(error.startsWith(kStart.arg("tbl_VenueObjects", "VenueObjectID = 1", "Persons",
                                                 fixture::RowTexts("SELECT Persons FROM tbl_VenueObjects WHERE "
                                                                   "VenueObjectID=1")
                                                     .value(0))
                                      + "Das Feld nimmt nur eine Zahl auf, die in seinen Bereich passt."),
                     qPrintable(error));
            QVERIFY(Backups().isEmpty());
            return;
        }
        QVERIFY2(made, qPrintable(error));
        const QByteArray bytes = fixture::ReadFile(path);
        QFile::remove(path);
        // The file holds the value as plain integer text in quotes, ending in CRLF, in one form
        // whatever the locale of the write.
        QVERIFY2(bytes.contains("\"lng.Persons=" + written.toUtf8() + "\"\r\n"), bytes.constData());
        const qint64 expected = written.toLongLong();
        // Each of the four locales restores a fresh target; the catch sets de_DE back before QFAIL
        // leaves the slot.
        for (const QString restoreLocale : {"de_DE", "en_US", "en_GB", "C"}) {
            const QString target = m_dir.filePath("target.mdb");
            QVERIFY(fixture::MakeDatabase(target));
            const auto restoredDb = db::Connection::Open(target);
            VLocale::Pin(restoreLocale);
            try {
                ApplyBackup(*restoredDb, ParseBackup(bytes, "b.bak"));
            } catch (const BackupError &e) {
                VLocale::Pin(QStringLiteral("de_DE"));
                QFAIL(qPrintable(restoreLocale + ": " + e.message()));
            }
            VLocale::Pin(QStringLiteral("de_DE"));
            const auto rs = restoredDb->OpenRecordset("SELECT Persons FROM tbl_VenueObjects WHERE VenueObjectID=1");
            // Compared as an integer, so how the restore locale shows the number plays no part.
            QCOMPARE(rs->Field(0).toInteger(), expected);
            restoredDb->Close();
        }
    }

    // The message in the user's language.
    void messageInEnglish()
    {
        // English texts apply only to this write; German is loaded again before any check can
        // return, so later slots stay German.
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/English.language"));
        BuildTextTable();
        fixture::Exec("UPDATE tbl_VenueObjects SET Persons='gestern' WHERE VenueObjectID=1");
        QString error;
        const bool written = WriteBackupFile(*G().DbConnection, m_dir.filePath("out/b.bak"), &error);
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        QVERIFY(!written);
        // The English detail states the column's range, -2147483648 to 2147483647.
        QVERIFY2(error.endsWith("\n\nTechnical detail: The value 'gestern' can't be stored in the field 'Persons', "
                                "which holds a whole number from -2147483648 to 2147483647."),
                 qPrintable(error));
        QCOMPARE(WithoutDetail(error), QStringLiteral("In table tbl_VenueObjects, record VenueObjectID = 1 holds the value \"gestern\" "
                                       "for Persons, which a restore would refuse. The field takes only a number "
                                       "within its range.\n\nCorrect the value in the editor \"Venues and objects\" "
                                       "of the settings and make the backup again.\n\nNo backup was saved."));
        QVERIFY(Backups().isEmpty());
    }

    // The start of a long value, on one line.
    void longValueShownByItsStart()
    {
        // CRLF inside the value, 80 x's, then a NUL at the end.
        fixture::Exec("UPDATE tbl_Clients SET Comments='Zeile eins' || char(13, 10) || 'Zeile zwei " + QString(80, 'x')
                      + "' || char(0) WHERE ClientID=1");
        QString error;
        QVERIFY(!WriteBackupFile(*G().DbConnection, m_dir.filePath("out/b.bak"), &error));
        // The CR and LF each show as a blank. The shown start is 23 characters plus 37 x's, 60 in
        // all, then "..."; the NUL lies past the cut and is not shown.
        const QString shown = "Zeile eins  Zeile zwei " + QString(37, 'x') + "...";
        QVERIFY2(error.startsWith(kStart.arg("tbl_Clients", "ClientID = 1", "Comments", shown)), qPrintable(error));
        // A client's value points to the client list instead of a settings editor.
        QVERIFY2(error.contains("\n\nKorrigieren Sie den Wert beim Kunden (Kundenliste, Kunde bearbeiten)"),
                 qPrintable(error));
    }

    // A value the database can't take keeps the database's own words on the
    // detail line, after everything else.
    void databaseWordsLast()
    {
        // 51 characters against a 50-character field.
        fixture::Exec("UPDATE tbl_Groups SET GroupName='" + QString(51, 'g') + "' WHERE GroupID=2");
        QString error;
        QVERIFY(!WriteBackupFile(*G().DbConnection, m_dir.filePath("out/b.bak"), &error));
        // Four paragraphs are expected: the start with its reason, the hint, text 914 of the
        // language table, and last the database's detail.
        const QStringList paragraphs = error.split("\n\n");
        QVERIFY2(paragraphs.size() == 4, qPrintable(error));
        QCOMPARE(paragraphs.at(2), GetText(914));
        // The detail names 50, the field's limit, in the database's own words.
        QVERIFY2(paragraphs.at(3).startsWith("Technische Angabe: ") && paragraphs.at(3).contains("50"),
                 qPrintable(paragraphs.at(3)));
        // The database's English wording stays out of the first paragraph.
        QVERIFY2(!paragraphs.at(0).contains("field"), qPrintable(paragraphs.at(0)));
    }
};

// Runs without a GUI; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(BackupCheckTest)
#include "test_backupcheck.moc"
