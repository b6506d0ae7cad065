// The rows the start-up writes: lookup rows from the active language and the
// seven opening-hour rows.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/database.h"
#include "core/lib/fixedrows.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "schemafixture.h"

namespace {

const QStringList LookupTables = {
    QStringLiteral("tbl_ObjectTypes"),    QStringLiteral("tbl_Salutations"), QStringLiteral("tbl_UserTypes"),
    QStringLiteral("tbl_TimeGrids"),      QStringLiteral("tbl_ResvAutoDelete"), QStringLiteral("tbl_Intervals"),
    QStringLiteral("tbl_States"),         QStringLiteral("tbl_Durations"),
};

// Every row of a table as one line of its values (or of its keys and
// numbers only), ordered by its key.
QStringList TableRows(const QString &table, bool numbersOnly = false)
{
    QStringList lines;
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            if (numbersOnly && rs->FieldInfo(i).Type() != vlt::db::adInteger)
                continue;
            values << (rs->Field(i).isNull() ? QStringLiteral("<null>") : rs->Field(i).toText());
        }
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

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
        UseLanguage(language);
        fixture::Reports reports;
        vlt::WriteLookupRows();
        QVERIFY(reports.entries.isEmpty());

        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        QVERIFY(rs->Find(rs->FieldInfo(0).Name() + QStringLiteral("=") + QString::number(key), vlt::db::FindStart::First));
        QCOMPARE(rs->Field(column).toText(), expected);

        // Keys and numbers are those of the delivered rows in every language.
        QHash<QString, QStringList> written;
        for (const QString &t : LookupTables)
            written.insert(t, TableRows(t, true));
        fixture::UseDatabase(m_delivered);
        for (const QString &t : LookupTables)
            QCOMPARE(written.value(t), TableRows(t, true));
    }

    // The delivered database carries exactly the rows the German file gives.
    void deliveredRowsAreTheGermanOnes()
    {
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

    void failureKeepsEveryOldRow()
    {
        const QStringList before = TableRows(QStringLiteral("tbl_ObjectTypes"));
        QVERIFY(fixture::RunSql(m_db, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_Durations WHEN NEW.DurationID = 13 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        fixture::UseDatabase(m_db);   // sees the new trigger
        UseLanguage(QStringLiteral("English"));
        fixture::Reports reports;
        vlt::WriteLookupRows();
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, vlt::GetText(30));
        QVERIFY(reports.entries.at(0).message.contains(QStringLiteral("refused")));
        QCOMPARE(TableRows(QStringLiteral("tbl_ObjectTypes")), before);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Durations")), 13);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_States")), 4);
    }

    void openHours_data()
    {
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
