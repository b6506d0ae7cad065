// The reservation rules: the series step, the free-period test over a fixture
// database, the series lookups and the closed days with their cache.
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <random>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/dialect.h"
#include "schemafixture.h"

using vlt::G;
using vlt::PeriodState;

// QTest data columns and QFETCH need PeriodState registered as a metatype.
Q_DECLARE_METATYPE(vlt::PeriodState)

namespace {

// "2024-03-04 09:00:59", "2024-03-04 09:00" or "2024-03-04" as a serial; ""
// as -1 (no value).
double At(const QString &text)
{
    if (text.isEmpty())
        return -1;
    // The format follows the length: "2024-03-04 09:00:59" has 19 characters and takes seconds,
    // "2024-03-04 09:00" has 16 and takes minutes, a bare date is read as midnight.
    const char *format = text.size() > 16 ? "yyyy-MM-dd HH:mm:ss" : text.size() > 10 ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd";
    const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(format));
    // Q_ASSERT only checks in debug builds; there a typo in a test's text stops the run.
    Q_ASSERT(t.isValid());
    // The seconds are passed on, which the reservation at 10:59:59 needs.
    return vlt::MakeSerial(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                           t.time().second());
}

// Seconds are dropped on the way back, so a begin of 10:59:59 compares as "2024-03-11 10:59".
QString Text(double serial)
{
    const vlt::DateParts p = vlt::SplitSerial(serial);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
}

using fixture::Exec;

// One reservation for AddReservation, filled in field order: {10, "6", b, e, 1, 0, 4, 2} is
// active, has no parent, steps weekly and has two repetitions. Recurrency 1 to 6 are none, daily,
// workdays, weekly, monthly and yearly, as the stepPeriod rows show.
struct Row
{
    int id;
    QString objects;
    QString begin;
    QString end;   // "" for none
    int active = 1;
    int repParent = 0;
    int recurrency = 1;
    int repetitions = 0;
    int repModified = 0;
};

// Inserts the reservation and one tbl_ResvObjects row for each object in the comma list.
void AddReservation(const Row &r)
{
    // The two-string arg fills %2 and %3 at once; an empty end becomes SQL Null.
    Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active, RepParentID, "
                        "Recurrency, Repetitions, RepModified) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
             .arg(r.id)
             .arg(vlt::db::SqlDate(At(r.begin)), r.end.isEmpty() ? QStringLiteral("Null") : vlt::db::SqlDate(At(r.end)))
             .arg(r.active)
             .arg(r.repParent)
             .arg(r.recurrency)
             .arg(r.repetitions)
             .arg(r.repModified));
    // "15,16" gives two link rows; each part goes into the SQL unquoted, so it must be a number.
    for (const QString &object : r.objects.split(QLatin1Char(',')))
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                 .arg(object)
                 .arg(r.id));
}

} // namespace

