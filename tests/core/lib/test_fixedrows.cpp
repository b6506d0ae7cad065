// The rows the start-up writes: lookup rows from the active language and the
// seven opening-hour rows.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/database.h"
#include "core/lib/fixedrows.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "schemafixture.h"

namespace {

// These eight tables hold the lookup rows that WriteLookupRows fills from the active texts, and
// the tests compare each of them against the delivered database.
const QStringList LookupTables = {
    QStringLiteral("tbl_ObjectTypes"),    QStringLiteral("tbl_Salutations"), QStringLiteral("tbl_UserTypes"),
    QStringLiteral("tbl_TimeGrids"),      QStringLiteral("tbl_ResvAutoDelete"), QStringLiteral("tbl_Intervals"),
    QStringLiteral("tbl_States"),         QStringLiteral("tbl_Durations"),
};

// Every row of a table as one line of its values (or of its keys and
// numbers only), ordered by its key.
QStringList TableRows(const QString &table, bool numbersOnly = false)
{
    // Because ORDER BY 1 sorts on the first column, the lines come out in key order, which makes
    // lists from two databases comparable. Views work here as well as tables.
    QStringList lines;
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            // With numbersOnly, only adInteger columns are kept, so the language-dependent texts
            // drop out and rows written in different languages can be compared.
            if (numbersOnly && rs->FieldInfo(i).Type() != vlt::db::adInteger)
                continue;
            // A null is shown as "<null>", so an empty text (shown as nothing) can be told apart
            // from a missing value.
            values << (rs->Field(i).isNull() ? QStringLiteral("<null>") : rs->Field(i).toText());
        }
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// Clears every text, then loads a language file and builds the text table. The name "apostrophe"
// instead fills texts 1 to 200 with "t'n" and sets texts 22 and 186 by hand, so that single quotes
// must reach the rows intact: object type 2 shows "t'4", state 1 shows text 22, and duration 5
// joins a number with text 186 into "3 heure's".
void UseLanguage(const QString &language)
{
    vlt::ClearTexts();
    if (language == QLatin1String("apostrophe")) {
        // A language of its own whose texts hold single quotes.
        for (int n = 1; n <= 200; ++n)
            vlt::SetText(n, QStringLiteral("t'%1").arg(n));
        vlt::SetText(22, QStringLiteral("Kunde's Wahl"));
        vlt::SetText(186, QStringLiteral("heure's"));
        return;
    }
    vlt::LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"));
    vlt::BuildTextTable();
}

} // namespace

