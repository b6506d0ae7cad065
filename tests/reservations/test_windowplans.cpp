// The plans of the date-window queries (availability, reservation list, list
// printout, free-period test) over a database of many reservations: each
// reads the reservations through a date index bounded on both sides, never
// by a scan of the reservations or of their objects.

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "core/lib/schemafixture.h"
#include "core/lib/windowcondition.h"
#include "output/documents/listprintout.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "reservations/availability.h"
#include "reservations/reservationlist.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace vlt;

namespace {

const double Day = MakeSerial(2024, 3, 4);

// The plan's lines, as "EXPLAIN QUERY PLAN" gives them.
QStringList Plan(const QString &sql)
{
    QStringList lines;
    auto rs = G().DbConnection->OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (; !rs->EOF_(); rs->MoveNext())
        lines << rs->Field(3).toText();
    return lines;
}

// What in the plan reads reservations or their objects without a bound on
// both sides; empty when nothing does.
QStringList Unbounded(const QStringList &plan)
{
    static const QRegularExpression reservations(
        QStringLiteral("^(SCAN|SEARCH) (tbl_Reservations|r|tbl_ResvObjects|o)\\b"));
    QStringList faults;
    for (const QString &line : plan) {
        if (!reservations.match(line).hasMatch())
            continue;
        if (line.startsWith(QLatin1String("SCAN"))) {
            faults << line;
            continue;
        }
        // A date range needs both ends; a key or Null lookup is one row.
        for (const QLatin1String column : {QLatin1String("BeginDate"), QLatin1String("EndDate")}) {
            const bool ranged = line.contains(column + QLatin1Char('>')) || line.contains(column + QLatin1Char('<'));
            const bool both = line.contains(column + QLatin1Char('>')) && line.contains(column + QLatin1Char('<'));
            if (ranged && !both)
                faults << line;
        }
        // An object's reservations by the object alone are its whole history.
        if (line.contains(QLatin1String("(VenueObjectFX=?)")))
            faults << line;
    }
    return faults;
}

} // namespace

class TestWindowPlans : public QObject
{
    Q_OBJECT

