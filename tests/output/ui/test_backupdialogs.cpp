// The backup and the restore as the settings editor starts them, with their
// file dialogs and messages answered through the seams: a round trip from one
// database into another, and damaged or foreign files that change nothing.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/accounts.h"
#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/filedialogs.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "platform/base/cp1252.h"
#include "output/ui/backupdialogs.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

// Registers DialogAnswer, so restoreAsksFirst_data can hand it to QFETCH.
Q_DECLARE_METATYPE(vlt::DialogAnswer)

namespace {

// Answers the file dialogs with one path and keeps what they were asked.
struct FileDialogs
{
    // Every request the program made, in order.
    QList<FileDialogRequest> asked;
    // The path handed back as chosen; an empty one counts as a cancel.
    QString answer;
    // The handler in place before this one, which the destructor puts back, so the seam holds only
    // while the object lives.
    FileDialogHandler previous;

    explicit FileDialogs(const QString &path) : answer(path)
    {
        // Answers every dialog with the same path and returns false when the path is empty, which
        // backupCancelled shows the program treats as a cancel.
        previous = SetFileDialogHandler([this](const FileDialogRequest &request, QString *chosen) {
            asked.append(request);
            *chosen = answer;
            return !answer.isEmpty();
        });
    }
    ~FileDialogs() { SetFileDialogHandler(previous); }
};

} // namespace