// m_delivered is made once and afterwards only read, while m_db is remade and made current before
// each test; cleanup closes the database and clears the texts, so neither rows nor texts carry
// over between tests.
class TestFixedRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    QString m_delivered;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("rows.mdb"));
        m_delivered = m_dir.filePath(QStringLiteral("delivered.mdb"));
        QVERIFY(fixture::MakeDatabase(m_delivered));
    }
    void init()
    {
        // A fresh database per test keeps the writes of one test, such as the trigger or the
        // inserted users, out of the next.
        QVERIFY(fixture::MakeDatabase(m_db));
        fixture::UseDatabase(m_db);
    }
    void cleanup()
    {
        fixture::CloseDatabase();
        vlt::ClearTexts();
    }

    void lookupRowsFollowLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column");   // field index; the key is 0
        QTest::addColumn<QString>("expected");
        // The German duration keeps a decimal point, "1.5", and no comma.
        QTest::newRow("German duration") << "Deutsch" << "tbl_Durations" << 3 << 1 << "1.5 Stunden";
        QTest::newRow("German state") << "Deutsch" << "tbl_States" << 2 << 1 << QString::fromUtf8("Bestätigt");
        QTest::newRow("English duration keeps its point") << "English" << "tbl_Durations" << 3 << 1 << "1.5 hours";
        QTest::newRow("English day") << "English" << "tbl_Durations" << 13 << 1 << "1 day";
        QTest::newRow("English letter salutation") << "English" << "tbl_Salutations" << 2 << 2 << "Dear Ms";
        QTest::newRow("English interval") << "English" << "tbl_Intervals" << 4 << 1 << "Weekly";
        QTest::newRow("English auto-delete") << "English" << "tbl_ResvAutoDelete" << 1 << 1 << "Never";
        QTest::newRow("apostrophe in a state") << "apostrophe" << "tbl_States" << 1 << 1 << "Kunde's Wahl";
        QTest::newRow("apostrophe in a duration") << "apostrophe" << "tbl_Durations" << 5 << 1 << "3 heure's";
        QTest::newRow("apostrophe in an object type") << "apostrophe" << "tbl_ObjectTypes" << 2 << 1 << "t'4";
    }
    void lookupRowsFollowLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(QString, expected);
        // The language is set before the write, because WriteLookupRows takes its texts from
        // whatever texts are active.
        UseLanguage(language);
        fixture::Reports reports;
        vlt::WriteLookupRows();
        // The write must succeed without any report in every language, including texts that
        // contain quotes.
        QVERIFY(reports.entries.isEmpty());

        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        // The row is found by a criterion built from the first field's name and the key, such as
        // "DurationID=3" for the durations table.
        QVERIFY(rs->Find(rs->FieldInfo(0).Name() + QStringLiteral("=") + QString::number(key), vlt::db::FindStart::First));
        QCOMPARE(rs->Field(column).toText(), expected);

        // Keys and numbers are those of the delivered rows in every language.
        QHash<QString, QStringList> written;
        // Only the keys and numbers are collected here; after the switch to the delivered
        // database, they must equal its rows, whatever the language.
        for (const QString &t : LookupTables)
            written.insert(t, TableRows(t, true));
        // This switches the current database, and the checks below then read the delivered file.
        fixture::UseDatabase(m_delivered);
        for (const QString &t : LookupTables)
            QCOMPARE(written.value(t), TableRows(t, true));
    }

    // The delivered database carries exactly the rows the German file gives.
    void deliveredRowsAreTheGermanOnes()
    {
        // StateText is spoiled first, so the test shows that WriteLookupRows overwrites existing
        // rows. Afterwards every column of all eight tables must equal the delivered file, which
        // proves that the delivered rows are the German ones.
        UseLanguage(QStringLiteral("Deutsch"));
        vlt::ExecuteSQL(QStringLiteral("UPDATE tbl_States SET StateText='x'"));
        vlt::WriteLookupRows();
        QHash<QString, QStringList> written;
        for (const QString &t : LookupTables)
            written.insert(t, TableRows(t));
        fixture::UseDatabase(m_delivered);
        for (const QString &t : LookupTables)
            QCOMPARE(written.value(t), TableRows(t));
    }

    // The delivered file: 22 tables and 6 saved queries, declared types the
    // layer reads as the program's field types, and the rows of a new installation.
    void deliveredSchema()
    {
        fixture::UseDatabase(m_delivered);
        QStringList tables;
        QStringList views;
        // sqlite_master lists the tables and views; the NOT LIKE skips SQLite's own tables, and
        // each name goes into views or tables by its type.
        for (auto rs = vlt::OpenRecordset(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
                                                         "AND name NOT LIKE 'sqlite%' ORDER BY name"));
             !rs->EOF_(); rs->MoveNext())
            (rs->Field(1).toText() == QLatin1String("view") ? views : tables) << rs->Field(0).toText();
        QCOMPARE(tables.size(), 22);
        for (const QString &t : tables)
            QVERIFY2(t.startsWith(QLatin1String("tbl_")), qPrintable(t));
        // The six saved queries are compared by name in alphabetical order, the order the query
        // gives them.
        QCOMPARE(views, (QStringList{"qry_Availability", "qry_ClientsPrefs", "qry_ReservationPrint", "qry_Reservations",
                                     "qry_ReservationsAll", "qry_VenueObjects"}));
        // Every column's declaration is one of the program's types; texts keep
        // their text affinity (CHAR or TEXT in the name).
        for (const QString &t : tables) {
            for (auto rs = vlt::OpenRecordset(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(t));
                 !rs->EOF_(); rs->MoveNext()) {
                const QString column = t + QLatin1Char('.') + rs->Field(0).toText();
                const QString type = rs->Field(1).toText();
                // The pattern is compiled once, as a static, and it allows only the listed
                // declarations, with any length for VARCHAR.
                static const QRegularExpression known(QStringLiteral("^(LONG|YESNO|DATETIME|LONGTEXT|VARCHAR\\(\\d+\\)|INTEGER)$"));
                QVERIFY2(known.match(type).hasMatch(), qPrintable(column + QLatin1Char(' ') + type));
                // The first column is the key; only autonumbers are INTEGER.
                QCOMPARE(rs->Field(2).toInteger() != 0, rs->Field(0).toText().endsWith(QLatin1String("ID"))
                                                            && rs->Field(0).toText() != QLatin1String("RepParentID"));
            }
        }
    }

    void deliveredRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expected");
        // Each row is a count query with its expected count. In the joins, a count of 1 proves
        // that the settings row's foreign fields name rows that exist.
        QTest::newRow("settings row 1") << "SELECT Count(*) FROM tbl_Settings WHERE SettingsID=1" << 1;
        QTest::newRow("one settings row") << "SELECT Count(*) FROM tbl_Settings" << 1;
        QTest::newRow("duration names a row")
            << "SELECT Count(*) FROM tbl_Settings s INNER JOIN tbl_Durations d ON d.DurationID = s.DurationFX" << 1;
        QTest::newRow("grid names a row")
            << "SELECT Count(*) FROM tbl_Settings s INNER JOIN tbl_TimeGrids g ON g.TimegridID = s.TimegridFX" << 1;
        QTest::newRow("auto-delete names a row")
            << "SELECT Count(*) FROM tbl_Settings s INNER JOIN tbl_ResvAutoDelete a ON a.ResvAutoDeleteID = s.ResvAutoDeleteFX"
            << 1;
        QTest::newRow("switches off, German")
            << "SELECT Count(*) FROM tbl_Settings WHERE UseUserManagement=0 AND UseFullscreen=0 AND HideWizard=0 "
               "AND LanguageFile='Deutsch'"
            << 1;
        QTest::newRow("no user") << "SELECT Count(*) FROM tbl_Users" << 0;
        QTest::newRow("prefs 1 to 8") << "SELECT Count(*) FROM tbl_Prefs WHERE PrefID BETWEEN 1 AND 8" << 8;
        // The GLOB pattern checks only the two-digit HH:MM shape, such as "08:00", and not that
        // the hour is at most 23.
        QTest::newRow("time filters 1 to 3 as HH:MM")
            << "SELECT Count(*) FROM tbl_TimeFilters WHERE TimeFilterID BETWEEN 1 AND 3 "
               "AND TimeFrom GLOB '[0-2][0-9]:[0-5][0-9]' AND TimeTo GLOB '[0-2][0-9]:[0-5][0-9]'"
            << 3;
        QTest::newRow("seven opening hours") << "SELECT Count(*) FROM tbl_OpenHours WHERE OpenHourID BETWEEN 1 AND 7" << 7;
        QTest::newRow("no reservation") << "SELECT Count(*) FROM tbl_Reservations" << 0;
    }
    void deliveredRows()
    {
        QFETCH(QString, sql);
        QFETCH(int, expected);
        fixture::UseDatabase(m_delivered);
        auto rs = vlt::OpenRecordset(sql);
        QCOMPARE(int(rs->Field(0).toInteger()), expected);
    }

    // Keys the program assigns stay 0 until it sets them and are unique;
    // database keys are numbered; a text of digits stays a text.
    void keysAndTexts()
    {
        fixture::Reports reports;
        // UserID is not given, so it is stored as 0 until the program sets it. ZIP "0123" keeps
        // its leading zero, because the column holds text.
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Users (Login, ZIP) VALUES ('Brisk', '0123')"));
        QVERIFY(reports.entries.isEmpty());
        auto user = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Users"));
        QCOMPARE(user->Field(QStringLiteral("UserID")).toInteger(), 0);
        QCOMPARE(user->Field(QStringLiteral("ZIP")).toText(), QStringLiteral("0123"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Users (Login) VALUES ('Second')"));
        // The second user would also get key 0, which duplicates the first, so the insert fails
        // and exactly one report is made.
        QCOMPARE(reports.entries.size(), 1);   // a second key 0 is refused
        // ClosedDayID is not given either, yet the database numbers these rows 1 and 2 itself.
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_ClosedDays (DayName) VALUES ('Neujahr')"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_ClosedDays (DayName) VALUES ('Ostern')"));
        auto days = vlt::OpenRecordset(QStringLiteral("SELECT ClosedDayID FROM tbl_ClosedDays ORDER BY ClosedDayID"));
        QCOMPARE(days->Field(0).toInteger(), 1);
        days->MoveNext();
        QCOMPARE(days->Field(0).toInteger(), 2);
    }

    // One reservation with two objects of one venue and one of another: listed
    // once per venue, once over all venues, once per object for availability.
    void savedQueryRows()
    {
        // Reservation 9 books objects 1 and 2 of venue A and object 3 of venue B. Reservation 10
        // names client 77, which does not exist, and books no objects.
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'A', 1), (2, 'B', 1)"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX) "
                                       "VALUES (1, 1, 'T1', 1), (2, 1, 'T2', 1), (3, 2, 'T3', 2)"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, Email) VALUES (5, 'Berg', 'b@example.org')"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, LastName) "
                                       "VALUES (9, 5, 45000.5, 'Berg'), (10, 77, 45001.5, 'Ohne')"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, 9), (2, 9), (3, 9)"));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (5, 3)"));
        // Only the integer columns are compared: reservation 9 appears once for each of its two
        // venues, and reservation 10, which has no objects, does not appear.
        QCOMPARE(TableRows(QStringLiteral("qry_Reservations"), true),
                 (QStringList{QStringLiteral("9|1|0|0|0"), QStringLiteral("9|2|0|0|0")}));
        // The list over all venues has one row per reservation, including 10 with its missing
        // client; availability has one row per booked object, so 3.
        QCOMPARE(vlt::CountRecords(QStringLiteral("qry_ReservationsAll")), 2);
        QCOMPARE(vlt::CountRecords(QStringLiteral("qry_Availability")), 3);
        auto print = vlt::OpenRecordset(QStringLiteral("SELECT * FROM qry_ReservationPrint ORDER BY ReservationID"));
        QCOMPARE(print->RecordCount(), 2);
        QCOMPARE(print->Field(QStringLiteral("Email")).toText(), QStringLiteral("b@example.org"));
        // Pref 3 and object type 1 get their texts, "Allergien" and "Tisch", from the rows the
        // fixture database already holds.
        QCOMPARE(TableRows(QStringLiteral("qry_ClientsPrefs")), (QStringList{QStringLiteral("5|3|Allergien")}));
        QCOMPARE(TableRows(QStringLiteral("qry_VenueObjects")).first(), QStringLiteral("1|1|T1|Tisch|0|0"));
    }

    void failureKeepsEveryOldRow()
    {
        const QStringList before = TableRows(QStringLiteral("tbl_ObjectTypes"));
        // The trigger refuses the durations row with key 13, so WriteLookupRows fails partway
        // through its writes.
        QVERIFY(fixture::RunSql(m_db, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_Durations WHEN NEW.DurationID = 13 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        // The trigger was added by a separate run of SQL, and reopening the database makes the
        // current connection see it.
        fixture::UseDatabase(m_db);   // sees the new trigger
        UseLanguage(QStringLiteral("English"));
        fixture::Reports reports;
        vlt::WriteLookupRows();
        // The refusal becomes exactly one error report, titled with text 30, that carries the
        // database's own message "refused".
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, vlt::GetText(30));
        QVERIFY(reports.entries.at(0).message.contains(QStringLiteral("refused")));
        // Every table keeps its old rows, including tables the refusal does not touch: the object
        // types are unchanged, and the durations and states keep their counts of 13 and 4.
        QCOMPARE(TableRows(QStringLiteral("tbl_ObjectTypes")), before);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Durations")), 13);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_States")), 4);
    }

    void openHours_data()
    {
        // EnsureOpenHourRows replaces the rows unless there are exactly seven. Zero, six and eight
        // rows are replaced, while seven rows are kept, even when their keys are 11 to 17, so the
        // test checks the count and not the keys.
        QTest::addColumn<QList<int>>("keys");   // rows before, each with its own times
        QTest::addColumn<bool>("replaced");
        QTest::newRow("none") << QList<int>{} << true;
        QTest::newRow("six") << QList<int>{1, 2, 3, 4, 5, 6} << true;
        QTest::newRow("eight") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << true;
        QTest::newRow("seven with other keys") << QList<int>{11, 12, 13, 14, 15, 16, 17} << false;
        QTest::newRow("seven of their own") << QList<int>{1, 2, 3, 4, 5, 6, 7} << false;
    }
    void openHours()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, replaced);
        // The table is emptied first, so only the row's keys exist. Each inserted row has times
        // and a closed flag that differ from the defaults, which makes any replacement visible.
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_OpenHours"));
        for (int key : keys)
            vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_OpenHours (OpenHourID, Time1, Time2, Time3, Time4, DayClosed) "
                                           "VALUES (%1, '00:00', '01:30', '10:00', '22:00', 1)")
                                .arg(key));
        const QStringList before = TableRows(QStringLiteral("tbl_OpenHours"));
        fixture::Reports reports;
        vlt::EnsureOpenHourRows();
        QVERIFY(reports.entries.isEmpty());
        const QStringList after = TableRows(QStringLiteral("tbl_OpenHours"));
        if (!replaced) {
            QCOMPARE(after, before);
            return;
        }
        QStringList expected;
        for (int day = 1; day <= 7; ++day)
            expected << QStringLiteral("%1|||08:00|23:00|False").arg(day);
        QCOMPARE(after, expected);
    }
};

QTEST_GUILESS_MAIN(TestFixedRows)
#include "test_fixedrows.moc"
