// The restore without windows: what the reader accepts and refuses (with the
// item and line it names), and how the records land in their tables, all in
// one transaction that a refused record undoes whole.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/accounts.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "output/backup/restore.h"
#include "platform/base/cp1252.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/adotypes.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace vlt;

namespace {

using backupfixture::Block;
using backupfixture::End;
using backupfixture::Item;
using backupfixture::kBuild;

// Builds, through Block, a complete one-record tbl_Groups part without the end item. The refusal
// messages below show that it begins with the build line, so its items are numbered 1 build line,
// 2 Table, 3 Recordcount, 4 Fields, 5 GroupID and 6 GroupName, and an End() appended after it is
// item 7.
QByteArray Group(int id, const QByteArray &name)
{
    return Block("tbl_Groups", {{"lng.GroupID=" + QByteArray::number(id), "str.GroupName=" + name}});
}

} // namespace

// Qt Test calls initTestCase once. For each private slot and each data row it then calls init, the
// slot and cleanup, with the rows coming from the slot's _data companion and read through QFETCH.
// Every test therefore works on a fresh copy of the fixture database, and a failed check ends only
// its own slot.
class RestoreTest : public QObject
{
    Q_OBJECT

private:
    // Holds template.mdb, built once, and db.mdb, copied from it before each test, along with the
    // backup files that tests write. The directory and everything in it go away when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // The connection to the current test's db.mdb. It is opened in init and closed and released in
    // cleanup, so it never outlives the copy it points at.
    std::shared_ptr<db::Connection> m_conn;

    // Applies the bytes to the fixture database, in the reading given.
    AppliedBackup Apply(const QByteArray &bytes, const PendingEvents &pending = {},
                        std::optional<BackupReading> reading = std::nullopt)
    {
        // Every expected message names t.bak, so that file name is passed here. A reading is
        // chosen only when one is given; otherwise the content keeps whatever reading parsing
        // settled on.
        BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
        if (reading)
            content.ChooseReading(*reading);
        // The pending callback goes straight to ApplyBackup; pendingEveryThirtyRecords counts how
        // often it is called.
        return ApplyBackup(*m_conn, content, pending);
    }

    // Applies the bytes: true when they were restored, as an empty message
    // expects; refused, the message is the one expected and the database is
    // as it was.
    bool Restored(const QByteArray &bytes, const QString &message)
    {
        // The dump of every table is taken first, so that a refusal can be shown to leave the
        // database exactly as it was, with the restore's single transaction undone.
        const QStringList before = backupfixture::DumpAll(*m_conn);
        try {
            Apply(bytes);
        } catch (const BackupError &e) {
            // QCOMPARE and QVERIFY return from the function they stand in, and that function must
            // return void. Wrapping them in an immediately called lambda lets this bool helper use
            // them: a failed check records the failure and ends only the lambda, and the helper
            // still returns.
            [&] {
                QCOMPARE(e.message(), message);
                QCOMPARE(backupfixture::DumpAll(*m_conn), before);
            }();
            // A false return tells the caller to skip its checks of restored rows.
            return false;
        }
        // Reached only when the restore went through. A non-empty expected message means a refusal
        // was wanted, so this check fails, and the return below is then false too, which keeps
        // callers from checking rows of a restore that should not have happened.
        [&] { QVERIFY2(message.isEmpty(), "the file was taken"); }();
        return message.isEmpty();
    }

    QStringList Rows(const QString &table, const QString &orderBy, const QStringList &skip = {})
    {
        // Hands the table, an ORDER BY expression and the columns to leave out to the fixture's
        // Dump. Tests leave out keys that the database numbers itself, so rows compare by their
        // content alone.
        return backupfixture::Dump(*m_conn, table, orderBy, skip);
    }

    // Every index of the file with its definition.
    QStringList Indexes()
    {
        // Each entry joins the index name, its table and its CREATE statement. Comparing two such
        // lists therefore catches an index that is missing, on another table, or rebuilt with
        // another definition.
        QStringList all;
        const auto rs = m_conn->OpenRecordset(
            "SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' ORDER BY name");
        for (; !rs->EOF_(); rs->MoveNext())
            all << rs->Field(0).toText() + " | " + rs->Field(1).toText() + " | " + rs->Field(2).toText();
        return all;
    }

private slots:
    void initTestCase()
    {
        // The expected messages are the German texts, so the German language file is loaded and
        // the text table built before any message is made.
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        // Pinning de_DE makes locale forms such as 24.12.2026 and 3,5 readable and US forms such
        // as 12/24/2026 unreadable, on any machine that runs the tests.
        VLocale::Pin(QStringLiteral("de_DE"));
        SetPasswordCost(PasswordCost::Cheap);
        // The template database is built once. init only copies it, so each test starts from
        // identical rows without building a database of its own.
        QVERIFY(backupfixture::MakeFixtureDatabase(m_dir.filePath("template.mdb")));
    }

    // Each test on a fresh copy of the fixture.
    void init()
    {
        const QString path = m_dir.filePath("db.mdb");
        // QFile::copy does not overwrite an existing file, so the previous test's copy is removed
        // first; the QVERIFY on the copy catches a removal that failed.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_dir.filePath("template.mdb"), path));
        m_conn = db::Connection::Open(path);
    }

    void cleanup()
    {
        // Closing before the release lets the next init remove and replace db.mdb.
        m_conn->Close();
        m_conn.reset();
    }