// init gives each slot a fresh copy of template.mdb as a.mdb; backups and damaged files go to the
// same temporary folder.
class BackupDialogsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The program's connection on a fresh copy of the fixture database.
    void UseFixture(const QString &name)
    {
        // Closed first so the file isn't in use, and removed before the copy because QFile::copy
        // doesn't overwrite an existing file.
        fixture::CloseDatabase();
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::copy(m_dir.filePath("template.mdb"), path));
        fixture::UseDatabase(path);
    }

    // A backup of the program's database.
    QString Backup(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        // Written directly, without dialogs. A failure only goes to qWarning, and the path is
        // returned anyway.
        if (!WriteBackupFile(*G().DbConnection, path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase()
    {
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        G().SettingsFilePath = m_dir.filePath("vorlanta.ini");
        // The German language file from the source tree, so GetText gives the very texts the
        // messages are compared with.
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        VLocale::Pin(QStringLiteral("de_DE"));
        // The cheap cost keeps the password hashing in olderUserRows short.
        SetPasswordCost(PasswordCost::Cheap);
        // Built once; init copies it for each slot.
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
    }

    void init() { UseFixture(QStringLiteral("a.mdb")); }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    // The save dialog in the backup folder with the file-name date; the file
    // is complete and the end is reported.
    void backupAsksForTheFileAndReports()
    {
        const QString path = m_dir.filePath("chosen.bak");
        // Removed first, so the check at the end reads only what this backup wrote.
        QFile::remove(path);
        FileDialogs files(path);
        // Every message is answered OK and recorded.
        DialogSeam seam(DialogAnswer::OK);
        BackupDatabase();
        QCOMPARE(files.asked.size(), 1);
        const FileDialogRequest &request = files.asked.first();
        QVERIFY(request.save);
        QCOMPARE(request.title, GetText(37));
        QCOMPARE(request.initialFolder, ProgramPath(QStringLiteral("\\Backup")));
        // The suggested name is Datensicherung, then today's date in file-name form, then .bak.
        QCOMPARE(request.initialName, "Datensicherung " + FileNameDate(Today()) + ".bak");
        QVERIFY(request.filter.contains(QLatin1String("*.bak")));
        // Complete means the file ends in the end item and a line of 61 dashes, each quoted and
        // closed by CR LF.
        QVERIFY(fixture::ReadFile(path).endsWith("\"End Of QZV\"\r\n\"" + QByteArray(61, '-') + "\"\r\n"));
        QCOMPARE(seam.Asked().size(), 1);
        // After success, one message of dialog type 0 with the title of text 38, compared without
        // regard to case.
        QCOMPARE(seam.Asked().first().dialogType, 0);
        QCOMPARE(seam.Asked().first().title.toLower(), GetText(38).toLower());
    }

    void backupCancelled()
    {
        // An empty answer cancels: the dialog was asked, and no message followed.
        FileDialogs files{QString()};
        DialogSeam seam(DialogAnswer::OK);
        BackupDatabase();
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(seam.Asked().isEmpty());
    }

    // A table that can't be read: the error is shown, no file is left.
    void backupFailureIsShown()
    {
        // A copy of its own, closed so RunSql can change the file, then opened again.
        UseFixture(QStringLiteral("broken.mdb"));
        fixture::CloseDatabase();
        const QString dbPath = m_dir.filePath("broken.mdb");
        // Without tbl_Prefs the backup fails on reading that table.
        QVERIFY(fixture::RunSql(dbPath, "DROP VIEW qry_ClientsPrefs; DROP TABLE tbl_Prefs;"));
        fixture::UseDatabase(dbPath);
        const QString path = m_dir.filePath("failed.bak");
        FileDialogs files(path);
        DialogSeam seam(DialogAnswer::OK);
        BackupDatabase();
        // The partly written file is removed.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(seam.Asked().size(), 1);
        const DialogRequest &shown = seam.Asked().first();
        QCOMPARE(shown.dialogType, 1);
        QCOMPARE(shown.title.toLower(), GetText(30).toLower());
        QVERIFY2(shown.message.contains(QLatin1String("tbl_Prefs")), qPrintable(shown.message));
        QVERIFY2(shown.message.contains(GetText(914)), qPrintable(shown.message));
    }

    // A value its restore would refuse: the error names it and where to
    // correct it, no file is left, and after the correction the backup is made.
    void backupOfARefusedValueIsShown()
    {
        // A text in Persons, which the backup file writes as a number (lng.Persons).
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET Persons='vier' WHERE VenueObjectID=1"));
        const QString path = m_dir.filePath("refused.bak");
        QFile::remove(path);
        FileDialogs files(path);
        {
            DialogSeam seam(DialogAnswer::OK);
            BackupDatabase();
            QVERIFY(!QFile::exists(path));
            QCOMPARE(seam.Asked().size(), 1);
            const DialogRequest &shown = seam.Asked().first();
            QCOMPARE(shown.dialogType, 1);
            // Four paragraphs: the refused value with its table, key, field and value; where to
            // correct it; text 914; and the technical line of text 1166.
            const QStringList paragraphs = shown.message.split(QStringLiteral("\n\n"));
            QCOMPARE(paragraphs.size(), 4);
            QVERIFY2(paragraphs.at(0).startsWith(GetText(1455, "tbl_VenueObjects", "VenueObjectID = 1", "Persons",
                                                         "\"vier\"")),
                     qPrintable(shown.message));
            QCOMPARE(paragraphs.at(1), GetText(1462, GetText(162)));
            QCOMPARE(paragraphs.at(2), GetText(914));
            // Text 1166 is compared with its last character, where the x stands, cut off, so only
            // its fixed start must match.
            QVERIFY2(paragraphs.at(3).startsWith(GetText(1166, "x").chopped(1)), qPrintable(shown.message));
        }
        // Once corrected to a number, the backup to the same path succeeds.
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET Persons=4 WHERE VenueObjectID=1"));
        DialogSeam seam(DialogAnswer::OK);
        BackupDatabase();
        QVERIFY(QFile::exists(path));
        QCOMPARE(seam.Asked().first().dialogType, 0);
    }

    // The open dialog, then the question with the file's date: only yes restores.
    void restoreAsksFirst_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<bool>("restored");
        QTest::newRow("yes") << DialogAnswer::OK << true;
        QTest::newRow("cancel") << DialogAnswer::Cancel << false;
    }

    void restoreAsksFirst()
    {
        QFETCH(DialogAnswer, answer);
        QFETCH(bool, restored);
        // The backup is made before group 9 is added, so only a restore removes it again; EOF on
        // group 9 shows that the restore ran.
        const QString path = Backup(QStringLiteral("ask.bak"));
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Neu')"));
        FileDialogs files(path);
        DialogSeam seam(DialogAnswer::OK);
        // The queued answer goes to the first message, the question; later ones get the default
        // OK.
        seam.Queue(answer);
        QCOMPARE(RestoreDatabase(), restored);
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(!files.asked.first().save);
        // The open dialog suggests the plain name, with no date.
        QCOMPARE(files.asked.first().initialName, QStringLiteral("Datensicherung.bak"));
        QCOMPARE(files.asked.first().title, GetText(37));
        const DialogRequest &question = seam.Asked().first();
        QCOMPARE(question.dialogType, 2);
        QCOMPARE(question.title.toLower(), GetText(40).toLower());
        // The question names the file's date in the locale's date text.
        QCOMPARE(question.message, GetText(41, VLocale::DateText(GetFileDate(path))));
        const auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=9"));
        QCOMPARE(rs->EOF_(), restored);
        QCOMPARE(seam.Asked().size(), restored ? 2 : 1);   // and the closing message
    }

    // Damaged and foreign files: the database stays as it was, the error shows.
    void damagedFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        const QString endsEarly = QStringLiteral("Die Datensicherung endet vorzeitig");
        QTest::newRow("empty file") << "empty" << "ist keine Datensicherung dieses Programms";
        QTest::newRow("foreign file") << "foreign" << "ist keine Datensicherung dieses Programms";
        // A cut row gives where the file ends: a byte count from the start, or a marker text and
        // an offset from its first occurrence.
        QTest::newRow("truncated in the first head") << "cut:60" << endsEarly;
        QTest::newRow("truncated among the customers") << "cut:tbl_Clients+300" << endsEarly;
        QTest::newRow("truncated in the last block") << "cut:tbl_ResvObjects+80" << endsEarly;
        // One byte before the end item.
        QTest::newRow("truncated before the end item") << "cut:End Of QZV-1" << endsEarly;
        QTest::newRow("short block") << "short" << "sollte ein Feld der Tabelle tbl_Clients sein";
        QTest::newRow("non-numeric count") << "count" << "sollte eine gültige Anzahl angeben";
        QTest::newRow("value that can't be stored")
            << "value" << "der Sicherungsdatei hat keinen gültigen Wert für tbl_VenueObjects.Persons: \"vier\"";
        QTest::newRow("byte of Windows-1252 in the UTF-8 file")
            << "ansi" << "ist beschädigt: Sie ist als UTF-8 gekennzeichnet, doch Zeile";
        QTest::newRow("NUL in a value") << "nul" << "enthält ein Nullzeichen";
    }

    void damagedFilesChangeNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // Every damage starts from a fresh good backup of a.mdb.
        const QByteArray good = fixture::ReadFile(Backup(QStringLiteral("good.bak")));
        QByteArray bytes;
        // A semicolon-separated text file with no backup head.
        if (damage == QLatin1String("foreign"))
            bytes = "ClientID;LastName;\r\n1;M\xFCller;\r\n";
        else if (damage == QLatin1String("short"))
            bytes = QByteArray(good).replace("\"Table=tbl_Clients\"\r\n\"Recordcount=2\"",
                                             "\"Table=tbl_Clients\"\r\n\"Recordcount=3\"");
        else if (damage == QLatin1String("count"))
            bytes = QByteArray(good).replace("\"Recordcount=2\"", "\"Recordcount=zwei\"");
        else if (damage == QLatin1String("value"))
            bytes = QByteArray(good).replace("\"lng.Persons=4\"", "\"lng.Persons=vier\"");
        else if (damage == QLatin1String("ansi"))
            bytes = QByteArray(good).replace("\"lng.Persons=4\"", "\"lng.Persons=4\xFC\"");
        else if (damage == QLatin1String("nul"))
            bytes = QByteArray(good).replace("\"lng.Persons=4\"", QByteArray("\"lng.Persons=4\0\"", 16));
        else if (damage.startsWith(QLatin1String("cut:"))) {
            const QString at = damage.mid(4);
            // For "cut:tbl_Clients+300" the sign is at 11, the marker is tbl_Clients, and the
            // offset is 300 bytes past its first occurrence. For "cut:60" no sign is found, so the
            // first 60 bytes are kept. For "cut:End Of QZV-1" the last '-' gives an offset of -1.
            const qsizetype sign = at.lastIndexOf(QRegularExpression("[+-]"));
            const QByteArray marker = sign > 0 ? at.left(sign).toLatin1() : QByteArray();
            const int offset = sign > 0 ? at.mid(sign).toInt() : at.toInt();
            const qsizetype base = marker.isEmpty() ? 0 : good.indexOf(marker);
            // A marker missing from the file gives -1 and fails here.
            QVERIFY(base >= 0);
            bytes = good.left(base + offset);
        }
        // Every damage except empty must change the bytes.
        QVERIFY(bytes != good || damage == QLatin1String("empty"));
        const QString path = m_dir.filePath("damaged.bak");
        QVERIFY(fixture::WriteFile(path, bytes));

        // Group 9 exists only in the database, so a restore that went ahead would show in the
        // dump.
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Neu')"));
        const QStringList before = backupfixture::DumpAll(*G().DbConnection);
        DialogSeam seam(DialogAnswer::OK);
        // With a path given, no file dialog is asked.
        QVERIFY(!RestoreDatabase(path));
        // Every table is exactly as it was.
        QCOMPARE(backupfixture::DumpAll(*G().DbConnection), before);
        QCOMPARE(seam.Asked().size(), 1);
        const DialogRequest &shown = seam.Asked().first();
        QCOMPARE(shown.dialogType, 1);
        QCOMPARE(shown.title.toLower(), GetText(30).toLower());
        QVERIFY2(shown.message.contains(message), qPrintable(shown.message));
        // "Nothing changed" in the user's words; the database's own words, if
        // any, only on the technical-detail line after it.
        const QStringList paragraphs = shown.message.split(QStringLiteral("\n\n"));
        // Text 910 must be a paragraph of its own: the last one, or followed only by the technical
        // line.
        const qsizetype unchanged = paragraphs.indexOf(GetText(910));
        QVERIFY2(unchanged >= 0, qPrintable(shown.message));
        QVERIFY2(unchanged == paragraphs.size() - 1
                     || (unchanged == paragraphs.size() - 2
                         && paragraphs.last().startsWith(GetText(1166, QStringLiteral("x")).chopped(1))),
                 qPrintable(shown.message));
    }

    // Database A, its backup, restored into database B: every reservation,
    // customer and setting as in A. Keys the database numbers are new; the
    // lookup texts are the language's again.
    void roundTrip()
    {
        const QString path = Backup(QStringLiteral("roundtrip.bak"));
        fixture::CloseDatabase();
        const QString pathB = m_dir.filePath("b.mdb");
        QVERIFY(fixture::MakeDatabase(pathB));
        fixture::UseDatabase(pathB);
        // B's own customer and reservation 50 must be gone after the restore, or the dumps would
        // differ.
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName) VALUES (50, 'Alt')"));
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID) VALUES (50)"));
        // Switched off, so the check at the end shows that the restore loaded the settings again.
        G().UseUserManagement = false;
        DialogSeam seam(DialogAnswer::OK);
        // A restore with a path asks no question; one closing message with text 44 follows.
        QVERIFY(RestoreDatabase(path));
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked().first().dialogType, 0);
        QCOMPARE(seam.Asked().first().message, GetText(44));

        db::Connection &b = *G().DbConnection;
        // A is opened beside B for the comparison and closed afterwards.
        const auto reopenedA = db::Connection::Open(m_dir.filePath("a.mdb"));
        // Each entry gives the table, the column or columns to order by, and then the columns left
        // out, the keys the database numbers anew.
        const QList<QStringList> tables{
            {"tbl_Settings", "SettingsID"},
            {"tbl_Reservations", "ReservationID"},
            {"tbl_Clients", "ClientID"},
            {"tbl_Groups", "GroupID"},
            {"tbl_Venues", "VenueID"},
            {"tbl_VenueObjects", "VenueObjectID"},
            {"tbl_Users", "UserID"},
            {"tbl_OpenHours", "OpenHourID"},
            {"tbl_TimeFilters", "TimeFilterID"},
            {"tbl_Prefs", "PrefID"},
            {"tbl_ClosedDays", "ClosedDate", "ClosedDayID"},
            {"tbl_ClientsPrefs", "ClientFX, PrefFX", "ClientPrefID"},
            {"tbl_ResvObjects", "ReservationFX", "ResvObjectID"},
        };
        for (const QStringList &t : tables) {
            const QStringList skip = t.mid(2);
            const QStringList rowsA = backupfixture::Dump(*reopenedA, t[0], t[1], skip);
            QVERIFY2(!rowsA.isEmpty(), qPrintable(t[0]));
            QCOMPARE(backupfixture::Dump(b, t[0], t[1], skip), rowsA);
        }
        reopenedA->Close();
        QVERIFY(G().UseUserManagement);   // the settings were loaded again
    }

    // A file without the mark whose value reads as UTF-8 too: restored as
    // Windows-1252 reads it, and the information names it with both readings.
    void restoreNamesValuesThatReadAsUtf8()
    {
        const QString path = m_dir.filePath("utf8.bak");
        // Two rows in a file without the mark: Ștefan as the source's UTF-8 bytes, and Müller with
        // the single byte 0xFC.
        QVERIFY(fixture::WriteFile(path, backupfixture::Block("tbl_Groups", {{"lng.GroupID=7", "str.GroupName=Ștefan"},
                                                                            {"lng.GroupID=8", "str.GroupName=M\xFCller"}})
                                             + backupfixture::End()));
        DialogSeam seam(DialogAnswer::OK);
        QVERIFY(RestoreDatabase(path));
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked().first().dialogType, 0);
        // The UTF-8 bytes of Ș, each read as Windows-1252, which is how the value is stored.
        const QString asRestored = QString::fromUtf8("È˜tefan");
        // The success text, then text 1700 with 1, then text 1701 with 6, the table and the field,
        // then text 1702 with both readings.
        QCOMPARE(seam.Asked().first().message,
                 GetText(44) + "\n\n" + GetText(1700, "1") + "\n\n" + GetText(1701, "6", "tbl_Groups", "GroupName") + " "
                     + GetText(1702, '"' + asRestored + '"', QStringLiteral("\"Ștefan\"")));
        // Both rows are stored as Windows-1252 reads them.
        QCOMPARE(fixture::RowTexts("SELECT GroupName FROM tbl_Groups ORDER BY GroupID"),
                 (QStringList{asRestored, QStringLiteral("Müller")}));
    }

    // This version's backup saved again without its mark: before anything is
    // written the restore asks its reading, also with a path given, showing
    // values in both readings; UTF-8 restores it as it was, Windows-1252 in
    // that reading, Cancel changes nothing.
    void restoreAsksTheReading_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("restored");
        QTest::newRow("UTF-8") << "btn_OK" << true;
        QTest::newRow("Windows-1252") << "btn_Windows1252" << true;
        QTest::newRow("cancel") << "btn_Cancel" << false;
    }
    void restoreAsksTheReading()
    {
        QFETCH(QString, button);
        QFETCH(bool, restored);
        // A value with ä, so the two readings differ.
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Groups SET GroupName='Stammgäste Nord' WHERE GroupID=1"));
        const QString path = Backup(QStringLiteral("nomark.bak"));
        // mid(3) drops the file's first three bytes, the mark, and writes the rest back over it.
        QVERIFY(fixture::WriteFile(path, fixture::ReadFile(path).mid(3)));
        // Changed again, so a restore shows in the table.
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Groups SET GroupName='Neu' WHERE GroupID=1"));
        const QStringList before = backupfixture::DumpAll(*G().DbConnection);
        DialogSeam seam(DialogAnswer::OK);
        // The click goes by name to a button of the reading question.
        seam.QueueClick(button);
        QCOMPARE(RestoreDatabase(path), restored);
        // On cancel only the question; otherwise the question and the closing message.
        QCOMPARE(seam.Asked().size(), restored ? 2 : 1);
        const DialogRequest &question = seam.Asked().first();
        QCOMPARE(question.form, QStringLiteral("frm_BackupReading"));
        QCOMPARE(question.buttons, (QStringList{"btn_OK", "btn_Windows1252", "btn_Cancel"}));
        QCOMPARE(question.title.toLower(), GetText(40).toLower());
        // The question text is what ReadingQuestion makes of the parsed file.
        QCOMPARE(question.message, ReadingQuestion(ReadBackupFile(path)));
        // It shows a sample value, either the group name or a customer name from the fixture.
        QVERIFY(question.message.contains(QStringLiteral("\"Stammgäste Nord\"")) || question.message.contains("Anna Müller"));
        const QString group = fixture::RowTexts("SELECT GroupName FROM tbl_Groups WHERE GroupID=1").value(0);
        if (!restored) {
            QCOMPARE(backupfixture::DumpAll(*G().DbConnection), before);
            return;
        }
        QCOMPARE(seam.Asked().last().message, GetText(44));
        // UTF-8 restores the name as it was; Windows-1252 stores its UTF-8 bytes as read in that
        // code page.
        QCOMPARE(group, button == "btn_OK" ? QStringLiteral("Stammgäste Nord")
                                           : DecodeWindows1252(QStringLiteral("Stammgäste Nord").toUtf8()));
    }

    // A user without a key from an older file gets one; a plain password is
    // stored as its hash.
    void olderUserRows()
    {
        // A hand-written file with a head line and one table holding one user, whose key is 0 and
        // whose password is plain text.
        const QByteArray bytes = "\"------------- vorlanta - Build 1.0.0\"\r\n\"Table=tbl_Users\"\r\n"
                                 "\"Recordcount=1\"\r\n\"Fields=4\"\r\n\"lng.UserID=0\"\r\n\"str.Login=chef\"\r\n"
                                 "\"str.Password=Geheim\"\r\n\"lng.UserTypeFX=1\"\r\n\"End Of QZV\"\r\n";
        const QString path = m_dir.filePath("older.bak");
        QVERIFY(fixture::WriteFile(path, bytes));
        DialogSeam seam(DialogAnswer::OK);
        QVERIFY(RestoreDatabase(path));
        const auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Users"));
        QCOMPARE(rs->RecordCount(), 1);
        // The key 0 is replaced by 1.
        QCOMPARE(rs->Field("UserID").toInteger(), 1);
        // The plain password still logs in, and what is stored is its hash.
        QCOMPARE(CheckLogin(1, QStringLiteral("Geheim")), LoginResult::Accepted);
        QVERIFY(IsPasswordHash(rs->Field("Password").toText()));
    }
};

QTEST_MAIN(BackupDialogsTest)
#include "test_backupdialogs.moc"
