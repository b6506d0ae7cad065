// The shared helpers: times of day for the time bars, the next free key, the
// display order of venues and objects, and the wait.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "schemafixture.h"

using vlt::G;

namespace {

// Builds a serial on day zero of the serial scale (1899-12-30), so the value holds only a time of
// day, the way the time bars pass a start.
double TimeOf(int hour, int minute)
{
    return vlt::MakeSerial(1899, 12, 30, hour, minute);
}

// Formats a serial as a fixed year-month-day hour:minute:second string, so every expected row is
// compared to the second and the result does not depend on the pinned locale.
QString Text(double serial)
{
    const vlt::DateParts p = vlt::SplitSerial(serial);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

using fixture::Exec;

// Reads field 0 of every row in the order the query returns them and joins the values with commas,
// e.g. "4,2,3,1". A query with no rows gives an empty string.
QString Column(const QString &sql)
{
    auto rs = vlt::OpenRecordset(sql);
    QStringList values;
    for (; !rs->EOF_(); rs->MoveNext())
        values << rs->Field(0).toText();
    return values.join(QLatin1Char(','));
}

} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Pins German regional settings, so every test starts from the same separators; separators()
    // switches them and then pins German again.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
    }

    // Every test function, and every row of a data-driven one, gets a freshly made database at the
    // same path; cleanup closes it, so the next init can build the file again.
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("helpers.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
    }

    void cleanup() { fixture::CloseDatabase(); }

    // Rows expect the start to be pulled back so that start plus the default duration ends at
    // midnight at the latest: 22:45 plus 1.5 hours would end at 00:15, so it becomes 22:30, and
    // 23:30 plus 50 minutes becomes 23:10. Starts that already fit stay, e.g. 21:00 plus 1.5 hours
    // ends at 22:30. A whole day can never fit, and then the start is kept.
    void fitStartToDay_data()
    {
        QTest::addColumn<double>("durationHours");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("result");
        QTest::newRow("one hour, 23:30") << 1.0 << 23 << 30 << "1899-12-30 23:00:00";
        QTest::newRow("90 minutes, 21:00 stays") << 1.5 << 21 << 0 << "1899-12-30 21:00:00";
        QTest::newRow("90 minutes, 22:45") << 1.5 << 22 << 45 << "1899-12-30 22:30:00";
        QTest::newRow("90 minutes, 23:59") << 1.5 << 23 << 59 << "1899-12-30 22:30:00";
        QTest::newRow("30 minutes, 23:20 stays") << 0.5 << 23 << 20 << "1899-12-30 23:20:00";
        QTest::newRow("50 minutes, whole minutes") << 50.0 / 60 << 23 << 30 << "1899-12-30 23:10:00";
        QTest::newRow("a whole day keeps the start") << 24.0 << 23 << 30 << "1899-12-30 23:30:00";
    }

    void fitStartToDay()
    {
        QFETCH(double, durationHours);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, result);
        // The duration is read from the global settings, not passed in, so each row sets it before
        // the call; it is not reset afterwards.
        G().DefaultDurationHours = durationHours;
        QCOMPARE(Text(vlt::FitStartToDay(TimeOf(hour, minute))), result);
    }

    // Rows expect decimal hours turned into a time of day in whole minutes, so 7.75 gives 07:45.
    // Every value outside 0 to below 24, including exactly 24, 30.5 and negatives, gives midnight
    // and never a wrapped time such as 06:30.
    void hoursToTime_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("time");
        QTest::newRow("0") << 0.0 << "1899-12-30 00:00:00";
        QTest::newRow("7.75") << 7.75 << "1899-12-30 07:45:00";
        QTest::newRow("8.5") << 8.5 << "1899-12-30 08:30:00";
        QTest::newRow("8.1 loses a minute") << 8.1 << "1899-12-30 08:05:00";
        QTest::newRow("23.999") << 23.999 << "1899-12-30 23:59:00";
        QTest::newRow("24 is midnight") << 24.0 << "1899-12-30 00:00:00";
        QTest::newRow("beyond 24") << 30.5 << "1899-12-30 00:00:00";
        QTest::newRow("negative") << -0.5 << "1899-12-30 00:00:00";
    }

    void hoursToTime()
    {
        QFETCH(double, hours);
        QFETCH(QString, time);
        QCOMPARE(Text(vlt::HoursToTime(hours)), time);
    }

    // Rows expect ":" as the time separator in both locales, while the decimal separator follows
    // the locale.
    void separators_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("de_DE") << "de_DE" << ":" << ",";
        QTest::newRow("en_US") << "en_US" << ":" << ".";
    }

    void separators()
    {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QString, decimal);
        vlt::VLocale::Pin(locale);
        QCOMPARE(vlt::GetTimeSeparator(), time);
        QCOMPARE(vlt::GetDecimalSeparator(), decimal);
        // Pins German again, so the tests that follow see the same separators as after
        // initTestCase.
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
    }

    // An empty table gives 1. With keys 1, 2 and 7 the result is 8, one above the largest key, not
    // the free gap at 3.
    void nextID()
    {
        QCOMPARE(vlt::NextID(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID")), 1);
        Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID) VALUES (1), (2), (7)"));
        QCOMPARE(vlt::NextID(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID")), 8);
    }

    // Each row must raise DbError rather than hand out key 0: a table that does not exist, a table
    // name that carries a second statement, and a table whose largest key is already the int
    // maximum, where one more would overflow.
    void nextIDRaisesInsteadOfZero_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("no such table") << "tbl_Nothing" << "NothingID";
        QTest::newRow("a name with SQL in it") << "tbl_Groups; DELETE FROM tbl_Groups" << "GroupID";
        QTest::newRow("no free key left") << "tbl_Groups" << "GroupID";
    }

    void nextIDRaisesInsteadOfZero()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        // The row at the int maximum is inserted for every case. The count of 1 afterwards shows
        // that the DELETE inside the second row's name never ran and that no row was added.
        Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID) VALUES (2147483647)"));
        QVERIFY_THROWS_EXCEPTION(vlt::db::DbError, vlt::NextID(table, key));
        QCOMPARE(Column(QStringLiteral("SELECT Count(*) FROM tbl_Groups")), QStringLiteral("1"));
    }

    // Without an open connection NextID throws as well, instead of returning a key.
    void nextIDWithoutConnection()
    {
        fixture::CloseDatabase();
        QVERIFY_THROWS_EXCEPTION(vlt::db::DbError, vlt::NextID(QStringLiteral("tbl_Groups"), QStringLiteral("GroupID")));
    }

    // Venues 2 and 3 share sort 10 and keep their key order. Sorts are then rewritten in steps of
    // 10, starting at 10, and an unknown venue reads as 0.
    void renumberVenueSort()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, Sort) VALUES (1, 30), (2, 10), (3, 10), (4, 5)"));
        QVERIFY(vlt::RenumberVenueSort());
        QCOMPARE(Column(QStringLiteral("SELECT VenueID FROM tbl_Venues ORDER BY Sort")), QStringLiteral("4,2,3,1"));
        QCOMPARE(Column(QStringLiteral("SELECT Sort FROM tbl_Venues ORDER BY Sort")), QStringLiteral("10,20,30,40"));
        QCOMPARE(vlt::GetVenueSort(3), 30);
        QCOMPARE(vlt::GetVenueSort(99), 0);
    }

    // Only the objects of venue 1 are renumbered. Its Null sort (object 4) comes first and gets
    // 10, then 5 becomes 20 and 15 becomes 30, while object 3 of venue 2 keeps 7.
    void renumberObjectSortOfOneVenue()
    {
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, Sort) VALUES "
                            "(1, 1, 15), (2, 1, 5), (3, 2, 7), (4, 1, Null)"));
        QVERIFY(vlt::RenumberObjectSort(1));
        QCOMPARE(Column(QStringLiteral("SELECT VenueObjectID || '=' || Sort FROM tbl_VenueObjects ORDER BY VenueObjectID")),
                 QStringLiteral("1=30,2=20,3=7,4=10"));
        QCOMPARE(vlt::GetObjectSort(3), 7);
        QCOMPARE(vlt::GetObjectSort(99), 0);
    }

    // The trigger aborts the update of venue 3. The renumbering must then report false and leave
    // every sort as it was, so its writes land together or not at all.
    void renumberFailureChangesNothing()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, Sort) VALUES (1, 30), (2, 10), (3, 10), (4, 5)"));
        // The third row's write fails.
        QVERIFY(fixture::RunSql(m_dir.filePath(QStringLiteral("helpers.mdb")),
                                "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_Venues WHEN NEW.VenueID=3 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        QVERIFY(!vlt::RenumberVenueSort());
        QCOMPARE(Column(QStringLiteral("SELECT Sort FROM tbl_Venues ORDER BY VenueID")), QStringLiteral("30,10,10,5"));
    }

    // A Null sort reads as 0, and so does any read while the database is closed. Renumbering
    // without a database reports false.
    void sortOfNoValueIsZero()
    {
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, Sort) VALUES (1, Null)"));
        QCOMPARE(vlt::GetVenueSort(1), 0);
        fixture::CloseDatabase();
        QCOMPARE(vlt::GetVenueSort(1), 0);
        QVERIFY(!vlt::RenumberVenueSort());
    }

    void pauseOfNoTimeReturnsAtOnce_data()
    {
        QTest::addColumn<float>("milliseconds");
        QTest::newRow("0") << 0.0f;
        QTest::newRow("negative") << -100.0f;
    }

    // Pause with zero or negative time must return without running the event loop even once.
    void pauseOfNoTimeReturnsAtOnce()
    {
        QFETCH(float, milliseconds);
        bool ran = false;
        // A zero-time single shot is queued. Had Pause processed events, the lambda would have set
        // ran before the first check. The processEvents call below lets it fire while the captured
        // local still exists.
        QTimer::singleShot(0, this, [&] { ran = true; });
        vlt::Pause(milliseconds, true);
        QVERIFY(!ran);   // it returned before looking at any event
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    void pauseProcessesEventsWhenAsked_data()
    {
        QTest::addColumn<bool>("processMessages");
        QTest::newRow("with messages") << true;
        QTest::newRow("without") << false;
    }

    // With processMessages true the queued timer must fire during the wait; with false it must
    // not. Either way the wait lasts at least the 30 ms asked for.
    void pauseProcessesEventsWhenAsked()
    {
        QFETCH(bool, processMessages);
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        QElapsedTimer clock;
        clock.start();
        vlt::Pause(30.0f, processMessages);
        QVERIFY(clock.elapsed() >= 30);
        QCOMPARE(ran, processMessages);
        // Drains the timer that was not run, so the lambda, which holds a reference to the local
        // ran, cannot fire in a later test after ran is gone.
        QCoreApplication::processEvents();
    }

    // std::clock counts the processor time of the process. Under 100 ms used in a 200 ms pause
    // means Pause must block or sleep between events rather than loop on the clock.
    void pauseDoesNotSpin()
    {
        const std::clock_t before = std::clock();
        vlt::Pause(200.0f, true);
        const double cpuMs = double(std::clock() - before) * 1000.0 / CLOCKS_PER_SEC;
        QVERIFY2(cpuMs < 100.0, qPrintable(QStringLiteral("%1 ms of processor time").arg(cpuMs)));
    }
};

// Runs the tests under a QCoreApplication, which gives Pause and the timers an event loop without
// a GUI.
QTEST_GUILESS_MAIN(TestHelpers)
#include "test_helpers.moc"
