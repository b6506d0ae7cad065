// Which periods the save of a stored series tests: exactly those it writes
// active. A rewrite in place leaves its cancelled occurrences and those
// changed on their own as they are, so another customer may have booked
// their old slots; a rebuild writes every occurrence anew. Two stories from
// the desk, then random mixes of cancelled, moved and rebooked occurrences
// against a brute-force account of what the save writes.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <random>

#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "reservations/store/reservationsave.h"
#include "savefixture.h"

using vlt::G;
using vlt::Period;
using vlt::ReservationInput;
using vlt::SaveOutcome;

namespace {

using fixture::Exec;

constexpr int Customer = 5;
constexpr int OtherCustomer = 6;

double At(int year, int month, int day, int hour, int minute = 0)
{
    return vlt::MakeSerial(year, month, day, hour, minute, 0);
}

QString Text(double serial)
{
    const vlt::DateParts p = vlt::SplitSerial(serial);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
}

// A row of tbl_Reservations with its objects, written straight.
struct Row
{
    int id = 0;
    int client = Customer;
    double begin = 0;
    double end = 0;
    int parent = 0;
    int recurrency = 1;
    int repetitions = 0;
    bool modified = false;
    bool active = true;
    QList<int> objects{11};
};

void Store(const Row &r)
{
    Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListClient, "
                        "LastName, RepParentID, Recurrency, Repetitions, RepModified, Active) "
                        "VALUES (%1, %2, %3, %4, 'Old, Text', 'Old', %5, %6, %7, %8, %9)")
             .arg(r.id)
             .arg(r.client)
             .arg(vlt::db::SqlDate(r.begin), vlt::db::SqlDate(r.end))
             .arg(r.parent)
             .arg(r.recurrency)
             .arg(r.repetitions)
             .arg(r.modified ? 1 : 0)
             .arg(r.active ? 1 : 0));
    for (int object : r.objects)
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                 .arg(object)
                 .arg(r.id));
}

std::vector<Row> ReadRows()
{
    std::vector<Row> rows;
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations ORDER BY ReservationID"));
    for (; !rs->EOF_(); rs->MoveNext()) {
        Row r;
        r.id = int(rs->Field(QStringLiteral("ReservationID")).toInteger());
        r.client = int(rs->Field(QStringLiteral("ClientFX")).toInteger());
        r.begin = rs->Field(QStringLiteral("BeginDate")).toDate();
        r.end = rs->Field(QStringLiteral("EndDate")).toDate();
        r.parent = int(rs->Field(QStringLiteral("RepParentID")).toInteger());
        r.recurrency = int(rs->Field(QStringLiteral("Recurrency")).toInteger());
        r.repetitions = int(rs->Field(QStringLiteral("Repetitions")).toInteger());
        r.modified = rs->Field(QStringLiteral("RepModified")).toBool();
        r.active = rs->Field(QStringLiteral("Active")).toBool();
        r.objects.clear();
        auto ro = vlt::OpenRecordset(QStringLiteral("SELECT VenueObjectFX FROM tbl_ResvObjects WHERE ReservationFX=")
                                     + QString::number(r.id) + QStringLiteral(" ORDER BY VenueObjectFX"));
        for (; !ro->EOF_(); ro->MoveNext())
            r.objects << int(ro->Field(0).toInteger());
        rows.push_back(r);
    }
    return rows;
}

// "<id> <begin>-<end time> p<parent> m<modified> a<active>" of every row.
QStringList Dump()
{
    QStringList lines;
    for (const Row &r : ReadRows())
        lines << QStringLiteral("%1 %2-%3 p%4 m%5 a%6")
                     .arg(r.id)
                     .arg(Text(r.begin), Text(r.end).mid(11))
                     .arg(r.parent)
                     .arg(r.modified ? 1 : 0)
                     .arg(r.active ? 1 : 0);
    return lines;
}

// Half-open overlap on a shared object.
bool Overlaps(const Row &a, const Row &b)
{
    bool shared = false;
    for (int object : a.objects)
        shared = shared || b.objects.contains(object);
    return shared && a.begin < b.end && b.begin < a.end;
}