    fixture::TempDatabase m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.IsOpen());
        // 40,000 reservations of 1 to 6 hours over 1,000 days on 50 objects
        // of venue 1, some of them over several days, every 20th cancelled.
        QVERIFY(m_db.Run(
            "BEGIN;"
            "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 1);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
            "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, Sort) "
            "SELECT i, 1, 'Tisch ' || i, i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, Active) "
            "SELECT i, 45000 + i / 40 + 0.33, 45000 + i / 40 + 0.33 + (i % 6 + 1) / 24.0 "
            "+ CASE WHEN i % 997 = 0 THEN 3 ELSE 0 END, i % 20 <> 0 FROM n;"
            "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) "
            "SELECT ReservationID % 50 + 1, ReservationID FROM tbl_Reservations;"
            "COMMIT;"));
        QVERIFY(G().DbConnection->OpenRecordset(QStringLiteral("SELECT ") + ForwardReachSql())->Field(0).toDouble()
                > 3.0);
    }

    void plans_data()
    {
        QTest::addColumn<QString>("sql");
        const TimeWindow window{Day + 10 / 24.0, Day + 12 / 24.0};
        const TimeWindow day{Day, Day + 1};
        QTest::newRow("availability, every object") << TakenObjectsSql(window, 0);
        QTest::newRow("availability, one object") << TakenObjectsSql(window, 7);
        QTest::newRow("availability, the card's reservation") << TakingReservationSql(7, window);
        for (int venue : {0, 1}) {
            const ReservationListQuery list = ReservationListWindow(day, venue);
            QTest::addRow("reservation list, venue %d", venue)
                << list.select + QStringLiteral(" WHERE ") + list.condition + QStringLiteral(" ORDER BY BeginDate");
            QTest::addRow("list printout, venue %d", venue) << docs::PeriodKeysSql(day.from, day.to, venue);
        }
        std::vector<NumberedPeriod> weeks;
        for (int w = 0; w < 53; ++w)
            weeks.push_back({w, {Day + 7 * w + 10 / 24.0, Day + 7 * w + 12 / 24.0}});
        QTest::newRow("free-period test, a year of weeks on 5 objects")
            << PeriodProbeSql(0, QStringLiteral("3,4,5,6,7"), weeks).sql;
        QTest::newRow("free-period test, an edited reservation")
            << PeriodProbeSql(120, QStringLiteral("7"), {weeks.front()}).sql;
    }

    void plans()
    {
        QFETCH(QString, sql);
        // The plan is that of the statement the layer prepares: its dates and
        // bounds bound as values (lifted, or marks of its own), so every day
        // shares it.
        QVERIFY(!db::TranslateSql(sql).lifted.empty() || sql.contains(QLatin1String("(?, ?, ?)")));
        QVERIFY(!db::TranslateSql(sql).sql.contains("CDate("));
        const QStringList plan = Plan(sql);
        QVERIFY(!plan.isEmpty());
        const QStringList faults = Unbounded(plan);
        QVERIFY2(faults.isEmpty(), qPrintable(plan.join(QLatin1Char('\n'))));
        // The reservations are found by their begin.
        QVERIFY2(plan.join(QLatin1Char('\n')).contains(QLatin1String("ix_Reservations_BeginDate (BeginDate>? AND BeginDate<?)")),
                 qPrintable(plan.join(QLatin1Char('\n'))));
        // The period test takes each period's reservations in date order from
        // the index and stops at the first that collides: nothing to sort.
        if (sql.contains(QLatin1String("p.column2")))
            QVERIFY2(!plan.join(QLatin1Char('\n')).contains(QLatin1String("TEMP B-TREE")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        // The longest length is one lookup in its index, not a pass.
        if (sql.contains(QLatin1String("Max(EndDate-BeginDate)")))
            QVERIFY2(plan.join(QLatin1Char('\n')).contains(QLatin1String("ix_Reservations_Length")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
    }

    // A new day, window or series asks the statement prepared for the last
    // one again, with other values: the database never parses or plans it anew.
    void nextDayReusesStatement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("availability") << 0;
        QTest::newRow("the card's reservation") << 1;
        QTest::newRow("reservation list") << 2;
        QTest::newRow("free-period test of a series") << 3;
    }

    void nextDayReusesStatement()
    {
        QFETCH(int, kind);
        // The text and, for a text with marks of its own, their values.
        const auto sqlOf = [kind](double day) -> PeriodProbe {
            const TimeWindow window{day + 10 / 24.0, day + 12 / 24.0};
            std::vector<NumberedPeriod> weeks;
            for (int w = 0; w < 52; ++w)
                weeks.push_back({w, {day + 7 * w + 10 / 24.0, day + 7 * w + 11 / 24.0}});
            switch (kind) {
            case 0:
                return {TakenObjectsSql(window, 0), {}};
            case 1:
                return {TakingReservationSql(7, window), {}};
            case 2: {
                const ReservationListQuery list = ReservationListWindow(window, 1);
                return {list.select + QStringLiteral(" WHERE ") + list.condition, {}};
            }
            default:
                return PeriodProbeSql(0, QStringLiteral("3,4,5"), weeks);
            }
        };
        std::vector<db::Connection::StatementReport> reports;
        // The window's own statement (not the layer's look-up of a view's columns).
        G().DbConnection->SetStatementObserver([&reports](const db::Connection::StatementReport &r) {
            if (r.sql.contains(QLatin1String("BeginDate")))
                reports.push_back(r);
        });
        std::vector<qint64> rows;
        for (int d = 0; d < 3; ++d) {
            const PeriodProbe query = sqlOf(Day + 101 * d);
            // The program's text, or its values, differ from day to day.
            if (d > 0)
                QVERIFY(query.sql != sqlOf(Day).sql || query.values != sqlOf(Day).values);
            reports.clear();
            if (query.values.empty())
                G().DbConnection->OpenRecordset(query.sql);
            else
                G().DbConnection->OpenRecordset(query.sql, query.values);
            QCOMPARE(reports.size(), size_t(1));
            // Prepared for the first day, then run again for each new one.
            QCOMPARE(reports.front().runs, qint64(d + 1));
            rows.push_back(reports.front().rowsReturned);
        }
        G().DbConnection->SetStatementObserver({});
        // Each day read its own rows.
        QVERIFY(rows[0] > 0 || rows[1] > 0 || rows[2] > 0);
    }

    // Once an early period of a series collides, the test reads nothing more:
    // a year of weeks costs what its first week costs, while a free year
    // reads every week.
    void periodTestStopsAtTheFirstCollision()
    {
        // Reservation 20001 (object 2, day 500) collides with the first week.
        auto rs = G().DbConnection->OpenRecordset(
            QStringLiteral("SELECT BeginDate, EndDate FROM tbl_Reservations WHERE ReservationID=20001"));
        const double begin = rs->Field(0).toDouble();
        const double end = rs->Field(1).toDouble();
        qint64 steps = 0;
        G().DbConnection->SetStatementObserver([&steps](const db::Connection::StatementReport &r) {
            if (r.sql.contains(QLatin1String("p.column2")))
                steps += r.steps;
        });
        const auto stepsOf = [&](double from, double to, int repetitions) {
            steps = 0;
            const PeriodCheck check = IsPeriodFree(0, QStringLiteral("2"), from, to, 4, repetitions);
            return std::pair{check.state == PeriodState::Taken, steps};
        };
        const auto [firstTaken, first] = stepsOf(begin, end, 0);
        const auto [yearTaken, year] = stepsOf(begin, end, 52);
        // Nothing begins before 07:55.
        const double night = std::floor(begin) + 2 / 24.0;
        const auto [freeTaken, freeYear] = stepsOf(night, night + 1 / 24.0, 52);
        G().DbConnection->SetStatementObserver({});
        QVERIFY(firstTaken && yearTaken && !freeTaken);
        // The weeks after the first only as values the statement holds.
        QVERIFY2(year - first < 20 * 52, qPrintable(QStringLiteral("%1 and %2 steps").arg(first).arg(year)));
        QVERIFY2(freeYear > 5 * year, qPrintable(QStringLiteral("%1 and %2 steps").arg(year).arg(freeYear)));
    }

    // The auto-delete at shutdown reads the reservations before its cut-off
    // by a date index, never every single reservation by its series key.
    void autoDeletePlans()
    {
        for (const QString &statement : AutoDeleteStatements(Day)) {
            const QStringList plan = Plan(statement);
            QCOMPARE(plan.size(), 1);
            QVERIFY2(plan.first().contains(QRegularExpression(QStringLiteral(
                         "^SEARCH tbl_Reservations USING INDEX ix_Reservations_(BeginDate|EndDate) "))),
                     qPrintable(plan.first()));
        }
    }

    // The check itself: the plans it must refuse.
    void unboundedPlansAreFound_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a scan") << QStringLiteral("SELECT * FROM tbl_Reservations WHERE Active<>0");
        QTest::newRow("a bound from below only")
            << QStringLiteral("SELECT * FROM tbl_Reservations WHERE BeginDate > 45100");
        QTest::newRow("an object's history")
            << QStringLiteral("SELECT * FROM qry_Availability WHERE VenueObjectFX=7 AND EndDate > 45100");
    }

    void unboundedPlansAreFound()
    {
        QFETCH(QString, sql);
        QVERIFY2(!Unbounded(Plan(sql)).isEmpty(), qPrintable(Plan(sql).join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWindowPlans)
#include "test_windowplans.moc"
