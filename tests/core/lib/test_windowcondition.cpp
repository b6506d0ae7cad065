// The window condition: its bounds on the working date, what it selects, and
// the index bound that must never change what the condition selects nor read
// rows beyond the reach of the reservations.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/globals.h"
#include "core/lib/windowcondition.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "schemafixture.h"

using namespace vlt;

namespace {

double Time(int hour, int minute = 0)
{
    return MakeSerial(1899, 12, 30, hour, minute);
}

QString Text(double serial)
{
    const DateParts p = SplitSerial(serial);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

// The keys of the reservations the condition selects, in key order.
QList<int> Selected(const QString &condition)
{
    QList<int> keys;
    auto rs = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT ReservationID FROM tbl_Reservations WHERE") + condition
        + QStringLiteral(" ORDER BY ReservationID"));
    for (; !rs->EOF_(); rs->MoveNext())
        keys << int(rs->Field(0).toDouble());
    return keys;
}

} // namespace

class TestWindowCondition : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cleanupTestCase() { fixture::CloseDatabase(); }

    void bounds_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("to24");
        QTest::addColumn<QString>("expectedFrom");
        QTest::addColumn<QString>("expectedTo");
        QTest::newRow("a morning") << MakeSerial(2024, 3, 4) << Time(10) << Time(11, 30) << false
                                   << "2024-03-04 10:00:00" << "2024-03-04 11:30:00";
        QTest::newRow("to midnight, whatever the end holds")
            << MakeSerial(2024, 3, 31) << Time(22) << Time(7) << true << "2024-03-31 22:00:00" << "2024-04-01 00:00:00";
        QTest::newRow("the year's last day") << MakeSerial(2024, 12, 31) << Time(0) << 0.0 << true
                                             << "2024-12-31 00:00:00" << "2025-01-01 00:00:00";
        QTest::newRow("date parts of the times and the date's time ignored")
            << MakeSerial(2024, 3, 4, 15, 45) << MakeSerial(2001, 1, 1, 8) << MakeSerial(2001, 1, 1, 9) << false
            << "2024-03-04 08:00:00" << "2024-03-04 09:00:00";
    }

    void bounds()
    {
        QFETCH(double, date);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, to24);
        QFETCH(QString, expectedFrom);
        QFETCH(QString, expectedTo);
        const TimeWindow w = WindowBounds(date, from, to, to24);
        QCOMPARE(Text(w.from), expectedFrom);
        QCOMPARE(Text(w.to), expectedTo);
    }

    // A window given end first is the same window.
    void endFirst()
    {
        const TimeWindow w{MakeSerial(2024, 3, 4, 10), MakeSerial(2024, 3, 4, 11)};
        QCOMPARE(WindowIndexBound(TimeWindow{w.to, w.from}), WindowIndexBound(w));
    }

    // Reservations with every kind of begin and end around a day, Nulls and
    // ends before their begins included: for each window the condition with
    // the index bound selects exactly what the condition alone selects, and
    // the condition alone is the overlap rule.
    void indexBoundChangesNothing_data()
    {
        QTest::addColumn<int>("fromMinutes");
        QTest::addColumn<int>("toMinutes");
        QTest::newRow("an hour") << 10 * 60 << 11 * 60;
        QTest::newRow("to the next midnight") << 22 * 60 << 24 * 60;
        QTest::newRow("no length") << 11 * 60 << 11 * 60;
        QTest::newRow("end before start") << 12 * 60 << 9 * 60;
        QTest::newRow("the whole day") << 0 << 24 * 60;
    }

    void indexBoundChangesNothing()
    {
        QFETCH(int, fromMinutes);
        QFETCH(int, toMinutes);
        const double day = MakeSerial(2024, 3, 4);
        if (!G().DbConnection) {
            QVERIFY(m_dir.isValid());
            const QString path = m_dir.filePath(QStringLiteral("window.mdb"));
            QVERIFY(fixture::MakeDatabase(path));
            fixture::UseDatabase(path);
            // Begins and ends on a half-hour grid from 08:00 the day before to
            // 04:00 the day after, or none; every third cancelled.
            QList<double> points{-1.0};
            for (int m = -16 * 60; m <= 28 * 60; m += 30)
                points << day + m / 1440.0;
            // Lengths of days, either way round, reaching into the day.
            const QList<std::pair<double, double>> longOnes{
                {day - 3.0, day + 0.45}, {day + 0.45, day + 5.0}, {day + 4.0, day + 0.45},
                {day + 0.45, day - 6.0}, {day - 9.0, day + 9.0}, {day - 9.0, day - 8.5}};
            int id = 0;
            db::TransactionScope scope(*G().DbConnection);
            // Far from every window and its reach: 200001 begins after the
            // day's end plus the longest end-before-begin, 200002 weeks after
            // it, 200003 before the day less the longest reservation.
            const QList<std::pair<int, double>> far{{200001, day + 7.6}, {200002, day + 20.0}, {200003, day - 19.5}};
            for (const auto &[key, b] : far)
                G().DbConnection->Execute(
                    QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
                                   "VALUES (%1, %2, %3, 1)")
                        .arg(key)
                        .arg(db::SqlDate(b), db::SqlDate(b + 0.1)));
            for (const auto &[b, e] : longOnes)
                G().DbConnection->Execute(
                    QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
                                   "VALUES (%1, %2, %3, 1)")
                        .arg(100000 + ++id)
                        .arg(db::SqlDate(b), db::SqlDate(e)));
            for (double b : points)
                for (double e : points) {
                    ++id;
                    G().DbConnection->Execute(
                        QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
                                       "VALUES (%1, %2, %3, %4)")
                            .arg(id)
                            .arg(b < 0 ? QStringLiteral("Null") : db::SqlDate(b),
                                 e < 0 ? QStringLiteral("Null") : db::SqlDate(e))
                            .arg(id % 3 == 0 ? 0 : 1));
                }
            scope.Commit();
        }

        const TimeWindow w{day + fromMinutes / 1440.0, day + toMinutes / 1440.0};
        const QList<int> plain = Selected(WindowCondition(w));
        QVERIFY(!plain.isEmpty());
        QCOMPARE(Selected(WindowCondition(w) + QStringLiteral("AND") + WindowIndexBound(w)), plain);
        // The bound alone bounds: rows beyond the reach on either side are
        // never read.
        const QList<int> bounded = Selected(WindowIndexBound(w));
        for (int key : {200001, 200002, 200003})
            QVERIFY2(!bounded.contains(key), qPrintable(QString::number(key)));
        // Loose bounds of two periods keep the rows of each.
        const TimeWindow shifted{w.from + 0.1, w.to + 0.1};
        const QList<int> loose = Selected(OverlapAlternatives(std::min(w.from, shifted.from),
                                                              std::max(w.from, shifted.from),
                                                              std::min(w.to, shifted.to), std::max(w.to, shifted.to)));
        for (const TimeWindow &p : {w, shifted})
            for (int key : Selected(OverlapAlternatives(p)))
                QVERIFY2(loose.contains(key), qPrintable(QString::number(key)));
        // Well-formed active reservations: exactly the half-open overlap
        // (for a window of no length, those that enclose its moment).
        const QString wellFormed = QStringLiteral(" Active<>0 AND BeginDate < EndDate AND ");
        const QString rule = w.from < w.to ? QStringLiteral("BeginDate < %2 AND EndDate > %1")
                                           : QStringLiteral("BeginDate <= %1 AND EndDate >= %1");
        if (w.from <= w.to)
            QCOMPARE(Selected(WindowCondition(w) + QStringLiteral("AND BeginDate < EndDate")),
                     Selected(wellFormed + rule.arg(db::SqlDate(w.from), db::SqlDate(w.to))));
    }
};

QTEST_MAIN(TestWindowCondition)
#include "test_windowcondition.moc"