// The save of the series with that head as the editor sends it, persons
// changed; count changed makes it a rebuild, agreed to drop the occurrences
// changed on their own.
ReservationInput SeriesInput(int head, double begin, double end, int repetitions, bool rebuild)
{
    ReservationInput in;
    in.ReservationID = head;
    in.CustomerID = Customer;
    in.ObjectIDs = QStringLiteral("11");
    in.BeginDate = begin;
    in.EndDate = end;
    in.Persons = 6;
    in.State = 2;
    in.StateText = QStringLiteral("Bestätigt");
    in.Recurrency = 4;
    in.Repetitions = repetitions;
    in.RepetitionsChanged = rebuild;
    in.DropModifiedOccurrences = rebuild;
    in.LastName = QStringLiteral("Berg");
    in.ListClient = QStringLiteral("Berg, Anna");
    in.CustomerFields = {{QStringLiteral("LastName"), QStringLiteral("Berg")}};
    return in;
}

// The occurrence with that key saved on its own, from the editor opened for it alone.
ReservationInput AloneInput(int id, double begin, double end)
{
    ReservationInput in = SeriesInput(id, begin, end, 0, false);
    in.EditSerie = false;
    in.RepParentID = 20;
    in.Recurrency = 1;
    return in;
}

// Another customer's reservation on table 11, through the program's save.
SaveOutcome Book(double begin, double end)
{
    ReservationInput in = SeriesInput(0, begin, end, 0, false);
    in.Recurrency = 1;
    in.CustomerID = OtherCustomer;
    return vlt::SaveReservation(in).outcome;
}

// What the save of input writes active for the series: the rows of the
// series as the rewrite or the rebuild leaves them, worked out by hand.
std::vector<Row> WrittenActive(const ReservationInput &input, const std::vector<Row> &rows)
{
    std::vector<Row> written;
    Period period{input.BeginDate, input.EndDate};
    Row head;
    head.begin = period.begin;
    head.end = period.end;
    written.push_back(head);
    std::vector<Row> occurrences;
    for (const Row &r : rows)
        if (r.parent == input.ReservationID && r.id != input.ReservationID)
            occurrences.push_back(r);
    if (!input.RepetitionsChanged) {
        std::sort(occurrences.begin(), occurrences.end(), [](const Row &a, const Row &b) {
            return a.begin != b.begin ? a.begin < b.begin : a.id < b.id;
        });
        for (const Row &r : occurrences) {
            vlt::StepPeriod(input.Recurrency, period);
            if (!r.modified && r.active) {
                Row w = r;
                w.begin = period.begin;
                w.end = period.end;
                written.push_back(w);
            }
        }
        return written;
    }
    QList<double> cancelledDays;
    for (const Row &r : occurrences)
        if (!r.active)
            cancelledDays << vlt::DateOnly(r.begin);
    for (int k = 1; k <= input.Repetitions; ++k) {
        vlt::StepPeriod(input.Recurrency, period);
        if (cancelledDays.contains(vlt::DateOnly(period.begin)))
            continue;
        Row w;
        w.begin = period.begin;
        w.end = period.end;
        written.push_back(w);
    }
    return written;
}

// The earliest begin of another customer's active reservation that the first
// colliding written row meets; nullopt when none collides.
std::optional<double> FirstCollision(const std::vector<Row> &written, const std::vector<Row> &rows, int head)
{
    for (const Row &w : written) {
        std::optional<double> earliest;
        for (const Row &r : rows)
            if (r.active && r.id != head && r.parent != head && Overlaps(w, r))
                earliest = std::min(earliest.value_or(r.begin), r.begin);
        if (earliest)
            return earliest;
    }
    return std::nullopt;
}

} // namespace