    // Files the reader refuses, with the message that names the fault.
    void refusedFiles_data()
    {
        // Each row holds the bytes handed to ParseBackup and the exact message the refusal must
        // carry.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray groups = Group(1, "A");
        // An empty file, a file of only line ends and a semicolon-separated file without backup
        // items all get the same message, naming t.bak.
        QTest::newRow("empty file") << QByteArray() << "Die Datei t.bak ist keine Datensicherung dieses Programms.";
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n")
                                        << "Die Datei t.bak ist keine Datensicherung dieses Programms.";
        QTest::newRow("foreign file") << QByteArray("ClientID;LastName;\r\n1;M\xFCller;\r\n")
                                      << "Die Datei t.bak ist keine Datensicherung dieses Programms.";
        QTest::newRow("truncated after the build line")
            << kBuild << "Die Datensicherung endet vorzeitig, bei Eintrag 2 (Zeile 2); ihre Endmarke fehlt.";
        QTest::newRow("truncated inside an item")
            << QByteArray(kBuild + "\"Table=tbl_Gr")
            << "Die Datensicherung endet vorzeitig, bei Eintrag 2 (Zeile 2); ihre Endmarke fehlt.";
        // Cutting 12 bytes off the group block ends it inside item 6, the quoted GroupName item,
        // so item 6 is named. The whole block without End, in the next row, ends before item 7.
        QTest::newRow("truncated inside a record")
            << groups.left(groups.size() - 12)
            << "Die Datensicherung endet vorzeitig, bei Eintrag 6 (Zeile 6); ihre Endmarke fehlt.";
        QTest::newRow("truncated before the end item")
            << groups << "Die Datensicherung endet vorzeitig, bei Eintrag 7 (Zeile 7); ihre Endmarke fehlt.";
        // A stray character between the build line and the Table item is named by its line alone,
        // since it belongs to no item.
        QTest::newRow("text between items")
            << QByteArray(kBuild + "x" + Item("Table=tbl_Groups"))
            << "Zeile 2 der Datensicherung enthält Text außerhalb eines Eintrags.";
        QTest::newRow("no table item")
            << QByteArray(kBuild + Item("Recordcount=1") + End())
            << "Eintrag 2 (Zeile 2) sollte die Tabelle nennen (Table=), lautet aber \"Recordcount=1\".";
        QTest::newRow("non-numeric count")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=zwei") + End())
            << "Eintrag 3 (Zeile 3) sollte eine gültige Anzahl angeben, lautet aber \"Recordcount=zwei\".";
        QTest::newRow("negative count")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=-1") + End())
            << "Eintrag 3 (Zeile 3) sollte eine gültige Anzahl angeben, lautet aber \"Recordcount=-1\".";
        // Counts are checked as they are read. A field count above any table's, or a count of
        // zero, is refused at item 4, before any record is read.
        QTest::newRow("more fields than any table has")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=1") + Item("Fields=5000") + End())
            << "Eintrag 4 (Zeile 4) sollte eine gültige Anzahl angeben, lautet aber \"Fields=5000\".";
        QTest::newRow("no fields")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=0") + Item("Fields=0") + End())
            << "Eintrag 4 (Zeile 4) sollte eine gültige Anzahl angeben, lautet aber \"Fields=0\".";
        // Recordcount=2 with Fields=2 promises four field items. After two of them, item 7 is the
        // end item, and it is quoted as it stands; in the next row, item 7 is the next block's
        // build line instead.
        QTest::newRow("short block before the end item")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=2") + Item("Fields=2")
                          + Item("lng.GroupID=1") + Item("str.GroupName=A") + End())
            << "Eintrag 7 (Zeile 7) sollte ein Feld der Tabelle tbl_Groups sein, lautet aber \"End Of QZV\".";
        QTest::newRow("short block before the next block")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=2") + Item("Fields=2")
                          + Item("lng.GroupID=1") + Item("str.GroupName=A") + Group(2, "B") + End())
            << "Eintrag 7 (Zeile 7) sollte ein Feld der Tabelle tbl_Groups sein, lautet aber "
               "\"------------- vorlanta - Build 1.2.40\".";
        // The second record gives its fields in another order than the first. Each record must
        // repeat the block's field names in the same order, so item 7 is refused.
        QTest::newRow("record with other fields")
            << QByteArray(kBuild + Item("Table=tbl_Groups") + Item("Recordcount=2") + Item("Fields=2")
                          + Item("lng.GroupID=1") + Item("str.GroupName=A") + Item("str.GroupName=B")
                          + Item("lng.GroupID=2") + End())
            << "Eintrag 7 (Zeile 7) sollte ein Feld der Tabelle tbl_Groups sein, lautet aber \"str.GroupName=B\".";
        QTest::newRow("field item without a name")
            << Block("tbl_Groups", {{"lng.=1"}}) + End()
            << "Eintrag 5 (Zeile 5) sollte ein Feld der Tabelle tbl_Groups sein, lautet aber \"lng.=1\".";
        // A lookup table's key must be a number. A value with words after its digits is refused
        // while parsing, naming its item and line.
        QTest::newRow("lookup key that is no number")
            << Block("tbl_Prefs", {{"lng.PrefID=1 OR 1=1", "str.PrefText=x"}}) + End()
            << "Eintrag 5 (Zeile 5) der Sicherungsdatei hat keinen gültigen Wert für tbl_Prefs.PrefID: \"1 OR 1=1\"";
        // Without a key field the message names the record and the table instead, and quotes an
        // empty value.
        QTest::newRow("lookup key missing")
            << Block("tbl_States", {{"lng.OtherID=1", "str.StateText=x"}}) + End()
            << "Datensatz 1 der Tabelle tbl_States hat keinen gültigen Wert für StateID: \"\"";
        // Regional settings are blamed only for a date another computer's would read.
        QTest::newRow("closed day's date that is no date")
            << Block("tbl_ClosedDays", {{"lng.ClosedDayID=1", "var.ClosedDate=x') OR ('1'='1"}}) + End()
            << "Eintrag 6 (Zeile 6) der Sicherungsdatei hat keinen gültigen Wert für tbl_ClosedDays.ClosedDate: "
               "\"x') OR ('1'='1\"";
        // An impossible day and month, and in the next row a word, are refused naming item and
        // line. A date in US form is instead refused with the long message about regional
        // settings.
        QTest::newRow("closed day's impossible date")
            << Block("tbl_ClosedDays", {{"lng.ClosedDayID=1", "var.ClosedDate=32.13.2026"}}) + End()
            << "Eintrag 6 (Zeile 6) der Sicherungsdatei hat keinen gültigen Wert für tbl_ClosedDays.ClosedDate: "
               "\"32.13.2026\"";
        // The faulty date is in the second record: items 5 and 6 are the first record and items 7
        // and 8 the second, so item 8 is named.
        QTest::newRow("closed day's date as a word, second record")
            << Block("tbl_ClosedDays", {{"lng.ClosedDayID=1", "var.ClosedDate=2026-12-24"},
                                        {"lng.ClosedDayID=2", "var.ClosedDate=gestern"}}) + End()
            << "Eintrag 8 (Zeile 8) der Sicherungsdatei hat keinen gültigen Wert für tbl_ClosedDays.ClosedDate: "
               "\"gestern\"";
        QTest::newRow("closed day's date in US form")
            << Block("tbl_ClosedDays", {{"lng.ClosedDayID=1", "var.ClosedDate=12/24/2026"}}) + End()
            << "Datensatz 1 der Tabelle tbl_ClosedDays enthält für ClosedDate den Wert \"12/24/2026\", der "
               "weder in der Form der Datei noch in den Regionseinstellungen dieses Computers ein Datum oder eine "
               "Zahl ist. Die Datei wurde unter anderen Regionseinstellungen erstellt.";
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            ParseBackup(bytes, QStringLiteral("t.bak"));
            // Only ParseBackup runs here, with no database involved, so every refusal in these
            // rows is the reader's own. QFAIL is reached only when parsing returns normally.
            QFAIL("the file was accepted");
        } catch (const BackupError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Every encoding a file may come in, with and without its byte-order
    // mark. A file with the mark is read as UTF-8 and must be valid UTF-8; a
    // file without it is read as Windows-1252, item by item, whatever its
    // bytes, and the values that read as valid UTF-8 too are named.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");   // the groups restored; none when refused
        QTest::addColumn<QStringList>("named");   // "<line> <column>: <as restored> | <in UTF-8>"
        QTest::addColumn<QString>("message");     // the refusal
        // The UTF-8 byte-order mark, put in front of the file for the "with mark" rows.
        const QByteArray mark = "\xEF\xBB\xBF";
        // Two groups a record each: the first one's name is on line 6, the second one's on line 8.
        const auto file = [](const QByteArray &first, const QByteArray &second) {
            return Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=" + first},
                                        {"lng.GroupID=2", "str.GroupName=" + second}})
                   + End();
        };
        // Builds an expected report line: the text's UTF-8 bytes read as Windows-1252, which is
        // how the value gets restored, then the text itself as its UTF-8 reading.
        const auto both = [](int line, const QString &text) {
            return QStringLiteral("%1 GroupName: %2 | %3").arg(line).arg(DecodeWindows1252(text.toUtf8()), text);
        };
        const QStringList ascii{"Anna Meier", "Zurich"};
        const QStringList utf8{"Anna Müller", "Ελληνικά jörg"};
        // What the two UTF-8 names become when their bytes are read as Windows-1252.
        const QStringList utf8As1252{DecodeWindows1252(utf8[0].toUtf8()), DecodeWindows1252(utf8[1].toUtf8())};
        // "ß…" and "ß“" are byte pairs that happen to be valid UTF-8; the
        // bytes of "ü" are not, so neither item reads as UTF-8.
        const QStringList ansi{"Spaß… in Zürich", "Grüß“ Müller"};
        // EncodeAnsi gives the names' Windows-1252 bytes, which are not valid UTF-8.
        const QByteArray ansiBytes = file(EncodeAnsi(ansi[0]), EncodeAnsi(ansi[1]));
        const QByteArray oneBad = file(utf8[0].toUtf8(), "Gr\xFC" + utf8[1].toUtf8());
        // The length 6 is given explicitly because the NUL inside the literal would otherwise end
        // the array there.
        const QByteArray withNul = file("Anna", QByteArray("Be\0rta", 6));
        // The damage message names the first line whose bytes are not UTF-8.
        const auto marked = [](int line) {
            return QStringLiteral("Die Datei t.bak ist beschädigt: Sie ist als UTF-8 gekennzeichnet, doch Zeile %1 "
                                  "enthält Bytes, die kein gültiges UTF-8 sind.")
                .arg(line);
        };
        // The NUL in the second name is refused at item 8 in either reading.
        const QString nul = "Eintrag 8 (Zeile 8) der Datensicherung enthält ein Nullzeichen, das kein Wert enthalten "
                            "kann.";
        // Pure ASCII reads the same either way, so no value is named.
        QTest::newRow("pure ASCII, with mark") << mark + file("Anna Meier", "Zurich") << ascii << QStringList()
                                               << QString();
        QTest::newRow("pure ASCII, without mark") << file("Anna Meier", "Zurich") << ascii << QStringList()
                                                  << QString();
        QTest::newRow("valid UTF-8, with mark")
            << mark + file(utf8[0].toUtf8(), utf8[1].toUtf8()) << utf8 << QStringList() << QString();
        // A file a UTF-8 tool saved without the mark: never restored in a
        // reading the user did not choose (readingChosen).
        QTest::newRow("valid UTF-8, without mark")
            << file(utf8[0].toUtf8(), utf8[1].toUtf8()) << QStringList() << QStringList()
            << QStringLiteral("Für die Datei t.bak wurde keine Lesart gewählt (UTF-8 oder Windows-1252).");
        QTest::newRow("pure Windows-1252, with mark") << mark + ansiBytes << QStringList() << QStringList() << marked(6);
        QTest::newRow("pure Windows-1252, without mark") << ansiBytes << ansi << QStringList() << QString();
        QTest::newRow("UTF-8 with one invalid byte, with mark") << mark + oneBad << QStringList() << QStringList()
                                                               << marked(8);
        QTest::newRow("UTF-8 with one invalid byte, without mark")
            << oneBad << QStringList{utf8As1252[0], DecodeWindows1252("Gr\xFC" + utf8[1].toUtf8())}
            << QStringList{both(6, utf8[0])} << QString();
        QTest::newRow("NUL in a value, with mark") << mark + withNul << QStringList() << QStringList() << nul;
        QTest::newRow("NUL in a value, without mark") << withNul << QStringList() << QStringList() << nul;
        // A single Windows-1252 byte in an unmarked file is read as Windows-1252. On its own that
        // byte is not valid UTF-8, so nothing is named.
        QTest::newRow("ASCII with one Windows-1252 byte")
            << file("Caf\xE9", "Bar") << QStringList{"Café", "Bar"} << QStringList() << QString();
        // Windows-1252 with one name a UTF-8 tool added: the older file's
        // rule holds for every item, and the user learns which one may be
        // meant otherwise, with both readings; never a refusal.
        const QStringList oneUtf8Name{"Ștefan Țurcanu", "Ionuț Brașoveanu", "Σοφία Παπαδοπούλου", "Анна Иванова", "Tisch → Saal",
                                      "王小明", "Anna 🎉", "Seán", "O’Brien", "10 €"};
        for (const QString &name : oneUtf8Name) {
            QTest::newRow(qPrintable("Windows-1252 with " + name + " in UTF-8"))
                << file(EncodeAnsi("Grüße aus Zürich"), name.toUtf8())
                << QStringList{"Grüße aus Zürich", DecodeWindows1252(name.toUtf8())} << QStringList{both(8, name)}
                << QString();
        }
        QTest::newRow("UTF-8 name first, then Windows-1252")
            << file(QString("Seán").toUtf8(), EncodeAnsi("Grüße Müller"))
            << QStringList{DecodeWindows1252(QString("Seán").toUtf8()), "Grüße Müller"}
            << QStringList{both(6, "Seán")} << QString();
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, named);
        QFETCH(QString, message);
        // Restored checks either the refusal or the success; a refused row has nothing further to
        // check.
        if (!Restored(bytes, message))
            return;
        QStringList restored;
        // Ordering by GroupID puts the first record's name first, matching the order of names.
        const auto rs = m_conn->OpenRecordset("SELECT GroupName FROM tbl_Groups ORDER BY GroupID");
        for (; !rs->EOF_(); rs->MoveNext())
            restored << rs->Field(0).toText();
        QCOMPARE(restored, names);
        // The file is parsed again because Apply does not hand back its content; which values read
        // two ways is decided by parsing alone.
        const BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
        QStringList got;
        for (const TwoReadings &value : content.ReadTwoWays())
            got << QStringLiteral("%1 %2: %3 | %4").arg(value.line).arg(value.column, value.windows1252, value.utf8);
        QCOMPARE(got, named);
        // Fewer than 20 values are named in these rows, so the count equals the list's length;
        // restoredMessageNamesTwentyAndCounts covers the cap.
        QCOMPARE(content.TwoWayCount(), qint64(named.size()));
        // Marked must report exactly whether the bytes began with the byte-order mark.
        QCOMPARE(content.Marked(), bytes.startsWith("\xEF\xBB\xBF"));
        for (const TwoReadings &value : content.ReadTwoWays())
            QCOMPARE(value.table, QStringLiteral("tbl_Groups"));
    }

    // The message names the values that read as UTF-8 too, each with its
    // line, table, column and both readings: the first 20, then how many
    // more. A file with the mark names nothing.
    void restoredMessageNamesTwentyAndCounts()
    {
        QList<QList<QByteArray>> records;
        QStringList names;
        // Twenty-five names that are valid UTF-8 beyond ASCII, each followed by its number so the
        // report lines can be told apart.
        for (int i = 1; i <= 25; ++i) {
            names << QStringLiteral("Ștefan Țurcanu %1").arg(i);
            records.append({"lng.GroupID=" + QByteArray::number(i), "str.GroupName=" + names.last().toUtf8()});
        }
        // ownBytes is kept before the 26th record is added, for the marked check at the end.
        const QByteArray ownBytes = Block("tbl_Groups", records) + End();
        // Behind them a group in Windows-1252: the file is read value by value.
        records.append(QList<QByteArray>{"lng.GroupID=26", "str.GroupName=M\xFCller"});
        const QByteArray bytes = Block("tbl_Groups", records) + End();
        const BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
        QVERIFY(!content.AsksReading());
        QCOMPARE(content.TwoWayCount(), qint64(25));
        // ReadTwoWays keeps at most 20 entries, while TwoWayCount counts all 25.
        QCOMPARE(content.ReadTwoWays().size(), size_t(20));
        // The message's lines are the headline, a blank line, a summary with the count, a blank
        // line, one line per named value and a last line saying how many more: 4 + 20 + 1 = 25
        // lines.
        const QStringList lines = RestoredMessage(content).split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Die Daten wurden wiederhergestellt."));
        QCOMPARE(lines.value(1), QString());
        QVERIFY2(lines.value(2).startsWith("Die Datei hat keine Byte-Order-Markierung") && lines.value(2).contains(": 25."),
                 qPrintable(lines.value(2)));
        QCOMPARE(lines.value(3), QString());
        QCOMPARE(lines.size(), 4 + 20 + 1);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(lines.value(4 + i),
                     QStringLiteral("Zeile %1, Tabelle tbl_Groups, Spalte GroupName: wiederhergestellt als \"%2\", in "
                                    "UTF-8 \"%3\"")
                         .arg(6 + 2 * i)
                         .arg(DecodeWindows1252(names[i].toUtf8()), names[i]));
        QCOMPARE(lines.last(), QStringLiteral("und 5 weitere."));
        // The same file with its mark: this version's, nothing named.
        const BackupContent own = ParseBackup("\xEF\xBB\xBF" + ownBytes, QStringLiteral("t.bak"));
        QCOMPARE(own.TwoWayCount(), qint64(0));
        QCOMPARE(RestoredMessage(own), QStringLiteral("Die Daten wurden wiederhergestellt."));
    }

    // A long value is shown where its first character beyond ASCII stands,
    // and only values of the tables the restore writes are named.
    void restoredMessageShowsThePlace()
    {
        // A hundred ASCII characters push the first character beyond ASCII far into the value. The
        // message then shows an ellipsis and the characters just before that character, not the
        // start of the value.
        const QByteArray comment = QByteArray(100, 'x') + " Ștefan";
        // The tbl_Other value ends with a byte that is not valid UTF-8. That keeps the unmarked
        // file from reading as UTF-8 as a whole and gives this value no second reading, so only
        // Comments is counted.
        const QByteArray bytes = Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=A", "str.Comments=" + comment}})
                                 + Block("tbl_Other", {{"lng.OtherID=1", "str.Name=" + comment + " M\xFCller"}})
                                 + End();
        const BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
        QCOMPARE(content.TwoWayCount(), qint64(1));
        const QString message = RestoredMessage(content);
        // Both readings are cut at the same place. The Windows-1252 side is the name's UTF-8 bytes
        // read as Windows-1252.
        QVERIFY2(message.contains(QStringLiteral("Spalte Comments: wiederhergestellt als \"...xxxxxxxxxxxxxx %1\", in "
                                                 "UTF-8 \"...xxxxxxxxxxxxxx Ștefan\"")
                                      .arg(DecodeWindows1252("\xC8\x98tefan"))),
                 qPrintable(message));
    }

    // The program's own file saved again without its mark, with one byte
    // of Windows-1252 typed into it: with the mark, damaged; without it,
    // read as the older version writes its files, its UTF-8 values named.
    void ownFileWithOneAnsiByte_data()
    {
        QTest::addColumn<bool>("withMark");
        QTest::newRow("mark removed") << false;
        QTest::newRow("mark kept") << true;
    }

    void ownFileWithOneAnsiByte()
    {
        QFETCH(bool, withMark);
        // Two values beyond ASCII that the writer will put into the file as UTF-8, one in
        // tbl_Groups and one in tbl_Settings.
        m_conn->Execute("UPDATE tbl_Groups SET GroupName='Müller und Söhne' WHERE GroupID=1");
        m_conn->Execute("UPDATE tbl_Settings SET Company='Grüße aus Zürich'");
        const QString path = m_dir.filePath("own.bak");
        QString error;
        // WriteBackupFile reports a failure through error, which is shown if this check fails.
        QVERIFY2(WriteBackupFile(*m_conn, path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // The program's own writer starts its file with the mark. The "mark removed" row strips
        // those 3 bytes.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        if (!withMark)
            bytes = bytes.mid(3);
        // Finds the UTF-8 form of Söhne. The two bytes after the S are then replaced by one byte
        // that is not valid UTF-8 in that place.
        const qsizetype at = bytes.indexOf("S\xC3\xB6hne");
        QVERIFY(at > 0);
        bytes.replace(at + 1, 2, "\xF6");
        // The damaged line is one more than the number of line breaks before it, which is how the
        // refusal numbers it.
        const int line = int(bytes.left(at).count('\n')) + 1;
        const QStringList before = backupfixture::DumpAll(*m_conn);
        if (!withMark) {
            const BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
            // Without the mark, the whole file is read as Windows-1252. The group's name becomes
            // its bytes read that way, and the untouched Settings value, still valid UTF-8, is
            // among the named values.
            ApplyBackup(*m_conn, content);
            const auto group = m_conn->OpenRecordset("SELECT GroupName FROM tbl_Groups WHERE GroupID=1");
            QCOMPARE(group->Field(0).toText(), DecodeWindows1252("M\xC3\xBCller und S\xF6hne"));
            // Each value written in UTF-8 is named, the one with the typed byte is no UTF-8.
            QStringList named;
            for (const TwoReadings &value : content.ReadTwoWays())
                named << value.table + "." + value.column + "=" + value.utf8;
            QVERIFY2(named.contains("tbl_Settings.Company=Grüße aus Zürich"), qPrintable(named.join('\n')));
            QVERIFY2(!named.contains("tbl_Groups.GroupName=Müller und Söhne"), qPrintable(named.join('\n')));
            QVERIFY(RestoredMessage(content).contains("\"Grüße aus Zürich\""));
            return;
        }
        // With the mark, the file must be UTF-8 throughout. Apply throws before writing anything,
        // and the dump shows that nothing changed.
        try {
            Apply(bytes);
            QFAIL("the file was taken");
        } catch (const BackupError &e) {
            QCOMPARE(e.message(), QStringLiteral("Die Datei t.bak ist beschädigt: Sie ist als UTF-8 gekennzeichnet, "
                                                 "doch Zeile %1 enthält Bytes, die kein gültiges UTF-8 sind.")
                                      .arg(line));
        }
        QCOMPARE(backupfixture::DumpAll(*m_conn), before);
    }

    // The restore applies the file it checked: changed in place between the
    // check and the restore, it is refused with the database as it was; put
    // aside by a new file under its name, the open one is applied.
    void changedAfterTheCheck_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("group");   // the group 1 restored; none when refused
        QTest::newRow("a byte overwritten") << "overwrite" << QString();
        QTest::newRow("cut short") << "truncate" << QString();
        QTest::newRow("grown") << "append" << QString();
        QTest::newRow("replaced under its name") << "replace" << "Anna";
    }

    void changedAfterTheCheck()
    {
        QFETCH(QString, change);
        QFETCH(QString, group);
        const QString path = m_dir.filePath("changed.bak");
        // Two group blocks and the end item. The content read below holds Anna as group 1, which
        // is what a restore of the unchanged file would write.
        const QByteArray bytes = Group(1, "Anna") + Group(2, "Bert") + End();
        // QVERIFY and QCOMPARE inside this void lambda end only the lambda when they fail.
        const auto write = [&](const QString &file, const QByteArray &data) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(data), data.size());
        };
        write(path, bytes);
        // The content is read from the file now. Every change below is made after this read and
        // before ApplyBackup.
        const BackupContent content = ReadBackupFile(path);
        if (change == "overwrite") {
            QFile out(path);
            QVERIFY(out.open(QIODevice::ReadWrite));
            // Overwrites Anna with Emma, which has the same length, so the file keeps its size and
            // only its content changes.
            QVERIFY(out.seek(bytes.indexOf("Anna")));
            QCOMPARE(out.write("Emma"), 4);
        } else if (change == "truncate") {
            // Five bytes fewer, cutting into the end item.
            QVERIFY(QFile::resize(path, bytes.size() - 5));
        } else if (change == "append") {
            QFile out(path);
            QVERIFY(out.open(QIODevice::Append));
            // Five bytes more, after the end item.
            QCOMPARE(out.write("\"x\"\r\n"), 5);
        } else {
            // A new file, written under another name and renamed over the path, stands under the
            // same name. The expected row says the content already read, Anna, is applied.
            write(path + ".new", Group(1, "Emma") + End());
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(path + ".new", path));
        }
        const QStringList before = backupfixture::DumpAll(*m_conn);
        try {
            ApplyBackup(*m_conn, content);
            // Reached only when applying succeeded, which fails the three rows that change the
            // file in place.
            QVERIFY2(!group.isEmpty(), "the changed file was applied");
        } catch (const BackupError &e) {
            // The message names the full path of the file that changed.
            QCOMPARE(e.message(), "Die Datei " + path + " wurde verändert, nachdem sie geprüft wurde; nichts davon "
                                  "wurde übernommen.");
            QVERIFY(group.isEmpty());
            QCOMPARE(backupfixture::DumpAll(*m_conn), before);
            return;
        }
        // In the replaced row, group 1 is Anna from the content read before the swap, not Emma
        // from the new file.
        QCOMPARE(m_conn->OpenRecordset("SELECT GroupName FROM tbl_Groups WHERE GroupID=1")->Field(0).toText(), group);
    }

    // Every block of a table counts for the references the restore keeps
    // whole, on both sides: the rows that refer and the rows referred to.
    // Object rows of a reservation the file lacks (the shutdown's auto-delete
    // leaves them behind) are not kept, in whichever block they stand.
    void referencesInEveryBlock_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");        // the refusal; empty when restored
        QTest::addColumn<QStringList>("objectRows"); // tbl_ResvObjects when restored
        const auto dangling = [](const char *table, const char *reference, const char *target) {
            // Text 1150 filled with "1", the table, the reference and the target table. In each
            // refused row the faulty record is the first of its block, which matches the "1".
            return GetText(1150, "1", table, reference, target);
        };
        // Fragments reused by several rows.
        const QByteArray venue1 = Block("tbl_Venues", {{"lng.VenueID=1"}});
        const QByteArray object1 = Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.VenueFX=1"}});
        const QByteArray reservation1 = Block("tbl_Reservations", {{"lng.ReservationID=1", "lng.RepParentID=0"}});
        // VenueFX 99 names no venue in any block, so the second VenueObjects block is refused even
        // though the first block is sound.
        QTest::newRow("object without its venue, second block")
            << QByteArray(venue1 + object1 + Block("tbl_VenueObjects", {{"lng.VenueObjectID=2", "lng.VenueFX=99"}})
                          + End())
            << dangling("tbl_VenueObjects", "VenueFX = 99", "tbl_Venues") << QStringList();
        QTest::newRow("occurrence without its series head, second block")
            << QByteArray(reservation1
                          + Block("tbl_Reservations", {{"lng.ReservationID=2", "lng.RepParentID=99999"}}) + End())
            << dangling("tbl_Reservations", "RepParentID = 99999", "tbl_Reservations") << QStringList();
        // The object's venue 2 arrives only in a later block, after the object. The file is still
        // accepted, because every block counts.
        QTest::newRow("venue in a second block")
            << QByteArray(venue1 + Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.VenueFX=2"}})
                          + Block("tbl_Venues", {{"lng.VenueID=2"}}) + End())
            << QString() << QStringList();
        // Series head 5 stands in a later block than occurrence 2, which refers to it.
        QTest::newRow("series head in a second block")
            << QByteArray(Block("tbl_Reservations", {{"lng.ReservationID=2", "lng.RepParentID=5"}})
                          + Block("tbl_Reservations", {{"lng.ReservationID=5", "lng.RepParentID=0"}}) + End())
            << QString() << QStringList();
        // ResvObject 2 refers to reservation 99999, which the file lacks. That row is dropped
        // rather than refused, leaving only the row for reservation 1.
        QTest::newRow("objects of a reservation the file lacks, second block")
            << QByteArray(venue1 + reservation1 + object1
                          + Block("tbl_ResvObjects", {{"lng.ResvObjectID=1", "lng.VenueObjectFX=1", "lng.ReservationFX=1"}})
                          + Block("tbl_ResvObjects",
                                  {{"lng.ResvObjectID=2", "lng.VenueObjectFX=1", "lng.ReservationFX=99999"}})
                          + End())
            << QString() << QStringList{"VenueObjectFX=1 | ReservationFX=1"};
        QTest::newRow("objects of a reservation the file lacks, first block")
            << QByteArray(Block("tbl_ResvObjects",
                                {{"lng.ResvObjectID=2", "lng.VenueObjectFX=1", "lng.ReservationFX=99999"}})
                          + reservation1
                          + Block("tbl_ResvObjects", {{"lng.ResvObjectID=1", "lng.VenueObjectFX=1", "lng.ReservationFX=1"}})
                          + End())
            << QString() << QStringList{"VenueObjectFX=1 | ReservationFX=1"};
    }

    void referencesInEveryBlock()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QStringList, objectRows);
        if (!Restored(bytes, message))
            return;
        // ResvObjectID is left out because the database numbers those rows; the rows are ordered
        // by ReservationFX.
        QCOMPARE(Rows("tbl_ResvObjects", "ReservationFX", {"ResvObjectID"}), objectRows);
    }

    // A change made to pass an unkeyed 64-bit mix of the file's 8-byte words
    // (two adjacent words, the second chosen to cancel the first, the size
    // kept) is refused as any other change: the file's hash is BLAKE2b.
    void craftedChangeAfterTheCheck()
    {
        // The mix such a change fools: each word folded in, the size last.
        struct Mix
        {
            // The fixed start state of the fold. The test needs only that Of gives the same result
            // for the same bytes.
            quint64 hash = 0x243F6A8885A308D3ull;
            static quint64 Step(quint64 h, quint64 w)
            {
                // Rotates h ^ w left by 27 bits, then multiplies and adds constants. The result
                // depends on h and w only through h ^ w, which is what lets a pair of words change
                // while the state stays the same.
                return ((h ^ w) << 27 | (h ^ w) >> 37) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
            }
            static quint64 Word(const QByteArray &bytes, qsizetype at)
            {
                quint64 w = 0;
                // Reads 8 bytes at `at` in the machine's byte order. Callers keep at + 8 within
                // the array.
                std::memcpy(&w, bytes.constData() + at, 8);
                return w;
            }
            // Folds in every whole word, then any tail of 1 to 7 bytes padded with zeros, then the
            // size, so equal results also need equal sizes.
            static quint64 Of(const QByteArray &bytes)
            {
                quint64 h = Mix().hash;
                qsizetype at = 0;
                for (; at + 8 <= bytes.size(); at += 8)
                    h = Step(h, Word(bytes, at));
                QByteArray tail = bytes.mid(at);
                if (!tail.isEmpty()) {
                    tail.resize(8, '\0');
                    h = Step(h, Word(tail, 0));
                }
                return Step(h, quint64(bytes.size()));
            }
        };
        const QByteArray bytes = Group(1, "Annabella Bertholda Carlotta Dorothea") + End();
        const qsizetype name = bytes.indexOf("Annabella");
        // Rounds the name's start up to a multiple of 8; a name at offset 70 gives 77 / 8 * 8 =
        // 72. The 37-character name leaves at most 7 bytes before k, so words k and k + 8 both lie
        // inside it, as the next check proves.
        const qsizetype k = (name + 7) / 8 * 8;   // the first whole word of the name
        QVERIFY(k + 16 <= name + 37);
        // h becomes the fold's state just before word k. The words before k are the same in both
        // files.
        quint64 h = Mix().hash;
        for (qsizetype at = 0; at < k; at += 8)
            h = Mix::Step(h, Mix::Word(bytes, at));
        // first is the state after word k. The state after word k + 8 is Step(first, second),
        // which depends only on first ^ second.
        const quint64 first = Mix::Step(h, Mix::Word(bytes, k));
        const quint64 second = Mix::Word(bytes, k + 8);
        QByteArray changed;
        // Tries words of eight equal capital letters as the new word k, until the matching second
        // word contains none of the excluded bytes.
        for (char letter = 'A'; letter <= 'Z' && changed.isEmpty(); ++letter) {
            QByteArray word(8, letter);
            const quint64 w1 = Mix::Word(word, 0);
            // With word k replaced by w1, the state becomes Step(h, w1). Choosing w2 = first ^
            // second ^ Step(h, w1) makes Step(h, w1) ^ w2 equal first ^ second, so the state after
            // word k + 8 matches, and with the rest of the bytes and the size unchanged, so does
            // the final value.
            const quint64 w2 = first ^ second ^ Mix::Step(h, w1);
            QByteArray next(8, '\0');
            std::memcpy(next.data(), &w2, 8);
            // A quote, a NUL or a line break would end or split the GroupName item, so such a w2
            // is skipped and the next letter tried.
            if (next.contains('"') || next.contains('\0') || next.contains('\r') || next.contains('\n'))
                continue;
            changed = QByteArray(bytes).replace(k, 8, word).replace(k + 8, 8, next);
        }
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.size(), bytes.size());
        QVERIFY(changed != bytes);
        // The changed bytes have the same size and the same Mix value as the file that was read,
        // yet ApplyBackup must still refuse them.
        QCOMPARE(Mix::Of(changed), Mix::Of(bytes));   // the old check would have passed it

        const QString path = m_dir.filePath("crafted.bak");
        // The file that is read is the unchanged one.
        QVERIFY(fixture::WriteFile(path, bytes));
        const BackupContent content = ReadBackupFile(path);
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::ReadWrite));
            // Opened ReadWrite, not truncated, and written over the same length: the size stays
            // and only the two words differ.
            QCOMPARE(out.write(changed), changed.size());
        }
        const QStringList before = backupfixture::DumpAll(*m_conn);
        try {
            ApplyBackup(*m_conn, content);
            QFAIL("the changed file was applied");
        } catch (const BackupError &e) {
            QCOMPARE(e.message(), "Die Datei " + path + " wurde verändert, nachdem sie geprüft wurde; nichts davon "
                                  "wurde übernommen.");
        }
        QCOMPARE(backupfixture::DumpAll(*m_conn), before);
    }

    // Files the reader takes, and the blocks it finds in them.
    void acceptedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QList<int>>("records");
        // The end item is recognized in any letter case.
        QTest::newRow("end item in lower case")
            << QByteArray(Group(1, "A") + Item("end of qzv")) << QStringList{"tbl_Groups"} << QList<int>{1};
        // Reading stops at the end item, even with an unclosed quote after it. With no block
        // before it, no blocks are found.
        QTest::newRow("nothing read after the end item")
            << QByteArray(Item("End Of QZV") + "anything \"at all") << QStringList{} << QList<int>{};
        // An empty block of an unknown table is listed with 0 records rather than refused.
        QTest::newRow("empty block, unknown table")
            << QByteArray(Block("tbl_Unknown", {}) + Group(1, "A") + End()) << QStringList{"tbl_Unknown", "tbl_Groups"}
            << QList<int>{0, 1};
        // A build line with another version number is taken just like kBuild.
        QTest::newRow("another version's build line")
            << QByteArray(Item("------------- vorlanta - Build 0.9.1") + Item("Table=tbl_Groups")
                          + Item("Recordcount=0") + Item("Fields=2") + End())
            << QStringList{"tbl_Groups"} << QList<int>{0};
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF" + Group(1, "A") + End()) << QStringList{"tbl_Groups"} << QList<int>{1};
    }

    void acceptedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tables);
        QFETCH(QList<int>, records);
        const BackupContent content = ParseBackup(bytes, QStringLiteral("t.bak"));
        QStringList foundTables;
        QList<int> foundRecords;
        // Blocks lists the blocks in file order, each with its table name and record count.
        for (const BackupBlock &block : content.Blocks()) {
            foundTables << block.table;
            foundRecords << block.records;
        }
        QCOMPARE(foundTables, tables);
        QCOMPARE(foundRecords, records);
    }

    // Values as the file holds them: Windows-1252, line breaks, "=" after the first.
    void valuesAsWritten()
    {
        // One item spans a CRLF and holds "=" after the first one, and its last byte is a
        // Windows-1252 one. The file has no mark, so the value is read as Windows-1252.
        const BackupContent content = ParseBackup(
            Block("tbl_Groups", {{"lng.GroupID=1", "str.Comments=a=b\r\nGr\xFCn \x80"}}) + End(), "t.bak");
        const BackupBlock &block = content.Blocks().front();
        // names keeps each field name with its type prefix.
        QCOMPARE(block.names, (QStringList{"lng.GroupID", "str.Comments"}));
        // Value takes the block, a record and a field: here record 0, field 1. Everything after
        // the first "=" is the value, line break included.
        QCOMPARE(content.Value(block, 0, 1), QString::fromUtf8("a=b\r\nGrün €"));
        // LookupBackupField matches the name without its prefix and returns the value as text. A
        // name it does not find gives an empty string.
        QCOMPARE(LookupBackupField(content, block, 0, "GroupID"), "1");
        QCOMPARE(LookupBackupField(content, block, 0, "groupid"), "");   // letter case counts
    }

    // The values of the file's own forms, and of older files' locale forms,
    // as the types of their fields take them.
    void valuesByType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");   // "<type> <value>", "unreadable" when refused
        // Whole-number types take digits with an optional minus; leading zeros are dropped, as 007
        // becoming 7 shows.
        QTest::newRow("key") << "1234" << int(db::adInteger) << "int 1234";
        QTest::newRow("negative") << "-7" << int(db::adInteger) << "int -7";
        QTest::newRow("leading zeros") << "007" << int(db::adSmallInt) << "int 7";
        QTest::newRow("flag") << "1" << int(db::adBoolean) << "int 1";
        // A flag takes only digits. True stays text, so the word is left as it is rather than read
        // as 1.
        QTest::newRow("flag as word stays text") << "True" << int(db::adBoolean) << "text True";
        // A leading blank keeps the text as text, since it is not trimmed.
        QTest::newRow("whole number with blanks stays text") << " 5" << int(db::adInteger) << "text  5";
        // The file's own form of a fraction, whatever the regional settings:
        // the whole-number field rounds it.
        QTest::newRow("fraction for a whole number") << "1.5" << int(db::adInteger) << "double 1.5";
        QTest::newRow("locale fraction for a whole number stays text") << "1,5" << int(db::adInteger) << "text 1,5";
        QTest::newRow("too long stays text") << "1234567890123456789" << int(db::adBigInt)
                                             << "text 1234567890123456789";
        QTest::newRow("minus alone stays text") << "-" << int(db::adInteger) << "text -";
        QTest::newRow("fixed number") << "3.25" << int(db::adDouble) << "double 3.25";
        QTest::newRow("exponent") << "1e-05" << int(db::adSingle) << "double 1e-05";
        QTest::newRow("negative number") << "-2" << int(db::adCurrency) << "double -2";
        // The locale's comma is taken for a double, though the row for a whole number keeps 1,5 as
        // text.
        QTest::newRow("locale number") << "3,5" << int(db::adDouble) << "double 3.5";
        QTest::newRow("point without digits") << "3." << int(db::adDouble) << "unreadable";
        QTest::newRow("no number") << "vier" << int(db::adDouble) << "unreadable";
        // A date value counts days, with the time as a fraction: 18:30:05 is 66605 of 86400
        // seconds, 0.7708912.
        QTest::newRow("time of day") << "18:30:05" << int(db::adDate) << "date 0.7708912";
        QTest::newRow("hour 24 is no time of day") << "24:00:00" << int(db::adDate) << "unreadable";
        // 24 December 2026 is day 46380 in this count, and 18:00 adds 0.75.
        QTest::newRow("day and time") << "2026-12-24 18:00:00" << int(db::adDate) << "date 46380.75";
        QTest::newRow("locale date") << "24.12.2026" << int(db::adDate) << "date 46380";
        // Older files keep their rule for two-digit years: 30-99 are 19xx.
        QTest::newRow("locale date, two-digit year") << "24.12.75" << int(db::adDate) << "date 27752";
        QTest::newRow("no date") << "morgen" << int(db::adDate) << "unreadable";
        // In a text column 007 keeps its leading zeros.
        QTest::newRow("text") << "007" << int(db::adVarWChar) << "text 007";
    }

    void valuesByType()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, expected);
        bool readable = true;
        // BackupValue returns the converted value and sets readable to false when the text cannot
        // be a value of that type.
        const Variant value = BackupValue(text, type, &readable);
        QString got;
        // Labels the result by its Variant type. Doubles are printed with 6 significant digits and
        // dates with 7, so that 0.7708912 compares exactly.
        if (!readable)
            got = "unreadable";
        else if (value.type() == Variant::Type::Integer)
            got = "int " + QString::number(value.toInteger());
        else if (value.type() == Variant::Type::Double)
            got = "double " + QString::number(value.rawDouble(), 'g', 6);
        else if (value.isDate())
            got = "date " + QString::number(value.rawDouble(), 'g', 7);
        else
            got = "text " + value.toText();
        QCOMPARE(got, expected);
    }

    // The restore sets the plain indexes of the tables it refills aside while
    // it writes and builds them again: the file ends with the same indexes,
    // and the queries find the restored rows through them. The file has the
    // search index, as every start leaves it (the restore fills it anew).
    void indexesAsBefore()
    {
        // Built first, so that the list taken before includes the search index's objects, as after
        // a start.
        BuildSearchIndex(*m_conn);
        const QStringList before = Indexes();
        QVERIFY(before.join('\n').contains("ix_Reservations_BeginDate"));
        Apply(Block("tbl_Reservations", {{"lng.ReservationID=5", "var.BeginDate=2026-12-24 18:00:00",
                                          "var.EndDate=2026-12-24 20:00:00"},
                                         {"lng.ReservationID=6", "var.BeginDate=2026-12-25 18:00:00",
                                          "var.EndDate=2026-12-27 10:00:00"}})
              + End());
        // Same names, tables and definitions after the rebuild.
        QCOMPARE(Indexes(), before);
        // integrity_check returns the single row "ok" when the rebuilt indexes agree with the
        // rows.
        QCOMPARE(m_conn->OpenRecordset("PRAGMA integrity_check")->Field(0).toText(), "ok");
        const auto plan = m_conn->OpenRecordset(
            "EXPLAIN QUERY PLAN SELECT ReservationID FROM tbl_Reservations WHERE BeginDate >= 46381");
        QVERIFY2(plan->Field("detail").toText().contains("ix_Reservations_BeginDate"),
                 qPrintable(plan->Field("detail").toText()));
        // Reservation 6 runs from 25 December 18:00 to 27 December 10:00, about 1.667 days. Times
        // 24 and rounded, that is 40 hours, showing that both date-times were stored as day
        // counts.
        const auto length = m_conn->OpenRecordset("SELECT Max(EndDate-BeginDate) FROM tbl_Reservations");
        QCOMPARE(qRound(length->Field(0).toDouble() * 24), 40);
    }

    // The search index is filled once from the restored reservations, with
    // nothing left to catch up, and the search finds them through it; the
    // reservations the file replaced are gone from it.
    void searchIndexFilled()
    {
        // The global connection is set for the search functions below and reset at the end of the
        // test.
        G().DbConnection = m_conn;
        QVERIFY(UpdateSearchIndex(*m_conn));
        // Row 77 exists before the restore and is not in the file, so it must vanish from the
        // table and from the search.
        m_conn->Execute("INSERT INTO tbl_Reservations (ReservationID, ListClient) VALUES (77, 'Vorher Müller')");
        // The file has the mark, so the names are read as UTF-8.
        Apply("\xEF\xBB\xBF" + Block("tbl_Reservations", {{"lng.ReservationID=5", "str.ListClient=Müller, Jörg"},
                                         {"lng.ReservationID=6", "str.ListClient=Ölberg"}})
              + End());
        QVERIFY(HasSearchIndex(*m_conn));
        const auto counts = m_conn->OpenRecordset(
            "SELECT (SELECT count(*) FROM tbl_ReservationsSearch), (SELECT count(*) FROM tbl_ReservationsSearchPending)");
        // Two rows in the search table and none still pending.
        QCOMPARE(counts->Field(0).toInteger(), qint64(2));
        QCOMPARE(counts->Field(1).toInteger(), qint64(0));
        const QString condition = ReservationSearchCondition(QStringLiteral("MÜLLER"));
        // The condition made with the default argument differs from the one made with false; the
        // default one is used.
        QVERIFY(condition != ReservationSearchCondition(QStringLiteral("MÜLLER"), false));
        const auto found = m_conn->OpenRecordset("SELECT ReservationID FROM qry_ReservationsAll WHERE "
                                                 + QString(condition).replace("@@AND@@", "AND"));
        QCOMPARE(Rows("tbl_Reservations", "ReservationID").size(), 2);
        // Exactly one match, reservation 5: the upper-case query finds "Müller, Jörg", row 77 is
        // gone, and Ölberg does not match.
        QVERIFY(!found->EOF_());
        QCOMPARE(found->Field(0).toInteger(), qint64(5));
        found->MoveNext();
        QVERIFY(found->EOF_());
        G().DbConnection.reset();
    }

    // The ten tables are emptied; the others keep rows the file doesn't name.
    void emptiesTheTenTables()
    {
        // A file of only the end item has no blocks, yet the restore still empties the ten tables.
        Apply(End());
        // Ordering by the constant 1 is enough here, since only emptiness is checked.
        for (const char *table : {"tbl_Users", "tbl_OpenHours", "tbl_Groups", "tbl_Clients", "tbl_ClientsPrefs",
                                  "tbl_Venues", "tbl_VenueObjects", "tbl_Reservations", "tbl_ResvObjects",
                                  "tbl_ClosedDays"})
            QVERIFY2(Rows(table, "1").isEmpty(), table);
        // tbl_Prefs keeps its 8 fixture rows and tbl_Settings its single row.
        QCOMPARE(Rows("tbl_Prefs", "PrefID").size(), 8);
        QCOMPARE(Rows("tbl_Settings", "SettingsID").size(), 1);
    }

    // The settings row is always key 1: the last record remains; a missing
    // row is added as 1.
    void settingsRow_data()
    {
        QTest::addColumn<bool>("rowMissing");
        QTest::newRow("row there") << false;
        QTest::newRow("row missing") << true;
    }

    void settingsRow()
    {
        QFETCH(bool, rowMissing);
        // The "row missing" row empties tbl_Settings first.
        if (rowMissing)
            m_conn->Execute("DELETE FROM tbl_Settings");
        Apply(Block("tbl_Settings", {{"lng.SettingsID=7", "str.Company=Erste"},
                                     {"lng.SettingsID=8", "str.Company=Zweite"}})
              + End());
        // Two records give a single row, with key 1 and the last record's Company.
        QCOMPARE(Rows("tbl_Settings", "SettingsID", {}).size(), 1);
        const auto rs = m_conn->OpenRecordset("SELECT SettingsID, Company FROM tbl_Settings");
        QCOMPARE(rs->Field(0).toInteger(), 1);
        QCOMPARE(rs->Field(1).toText(), "Zweite");
    }

    // Lookup rows are found by their keys; a missing one gets the record's key.
    void lookupRows()
    {
        // PrefID 8 is deleted first, so the file's record 8 must be added with key 8, while 2 is
        // updated in place and 12 is added.
        m_conn->Execute("DELETE FROM tbl_Prefs WHERE PrefID=8");
        Apply(Block("tbl_Prefs", {{"lng.PrefID=2", "str.PrefText=Vegan plus"},
                                  {"lng.PrefID=8", "str.PrefText=Fenster"},
                                  {"lng.PrefID=12", "str.PrefText=Neu"}})
              + Block("tbl_OpenHours", {{"lng.OpenHourID=1", "str.Time3=09:00", "bln.DayClosed=0"},
                                        {"lng.OpenHourID=1", "str.Time3=10:00", "bln.DayClosed=1"}})
              + Block("tbl_ClosedDays", {{"lng.ClosedDayID=5", "str.DayName=Erst", "var.ClosedDate=24.12.2026"},
                                         {"lng.ClosedDayID=6", "str.DayName=Dann", "var.ClosedDate=24.12.2026"},
                                         {"lng.ClosedDayID=7", "str.DayName=Ohne", "var.ClosedDate="}})
              + End());
        const auto prefs = m_conn->OpenRecordset("SELECT PrefID, PrefText FROM tbl_Prefs WHERE PrefID IN (2,8,12) "
                                                 "ORDER BY PrefID");
        QStringList got;
        for (; !prefs->EOF_(); prefs->MoveNext())
            got << prefs->Field(0).toText() + ':' + prefs->Field(1).toText();
        QCOMPARE(got, (QStringList{"2:Vegan plus", "8:Fenster", "12:Neu"}));
        QCOMPARE(Rows("tbl_OpenHours", "OpenHourID"),
                 QStringList{"OpenHourID=1 | Time1=NULL | Time2=NULL | Time3=10:00 | Time4=NULL | DayClosed=True"});
        // The key and the change stamps are left out of the comparison; rows are ordered by
        // DayName.
        QCOMPARE(Rows("tbl_ClosedDays", "DayName", {"ClosedDayID", "Created", "MutDate", "MutUser"}),
                 (QStringList{"DayName=Dann | ClosedDate=2026-12-24 | Yearly=False",
                              "DayName=Ohne | ClosedDate=NULL | Yearly=False"}));
    }

    // Values by prefix: quotes back from "@@34@@", "=" kept, empty as Null (a
    // flag keeps its own), columns the table lacks and database-numbered keys
    // passed over.
    void valuesByPrefix()
    {
        Apply(Block("tbl_Reservations",
                    {{"lng.ReservationID=5", "str.ListClient=Club @@34@@Nord@@34@@", "str.Prefs=a=b",
                      "str.ListState=", "lng.Persons=", "var.EndDate=", "bln.Active=", "var.BeginDate=18:30:00",
                      "str.NoSuchColumn=x"}})
              + Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "str.ObjectText=Tisch"}})
              + Block("tbl_ResvObjects", {{"lng.ResvObjectID=99", "lng.VenueObjectFX=1", "lng.ReservationFX=5"}})
              + End());
        // Exactly one reservation, even though the record names a column the table lacks.
        QCOMPARE(Rows("tbl_Reservations", "ReservationID", {}).size(), 1);
        const auto rs = m_conn->OpenRecordset("SELECT * FROM tbl_Reservations");
        QCOMPARE(rs->Field("ListClient").toText(), "Club \"Nord\"");
        QCOMPARE(rs->Field("Prefs").toText(), "a=b");
        // An empty text, an empty whole number and an empty date are all stored as NULL.
        QVERIFY(rs->Field("ListState").isNull());
        QVERIFY(rs->Field("Persons").isNull());
        QVERIFY(rs->Field("EndDate").isNull());
        QCOMPARE(rs->Field("Active").toBool(), true);   // the column's default
        // A time of day without a date reads back as 18:30:00.
        QCOMPARE(rs->Field("BeginDate").toText(), "18:30:00");
        // The file's key 99 is not kept: the database numbers the object row itself.
        const auto objects = m_conn->OpenRecordset("SELECT ResvObjectID FROM tbl_ResvObjects");
        QVERIFY(objects->Field(0).toInteger() != 99);
    }

    // Passwords are stored as hashes: a plain one from an older file is hashed.
    void passwords()
    {
        // A hash made now must be stored unchanged.
        const QByteArray hash = HashPassword("geheim").toLatin1();
        Apply(Block("tbl_Users", {{"lng.UserID=1", "str.Login=alt", "str.Password=Klartext"},
                                  {"lng.UserID=2", "str.Login=neu", "str.Password=" + hash},
                                  {"lng.UserID=3", "str.Login=leer", "str.Password="}})
              + End());
        const auto rs = m_conn->OpenRecordset("SELECT Password FROM tbl_Users ORDER BY UserID");
        // The plain password was replaced by a hash that verifies against it.
        QVERIFY(IsPasswordHash(rs->Field(0).toText()));
        QVERIFY(VerifyPassword(rs->Field(0), "Klartext"));
        rs->MoveNext();
        QCOMPARE(rs->Field(0).toText(), QString::fromLatin1(hash));
        rs->MoveNext();
        // An empty password is stored as NULL, not hashed.
        QVERIFY(rs->Field(0).isNull());
    }

    // A record the database refuses undoes the whole restore.
    void refusedRecordChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Every value that doesn't fit its column names its item and line.
        const auto invalid = [](int item, const char *column, const char *value) {
            return QStringLiteral("Eintrag %1 (Zeile %1) der Sicherungsdatei hat keinen gültigen Wert für %2: \"%3\"")
                .arg(item)
                .arg(QString::fromUtf8(column), QString::fromUtf8(value));
        };
        // The group block is items 1 to 6. The second block's build line is item 7, Table 8,
        // Recordcount 9, Fields 10, VenueObjectID 11 and Persons 12, the item named.
        QTest::newRow("number that is no number")
            << QByteArray(Group(1, "A") + Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.Persons=vier"}})
                          + End())
            << invalid(12, "tbl_VenueObjects.Persons", "vier");
        // Item 8 is the second record's Persons: items 5 and 6 are the first record, 7 and 8 the
        // second.
        QTest::newRow("word in a whole-number column, second record")
            << QByteArray(Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.Persons=4"},
                                                     {"lng.VenueObjectID=2", "lng.Persons=gestern"}})
                          + End())
            << invalid(8, "tbl_VenueObjects.Persons", "gestern");
        QTest::newRow("impossible date in a whole-number column")
            << QByteArray(Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.Persons=32.13.2026"}}) + End())
            << invalid(6, "tbl_VenueObjects.Persons", "32.13.2026");
        // A whole number that is well formed but too large for the Persons column is refused like
        // a word.
        QTest::newRow("whole number beyond its column")
            << QByteArray(Block("tbl_VenueObjects", {{"lng.VenueObjectID=1", "lng.Persons=9999999999"}}) + End())
            << invalid(6, "tbl_VenueObjects.Persons", "9999999999");
        QTest::newRow("word in a yes/no column")
            << QByteArray(Block("tbl_Venues", {{"lng.VenueID=1", "bln.Active=ja"}}) + End())
            << invalid(6, "tbl_Venues.Active", "ja");
        // The values of lookup table rows are checked as well.
        QTest::newRow("word in a lookup row's number column")
            << QByteArray(Block("tbl_Durations", {{"lng.DurationID=1", "lng.Minutes=dreissig"}}) + End())
            << invalid(6, "tbl_Durations.Minutes", "dreissig");
        // A duplicate key is refused by the database. The message names the record, then gives the
        // reason in the user's words.
        QTest::newRow("key taken twice")
            << QByteArray(Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=A"}, {"lng.GroupID=1", "str.GroupName=B"}})
                          + End())
            << "Datensatz 2 der Tabelle tbl_Groups kann nicht gespeichert werden.\n\nEin Eintrag mit demselben "
               "Schlüssel oder Wert ist bereits vorhanden.";
        QTest::newRow("date that is no date")
            << QByteArray(Block("tbl_Reservations", {{"lng.ReservationID=1", "var.BeginDate=morgen"}}) + End())
            << "Eintrag 6 (Zeile 6) der Sicherungsdatei hat keinen gültigen Wert für tbl_Reservations.BeginDate: "
               "\"morgen\"";
        QTest::newRow("impossible date")
            << QByteArray(Block("tbl_Reservations", {{"lng.ReservationID=1", "var.BeginDate=32.13.2026"}}) + End())
            << "Eintrag 6 (Zeile 6) der Sicherungsdatei hat keinen gültigen Wert für tbl_Reservations.BeginDate: "
               "\"32.13.2026\"";
        // Only the start of the long regional-settings message is given; the test compares with
        // startsWith.
        QTest::newRow("date in US form")
            << QByteArray(Block("tbl_Reservations", {{"lng.ReservationID=1", "var.BeginDate=12/24/2026 18:00"}})
                          + End())
            << "Datensatz 1 der Tabelle tbl_Reservations enthält für BeginDate den Wert \"12/24/2026 18:00\", der "
               "weder";
        // A value of 51 characters is refused as too long for VenueText.
        QTest::newRow("text too long for its column")
            << QByteArray(Block("tbl_Venues", {{"lng.VenueID=1", "str.VenueText=" + QByteArray(51, 'x')}}) + End())
            << invalid(6, "tbl_Venues.VenueText", QByteArray(51, 'x').constData());
    }

    void refusedRecordChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QStringList before = backupfixture::DumpAll(*m_conn);
        // The indexes are captured too, because the restore sets indexes aside while it writes; a
        // refusal must leave them as they were.
        const QStringList indexes = Indexes();
        try {
            Apply(bytes);
            QFAIL("the record was stored");
        } catch (const BackupError &e) {
            // startsWith lets a row give only the start of a long message.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            // The database's own words only on the detail line, never in the sentence.
            QVERIFY2(!e.message().contains(QLatin1String("can't be stored"))
                         && !e.message().contains(QLatin1String("constraint")),
                     qPrintable(e.message()));
        }
        QCOMPARE(backupfixture::DumpAll(*m_conn), before);
        QCOMPARE(Indexes(), indexes);
        // After the refusal, no transaction is left open on the connection.
        QVERIFY(!m_conn->InTransaction());
    }

    // A restore while another workstation holds the database locked: said
    // in the user's words, the database's own only on the last line.
    void lockedDatabaseInTheUsersWords()
    {
        // Parsed up front; the lock matters only when the content is applied.
        const BackupContent content = ParseBackup(Group(1, "A") + End(), QStringLiteral("t.bak"));
        // The restore runs on a connection of its own to db.mdb, while another connection holds
        // the lock.
        const auto conn = db::Connection::Open(m_conn->Path(), 100);
        const auto other = db::Connection::Open(m_conn->Path());
        // BEGIN EXCLUSIVE on the other connection holds the database, so the restore's writes
        // cannot proceed.
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The current bound is saved, the bound is set to 300 for this test, and the saved one is
        // put back afterwards.
        const int bound = db::ActionDeadline::Bound();
        db::ActionDeadline::SetBound(300);
        QString error;
        try {
            // The deadline object lives only for the ApplyBackup call.
            const db::ActionDeadline action;
            ApplyBackup(*conn, content);
        } catch (const BackupError &e) {
            // Text builds the complete message, with GetText(910) passed in.
            error = e.Text(GetText(910));
        }
        // The bound is put back and the lock released before the checks, so a failing check leaves
        // neither behind.
        db::ActionDeadline::SetBound(bound);
        other->Execute(QStringLiteral("ROLLBACK"));
        conn->Close();
        // The message's paragraphs are separated by blank lines.
        const QStringList paragraphs = error.split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.first(), QStringLiteral("Die Datenbank hat die Wiederherstellung abgelehnt."));
        QVERIFY2(error.contains(GetText(1430)), qPrintable(error));
        QCOMPARE(paragraphs.last(), GetText(1166, QStringLiteral("database is locked")));
        // The database's own phrase appears once, only in the last paragraph.
        QCOMPARE(error.count(QStringLiteral("database is locked")), 1);
    }

    // Pending events run after every 30th record of a block.
    void pendingEveryThirtyRecords()
    {
        QList<QList<QByteArray>> groups;
        for (int i = 1; i <= 65; ++i)
            groups.append({"lng.GroupID=" + QByteArray::number(i), "str.GroupName=G"});
        int calls = 0;
        // The callback only counts its calls.
        Apply(Block("tbl_Groups", groups) + End(), [&] { ++calls; });
        // 65 records pass the 30th and the 60th record, so the callback runs twice; the 65th is no
        // multiple of 30.
        QCOMPARE(calls, 2);
        QCOMPARE(Rows("tbl_Groups", "GroupID").size(), 65);
    }
};

// Builds main with a non-GUI application object and runs RestoreTest. The moc include compiles the
// meta-object code that Q_OBJECT needs for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(RestoreTest)
#include "test_restore.moc"