// The _data functions of isPeriodFree and seriesInfo build their database themselves, because
// QTest runs a _data function before the rows of its test and the database stays open across those
// rows.
class TestRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The closed-day caches are reset along with the new database, so answers from the last one
    // are not reused.
    void OpenFreshDatabase()
    {
        fixture::CloseDatabase();
        const QString path = m_dir.filePath(QStringLiteral("rules.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        vlt::ResetClosedDayCaches();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        // IsClosedDay reports text 27 as the name of a weekly closed day, as the first closedDay
        // rows expect.
        vlt::SetText(27, QStringLiteral("Ruhetag"));
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    void stepPeriod_data()
    {
        QTest::addColumn<int>("recurrency");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("nextBegin");
        QTest::addColumn<QString>("nextEnd");

        // Recurrency 1 is known and returns true, but leaves the period as it was.
        QTest::newRow("none keeps the period") << 1 << "2024-03-04 10:00" << "2024-03-04 11:00"
                                               << "2024-03-04 10:00" << "2024-03-04 11:00";
        // Daily steps onto weekends too.
        QTest::newRow("daily onto a Saturday") << 2 << "2024-03-08 10:00" << "2024-03-08 11:00"
                                               << "2024-03-09 10:00" << "2024-03-09 11:00";
        QTest::newRow("workdays Friday to Monday") << 3 << "2024-03-08 10:00" << "2024-03-08 11:00"
                                                   << "2024-03-11 10:00" << "2024-03-11 11:00";
        // Workdays reach Monday from Friday and from Saturday alike: a weekend day is never the
        // next period.
        QTest::newRow("workdays Saturday to Monday") << 3 << "2024-03-09 10:00" << "2024-03-09 11:00"
                                                     << "2024-03-11 10:00" << "2024-03-11 11:00";
        QTest::newRow("workdays midweek") << 3 << "2024-03-05 10:00" << "2024-03-05 11:00"
                                          << "2024-03-06 10:00" << "2024-03-06 11:00";
        // 30 December 2024 plus seven days is 6 January 2025.
        QTest::newRow("weekly over the year's end") << 4 << "2024-12-30 10:00" << "2024-12-30 11:00"
                                                    << "2025-01-06 10:00" << "2025-01-06 11:00";
        // Monthly keeps the day if the month has it and else takes the month's last day: 31
        // January steps to 29 February 2024 and to 28 February 2023.
        QTest::newRow("monthly 31 January, leap year") << 5 << "2024-01-31 10:00" << "2024-01-31 11:00"
                                                       << "2024-02-29 10:00" << "2024-02-29 11:00";
        QTest::newRow("monthly 31 January, common year") << 5 << "2023-01-31 10:00" << "2023-01-31 11:00"
                                                         << "2023-02-28 10:00" << "2023-02-28 11:00";
        QTest::newRow("monthly December to January") << 5 << "2024-12-15 10:00" << "2024-12-15 11:00"
                                                     << "2025-01-15 10:00" << "2025-01-15 11:00";
        // The end moves with the begin and keeps the length of four hours: 31 January 22:00 to 1
        // February 02:00 becomes 28 February 22:00 to 1 March 02:00.
        QTest::newRow("monthly overnight keeps its length") << 5 << "2023-01-31 22:00" << "2023-02-01 02:00"
                                                            << "2023-02-28 22:00" << "2023-03-01 02:00";
        QTest::newRow("daily overnight") << 2 << "2024-03-04 22:00" << "2024-03-05 02:00"
                                         << "2024-03-05 22:00" << "2024-03-06 02:00";
        // Yearly from 29 February 2024 lands on 28 February 2025, the last day of that month.
        QTest::newRow("yearly 29 February") << 6 << "2024-02-29 10:00" << "2024-02-29 11:00"
                                            << "2025-02-28 10:00" << "2025-02-28 11:00";
        // A period of three days less half an hour keeps that length.
        QTest::newRow("several days long") << 4 << "2024-03-04 10:00" << "2024-03-07 09:30"
                                           << "2024-03-11 10:00" << "2024-03-14 09:30";
    }

    // StepPeriod moves p in place to its next period and returns true for a known interval.
    void stepPeriod()
    {
        QFETCH(int, recurrency);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, nextBegin);
        QFETCH(QString, nextEnd);
        vlt::Period p{At(begin), At(end)};
        QVERIFY(vlt::StepPeriod(recurrency, p));
        QCOMPARE(Text(p.begin), nextBegin);
        QCOMPARE(Text(p.end), nextEnd);
    }

    void stepPeriodFromThePeriodBefore()
    {
        // 31 January, 29 February, then 29 March: each step from the one before.
        vlt::Period p{At("2024-01-31 10:00"), At("2024-01-31 11:00")};
        QVERIFY(vlt::StepPeriod(5, p));
        QVERIFY(vlt::StepPeriod(5, p));
        // The second step starts from 29 February, so it gives 29 March, not 31 March.
        QCOMPARE(Text(p.begin), QStringLiteral("2024-03-29 10:00"));
    }

    void stepPeriodRefusesUnknownIntervals_data()
    {
        QTest::addColumn<int>("recurrency");
        QTest::addColumn<QString>("begin");
        // Recurrency values outside 1 to 6 are refused.
        QTest::newRow("0") << 0 << "2024-03-04 10:00";
        QTest::newRow("7") << 7 << "2024-03-04 10:00";
        // A yearly step from 9999 would pass the last year a serial can hold, so it is refused.
        QTest::newRow("past the year 9999") << 6 << "9999-06-01 10:00";
    }

    void stepPeriodRefusesUnknownIntervals()
    {
        QFETCH(int, recurrency);
        QFETCH(QString, begin);
        vlt::Period p{At(begin), At(begin) + 1.0 / 24};
        const vlt::Period before = p;
        // A refused step must leave both ends of p untouched.
        QVERIFY(!vlt::StepPeriod(recurrency, p));
        QCOMPARE(p.begin, before.begin);
        QCOMPARE(p.end, before.end);
    }

    void isPeriodFree_data()
    {
        // All rows of isPeriodFree share this database.
        OpenFreshDatabase();
        // Each case has objects of its own.
        AddReservation({1, "1", "2024-03-04 09:00", "2024-03-04 10:00"});
        AddReservation({2, "2", "2024-03-04 09:00", "2024-03-04 10:30"});
        // Inactive (Active 0) and so never in the way.
        AddReservation({3, "3", "2024-03-04 08:00", "2024-03-04 12:00", 0});
        AddReservation({4, "4", "2024-03-04 09:00", "2024-03-04 10:00"});
        // Has a begin and no end.
        AddReservation({5, "5", "2024-03-04 10:00", ""});
        // A weekly series: head 10 and its occurrences 11 and 12 on object 6.
        AddReservation({10, "6", "2024-03-04 10:00", "2024-03-04 11:00", 1, 0, 4, 2});
        // Occurrences of head 10 through RepParentID, one and two weeks after it.
        AddReservation({11, "6", "2024-03-11 10:00", "2024-03-11 11:00", 1, 10});
        AddReservation({12, "6", "2024-03-18 10:00", "2024-03-18 11:00", 1, 10});
        AddReservation({20, "7", "2024-03-25 10:30", "2024-03-25 12:00"});
        AddReservation({21, "8", "2024-04-01 10:00", "2024-04-01 11:00"});
        AddReservation({30, "9", "2024-03-11 10:00", "2024-03-11 11:00"});   // Monday
        AddReservation({31, "10", "2024-03-09 10:00", "2024-03-09 11:00"});  // Saturday
        // The monthly steps from 31 January in 2024 and 2023 land on these days.
        AddReservation({40, "11", "2024-02-29 10:00", "2024-02-29 11:00"});
        AddReservation({41, "11", "2023-02-28 10:00", "2023-02-28 11:00"});
        // 31 March is missed by a monthly series from 31 January, which steps to 29 March.
        AddReservation({42, "12", "2024-03-31 10:00", "2024-03-31 11:00"});
        AddReservation({43, "13", "2024-03-29 10:00", "2024-03-29 11:00"});
        // 01:00 on 1 March 2023 lies inside the overnight period 28 February 22:00 to 1 March
        // 02:00.
        AddReservation({50, "14", "2023-03-01 01:00", "2023-03-01 01:30"});
        // Two objects of one reservation; the list names only the second.
        AddReservation({60, "15,16", "2024-03-04 10:00", "2024-03-04 11:00"});
        // Beside the second week of a weekly series 10:00-11:00 from 4 March:
        // one begins as that period ends, one a second before. The database
        // hands both to the test of every period, which alone decides.
        AddReservation({70, "17", "2024-03-11 11:00", "2024-03-11 12:00"});
        AddReservation({71, "18", "2024-03-11 10:59:59", "2024-03-11 12:00"});
        // Two months long: a period far from its begin still meets it.
        AddReservation({72, "19", "2024-02-20 08:00", "2024-04-20 08:00"});
        // Two that both meet one period, the later one stored first: the
        // earlier is named.
        AddReservation({80, "20", "2024-03-04 10:30", "2024-03-04 11:30"});
        // 81 begins at 09:30, before 80 at 10:30.
        AddReservation({81, "20", "2024-03-04 09:30", "2024-03-04 10:15"});

        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("recurrency");
        QTest::addColumn<int>("repetitions");
        QTest::addColumn<PeriodState>("state");
        QTest::addColumn<QString>("collidingBegin");

        const auto Free = PeriodState::Free;
        const auto Taken = PeriodState::Taken;
        const auto Failed = PeriodState::Failed;
        // Reservation 1 ends at 10:00 where this period begins; periods that only touch are free.
        QTest::newRow("touching after") << 0 << "1" << "2024-03-04 10:00" << "2024-03-04 11:00" << 1 << 0 << Free << "";
        QTest::newRow("touching before") << 0 << "1" << "2024-03-04 08:00" << "2024-03-04 09:00" << 1 << 0 << Free << "";
        // The reservation ends at 10:30, inside the period; the colliding begin reported is the
        // reservation's own, 09:00.
        QTest::newRow("partial overlap") << 0 << "2" << "2024-03-04 10:00" << "2024-03-04 11:00" << 1 << 0 << Taken
                                         << "2024-03-04 09:00";
        // The period lies wholly inside 09:00 to 10:30.
        QTest::newRow("inside a reservation") << 0 << "2" << "2024-03-04 09:15" << "2024-03-04 09:45" << 1 << 0
                                              << Taken << "2024-03-04 09:00";
        // Object 1 is taken; reservation 3 on object 3 is inactive and adds nothing.
        QTest::newRow("other object") << 0 << "1,3" << "2024-03-04 09:00" << "2024-03-04 10:00" << 1 << 0 << Taken
                                      << "2024-03-04 09:00";
        QTest::newRow("Active 0 ignored") << 0 << "3" << "2024-03-04 09:00" << "2024-03-04 11:00" << 1 << 0 << Free
                                          << "";
        // A period of zero length at 09:00 meets 09:00 to 10:00 as a period inside it; at 10:00 it
        // meets it too, unlike a period that only touches the end; at 10:01 it is outside.
        QTest::newRow("zero length at the begin") << 0 << "4" << "2024-03-04 09:00" << "2024-03-04 09:00" << 1 << 0
                                                  << Taken << "2024-03-04 09:00";
        QTest::newRow("zero length at the end") << 0 << "4" << "2024-03-04 10:00" << "2024-03-04 10:00" << 1 << 0
                                                << Taken << "2024-03-04 09:00";
        QTest::newRow("zero length outside") << 0 << "4" << "2024-03-04 10:01" << "2024-03-04 10:01" << 1 << 0
                                             << Free << "";
        // A reservation without an end meets only a period it begins in: 10:00 lies in 09:30 to
        // 10:30, not in 09:00 to 10:00 nor in 10:30 to 11:00.
        QTest::newRow("no end, begins inside") << 0 << "5" << "2024-03-04 09:30" << "2024-03-04 10:30" << 1 << 0
                                               << Taken << "2024-03-04 10:00";
        QTest::newRow("no end, begins at the end") << 0 << "5" << "2024-03-04 09:00" << "2024-03-04 10:00" << 1 << 0
                                                   << Free << "";
        QTest::newRow("no end, begins before") << 0 << "5" << "2024-03-04 10:30" << "2024-03-04 11:00" << 1 << 0
                                               << Free << "";
        // Key 0 is a new reservation, so head 10 on object 6 counts from the first period.
        QTest::newRow("new series collides with a head") << 0 << "6" << "2024-03-04 10:00" << "2024-03-04 11:00" << 4
                                                         << 2 << Taken << "2024-03-04 10:00";
        // Key 10 skips itself and every row whose RepParentID is 10.
        QTest::newRow("head ignores itself and its occurrences") << 10 << "6" << "2024-03-04 10:00"
                                                                 << "2024-03-04 11:00" << 4 << 2 << Free << "";
        // Key 11 skips itself; 11 March alone meets neither the head on 4 March nor 12 on 18
        // March.
        QTest::newRow("occurrence ignores itself") << 11 << "6" << "2024-03-11 10:00" << "2024-03-11 11:00" << 1 << 0
                                                   << Free << "";
        // An occurrence does not skip its sibling or its head: only rows whose parent is the key
        // itself are skipped.
        QTest::newRow("occurrence meets its sibling") << 11 << "6" << "2024-03-18 10:30" << "2024-03-18 11:30" << 1
                                                      << 0 << Taken << "2024-03-18 10:00";
        QTest::newRow("occurrence meets its head") << 11 << "6" << "2024-03-04 10:30" << "2024-03-04 11:30" << 1 << 0
                                                   << Taken << "2024-03-04 10:00";
        // Three repetitions are four periods, 4, 11, 18 and 25 March; the last meets reservation
        // 20, which begins at 10:30 inside it.
        QTest::newRow("Repetitions 3, collision on the last") << 0 << "7" << "2024-03-04 10:00" << "2024-03-04 11:00"
                                                              << 4 << 3 << Taken << "2024-03-25 10:30";
        QTest::newRow("Repetitions 2 stops before it") << 0 << "7" << "2024-03-04 10:00" << "2024-03-04 11:00" << 4
                                                       << 2 << Free << "";
        // Object 8 is booked on 1 April, the fifth period, which three repetitions never reach.
        QTest::newRow("Repetitions 3 tests four periods") << 0 << "8" << "2024-03-04 10:00" << "2024-03-04 11:00" << 4
                                                          << 3 << Free << "";
        // 25 March meets object 7 before 1 April meets object 8; the test stops at the first
        // colliding period.
        QTest::newRow("first collision reported") << 0 << "7,8" << "2024-03-04 10:00" << "2024-03-04 11:00" << 4 << 4
                                                  << Taken << "2024-03-25 10:30";
        QTest::newRow("workdays from a Friday test Monday") << 0 << "9" << "2024-03-08 10:00" << "2024-03-08 11:00"
                                                            << 3 << 1 << Taken << "2024-03-11 10:00";
        // Two workday steps from Friday 8 March are Monday 11 and Tuesday 12; Saturday 9 is never
        // tested.
        QTest::newRow("workdays skip Saturday") << 0 << "10" << "2024-03-08 10:00" << "2024-03-08 11:00" << 3 << 2
                                                << Free << "";
        QTest::newRow("daily tests Saturday") << 0 << "10" << "2024-03-08 10:00" << "2024-03-08 11:00" << 2 << 1
                                              << Taken << "2024-03-09 10:00";
        QTest::newRow("monthly 31 January, leap year") << 0 << "11" << "2024-01-31 10:00" << "2024-01-31 11:00" << 5
                                                       << 1 << Taken << "2024-02-29 10:00";
        QTest::newRow("monthly 31 January, common year") << 0 << "11" << "2023-01-31 10:00" << "2023-01-31 11:00"
                                                         << 5 << 1 << Taken << "2023-02-28 10:00";
        // Two monthly steps give 29 February and 29 March, so 31 March stays free and 29 March is
        // met.
        QTest::newRow("monthly misses the 31st") << 0 << "12" << "2024-01-31 10:00" << "2024-01-31 11:00" << 5 << 2
                                                 << Free << "";
        QTest::newRow("monthly steps from the 29th") << 0 << "13" << "2024-01-31 10:00" << "2024-01-31 11:00" << 5
                                                     << 2 << Taken << "2024-03-29 10:00";
        // The second period runs 28 February 22:00 to 1 March 02:00 and holds reservation 50's
        // begin at 01:00.
        QTest::newRow("monthly overnight") << 0 << "14" << "2023-01-31 22:00" << "2023-02-01 02:00" << 5 << 1 << Taken
                                           << "2023-03-01 01:00";
        // The second period ends at 11:00 where reservation 70 begins; reservation 71 begins a
        // second earlier and is named 10:59 since Text drops seconds.
        QTest::newRow("series period touching at its end") << 0 << "17" << "2024-03-04 10:00" << "2024-03-04 11:00"
                                                           << 4 << 2 << Free << "";
        QTest::newRow("series period overlapping by a second") << 0 << "18" << "2024-03-04 10:00"
                                                               << "2024-03-04 11:00" << 4 << 2 << Taken
                                                               << "2024-03-11 10:59";
        // Blanks around the numbers are accepted and object 99 has no bookings; object 16 is
        // booked 10:00 to 11:00.
        QTest::newRow("object list with blanks") << 0 << " 16 , 99" << "2024-03-04 10:30" << "2024-03-04 10:45" << 1
                                                 << 0 << Taken << "2024-03-04 10:00";
        // A list that is not numbers answers Failed.
        QTest::newRow("object list not numbers") << 0 << "16) OR (1=1" << "2024-03-04 10:00" << "2024-03-04 11:00"
                                                 << 1 << 0 << Failed << "";
        QTest::newRow("empty object list") << 0 << "" << "2024-03-04 10:00" << "2024-03-04 11:00" << 1 << 0 << Failed
                                           << "";
        // An unknown interval fails once a repetition needs a step; with none the one period is
        // tested and only touches reservation 1.
        QTest::newRow("unknown interval to step") << 0 << "1" << "2024-03-04 10:00" << "2024-03-04 11:00" << 9 << 1
                                                  << Failed << "";
        QTest::newRow("unknown interval, one period") << 0 << "1" << "2024-03-04 10:00" << "2024-03-04 11:00" << 9
                                                      << 0 << Free << "";
        // From 29 January, 26 February is the first weekly period inside 20 February to 20 April,
        // far from that reservation's begin.
        QTest::newRow("weekly inside a reservation of two months") << 0 << "19" << "2024-01-29 10:00"
                                                                  << "2024-01-29 11:00" << 4 << 8 << Taken
                                                                  << "2024-02-20 08:00";
        // The period begins as the long reservation ends at 08:00, so they only touch.
        QTest::newRow("weekly after a reservation of two months") << 0 << "19" << "2024-04-20 08:00"
                                                                 << "2024-04-20 09:00" << 4 << 8 << Free << "";
        // 80 meets the period at its begin and 81 at its end; the earlier begin 09:30 is named.
        QTest::newRow("earliest of two collisions") << 0 << "20" << "2024-03-04 10:00" << "2024-03-04 11:00" << 1
                                                    << 0 << Taken << "2024-03-04 09:30";
        QTest::newRow("failing query") << -1 << "1" << "2024-03-04 10:00" << "2024-03-04 11:00" << 1 << 0 << Failed
                                       << "";
    }

    void isPeriodFree()
    {
        QFETCH(int, key);
        QFETCH(QString, objects);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, recurrency);
        QFETCH(int, repetitions);
        QFETCH(PeriodState, state);
        QFETCH(QString, collidingBegin);

        // Key -1 marks the case whose query fails: the object table is away.
        const bool breakQuery = key == -1;
        // Renaming the link table makes the query fail; it is renamed back right after, since the
        // later rows use the same database.
        if (breakQuery)
            Exec(QStringLiteral("ALTER TABLE tbl_ResvObjects RENAME TO tbl_ResvObjectsAway"));
        const vlt::PeriodCheck check =
            vlt::IsPeriodFree(breakQuery ? 0 : key, objects, At(begin), At(end), recurrency, repetitions);
        if (breakQuery)
            Exec(QStringLiteral("ALTER TABLE tbl_ResvObjectsAway RENAME TO tbl_ResvObjects"));

        QCOMPARE(check.state, state);
        // collidingBegin is only compared for Taken; it has no value to check otherwise.
        if (state == PeriodState::Taken)
            QCOMPARE(Text(check.collidingBegin), collidingBegin);
        // The error text is empty exactly when the state is not Failed.
        QCOMPARE(check.error.isEmpty(), state != PeriodState::Failed);
        if (breakQuery)
            QVERIFY2(check.error.contains(QLatin1String("tbl_ResvObjects")), qPrintable(check.error));
    }

    // Random reservations of every shape (without a begin or an end, ends
    // before their begins, days long, cancelled, on two objects, occurrences
    // of a series) and random series tested against them, some periods left
    // out: the answer, the first colliding period and its earliest colliding
    // begin are those of the overlap rule applied period by period.
    void isPeriodFreeAgainstBruteForce()
    {
        OpenFreshDatabase();
        struct Booked
        {
            int id;
            QList<int> objects;
            std::optional<double> begin;
            std::optional<double> end;
            bool active;
            int parent;
        };
        // A fixed seed draws the same cases on each run, so a failing round can be found again by
        // its number.
        std::mt19937 rng(1107);
        const double first = At("2024-03-04");
        // minutes(most) gives a random multiple of 15 minutes below most quarter hours, as a
        // fraction of a day: minutes(4) is 0, 15, 30 or 45 minutes.
        const auto minutes = [&](int most) { return double(int(rng() % unsigned(most)) * 15) / 1440.0; };
        // As the database holds them: to the second.
        const auto second = [](double serial) { return vlt::ToWholeSeconds(serial); };
        std::vector<Booked> booked;
        for (int id = 1; id <= 400; ++id) {
            // Begins fall within 5760 quarter hours (60 days) of 4 March on one of objects 1 to 6;
            // one in ten is inactive.
            Booked b{id, {int(rng() % 6) + 1}, first + minutes(60 * 96), std::nullopt, rng() % 10 != 0, 0};
            // One in eight gets a second object, the next number with 6 wrapping to 1.
            if (rng() % 8 == 0)
                b.objects << b.objects.front() % 6 + 1;
            // Shape 0 gives an end without a begin, 1 an end before the begin, 2 no end, 3 three
            // days, and the rest up to 3:45 long.
            const unsigned shape = rng() % 20;
            if (shape == 1)
                b.end = *b.begin - minutes(8);   // ends before it begins
            else if (shape != 2)                 // 2: no end
                b.end = *b.begin + (shape == 3 ? 3.0 : minutes(16));
            if (shape == 0)
                b.begin.reset();                 // an end, no begin
            // Ids 301 to 400 are occurrences of 300, which the rounds with key 300 must skip.
            if (id > 300)
                b.parent = 300;   // occurrences of reservation 300
            // Rounded to whole seconds, so the brute force compares the same values the query
            // reads back.
            if (b.begin)
                b.begin = second(*b.begin);
            if (b.end)
                b.end = second(*b.end);
            booked.push_back(b);
            Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active, RepParentID) "
                                "VALUES (%1, %2, %3, %4, %5)")
                     .arg(id)
                     .arg(b.begin ? vlt::db::SqlDate(*b.begin) : QStringLiteral("Null"),
                          b.end ? vlt::db::SqlDate(*b.end) : QStringLiteral("Null"))
                     .arg(b.active ? 1 : 0)
                     .arg(b.parent));
            for (int object : b.objects)
                Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                         .arg(object)
                         .arg(id));
        }
        // The four alternatives of the rule; a missing value meets no comparison.
        const auto collides = [](const Booked &r, const vlt::Period &p) {
            const bool hb = r.begin.has_value(), he = r.end.has_value();
            return (hb && *r.begin >= p.begin && *r.begin < p.end) || (hb && he && *r.begin >= p.begin && *r.end < p.end)
                   || (hb && he && p.begin >= *r.begin && p.end <= *r.end) || (he && *r.end > p.begin && *r.end < p.end);
        };
        int taken = 0;
        for (int round = 0; round < 300; ++round) {
            // One round in four asks with key 300, skipping 300 and its occurrences.
            const int key = rng() % 4 == 0 ? 300 : 0;
            QList<int> objects{int(rng() % 6) + 1};
            if (rng() % 2)
                objects << objects.front() % 6 + 1;
            // Recurrency 2 to 6, every interval that moves the period; 0 to 11 repetitions give 1
            // to 12 periods.
            const int recurrency = 2 + int(rng() % 5);
            const int repetitions = int(rng() % 12);
            const double begin = second(first + minutes(60 * 96));
            // One period in ten has zero length.
            const double end = second(begin + (rng() % 10 == 0 ? 0.0 : minutes(20)));
            // One flag for each period, 0 to repetitions; about one in five is left out and
            // IsPeriodFree receives the same list.
            std::vector<bool> leaveOut;
            for (int k = 0; k <= repetitions; ++k)
                leaveOut.push_back(rng() % 5 == 0);
            QStringList ids;
            for (int object : objects)
                ids << QString::number(object);

            int expectedPeriod = -1;
            std::optional<double> earliest;
            vlt::Period p{begin, end};
            for (int k = 0; k <= repetitions && expectedPeriod < 0; ++k) {
                // Left-out periods are still stepped, so each later period keeps its date.
                if (k > 0)
                    QVERIFY(vlt::StepPeriod(recurrency, p));
                if (leaveOut[size_t(k)])
                    continue;
                for (const Booked &r : booked) {
                    bool shared = false;
                    for (int object : r.objects)
                        shared = shared || objects.contains(object);
                    // A reservation counts only if it shares an object, is active, is not the key
                    // and is not an occurrence of the key.
                    if (!shared || !r.active || r.id == key || (key != 0 && r.parent == key) || !collides(r, p))
                        continue;
                    expectedPeriod = k;
                    // Without a begin it comes first, named with 0.
                    const double named = r.begin.value_or(0.0);
                    // Every reservation meeting that period is seen, and the earliest begin among
                    // them is kept.
                    earliest = std::min(earliest.value_or(named), named);
                }
            }
            const vlt::PeriodCheck check =
                vlt::IsPeriodFree(key, ids.join(QLatin1Char(',')), begin, end, recurrency, repetitions, leaveOut);
            const QString what = QStringLiteral("round %1").arg(round);
            QVERIFY2(check.state == (expectedPeriod < 0 ? PeriodState::Free : PeriodState::Taken), qPrintable(what));
            QCOMPARE(check.collidingPeriod, expectedPeriod);
            // earliest has a value exactly when a period collided.
            if (earliest)
                QCOMPARE(check.collidingBegin, *earliest);
            taken += expectedPeriod >= 0 ? 1 : 0;
        }
        // Both answers were asked for often.
        QVERIFY2(taken > 60 && taken < 240, qPrintable(QString::number(taken)));
    }

    void seriesInfo_data()
    {
        // Head 10 is weekly with occurrence 11 not edited; 12 is a single reservation; head 20 has
        // occurrence 21 with RepModified 1.
        OpenFreshDatabase();
        AddReservation({10, "1", "2024-03-04 10:00", "2024-03-04 11:00", 1, 0, 4, 1});
        AddReservation({11, "1", "2024-03-11 10:00", "2024-03-11 11:00", 1, 10, 1, 0, 0});
        AddReservation({12, "1", "2024-03-12 10:00", "2024-03-12 11:00"});
        AddReservation({20, "2", "2024-03-04 10:00", "2024-03-04 11:00", 1, 0, 2, 1});
        AddReservation({21, "2", "2024-03-05 10:00", "2024-03-05 11:00", 1, 20, 1, 0, 1});

        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inSeries");
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("modified");
        // An occurrence is in a series and reports its head.
        QTest::newRow("occurrence") << 11 << true << 10 << false;
        // A head is in a series with parentID 0.
        QTest::newRow("head, weekly") << 10 << true << 0 << false;
        QTest::newRow("single") << 12 << false << 0 << false;
        // A key without a row is no series and throws nothing.
        QTest::newRow("no such row") << 99 << false << 0 << false;
        // Head 20 has an edited occurrence; head 10's occurrence 11 has RepModified 0.
        QTest::newRow("head with an edited occurrence") << 20 << true << 0 << true;
    }

    void seriesInfo()
    {
        QFETCH(int, key);
        QFETCH(bool, inSeries);
        QFETCH(int, parent);
        QFETCH(bool, modified);
        const vlt::SeriesInfo info = vlt::ReadSeriesInfo(key);
        QCOMPARE(info.inSeries, inSeries);
        QCOMPARE(info.parentID, parent);
        QCOMPARE(vlt::ReadModifiedOccurrences(key), modified);
    }

    // A failed read is no answer: never a single reservation, nor a series
    // without edited occurrences.
    void seriesInfoFailureThrows()
    {
        // With no database open every read fails; each call must throw rather than return an empty
        // answer. The closedDay rows after this open a new database each.
        fixture::CloseDatabase();
        QVERIFY_THROWS_EXCEPTION(std::exception, vlt::ReadSeriesInfo(10));
        QVERIFY_THROWS_EXCEPTION(std::exception, vlt::ReadModifiedOccurrences(20));
    }

    void closedDay_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("name");
        // 2024-12-23 is a Monday, closed every week; a named day on it yields.
        QTest::newRow("weekly flag first") << "2024-12-23" << true << "Ruhetag";
        // 30 December 2024 is a Monday too; the time of day does not matter.
        QTest::newRow("weekly flag with a time of day") << "2024-12-30 15:00" << true << "Ruhetag";
        QTest::newRow("exact date") << "2024-12-24" << true << "Heiligabend";
        // A row with Yearly 0 matches only its own year.
        QTest::newRow("exact date, other year") << "2025-12-24" << false << "";
        // The yearly row is stored for 2019 and matches 25 December of any year.
        QTest::newRow("yearly date") << "2024-12-25" << true << "Weihnachten";
        QTest::newRow("yearly date, later year") << "2031-12-25" << true << "Weihnachten";
        // A yearly row with a Null name closes the day with an empty name.
        QTest::newRow("yearly row without a name") << "2024-08-01" << true << "";
        QTest::newRow("open day") << "2024-12-27" << false << "";
    }

    void closedDay()
    {
        QFETCH(QString, day);
        QFETCH(bool, closed);
        QFETCH(QString, name);
        OpenFreshDatabase();
        // Setting DayClosed on this opening-hours row is what closes the Mondays in these rows.
        Exec(QStringLiteral("UPDATE tbl_OpenHours SET DayClosed=1 WHERE OpenHourID=1"));
        // Montagsfest on Monday 23 December is not reported: the weekly flag's name wins.
        Exec(QStringLiteral("INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly) VALUES "
                            "('Heiligabend', %1, 0), ('Weihnachten', %2, 1), ('Montagsfest', %3, 0), (Null, %4, 1)")
                 .arg(vlt::db::SqlDate(At("2024-12-24")), vlt::db::SqlDate(At("2019-12-25")),
                      vlt::db::SqlDate(At("2024-12-23")), vlt::db::SqlDate(At("2020-08-01"))));
        // "stale" shows that out is always written, with an empty name for an open day.
        QString out = QStringLiteral("stale");
        QCOMPARE(vlt::IsClosedDay(At(day), out), closed);
        QCOMPARE(out, name);
    }

    void closedDayCache()
    {
        OpenFreshDatabase();
        Exec(QStringLiteral("INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly) VALUES ('Betriebsferien', %1, 0)")
                 .arg(vlt::db::SqlDate(At("2024-07-15"))));
        QString name;
        QVERIFY(vlt::IsClosedDay(At("2024-07-15"), name));
        // The open answer is kept as well, as the checks after the table changes show.
        QVERIFY(!vlt::IsClosedDay(At("2024-07-16"), name));

        // The tables change, and without a connection any query would fail:
        // both answers still come from the cache.
        Exec(QStringLiteral("DELETE FROM tbl_ClosedDays"));
        Exec(QStringLiteral("INSERT INTO tbl_ClosedDays (DayName, ClosedDate, Yearly) VALUES ('Neu', %1, 0)")
                 .arg(vlt::db::SqlDate(At("2024-07-16"))));
        // The connection is set aside and cleared, so any query would fail now.
        auto connection = G().DbConnection;
        G().DbConnection.reset();
        QVERIFY(vlt::IsClosedDay(At("2024-07-15 12:00"), name));
        QCOMPARE(name, QStringLiteral("Betriebsferien"));
        QVERIFY(!vlt::IsClosedDay(At("2024-07-16"), name));
        // An open day still clears the name.
        QCOMPARE(name, QString());

        // An answer reached while the queries fail is not kept.
        QVERIFY(!vlt::IsClosedDay(At("2024-07-17"), name));
        // The cache is keyed by the day's ShortDate text; a failed answer leaves no entry.
        QVERIFY(!G().ClosedDays.contains(vlt::VLocale::ShortDate(At("2024-07-17"))));

        // After the reset the changed tables are seen.
        G().DbConnection = connection;
        // After the reset the cache is empty and the changed table is read again.
        vlt::ResetClosedDayCaches();
        QVERIFY(!vlt::IsClosedDay(At("2024-07-15"), name));
        QVERIFY(vlt::IsClosedDay(At("2024-07-16"), name));
        QCOMPARE(name, QStringLiteral("Neu"));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestRules)
#include "test_rules.moc"