class TestSeriesPeriods : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A weekly series 10:00-12:00 on table 11 from Monday 3 November 2025:
    // head 20 and the occurrences 21 to 20 + count.
    void StoreSeries(int count)
    {
        Store({20, Customer, At(2025, 11, 3, 10), At(2025, 11, 3, 12), 0, 4, count});
        for (int k = 1; k <= count; ++k)
            Store({20 + k, Customer, At(2025, 11, 3 + 7 * k, 10), At(2025, 11, 3 + 7 * k, 12), 20});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        savefixture::PrepareSetting();
    }

    void init()
    {
        fixture::CloseDatabase();
        const QString path = m_dir.filePath(QStringLiteral("series.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'Saal', 1)"));
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                            "Persons) VALUES (11, 1, 'Tisch 1', 1, 4)"));
        Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone) VALUES "
                            "(5, 1, 'Old', 'Text', '030'), (6, 1, 'Other', 'One', '040')"));
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    // The occurrence of 10 November is moved on its own to 14-16, then another
    // customer books 10 November 10-12. The series saves in place (its persons
    // changed) and leaves the moved occurrence where it is; a rebuild would
    // write 10 November 10-12 again and is refused.
    void movedAndRebooked()
    {
        StoreSeries(4);
        ReservationInput alone = AloneInput(21, At(2025, 11, 10, 14), At(2025, 11, 10, 16));
        QCOMPARE(vlt::SaveReservation(alone).outcome, SaveOutcome::Saved);
        QCOMPARE(Book(At(2025, 11, 10, 10), At(2025, 11, 10, 12)), SaveOutcome::Saved);
        const QStringList before = Dump();

        ReservationInput rebuild = SeriesInput(20, At(2025, 11, 3, 10), At(2025, 11, 3, 12), 5, true);
        const vlt::SaveResult refused = vlt::SaveReservation(rebuild);
        QCOMPARE(refused.outcome, SaveOutcome::NotFree);
        QCOMPARE(Text(refused.collidingBegin), QStringLiteral("2025-11-10 10:00"));
        QCOMPARE(Dump(), before);

        ReservationInput inPlace = SeriesInput(20, At(2025, 11, 3, 10), At(2025, 11, 3, 12), 4, false);
        const vlt::SaveResult saved = vlt::SaveReservation(inPlace);
        QCOMPARE(saved.error, QString());
        QCOMPARE(saved.outcome, SaveOutcome::Saved);
        QCOMPARE(Dump(), (QStringList{"20 2025-11-03 10:00-12:00 p0 m0 a1", "21 2025-11-10 14:00-16:00 p20 m1 a1",
                                      "22 2025-11-17 10:00-12:00 p20 m0 a1", "23 2025-11-24 10:00-12:00 p20 m0 a1",
                                      "24 2025-12-01 10:00-12:00 p20 m0 a1", "25 2025-11-10 10:00-12:00 p0 m0 a1"}));
        QCOMPARE(fixture::RowTexts(QStringLiteral("SELECT Persons FROM tbl_Reservations WHERE ReservationID IN "
                                              "(20, 22, 23, 24) AND Persons=6")).size(), 4);
    }

    // An occurrence saved on its own and then cancelled frees its slot;
    // another customer books it; the series still saves in place and the
    // occurrence stays cancelled. Saved again on its own it would be active
    // again on the booked slot: refused.
    void cancelledAfterItsOwnSave()
    {
        StoreSeries(3);
        ReservationInput alone = AloneInput(22, At(2025, 11, 17, 10), At(2025, 11, 17, 12));
        QCOMPARE(vlt::SaveReservation(alone).outcome, SaveOutcome::Saved);
        Exec(QStringLiteral("UPDATE tbl_Reservations SET Active=0 WHERE ReservationID=22"));
        QCOMPARE(Book(At(2025, 11, 17, 11), At(2025, 11, 17, 13)), SaveOutcome::Saved);

        ReservationInput inPlace = SeriesInput(20, At(2025, 11, 3, 10), At(2025, 11, 3, 12), 3, false);
        const vlt::SaveResult saved = vlt::SaveReservation(inPlace);
        QCOMPARE(saved.error, QString());
        QCOMPARE(saved.outcome, SaveOutcome::Saved);
        QVERIFY(Dump().contains(QStringLiteral("22 2025-11-17 10:00-12:00 p20 m1 a0")));

        const QStringList before = Dump();
        const vlt::SaveResult revived = vlt::SaveReservation(alone);
        QCOMPARE(revived.outcome, SaveOutcome::NotFree);
        QCOMPARE(Text(revived.collidingBegin), QStringLiteral("2025-11-17 11:00"));
        QCOMPARE(Dump(), before);
    }

    // Random series of cancelled, moved, moved-and-cancelled and untouched
    // occurrences, other customers' bookings in their old slots and beside
    // them, saved in place or rebuilt: the save is refused exactly when a row
    // it writes active collides (naming the first), and what it stores never
    // double-books.
    void randomMixes_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 60; ++seed)
            QTest::addRow("mix %d", seed) << seed;
    }

    void randomMixes()
    {
        QFETCH(int, seed);
        std::mt19937 rng{unsigned(seed)};
        const int count = 3 + int(rng() % 6);
        StoreSeries(count);
        int nextKey = 100;
        for (int k = 1; k <= count; ++k) {
            const int id = 20 + k;
            const double day = vlt::DateOnly(At(2025, 11, 3 + 7 * k, 0));
            const unsigned kind = rng() % 5;
            switch (kind) {
            case 0:   // cancelled
                Exec(QStringLiteral("UPDATE tbl_Reservations SET Active=0 WHERE ReservationID=%1").arg(id));
                break;
            case 1:   // moved to the afternoon on its own
            case 2: { // moved, then cancelled
                const int hour = 13 + int(rng() % 4);
                Exec(QStringLiteral("UPDATE tbl_Reservations SET RepModified=1, Active=%1, BeginDate=%2, "
                                    "EndDate=%3 WHERE ReservationID=%4")
                         .arg(kind == 1 ? 1 : 0)
                         .arg(vlt::db::SqlDate(day + hour / 24.0), vlt::db::SqlDate(day + (hour + 1) / 24.0))
                         .arg(id));
                break;
            }
            default:
                break;
            }
            // Another customer in the old slot, beside it or nowhere, stored
            // straight whatever it meets: as a second workstation or an older
            // program might have left it.
            switch (rng() % 4) {
            case 0:
                Store({nextKey++, OtherCustomer, day + 10.5 / 24, day + 11.5 / 24});
                break;
            case 1:
                Store({nextKey++, OtherCustomer, day + 12 / 24.0, day + 13 / 24.0});
                break;
            default:
                break;
            }
        }
        // Sometimes another tool deleted an occurrence: the rewrite in place
        // steps once per stored occurrence, whatever the count says.
        if (rng() % 4 == 0)
            Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(21 + int(rng() % count)));
        // Sometimes a row of another customer on another table meets the head.
        if (rng() % 3 == 0)
            Store({nextKey++, OtherCustomer, At(2025, 11, 3, 9), At(2025, 11, 3, 11), 0, 1, 0, false, true, {12}});
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                            "Persons) VALUES (12, 1, 'Tisch 2', 1, 4)"));

        const bool rebuild = rng() % 3 == 0;
        const ReservationInput input =
            SeriesInput(20, At(2025, 11, 3, 10), At(2025, 11, 3, 12), rebuild ? count + 1 : count, rebuild);
        const std::vector<Row> rows = ReadRows();
        const std::optional<double> collision = FirstCollision(WrittenActive(input, rows), rows, 20);
        const QStringList before = Dump();

        ReservationInput work = input;
        const vlt::SaveResult result = vlt::SaveReservation(work);
        if (collision) {
            QCOMPARE(result.outcome, SaveOutcome::NotFree);
            QCOMPARE(Text(result.collidingBegin), Text(*collision));
            QCOMPARE(Dump(), before);
            return;
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(result.outcome, SaveOutcome::Saved);
        // No active row of the series meets an active row of another
        // customer (those moved on their own lie in the afternoon, where no
        // other customer is).
        const std::vector<Row> after = ReadRows();
        const int head = work.ReservationID;
        for (const Row &mine : after)
            for (const Row &theirs : after)
                QVERIFY2(!(mine.active && (mine.id == head || mine.parent == head) && theirs.active
                           && theirs.client == OtherCustomer && Overlaps(mine, theirs)),
                         qPrintable(QStringLiteral("%1 meets %2").arg(mine.id).arg(theirs.id)));
    }
};

QTEST_GUILESS_MAIN(TestSeriesPeriods)
#include "test_seriesperiods.moc"
