// Saving a reservation series among many: a new weekly series of 52
// occurrences on 3 objects, stored with its customer, display columns and
// objects, the period test included, in a database of 1,000,000 reservations
// on 200 objects over ten years; then the same series rewritten in place.
// Each new series is removed again (not timed) so every run saves into the
// same free slot.
//
//   bench_save [reservations] [objects]     (defaults 1000000 and 200)

#include "bench/core/benchdb.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "reservations/store/reservationsave.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char *what, const std::vector<double> &ms)
{
    const benchdb::Spread s = benchdb::SpreadOf(ms);
    std::printf("    %-38s median %7.1f ms   mean %7.1f ms   p95 %7.1f ms   max %7.1f ms\n", what, s.median, s.mean,
                s.p95, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int objects = argc > 2 ? std::max(3, std::atoi(argv[2])) : 200;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, objects);
    benchdb::AddVenue(path, objects);
    std::printf("Reservation save: %d reservations on %d objects over %d days, built in %.1f s\n", reservations,
                objects, benchdb::Days, benchdb::MsSince(t0) / 1000.0);

    vlt::VLocale::Pin(QStringLiteral("de_DE"));
    vlt::GlobalState &g = vlt::G();
    g.DbConnection = vlt::db::Connection::Open(path);
    g.CurrentUserName = QStringLiteral("Bench");
    g.DbConnection->Execute(QStringLiteral(
        "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, Phone) VALUES (1, 2, 'Berg', '030')"));

    // A weekly series over the last year of the data, 06:00 to 07:00, when
    // the stored reservations (from 08:00) leave the objects free.
    const double firstDay = benchdb::FirstDay + benchdb::Days - 380;
    vlt::ReservationInput series;
    series.CustomerID = 1;
    series.ObjectIDs = QStringLiteral("17,42,133");
    series.BeginDate = benchdb::AtHour(firstDay, 6);
    series.EndDate = benchdb::AtHour(firstDay, 7);
    series.Persons = 8;
    series.State = 2;
    series.StateText = QStringLiteral("Bestätigt");
    series.Recurrency = 4;
    series.Repetitions = 52;   // 53 rows: the first reservation and 52 occurrences
    series.LastName = QStringLiteral("Berg");
    series.ListClient = QStringLiteral("Berg, Anna");
    series.CustomerFields = {{QStringLiteral("SalutationFX"), 2},
                             {QStringLiteral("LastName"), QStringLiteral("Berg")},
                             {QStringLiteral("Phone"), QStringLiteral("030")}};
    series.Prefs[2] = true;

    const int runs = 20;
    std::vector<double> added;
    std::vector<double> rewritten;
    for (int i = 0; i < runs + 2; ++i) {
        vlt::ReservationInput input = series;
        t0 = Clock::now();
        const vlt::SaveResult first = vlt::SaveReservation(input);
        const double addMs = benchdb::MsSince(t0);
        // The whole series again, an hour earlier, interval and count kept.
        input.BeginDate -= 1.0 / 24;
        input.EndDate -= 1.0 / 24;
        t0 = Clock::now();
        const vlt::SaveResult again = vlt::SaveReservation(input);
        const double rewriteMs = benchdb::MsSince(t0);
        if (first.outcome != vlt::SaveOutcome::Saved || again.outcome != vlt::SaveOutcome::Saved) {
            std::fprintf(stderr, "the save failed: %s\n", qPrintable(first.error + again.error));
            return 1;
        }
        if (i >= 2) {   // two warm-up runs
            added.push_back(addMs);
            rewritten.push_back(rewriteMs);
        }
        const QString key = QString::number(input.ReservationID);
        vlt::db::TransactionScope scope(*g.DbConnection);
        g.DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX>=") + key);
        g.DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID>=") + key);
    }

    // Its share: the period test alone over the same 53 periods.
    std::vector<double> tested;
    for (int i = 0; i < runs; ++i) {
        t0 = Clock::now();
        const vlt::PeriodCheck check = vlt::IsPeriodFree(0, series.ObjectIDs, series.BeginDate, series.EndDate,
                                                         series.Recurrency, series.Repetitions);
        tested.push_back(benchdb::MsSince(t0));
        if (check.state != vlt::PeriodState::Free) {
            std::fprintf(stderr, "the period is not free\n");
            return 1;
        }
    }

    std::printf("  a weekly series of 52 occurrences on 3 objects, %d runs after 2 warm-up runs:\n", runs);
    Report("new series (test and 53 rows written)", added);
    Report("whole series rewritten in place", rewritten);
    Report("of it the period test alone", tested);
    const bool met = benchdb::SpreadOf(added).median < 200.0;
    std::printf("  target: a new series under 200 ms (median): %s\n", met ? "met" : "missed");

    g.DbConnection->Close();
    g.DbConnection.reset();
    return 0;
}
