// The reservation page on a file of many reservations reads only the rows
// near its window: every statement it runs while it starts, is shown and
// lists a window or another venue is watched through the database layer's
// statement reports, and none may walk the reservations.

#include "commandfixture.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "reservations/reservationlist.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;
using commands::Exec;

namespace {

constexpr int kReservations = 30000;
constexpr int kPerDay = 30;
const double FirstDay = MakeSerial(2022, 1, 3);
// In the middle of the data: rows lie on both sides of every window.
const double Day = FirstDay + kReservations / kPerDay / 2;

// A statement that reads more than this many steps walks the reservations:
// one step per reservation of the file, where a window's rows take a few
// hundred steps each for a day's thirty reservations.
constexpr qint64 kMostSteps = kReservations;
constexpr qint64 kMostRows = 200;

frm_Reservations &Page()
{
    return forms::Get<frm_Reservations>();
}

// The statements that read too much, each with what it did.
QStringList TooMuch(const QList<db::Connection::StatementReport> &reports)
{
    QStringList found;
    for (const auto &r : reports)
        if (r.steps > kMostSteps || r.rowsReturned > kMostRows)
            found << QStringLiteral("%1 steps, %2 rows: %3").arg(r.steps).arg(r.rowsReturned).arg(r.sql);
    return found;
}

} // namespace

class TestReservationPageReads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<db::Connection::StatementReport> m_reports;

    void Watch()
    {
        m_reports.clear();
        G().DbConnection->SetStatementObserver(
            [this](const db::Connection::StatementReport &report) { m_reports << report; });
    }

    void StopWatching() { G().DbConnection->SetStatementObserver({}); }

    // The reports that read reservations.
    int ReservationQueries() const
    {
        int n = 0;
        for (const auto &r : m_reports)
            n += r.sql.contains(QLatin1String("qry_Reservations")) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(commands::PrepareListPage(m_dir.filePath(QStringLiteral("data.mdb"))));
        // Thirty reservations a day, from 08:00 on in steps of half an hour,
        // two hours each, on the three objects in turn.
        Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListClient, LastName, "
                            "Persons, ListPersons, Active) "
                            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "SELECT i + 1, %2 + i / %3 + (8 + (i % %3) / 2.0) / 24, "
                            "%2 + i / %3 + (10 + (i % %3) / 2.0) / 24, 'Gast ' || i, 'Gast', 4, 4, 1 FROM n")
                 .arg(kReservations - 1)
                 .arg(FirstDay, 0, 'f', 0)
                 .arg(kPerDay));
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) "
                            "SELECT CASE ReservationID % 3 WHEN 0 THEN 1 WHEN 1 THEN 2 ELSE 9 END, ReservationID "
                            "FROM tbl_Reservations"));
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 1.0;
        G().SelectedDate = Day;
        G().CurrentVenueID = 1;
        G().CurrentVenueText = QStringLiteral("Saal");
    }

    void cleanupTestCase()
    {
        StopWatching();
        forms::Unload<frm_Reservations>();
        fixture::CloseDatabase();
    }

    // The watch itself: the whole list of the reservations is caught.
    void wholeTableIsCaught()
    {
        Watch();
        const auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM qry_Reservations ORDER BY BeginDate"));
        StopWatching();
        QVERIFY(!rs->EOF_());
        QCOMPARE(TooMuch(m_reports).size(), 1);
    }

    // Made, loaded and shown: its statements read only the rows of its window.
    void startAndShow()
    {
        Watch();
        frm_Reservations &page = Page();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        StopWatching();
        QVERIFY2(ReservationQueries() > 0, "the page lists its window");
        QCOMPARE(TooMuch(m_reports), QStringList());
    }

    // Each listing afterwards: another window, another venue, all venues,
    // the list's own requery.
    void listings_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("the venue, midday") << 1 << 11.0 << 13.0;
        QTest::newRow("another venue, evening") << 2 << 18.0 << 22.0;
        QTest::newRow("all venues, whole day") << 0 << 0.0 << 24.0;
    }

    void listings()
    {
        QFETCH(int, venue);
        QFETCH(double, from);
        QFETCH(double, to);
        Page().show();
        Watch();
        G().CurrentVenueID = venue;
        Page().ShowTimeBar(from, to);
        Page().SetTimeFilter();
        Page().kvl_Reservations->Requery();
        QCoreApplication::processEvents();
        StopWatching();
        QVERIFY2(ReservationQueries() > 0, "the page lists its window");
        QCOMPARE(TooMuch(m_reports), QStringList());
    }
};

QTEST_MAIN(TestReservationPageReads)
#include "test_reservationpagereads.moc"
