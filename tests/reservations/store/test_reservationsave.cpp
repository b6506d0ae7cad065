// The reservation save over a fixture database: every way a stored series is
// changed, the display columns, the customer row, and that a refused or
// failed save changes nothing, also with two workstations saving at once.
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <barrier>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "reservations/store/reservationsave.h"
#include "savefixture.h"
#include "core/lib/recordbinding.h"

using vlt::G;
using vlt::ReservationInput;
using vlt::SaveOutcome;

// Registers ReservationInput with Qt's meta-type system so it can serve as a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(vlt::ReservationInput)

namespace {

using fixture::Exec;

// "2025-06-02 10:00" as a serial.
double At(const QString &text)
{
    // The text must match "yyyy-MM-dd HH:mm" exactly, so seconds cannot be given. Q_ASSERT checks
    // this only in debug builds; in a release build an unreadable text yields an invalid date and
    // its zero-valued parts.
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    Q_ASSERT(t.isValid());
    // Only year, month, day, hour and minute reach the serial, so two texts naming the same minute
    // give equal serials that can be compared with ==.
    return vlt::MakeSerial(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute());
}

// Turns a serial back into the "yyyy-MM-dd HH:mm" shape At reads. Dates read from the database can
// then be compared as text, and the expected values in the data rows stay readable.
QString Text(double serial)
{
    // Splits the serial back into calendar parts. Only the minute precision that At feeds in is
    // shown.
    const vlt::DateParts p = vlt::SplitSerial(serial);
    // Zero padding gives every result the same 16 characters. Dump and seriesDates rely on this
    // when they cut the time off an end text with mid(11).
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
}

// A stored reservation of the fixture, with the texts a save would replace.
struct Stored
{
    // The key is written as given, so the fixture's keys are fixed and the expected dumps can name
    // them.
    int id;
    // Comma-separated object keys; Store writes one object row per entry.
    QString objects;
    // Begin and end are in the text form At reads.
    QString begin;
    QString end;
    // 0 for a single reservation or the head of a series; otherwise the key of the head this row
    // belongs to.
    int repParent = 0;
    // 1 is the value every single and every occurrence of the fixture carries. Only the head of
    // series 20 stores an interval (4, which the expected texts show as weekly).
    int recurrency = 1;
    // The number of further occurrences; a head with 3 has four rows in all.
    int repetitions = 0;
    // Set on an occurrence that was saved on its own. The tests expect a whole-series save in
    // place to leave such a row untouched.
    int repModified = 0;
    // 0 marks a cancelled occurrence.
    int active = 1;
};

// Writes one fixture reservation directly through SQL, bypassing the save under test.
void Store(const Stored &r)
{
    // Every fixture row gets customer 5, the list texts "Old, Text" and "Old", and MutUser
    // "Earlier". WrittenRows tells rows the save did not touch by the "Old, Text" marker. %9
    // appears twice, so Created and MutDate both get the same fixed earlier date, which
    // createdDates expects to survive an in-place save. The two-argument arg fills %2 and %3 in
    // one call.
    Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListClient, "
                        "LastName, RepParentID, Recurrency, Repetitions, RepModified, Active, Created, MutDate, "
                        "MutUser) VALUES (%1, 5, %2, %3, 'Old, Text', 'Old', %4, %5, %6, %7, %8, %9, %9, 'Earlier')")
             .arg(r.id)
             .arg(vlt::db::SqlDate(At(r.begin)), vlt::db::SqlDate(At(r.end)))
             .arg(r.repParent)
             .arg(r.recurrency)
             .arg(r.repetitions)
             .arg(r.repModified)
             .arg(r.active)
             .arg(vlt::db::SqlDate(At(QStringLiteral("2020-01-01 00:00")))));
    // One object row is written per listed key, in the listed order. Dump orders object rows by
    // ResvObjectID, so this order is the one it shows. An empty objects text would give a single
    // empty entry and an invalid insert.
    for (const QString &object : r.objects.split(QLatin1Char(',')))
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                 .arg(object)
                 .arg(r.id));
}

// The fixture's reservations: a single one (7) and a weekly series (20) of
// three occurrences, the second saved on its own and moved, the third
// cancelled.
void StoreReservations()
{
    // Reservation 7 is a single booking on table 12, the day after the series head.
    // collisionChangesNothing and the workstation cases aim at it.
    Store({7, "12", "2025-06-03 10:00", "2025-06-03 12:00"});
    // The head of series 20 has a weekly interval (4) and three repetitions, so it owns the
    // occurrences 21 to 23 one week apart.
    Store({20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 0, 4, 3});
    // An ordinary occurrence that keeps the head's time; a whole-series save in place rewrites it.
    Store({21, "11", "2025-06-09 10:00", "2025-06-09 12:00", 20});
    // This occurrence was saved alone: it is moved to 14:00-15:00 and has RepModified 1. The
    // expected dumps show it unchanged after whole-series saves in place.
    Store({22, "11", "2025-06-16 14:00", "2025-06-16 15:00", 20, 1, 0, 1});
    // Cancelled (Active 0). The cases expect it to stay cancelled when the series is rewritten or
    // rebuilt, unless it is saved on its own.
    Store({23, "11", "2025-06-23 10:00", "2025-06-23 12:00", 20, 1, 0, 0, 0});
}

// Every reservation as one line: key, period, series columns, objects in
// the order they were stored.
QStringList Dump()
{
    // Lines are compared as a whole list, so the order of reservations and of their objects
    // matters.
    QStringList lines;
    // Rows are ordered by key, so newly added rows appear after the fixture's keys 7 and 20 to 23.
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations ORDER BY ReservationID"));
    // A second recordset is opened per reservation, one query for each row.
    for (; !rs->EOF_(); rs->MoveNext()) {
        const int id = int(rs->Field(QStringLiteral("ReservationID")).toInteger());
        QStringList objects;
        // Objects come out in the order their rows were added, not sorted. A save that keeps
        // "13,12" in that order therefore shows [13,12].
        auto ro = vlt::OpenRecordset(QStringLiteral("SELECT VenueObjectFX FROM tbl_ResvObjects WHERE ReservationFX=")
                                     + QString::number(id) + QStringLiteral(" ORDER BY ResvObjectID"));
        for (; !ro->EOF_(); ro->MoveNext())
            objects << ro->Field(0).toText();
        // Example line: "20 2025-06-02 10:00-12:00 p0 r4 n3 m0 a1 [11]". mid(11) drops the
        // "yyyy-MM-dd " part of the end, so an end on the next day shows only its time, as in
        // "22:00-02:00".
        lines << QStringLiteral("%1 %2-%3 p%4 r%5 n%6 m%7 a%8 [%9]")
                     .arg(id)
                     .arg(Text(rs->Field(QStringLiteral("BeginDate")).toDate()),
                          Text(rs->Field(QStringLiteral("EndDate")).toDate()).mid(11))
                     .arg(rs->Field(QStringLiteral("RepParentID")).toInteger())
                     .arg(rs->Field(QStringLiteral("Recurrency")).toInteger())
                     .arg(rs->Field(QStringLiteral("Repetitions")).toInteger())
                     .arg(rs->Field(QStringLiteral("RepModified")).toBool() ? 1 : 0)
                     .arg(rs->Field(QStringLiteral("Active")).toBool() ? 1 : 0)
                     .arg(objects.join(QLatin1Char(',')));
    }
    // One line per reservation, no header. An empty table gives an empty list.
    return lines;
}

// The rows this save wrote (the fixture's rows carry the customer text "Old,
// Text") with every display column checked against the row's own period and
// objects; the keys in order, or a description of the first column amiss.
QString WrittenRows(const QString &repeats)
{
    // Collects the keys of the checked rows in key order; they are only added once every column of
    // a row matched.
    QStringList keys;
    // Every fixture row carries ListClient "Old, Text", so the rows selected here are the ones
    // this save wrote. Rows the save left alone, such as a spared occurrence, do not appear.
    auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations WHERE NOT ListClient='Old, Text' "
                                                "ORDER BY ReservationID"));
    // The object names match those init inserts. A key not listed here maps to an empty text and
    // makes ListReserved mismatch.
    const QHash<QString, QString> objectTexts{{"11", "Tisch 1"}, {"12", "Tisch 2"}, {"13", "Tisch 3"}, {"21", "Bank"}};
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString id = rs->Field(QStringLiteral("ReservationID")).toText();
        QStringList objects;
        auto ro = vlt::OpenRecordset(QStringLiteral("SELECT VenueObjectFX FROM tbl_ResvObjects WHERE ReservationFX=")
                                     + id + QStringLiteral(" ORDER BY VenueObjectFX"));
        for (; !ro->EOF_(); ro->MoveNext())
            objects << objectTexts.value(ro->Field(0).toText());
        // Reads any column of the current row as text, so the list below can pair actual and
        // expected values.
        const auto field = [&rs](const char *name) { return rs->Field(QString::fromLatin1(name)).toText(); };
        // Only the two times are used. The expected ListDate therefore holds for periods within
        // one day, which is all the situations rows use.
        const QString listDate = vlt::VLocale::ShortTime(rs->Field(QStringLiteral("BeginDate")).toDate())
                                 + QStringLiteral(" - ")
                                 + vlt::VLocale::ShortTime(rs->Field(QStringLiteral("EndDate")).toDate());
        // A cancelled occurrence keeps reading cancelled when its series is written.
        const bool active = rs->Field(QStringLiteral("Active")).toBool();
        // Persons and ListPersons are joined, so "44" means 4 and 4. ObjectsCount is one less than
        // the number of objects, so one object gives 0 and two give 1. State and ListState are
        // joined as "2" plus the state text. MutDate must equal today's short date.
        const QList<std::pair<QString, QString>> columns{
            {field("ListDate"), listDate},
            {field("ListClient"), QStringLiteral("Berg, Anna")},
            {field("LastName"), QStringLiteral("Berg")},
            {field("ClientFX"), QStringLiteral("5")},
            {field("Persons") + field("ListPersons"), QStringLiteral("44")},
            {field("ObjectsCount"), QString::number(objects.size() - 1)},
            {field("ListReserved"), objects.join(QStringLiteral(", "))},
            {field("ReservedLetter"), QStringLiteral("Saal (") + objects.join(QStringLiteral(", ")) + QLatin1Char(')')},
            {field("ListRepeats"), repeats},
            {field("State") + field("ListState"), QStringLiteral("2") + (active ? QStringLiteral("Bestätigt")
                                                                                : QStringLiteral("Storniert"))},
            {field("MutUser"), QStringLiteral("Anna Admin")},
            {field("MutDate"), vlt::VLocale::ShortDate(vlt::Today())}};
        // Stops at the first column that differs, so a failing QCOMPARE prints which row and
        // column went wrong instead of just a different key list.
        for (const auto &[actual, expected] : columns)
            if (actual != expected)
                return QStringLiteral("row %1: \"%2\" instead of \"%3\"").arg(id, actual, expected);
        // A key is listed only once every one of its columns matched.
        keys << id;
    }
    // Example: a new weekly series of three repetitions gives "24 25 26 27".
    return keys.join(QLatin1Char(' '));
}

using fixture::RowTexts;

// The editor's input for customer 5 with four persons and state 2. With the default interval 1 and
// no repetitions it is a single reservation. Key 0 asks for a new reservation.
ReservationInput Input(int id, const QString &objects, const QString &begin, const QString &end,
                       int recurrency = 1, int repetitions = 0)
{
    // Fields not set here keep the defaults of ReservationInput, such as EditSerie and the empty
    // Prefs and Shown.
    ReservationInput in;
    in.ReservationID = id;
    in.CustomerID = 5;
    in.ObjectIDs = objects;
    // The period goes through At, so begin and end texts must be in its exact format.
    in.BeginDate = At(begin);
    in.EndDate = At(end);
    in.Persons = 4;
    in.State = 2;
    in.StateText = QStringLiteral("Bestätigt");
    in.Recurrency = recurrency;
    in.Repetitions = repetitions;
    in.LastName = QStringLiteral("Berg");
    in.ListClient = QStringLiteral("Berg, Anna");
    // Column name and value pairs written to the customer row. Phone is the last entry, which the
    // workstation cases change through back().
    in.CustomerFields = {{QStringLiteral("SalutationFX"), 2},
                         {QStringLiteral("LastName"), QStringLiteral("Berg")},
                         {QStringLiteral("FirstName"), QStringLiteral("Anna")},
                         {QStringLiteral("Phone"), QStringLiteral("0301234")}};
    // Returned by value; SaveReservation later writes the key it used back into the caller's copy.
    return in;
}

// Marks the repetition as changed. With this flag the tests expect the series to be deleted and
// rebuilt under new keys; without it, a whole-series save rewrites the rows in place.
ReservationInput Changed(ReservationInput in)
{
    // Only the flag changes; interval and count come from the input as given.
    in.RepetitionsChanged = true;
    return in;
}

// Turns the input into a save of one occurrence of the series headed by parent.
ReservationInput Alone(ReservationInput in, int parent)
{
    // With EditSerie false, only this row is written, and the tests expect it to come out with
    // RepModified 1.
    in.EditSerie = false;
    in.RepParentID = parent;
    return in;
}

// The input with what an editor of it shows, read now.
ReservationInput Shown(ReservationInput in)
{
    // Records in in.Shown what the database holds now for this reservation, or its whole series
    // when EditSerie is set. A later save can then tell whether another workstation changed it
    // meanwhile.
    vlt::RememberReservation(in.Shown, in.ReservationID, in.EditSerie);
    // Only the customer columns this input writes are remembered, taken from CustomerFields in
    // their order.
    QStringList columns;
    for (const auto &field : in.CustomerFields)
        columns << field.first;
    // The customer's state is stored alongside the reservation's in the same Shown record.
    vlt::RememberCustomer(in.Shown, in.CustomerID, columns);
    // Call this after Alone or other field changes that affect what is read. Shown reads EditSerie
    // and the keys as they stand at the moment of the call.
    return in;
}

// Everything a reservation save writes, as text.
QStringList Everything()
{
    // Reservations, customers and the customers' guest ticks together. The tests compare it before
    // and after a refused save to show that no table changed.
    return Dump() + RowTexts(QStringLiteral("SELECT * FROM tbl_Clients ORDER BY ClientID"))
           + RowTexts(QStringLiteral("SELECT ClientFX, PrefFX FROM tbl_ClientsPrefs ORDER BY ClientFX, PrefFX"));
}

// Runs action as another workstation would: on a connection of its own, in
// a thread of its own. What went wrong there, empty when nothing did.
QString AtOtherWorkstation(const QString &path, const std::function<void()> &action)
{
    // Written by the thread and read only after join, so no other synchronisation is needed.
    QString failure;
    // A separate thread with its own connection stands in for a second workstation, so its writes
    // go through a different database connection than the test's.
    std::thread station([&] {
        // The connection object lives only for the duration of action, so each call opens and
        // drops its own.
        try {
            // ThreadConnection binds the newly opened connection to this thread, so the vlt calls
            // inside action use it instead of the test's connection.
            vlt::ThreadConnection own(vlt::db::Connection::Open(path));
            action();
        } catch (const std::exception &e) {
            // The exception text becomes the return value. Only std::exception and its subclasses
            // are caught here.
            failure = QString::fromUtf8(e.what());
        }
    });
    // The call blocks until the other workstation has finished, so its changes are complete before
    // the test's own save runs.
    station.join();
    // Empty when action returned normally; anotherWorkstation requires this.
    return failure;
}

// What the other workstation does meanwhile.
void OtherWorkstation(const QString &what)
{
    // A save by the other workstation that is not Saved throws. AtOtherWorkstation turns that into
    // a failure text and the test stops there.
    const auto save = [](ReservationInput in) {
        if (vlt::SaveReservation(in).outcome != SaveOutcome::Saved)
            throw std::runtime_error("the other workstation's save failed");
    };
    // Statements are split at every semicolon, so none of the SQL given here may contain one
    // inside a literal.
    const auto sql = [](const char *statements) {
        for (const QString &statement : QString::fromUtf8(statements).split(QLatin1Char(';')))
            vlt::ExecuteSQL(statement);
    };
    // Action names are matched exactly; any name not listed below throws, and "nothing" does
    // nothing.
    if (what == QLatin1String("saves persons and phone of 7")) {
        // Read first, then changed: this save sees no foreign change, and it changes both the
        // reservation and the customer's phone.
        auto in = Shown(Input(7, "12", "2025-06-03 10:00", "2025-06-03 12:00"));
        in.Persons = 3;
        in.CustomerFields.back().second = QStringLiteral("4711");
        save(in);
    } else if (what == QLatin1String("deletes 7")) {
        // Object rows go first, so the deletion leaves no object row pointing at a missing
        // reservation.
        sql("DELETE FROM tbl_ResvObjects WHERE ReservationFX=7;DELETE FROM tbl_Reservations WHERE ReservationID=7");
    } else if (what == QLatin1String("saves occurrence 21 alone")) {
        // Saves occurrence 21 on its own at 17:00-18:00, which marks it as modified.
        save(Shown(Alone(Input(21, "11", "2025-06-09 17:00", "2025-06-09 18:00"), 20)));
    } else if (what == QLatin1String("cancels occurrence 21")) {
        // Cancels by SQL only: this changes the Active flag and nothing else of row 21.
        sql("UPDATE tbl_Reservations SET Active=0 WHERE ReservationID=21");
    } else if (what == QLatin1String("moves 21 to table 13")) {
        // Changes only an object row of 21, not the reservation row itself.
        sql("UPDATE tbl_ResvObjects SET VenueObjectFX=13 WHERE ReservationFX=21");
    } else if (what == QLatin1String("saves the series 20")) {
        // Saves the whole series in place with eight persons, which rewrites the head and the
        // unmodified occurrences, 21 among them.
        auto in = Shown(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 3));
        in.Persons = 8;
        save(in);
    } else if (what == QLatin1String("deletes the series 20")) {
        sql("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (20, 21, 22, 23);"
            "DELETE FROM tbl_Reservations WHERE ReservationID=20 OR RepParentID=20");
    } else if (what == QLatin1String("rebuilds the series 20")) {
        // The count rises from 3 to 4 and the flag is set, so the series is rebuilt under new keys
        // and 20 to 23 disappear.
        save(Changed(Shown(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 4))));
    } else if (what == QLatin1String("saves the customer's phone")) {
        // The reservation stays as it is; only the phone of customer 5 changes through the series'
        // save.
        auto in = Shown(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 3));
        in.CustomerFields.back().second = QStringLiteral("4711");
        save(in);
    } else if (what == QLatin1String("ticks the customer's guest information")) {
        // Adds a guest tick for customer 5 without touching tbl_Clients itself.
        sql("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (5, 4)");
    } else if (what == QLatin1String("deletes the customer")) {
        // Deletes the customer row only; its reservations keep ClientFX 5.
        sql("DELETE FROM tbl_Clients WHERE ClientID=5");
    } else if (what != QLatin1String("nothing")) {
        // A misspelt action fails the case instead of silently doing nothing.
        throw std::runtime_error("unknown action");
    }
}

} // namespace

class TestReservationSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database file of the current test, inside the temporary directory that the test object
    // owns.
    QString m_path;

private slots:
    // Runs once. The locale, user name and texts set here hold for every test function.
    void initTestCase()
    {
        // Without a usable temporary directory, init could not create a database.
        QVERIFY(m_dir.isValid());
        savefixture::PrepareSetting();
    }

    // QtTest runs this before each test function and before each data row. Every case therefore
    // starts from the same fixture, and keys such as 24 for the next new reservation hold.
    void init()
    {
        // The previous connection is closed before the database at the same path is made again.
        fixture::CloseDatabase();
        m_path = m_dir.filePath(QStringLiteral("save.mdb"));
        QVERIFY(fixture::MakeDatabase(m_path));
        fixture::UseDatabase(m_path);
        // Two venues; their names appear in ReservedLetter, such as "Saal (Tisch 1)" and "Terrasse
        // (Bank)".
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'Saal', 1), "
                            "(2, 'Terrasse', 1)"));
        // Tables 11 to 13 belong to venue 1 and the bench 21 to venue 2. Object 21 is not booked
        // by the fixture, so series on it never collide.
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                            "Persons) VALUES (11, 1, 'Tisch 1', 1, 4), (12, 1, 'Tisch 2', 1, 4), "
                            "(13, 1, 'Tisch 3', 1, 6), (21, 2, 'Bank', 1, 2)"));
        // Customer 5 starts with other field values and a fixed earlier Created date. The tests
        // can then see which fields a save replaced and that Created is kept.
        Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, Created, "
                            "MutDate, MutUser) VALUES (5, 1, 'Old', 'Text', '030', %1, %1, 'Earlier')")
                 .arg(vlt::db::SqlDate(At(QStringLiteral("2020-01-01 00:00")))));
        // Adds reservation 7 and series 20 to 23 on top of venues, objects and customer.
        StoreReservations();
    }

    // Releases the last database before the temporary directory is removed with the test object.
    void cleanupTestCase() { fixture::CloseDatabase(); }

    // One case per way the editor can be opened and what was changed.
    void situations_data()
    {
        // The editor's input; SaveReservation may change its key in place.
        QTest::addColumn<ReservationInput>("input");
        // The key the input must carry after the save: the reservation's own key, or the new
        // head's key.
        QTest::addColumn<int>("savedKey");
        // The whole Dump expected after the save.
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("written");   // the keys of the rows written
        QTest::addColumn<QString>("repeats");   // their ListRepeats

        // The lines of the untouched fixture rows, reused in every expected dump where the save
        // leaves them alone.
        const QString s7 = QStringLiteral("7 2025-06-03 10:00-12:00 p0 r1 n0 m0 a1 [12]");
        const QString s20 = QStringLiteral("20 2025-06-02 10:00-12:00 p0 r4 n3 m0 a1 [11]");
        const QString s21 = QStringLiteral("21 2025-06-09 10:00-12:00 p20 r1 n0 m0 a1 [11]");
        const QString s22 = QStringLiteral("22 2025-06-16 14:00-15:00 p20 r1 n0 m1 a1 [11]");
        const QString s23 = QStringLiteral("23 2025-06-23 10:00-12:00 p20 r1 n0 m0 a0 [11]");

        // The largest key is 23, so the new reservation gets 24. Its objects keep the order
        // "13,12" they were given in.
        QTest::newRow("new single")
            << Input(0, "13,12", "2025-06-04 18:00", "2025-06-04 20:00") << 24
            << QStringList{s7, s20, s21, s22, s23, "24 2025-06-04 18:00-20:00 p0 r1 n0 m0 a1 [13,12]"}
            << "24" << "Keine Wiederholung";
        // Three repetitions make four rows: head 24 and occurrences 25 to 27, each seven days
        // after the one before. The count text is the repetitions plus one, giving 4.
        QTest::newRow("new weekly series of 3")
            << Input(0, "13", "2025-06-02 10:00", "2025-06-02 12:00", 4, 3) << 24
            << QStringList{s7, s20, s21, s22, s23,
                           "24 2025-06-02 10:00-12:00 p0 r4 n3 m0 a1 [13]",
                           "25 2025-06-09 10:00-12:00 p24 r1 n0 m0 a1 [13]",
                           "26 2025-06-16 10:00-12:00 p24 r1 n0 m0 a1 [13]",
                           "27 2025-06-23 10:00-12:00 p24 r1 n0 m0 a1 [13]"}
            << "24 25 26 27" << "Wöchentlich, 4 Reservationen";
        // A negative count is stored as a single reservation, with interval 1 and count 0.
        QTest::newRow("a count below 1 is no series")
            << Input(0, "13", "2025-06-04 18:00", "2025-06-04 20:00", 4, -2) << 24
            << QStringList{s7, s20, s21, s22, s23, "24 2025-06-04 18:00-20:00 p0 r1 n0 m0 a1 [13]"}
            << "24" << "Keine Wiederholung";
        // Key 7 is kept, the period is replaced and the objects are replaced by 12 and 13.
        QTest::newRow("single saved again")
            << Input(7, "12,13", "2025-06-03 14:00", "2025-06-03 16:00") << 7
            << QStringList{"7 2025-06-03 14:00-16:00 p0 r1 n0 m0 a1 [12,13]", s20, s21, s22, s23}
            << "7" << "Keine Wiederholung";
        // Reservation 7 is replaced by a new daily series: head 24 on 06-03 and occurrences 25 and
        // 26 on the next two days. Key 7 is gone from the dump.
        QTest::newRow("single turned into a series")
            << Changed(Input(7, "12", "2025-06-03 10:00", "2025-06-03 12:00", 2, 2)) << 24
            << QStringList{s20, s21, s22, s23,
                           "24 2025-06-03 10:00-12:00 p0 r2 n2 m0 a1 [12]",
                           "25 2025-06-04 10:00-12:00 p24 r1 n0 m0 a1 [12]",
                           "26 2025-06-05 10:00-12:00 p24 r1 n0 m0 a1 [12]"}
            << "24 25 26" << "Täglich, 3 Reservationen";
        // Without the changed flag, the series is rewritten in place. 20, 21 and 23 move to
        // 11:00-13:00 with tables 11 and 13, the modified 22 is spared, and the cancelled 23 stays
        // cancelled. Only 20, 21 and 23 are written.
        QTest::newRow("whole series, interval and count kept")
            << Input(20, "11,13", "2025-06-02 11:00", "2025-06-02 13:00", 4, 3) << 20
            << QStringList{s7,
                           "20 2025-06-02 11:00-13:00 p0 r4 n3 m0 a1 [11,13]",
                           "21 2025-06-09 11:00-13:00 p20 r1 n0 m0 a1 [11,13]",
                           s22,
                           "23 2025-06-23 11:00-13:00 p20 r1 n0 m0 a0 [11,13]"}
            << "20 21 23" << "Wöchentlich, 4 Reservationen";
        // The rebuilt head takes the largest key left after the deletion, plus one.
        QTest::newRow("whole series, count changed")
            << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 1)) << 8
            << QStringList{s7,
                           "8 2025-06-02 10:00-12:00 p0 r4 n1 m0 a1 [11]",
                           "9 2025-06-09 10:00-12:00 p8 r1 n0 m0 a1 [11]"}
            << "8 9" << "Wöchentlich, 2 Reservationen";
        // A rebuilt series keeps the day cancelled that was cancelled before.
        QTest::newRow("whole series, count changed: a cancelled day stays cancelled")
            << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 4)) << 8
            << QStringList{s7,
                           "8 2025-06-02 10:00-12:00 p0 r4 n4 m0 a1 [11]",
                           "9 2025-06-09 10:00-12:00 p8 r1 n0 m0 a1 [11]",
                           "10 2025-06-16 10:00-12:00 p8 r1 n0 m0 a1 [11]",
                           "11 2025-06-23 10:00-12:00 p8 r1 n0 m0 a0 [11]",
                           "12 2025-06-30 10:00-12:00 p8 r1 n0 m0 a1 [11]"}
            << "8 9 10 11 12" << "Wöchentlich, 5 Reservationen";
        // Changing the interval to daily (2) with one repetition rebuilds the series as 8 and 9 on
        // consecutive days.
        QTest::newRow("whole series, interval changed")
            << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 2, 1)) << 8
            << QStringList{s7,
                           "8 2025-06-02 10:00-12:00 p0 r2 n1 m0 a1 [11]",
                           "9 2025-06-03 10:00-12:00 p8 r1 n0 m0 a1 [11]"}
            << "8 9" << "Täglich, 2 Reservationen";
        // Setting the repetition to none keeps key 20 as a single reservation and deletes all
        // three occurrences, the modified 22 included.
        QTest::newRow("whole series set to none")
            << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00")) << 20
            << QStringList{s7, "20 2025-06-02 10:00-12:00 p0 r1 n0 m0 a1 [11]"}
            << "20" << "Keine Wiederholung";
        // Only row 21 is written. It keeps parent 20, gets the new period and objects, and is
        // marked modified.
        QTest::newRow("one occurrence alone")
            << Alone(Input(21, "11,12", "2025-06-10 18:00", "2025-06-10 19:00"), 20) << 21
            << QStringList{s7, s20, "21 2025-06-10 18:00-19:00 p20 r1 n0 m1 a1 [11,12]", s22, s23}
            << "21" << "Keine Wiederholung";
        // Saving a cancelled occurrence on its own writes it active and marks it modified.
        QTest::newRow("cancelled occurrence revived by its own save")
            << Alone(Input(23, "11", "2025-06-23 10:00", "2025-06-23 12:00"), 20) << 23
            << QStringList{s7, s20, s21, s22, "23 2025-06-23 10:00-12:00 p20 r1 n0 m1 a1 [11]"}
            << "23" << "Keine Wiederholung";
    }

    // Saves one input, then checks the outcome, the key and customer written back, the whole table
    // and the display columns of the written rows.
    void situations()
    {
        QFETCH(ReservationInput, input);
        QFETCH(int, savedKey);
        QFETCH(QStringList, after);
        QFETCH(QString, written);
        QFETCH(QString, repeats);

        // The save receives the input by reference, so input is checked afterwards for the keys it
        // was given.
        const auto result = vlt::SaveReservation(input);
        // Compared first, so a failing save shows its error text in the test output.
        QCOMPARE(result.error, QString());
        QCOMPARE(result.outcome, SaveOutcome::Saved);
        // The key the save used is written back. Example: a new reservation comes back as 24, and
        // a rebuilt series comes back as its new head 8.
        QCOMPARE(input.ReservationID, savedKey);
        // A known customer keeps its key.
        QCOMPARE(input.CustomerID, 5);
        QCOMPARE(Dump(), after);
        // The expected ListRepeats text is handed in, because it is the same for every row one
        // save writes.
        QCOMPARE(WrittenRows(repeats), written);
        // No object rows of deleted reservations stay behind.
        QCOMPARE(RowTexts(QStringLiteral("SELECT Count(*) FROM tbl_ResvObjects WHERE ReservationFX NOT IN "
                                     "(SELECT ReservationID FROM tbl_Reservations)")),
                 QStringList{"0"});
    }

    // Occurrences of a new series, stepped from the first period.
    void seriesDates_data()
    {
        // The interval code as the input carries it.
        QTest::addColumn<int>("recurrency");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("repetitions");
        // The expected periods in the same text form the test builds from the database.
        QTest::addColumn<QStringList>("periods");

        // Weekly steps across a year end: 12-22, 12-29, 2026-01-05.
        QTest::newRow("weekly") << 4 << "2025-12-22 10:00" << "2025-12-22 12:00" << 2
                                << QStringList{"2025-12-22 10:00-12:00", "2025-12-29 10:00-12:00",
                                               "2026-01-05 10:00-12:00"};
        // Workdays from a Thursday: Friday follows, then the weekend is skipped to Monday and
        // Tuesday, four periods for three repetitions.
        QTest::newRow("workdays from a Thursday")
            << 3 << "2025-06-05 10:00" << "2025-06-05 12:00" << 3
            << QStringList{"2025-06-05 10:00-12:00", "2025-06-06 10:00-12:00", "2025-06-09 10:00-12:00",
                           "2025-06-10 10:00-12:00"};
        // The first period stays on the Saturday given; only the following step skips to Monday.
        QTest::newRow("workdays from a Saturday")
            << 3 << "2025-06-07 10:00" << "2025-06-07 12:00" << 1
            << QStringList{"2025-06-07 10:00-12:00", "2025-06-09 10:00-12:00"};
        // Each step is taken from the previous occurrence, not from the 31st. January 31 becomes
        // February 28, and from there March 28 and April 28.
        QTest::newRow("monthly from 31 January")
            << 5 << "2025-01-31 10:00" << "2025-01-31 12:00" << 3
            << QStringList{"2025-01-31 10:00-12:00", "2025-02-28 10:00-12:00", "2025-03-28 10:00-12:00",
                           "2025-04-28 10:00-12:00"};
        // From a leap day the next years fall on February 28, and stay there.
        QTest::newRow("yearly from 29 February")
            << 6 << "2028-02-29 10:00" << "2028-02-29 12:00" << 2
            << QStringList{"2028-02-29 10:00-12:00", "2029-02-28 10:00-12:00", "2030-02-28 10:00-12:00"};
        // The end on the next day moves along with the begin. Only its time is shown, so
        // "22:00-02:00" stands for a period of four hours.
        QTest::newRow("daily over midnight")
            << 2 << "2025-06-30 22:00" << "2025-07-01 02:00" << 1
            << QStringList{"2025-06-30 22:00-02:00", "2025-07-01 22:00-02:00"};
    }

    // Saves one new series on the bench and reads its periods back in date order.
    void seriesDates()
    {
        QFETCH(int, recurrency);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, repetitions);
        QFETCH(QStringList, periods);

        // The bench 21 is not booked in the fixture, so none of these series collides.
        auto input = Input(0, "21", begin, end, recurrency, repetitions);
        QCOMPARE(vlt::SaveReservation(input).outcome, SaveOutcome::Saved);
        QStringList written;
        // The head and its occurrences are found through the key written back into the input.
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT BeginDate, EndDate, RepParentID FROM tbl_Reservations "
                                                    "WHERE ReservationID=%1 OR RepParentID=%1 ORDER BY BeginDate")
                                         .arg(input.ReservationID));
        for (; !rs->EOF_(); rs->MoveNext())
            written << Text(rs->Field(0).toDate()) + QLatin1Char('-') + Text(rs->Field(1).toDate()).mid(11);
        QCOMPARE(written, periods);
    }

    // Every display column of the head and of an occurrence as lists,
    // printouts and mails read them.
    void displayColumns()
    {
        // One weekly repetition gives head 24 and occurrence 25. The objects are given as "12,11"
        // to show that the display texts are sorted by name regardless.
        auto input = Input(0, "12,11", "2025-07-07 10:00", "2025-07-07 12:00", 4, 1);
        // Two guest ticks. The expected Prefs text "Vegan, Fensterplatz" is read from the
        // database's texts, not built here.
        input.Prefs[2] = true;
        input.Prefs[8] = true;
        // Taken before the save. Together with the second Today() below, this allows a run that
        // crosses midnight.
        const double today = vlt::Today();
        QCOMPARE(vlt::SaveReservation(input).outcome, SaveOutcome::Saved);

        const QString columns = QStringLiteral(
            "ClientFX, ListDate, ListClient, LastName, Persons, ListPersons, ObjectsCount, ListReserved, "
            "ReservedLetter, ListRepeats, State, ListState, Prefs, MutUser");
        // Both rows must read the same: two objects count 1, the objects are listed sorted, and
        // the occurrence carries the head's repetition text.
        const QString shared = QStringLiteral("5|10:00 - 12:00|Berg, Anna|Berg|4|4|1|Tisch 1, Tisch 2|"
                                              "Saal (Tisch 1, Tisch 2)|Wöchentlich, 2 Reservationen|2|Bestätigt|"
                                              "Vegan, Fensterplatz|Anna Admin");
        // Both rows are compared as one list, so an occurrence written with a different column
        // fails here too.
        QCOMPARE(RowTexts(QStringLiteral("SELECT ") + columns
                      + QStringLiteral(" FROM tbl_Reservations WHERE ReservationID>=24 ORDER BY ReservationID")),
                 (QStringList{shared, shared}));
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT Created, MutDate FROM tbl_Reservations "
                                                    "WHERE ReservationID>=24"));
        for (; !rs->EOF_(); rs->MoveNext()) {
            // Created is either the day before the save or the day after it, so the check holds
            // across midnight.
            QVERIFY(rs->Field(0).toDate() == today || rs->Field(0).toDate() == vlt::Today());
            // A newly added row has its change date equal to its added date.
            QCOMPARE(rs->Field(1).toDate(), rs->Field(0).toDate());
        }
    }

    // A single object counts 0; the list keeps the objects without a series
    // text. A reservation over midnight names its end's date, so the lists
    // don't show it as ending before it begins.
    void singleObjectColumns()
    {
        // A single object on the bench, from 22:00 to 02:00 the next day.
        auto input = Input(0, "21", "2025-07-07 22:00", "2025-07-08 02:00");
        QCOMPARE(vlt::SaveReservation(input).outcome, SaveOutcome::Saved);
        // Example: ListDate reads "22:00 - 08.07.2025 02:00"; ObjectsCount is 0 for one object,
        // and the venue name wraps the object as "Terrasse (Bank)".
        QCOMPARE(RowTexts(QStringLiteral("SELECT ListDate, ObjectsCount, ListReserved, ReservedLetter, ListRepeats "
                                     "FROM tbl_Reservations WHERE ReservationID=24")),
                 QStringList{"22:00 - 08.07.2025 02:00|0|Bank|Terrasse (Bank)|Keine Wiederholung"});
    }

    // Shows when ListDate names the end's date.
    void listDateOfSeveralDays_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("listDate");
        QTest::newRow("within the day") << "2027-03-10 10:00" << "2027-03-10 16:00" << "10:00 - 16:00";
        // An end exactly at midnight still shows only the time, 00:00.
        QTest::newRow("to midnight ends the day") << "2027-03-10 20:00" << "2027-03-11 00:00" << "20:00 - 00:00";
        QTest::newRow("three days") << "2027-03-10 10:00" << "2027-03-12 16:00" << "10:00 - 12.03.2027 16:00";
        // Half an hour past midnight already names the end's date.
        QTest::newRow("past midnight") << "2027-03-10 20:00" << "2027-03-11 00:30" << "20:00 - 11.03.2027 00:30";
    }

    // Saves a single reservation on the bench and reads only its ListDate.
    void listDateOfSeveralDays()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, listDate);
        auto input = Input(0, "21", begin, end);
        QCOMPARE(vlt::SaveReservation(input).outcome, SaveOutcome::Saved);
        // The key written back into the input finds the row.
        QCOMPARE(RowTexts(QStringLiteral("SELECT ListDate FROM tbl_Reservations WHERE ReservationID=%1")
                          .arg(input.ReservationID)),
                 QStringList{listDate});
    }

    // Rows rewritten in place keep the date they were added; rows added anew
    // (a rebuilt head too) carry today's date. Rows not written keep their texts.
    void createdDates()
    {
        // Read before the saves, so a row added today matches even if the day changes during the
        // test.
        const double today = vlt::Today();
        // Same interval and count without the changed flag, so the series is rewritten in place.
        auto inPlace = Input(20, "11", "2025-06-02 11:00", "2025-06-02 13:00", 4, 3);
        QCOMPARE(vlt::SaveReservation(inPlace).outcome, SaveOutcome::Saved);
        // 7 and the spared 22 keep "Earlier" and "Old, Text". 20 and 21 are written by the
        // fixture's user but keep their Created date 01.01.2020. Row 23 is not queried here.
        QCOMPARE(RowTexts(QStringLiteral("SELECT ReservationID, Created, MutUser, ListClient FROM tbl_Reservations "
                                     "WHERE ReservationID IN (7, 20, 21, 22) ORDER BY ReservationID")),
                 (QStringList{"7|01.01.2020|Earlier|Old, Text", "20|01.01.2020|Anna Admin|Berg, Anna",
                              "21|01.01.2020|Anna Admin|Berg, Anna", "22|01.01.2020|Earlier|Old, Text"}));

        // Two repetitions with the changed flag rebuild the series under new keys.
        auto rebuilt = Changed(Input(20, "11", "2025-06-02 11:00", "2025-06-02 13:00", 4, 2));
        QCOMPARE(vlt::SaveReservation(rebuilt).outcome, SaveOutcome::Saved);
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT Created, MutDate FROM tbl_Reservations WHERE "
                                                    "ReservationID=%1 OR RepParentID=%1")
                                         .arg(rebuilt.ReservationID));
        // A head with two repetitions gives three rows.
        QCOMPARE(rs->RecordCount(), 3);
        for (; !rs->EOF_(); rs->MoveNext())
            QVERIFY(rs->Field(0).toDate() == today || rs->Field(0).toDate() == vlt::Today());
    }

    // A whole-series rewrite spares the occurrence saved on its own, also
    // after it was saved alone in this run.
    void occurrenceAloneIsSpared()
    {
        // Saving 21 alone marks it modified, so the whole-series save that follows treats it like
        // 22.
        auto alone = Alone(Input(21, "11", "2025-06-09 17:00", "2025-06-09 18:00"), 20);
        QCOMPARE(vlt::SaveReservation(alone).outcome, SaveOutcome::Saved);
        // Moves the series to 08:00-09:00 in place.
        auto whole = Input(20, "11", "2025-06-02 08:00", "2025-06-02 09:00", 4, 3);
        QCOMPARE(vlt::SaveReservation(whole).outcome, SaveOutcome::Saved);
        // The first line, reservation 7, is skipped. 21 keeps 17:00-18:00 and 22 keeps its period;
        // only the head and the cancelled 23 move.
        QCOMPARE(Dump().mid(1), (QStringList{"20 2025-06-02 08:00-09:00 p0 r4 n3 m0 a1 [11]",
                                              "21 2025-06-09 17:00-18:00 p20 r1 n0 m1 a1 [11]",
                                              "22 2025-06-16 14:00-15:00 p20 r1 n0 m1 a1 [11]",
                                              "23 2025-06-23 08:00-09:00 p20 r1 n0 m0 a0 [11]"}));
    }

    // A new customer takes the next key, its bookkeeping and its guest
    // information; a known one keeps the date it was added.
    void customerRow()
    {
        // The date lies outside every fixture reservation, so the save is not refused for a
        // collision.
        auto input = Input(0, "13", "2025-07-01 10:00", "2025-07-01 12:00");
        // Key 0 asks for a new customer row.
        input.CustomerID = 0;
        // A column that only a new customer gets; the known customer below does not send it.
        input.CustomerFields.push_back({QStringLiteral("GroupFX"), 0});
        // Two guest ticks, written as two rows of the customer's guest information.
        input.Prefs[1] = true;
        input.Prefs[7] = true;
        // Read before the save, so a new row added today matches even across midnight.
        const double today = vlt::Today();
        QCOMPARE(vlt::SaveReservation(input).outcome, SaveOutcome::Saved);
        // The largest customer key was 5, so the new customer gets 6 and it is written back into
        // the input.
        QCOMPARE(input.CustomerID, 6);
        const QString date = vlt::VLocale::ShortDate(today);
        const QStringList client = RowTexts(QStringLiteral("SELECT ClientID, SalutationFX, LastName, FirstName, Phone, "
                                                       "Created, MutDate, MutUser FROM tbl_Clients WHERE ClientID=6"));
        QCOMPARE(client.size(), 1);
        // Created and MutDate sit in the middle and are not compared exactly; the start holds the
        // fields from the input.
        QVERIFY2(client.first().startsWith("6|2|Berg|Anna|0301234|"), qPrintable(client.first()));
        QVERIFY(client.first().endsWith("|Anna Admin"));
        // One row per tick, for keys 1 and 7.
        QCOMPARE(RowTexts(QStringLiteral("SELECT PrefFX FROM tbl_ClientsPrefs WHERE ClientFX=6 ORDER BY PrefFX")),
                 (QStringList{"1", "7"}));
        // The reservation points at the new customer, and its Prefs text lists both ticks.
        QCOMPARE(RowTexts(QStringLiteral("SELECT ClientFX, Prefs FROM tbl_Reservations WHERE ReservationID=24")),
                 QStringList{"6|Vegetarisch, Stammgast"});

        // The known customer: fields and ticks replaced, Created kept.
        auto again = Input(7, "12", "2025-06-03 10:00", "2025-06-03 12:00");
        // Only tick 3. The ticks below show that the customer's earlier ticks are replaced, not
        // added to.
        again.Prefs[3] = true;
        QCOMPARE(vlt::SaveReservation(again).outcome, SaveOutcome::Saved);
        // SalutationFX 2 and LastName from the input replace the fixture's values, while Created
        // stays at 01.01.2020.
        QCOMPARE(RowTexts(QStringLiteral("SELECT ClientID, SalutationFX, LastName, Created, MutUser FROM tbl_Clients "
                                     "WHERE ClientID=5")),
                 QStringList{"5|2|Berg|01.01.2020|Anna Admin"});
        // Only the tick of this save remains.
        QCOMPARE(RowTexts(QStringLiteral("SELECT PrefFX FROM tbl_ClientsPrefs WHERE ClientFX=5")), QStringList{"3"});
    }

    // A collision refuses the save and changes nothing: not the customer, not
    // the occurrences saved on their own that the user agreed to drop.
    void collisionChangesNothing()
    {
        // Snapshots of reservations and customers before the refused save.
        const QStringList before = Dump();
        const QStringList clients = RowTexts(QStringLiteral("SELECT * FROM tbl_Clients"));
        // Rebuilding the series as a daily one meets the single reservation 7.
        auto input = Changed(Input(20, "11,12", "2025-06-02 10:00", "2025-06-02 12:00", 2, 3));
        // The user agreed to drop modified occurrences such as 22, but a refused save must not
        // drop them either.
        input.DropModifiedOccurrences = true;
        // A new customer is requested, and the refused save must not add one.
        input.CustomerID = 0;
        const auto result = vlt::SaveReservation(input);
        // A daily series from 06-02 with tables 11 and 12 reaches 06-03 10:00-12:00, where
        // reservation 7 already holds table 12.
        QCOMPARE(result.outcome, SaveOutcome::NotFree);
        // The first colliding period begins on 06-03 at 10:00.
        QCOMPARE(Text(result.collidingBegin), QStringLiteral("2025-06-03 10:00"));
        // The input's key stays 20, not a key of the rebuild that did not happen.
        QCOMPARE(input.ReservationID, 20);
        // No customer key is written back, since no customer was added.
        QCOMPARE(input.CustomerID, 0);
        QCOMPARE(Dump(), before);
        // No customer row was added or changed.
        QCOMPARE(RowTexts(QStringLiteral("SELECT * FROM tbl_Clients")), clients);
    }

    // A failure anywhere in the save rolls every step back.
    void failureChangesNothing_data()
    {
        // SQL run straight on the database file before the save; empty for cases that fail by
        // their input alone.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<ReservationInput>("input");

        // The third occurrence's objects fail: customer, head and two
        // occurrences were written before.
        QTest::newRow("an occurrence of a new series")
            << "CREATE TRIGGER fail BEFORE INSERT ON tbl_ResvObjects WHEN NEW.ReservationFX=26 "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
            << Input(0, "13", "2025-07-07 10:00", "2025-07-07 12:00", 4, 4);
        // The head 20 is rewritten first; the failure comes at the cancelled 23, which an in-place
        // save also rewrites.
        QTest::newRow("a rewritten occurrence after the head")
            << "CREATE TRIGGER fail BEFORE UPDATE ON tbl_Reservations WHEN OLD.ReservationID=23 "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
            << Input(20, "11", "2025-06-02 11:00", "2025-06-02 13:00", 4, 3);
        // Deleting 20 to 23 leaves 7 as the largest key, so the head gets 8 and the first
        // occurrence 9, where the trigger aborts.
        QTest::newRow("a rebuild after the deletion")
            << "CREATE TRIGGER fail BEFORE INSERT ON tbl_Reservations WHEN NEW.ReservationID=9 "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
            << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 1));
        // The customer row cannot be written with a column the table lacks, so the save fails
        // before or at the customer.
        QTest::newRow("a field the customer table lacks")
            << QString() << [] {
                   auto in = Input(0, "13", "2025-07-07 10:00", "2025-07-07 12:00");
                   in.CustomerFields.push_back({QStringLiteral("NoSuchColumn"), QStringLiteral("x")});
                   return in;
               }();
        // The object list carries a second statement. The save must fail, and reservation 7 must
        // still be in the dump.
        QTest::newRow("an object list that is no list of keys")
            << QString() << Input(7, "12; DELETE FROM tbl_Reservations", "2025-06-03 10:00", "2025-06-03 12:00");
        // A text the rows take that can't be read is never written empty.
        QTest::newRow("the guest information's texts not read")
            << "DROP VIEW qry_ClientsPrefs;" << Input(0, "13", "2025-07-07 10:00", "2025-07-07 12:00");
        // The repetition text is read from this table, so a series of two repetitions cannot be
        // given its display text.
        QTest::newRow("the repetition's text not read")
            << "DROP TABLE tbl_Intervals;" << Input(0, "13", "2025-07-07 10:00", "2025-07-07 12:00", 4, 2);
    }

    // Each failure must leave reservations, customers and ticks as before, the input's keys
    // untouched and no transaction open.
    void failureChangesNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(ReservationInput, input);
        // Cases whose input itself fails skip the SQL.
        if (!trigger.isEmpty()) {
            // The trigger or DROP is written through a separate run on the file, so the test's
            // connection is closed first and reopened after.
            fixture::CloseDatabase();
            QVERIFY(fixture::RunSql(m_path, trigger.toUtf8()));
            fixture::UseDatabase(m_path);
        }
        const QStringList before = Dump();
        const QStringList clients = RowTexts(QStringLiteral("SELECT * FROM tbl_Clients"));
        const QStringList prefs = RowTexts(QStringLiteral("SELECT * FROM tbl_ClientsPrefs"));
        // The key before the save; a failed save must not leave a new one in the input.
        const int key = input.ReservationID;

        const auto result = vlt::SaveReservation(input);
        QCOMPARE(result.outcome, SaveOutcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(input.ReservationID, key);
        // All these inputs come from Input and carry customer 5, which must remain; the new
        // customer of a failed save is not written back.
        QCOMPARE(input.CustomerID, 5);
        QCOMPARE(Dump(), before);
        QCOMPARE(RowTexts(QStringLiteral("SELECT * FROM tbl_Clients")), clients);
        QCOMPARE(RowTexts(QStringLiteral("SELECT * FROM tbl_ClientsPrefs")), prefs);
        // The failed save must not leave a transaction open on the test's connection.
        QVERIFY(!G().DbConnection->InTransaction());
    }

    // Two workstations on one reservation: the editor read it (and its
    // series, objects and customer), the other workstation changed or
    // deleted some of it, then the editor saves. Nothing is written, nothing
    // deleted comes back, the save names what was hit; read again, the save
    // goes through and keeps the other workstation's change.
    void anotherWorkstation_data()
    {
        // The editor's input before Shown records what it read.
        QTest::addColumn<ReservationInput>("input");   // what the editor saves
        QTest::addColumn<QString>("other");
        // The table the save must name as the conflict; empty when it must save.
        QTest::addColumn<QString>("table");            // empty: no conflict
        // Whether the conflict is a row deleted meanwhile rather than a changed one.
        QTest::addColumn<bool>("deleted");

        // A single reservation whose phone differs from both the database and the other
        // workstation's value. The later check shows whose phone won.
        auto single = Input(7, "12", "2025-06-03 10:00", "2025-06-03 12:00");
        single.CustomerFields.back().second = QStringLiteral("555");
        // The series saved as a whole in place, with new times and tables.
        const auto series = Input(20, "11,13", "2025-06-02 11:00", "2025-06-02 13:00", 4, 3);
        // Occurrence 21 saved on its own.
        const auto occurrence = Alone(Input(21, "11", "2025-06-09 18:00", "2025-06-09 20:00"), 20);
        const QString reservations = QStringLiteral("tbl_Reservations");
        const QString clients = QStringLiteral("tbl_Clients");

        // Without a change meanwhile, the recorded state matches and the save goes through.
        QTest::newRow("single: nothing meanwhile") << single << "nothing" << QString() << false;
        QTest::newRow("single: changed") << single << "saves persons and phone of 7" << reservations << false;
        QTest::newRow("single: deleted") << single << "deletes 7" << reservations << true;
        QTest::newRow("series: an occurrence saved alone") << series << "saves occurrence 21 alone" << reservations
                                                           << false;
        QTest::newRow("series: an occurrence cancelled") << series << "cancels occurrence 21" << reservations << false;
        QTest::newRow("series: an occurrence's objects") << series << "moves 21 to table 13" << reservations << false;
        QTest::newRow("series: deleted") << series << "deletes the series 20" << reservations << true;
        // The rebuild removes key 20, so the editor's series is reported as deleted.
        QTest::newRow("series: rebuilt under a new key") << series << "rebuilds the series 20" << reservations << true;
        // Both sides rebuild: the editor's rebuild finds its series gone.
        QTest::newRow("series rebuilt: rebuilt meanwhile") << Changed(series) << "rebuilds the series 20"
                                                           << reservations << true;
        // The other workstation's series save rewrites 21 too, so the editor of 21 alone meets a
        // changed row.
        QTest::newRow("occurrence: the series saved") << occurrence << "saves the series 20" << reservations << false;
        QTest::newRow("occurrence: its objects") << occurrence << "moves 21 to table 13" << reservations << false;
        QTest::newRow("occurrence: the series deleted") << occurrence << "deletes the series 20" << reservations
                                                        << true;
        // Another reservation's save changed customer 5's phone, so the editor meets a changed
        // customer.
        QTest::newRow("customer: changed by another save") << single << "saves the customer's phone" << clients
                                                           << false;
        // A new guest tick counts as a change of tbl_Clients, though only tbl_ClientsPrefs was
        // written.
        QTest::newRow("customer: guest information") << single << "ticks the customer's guest information" << clients
                                                     << false;
        // The customer row is gone, so the conflict is a deletion in tbl_Clients.
        QTest::newRow("customer: deleted") << single << "deletes the customer" << clients << true;
    }

    // Records the editor's view, lets the other workstation act, then checks the conflict, a save
    // without the recorded view, and a save after reading again.
    void anotherWorkstation()
    {
        QFETCH(ReservationInput, input);
        QFETCH(QString, other);
        QFETCH(QString, table);
        QFETCH(bool, deleted);

        // Recorded before the other workstation acts, so it holds the state the editor read.
        ReservationInput mine = Shown(input);
        // The other workstation's action must finish without failure before the editor saves.
        QCOMPARE(AtOtherWorkstation(m_path, [&] { OtherWorkstation(other); }), QString());
        // What the database holds after the other workstation, which a refused save must leave as
        // it is.
        const QStringList theirs = Everything();

        const auto result = vlt::SaveReservation(mine);
        // Only the "nothing" case expects no conflict; it ends after its save.
        if (table.isEmpty()) {
            QCOMPARE(result.outcome, SaveOutcome::Saved);
            return;
        }
        QCOMPARE(result.outcome, SaveOutcome::Conflict);
        // Names the table where the conflict was found.
        QCOMPARE(result.conflictTable, table);
        QCOMPARE(result.conflictDeleted, deleted);
        // A refused save leaves the input's key as it was.
        QCOMPARE(mine.ReservationID, input.ReservationID);
        QCOMPARE(Everything(), theirs);
        // A refused save must not leave a transaction open on the test's connection.
        QVERIFY(!G().DbConnection->InTransaction());

        // The same input again, without what was shown: a deleted row stays
        // deleted all the same.
        ReservationInput blind = input;
        // Without a recorded view, nothing can be compared, but a deleted reservation or customer
        // still refuses the save.
        const auto again = vlt::SaveReservation(blind);
        if (deleted) {
            QCOMPARE(again.outcome, SaveOutcome::Conflict);
            QCOMPARE(Everything(), theirs);
            // A deleted reservation cannot be saved again; the case ends here.
            if (table == QLatin1String("tbl_Reservations"))
                return;
            // The user enters the customer anew.
            ReservationInput fresh = Shown(input);
            // The customer was deleted. With key 0 the save adds a new customer instead of
            // bringing back key 5.
            fresh.CustomerID = 0;
            QCOMPARE(vlt::SaveReservation(fresh).outcome, SaveOutcome::Saved);
            // Customer 5 stays deleted.
            QCOMPARE(RowTexts(QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE ClientID=5")), QStringList{"0"});
            return;
        }
        // Read again, it saves: the other's change of what this save doesn't
        // write stays.
        ReservationInput reloaded = Shown(input);
        // Read again after the other workstation's change, the same input saves.
        const auto saved = vlt::SaveReservation(reloaded);
        QCOMPARE(saved.error, QString());
        QCOMPARE(saved.outcome, SaveOutcome::Saved);
        // 21 saved alone meanwhile is marked modified, so the series save spares it at 17:00.
        if (other == QLatin1String("saves occurrence 21 alone"))
            QVERIFY(Dump().contains("21 2025-06-09 17:00-18:00 p20 r1 n0 m1 a1 [11]"));
        // The cancelled 21 is rewritten with the series' new times and tables but stays cancelled.
        if (other == QLatin1String("cancels occurrence 21"))
            QVERIFY(Dump().contains("21 2025-06-09 11:00-13:00 p20 r1 n0 m0 a0 [11,13]"));
        // The editor's phone replaces the other's: 555 for the single, and the input's own phone
        // for the series and the occurrence.
        QCOMPARE(RowTexts(QStringLiteral("SELECT Phone FROM tbl_Clients WHERE ClientID=5")),
                 QStringList{input.CustomerFields.back().second.toText()});
    }

    // A cancelled occurrence is no obstacle: its period is left out of the
    // free-period test while the save writes it cancelled, so its freed slot
    // may be booked by someone else and the series still saves.
    void cancelledOccurrences_data()
    {
        // Semicolon-separated SQL run before the save; empty for none.
        QTest::addColumn<QString>("before");   // SQL run first
        QTest::addColumn<ReservationInput>("input");
        // Either "saved" or the begin of the colliding period, in the form Text gives.
        QTest::addColumn<QString>("outcome");  // "saved" or the colliding begin
        // The expected lines of the saved series in Dump form; empty when the save is refused.
        QTest::addColumn<QStringList>("series");

        // Reservation 30 of another customer takes the slot 23 was cancelled from.
        const auto booked = [](const char *day) {
            // Reservation 30 holds table 11 from 10:30 to 11:30 on the given day and is marked
            // "Old, Text" like the fixture rows.
            return QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, "
                                  "ListClient, Active, RepParentID) VALUES (30, 5, %1, %2, 'Old, Text', 1, 0);"
                                  "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (11, 30)")
                .arg(vlt::db::SqlDate(At(QString::fromLatin1(day) + QStringLiteral(" 10:30"))),
                     vlt::db::SqlDate(At(QString::fromLatin1(day) + QStringLiteral(" 11:30"))));
        };
        // Books the slot from which 23 was cancelled.
        const QString rebooked = booked("2025-06-23");
        // Saved in place, 23 is written cancelled and its period is not tested, so the overlap
        // with 30 does not refuse the save.
        QTest::newRow("rebooked, saved in place")
            << rebooked << Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 3) << "saved"
            << QStringList{"20 2025-06-02 10:00-12:00 p0 r4 n3 m0 a1 [11]",
                           "21 2025-06-09 10:00-12:00 p20 r1 n0 m0 a1 [11]",
                           "22 2025-06-16 14:00-15:00 p20 r1 n0 m1 a1 [11]",
                           "23 2025-06-23 10:00-12:00 p20 r1 n0 m0 a0 [11]"};
        // 30 is now the largest key after the deletion, so the rebuilt head gets 31. The day of
        // 23, 06-23, stays cancelled as 34, and 35 is the added week.
        QTest::newRow("rebooked, rebuilt with one more")
            << rebooked << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 4)) << "saved"
            << QStringList{"31 2025-06-02 10:00-12:00 p0 r4 n4 m0 a1 [11]",
                           "32 2025-06-09 10:00-12:00 p31 r1 n0 m0 a1 [11]",
                           "33 2025-06-16 10:00-12:00 p31 r1 n0 m0 a1 [11]",
                           "34 2025-06-23 10:00-12:00 p31 r1 n0 m0 a0 [11]",
                           "35 2025-06-30 10:00-12:00 p31 r1 n0 m0 a1 [11]"};
        // Periods written active are tested all the same.
        QTest::newRow("an active day booked, rebuilt with one more")
            << booked("2025-06-30") << Changed(Input(20, "11", "2025-06-02 10:00", "2025-06-02 12:00", 4, 4))
            << "2025-06-30 10:30" << QStringList();
        // The head moved onto 06-23 is written active, so its period is tested and meets 30 at
        // 10:30.
        QTest::newRow("rebooked, start moved onto the cancelled day")
            << rebooked << Input(20, "11", "2025-06-23 10:00", "2025-06-23 12:00", 4, 3) << "2025-06-23 10:30"
            << QStringList();
        // The head moved onto a cancelled day is written active; the
        // occurrences keep their cancellation.
        QTest::newRow("start moved onto a cancelled day, in place")
            << QString() << Input(20, "11", "2025-06-23 10:00", "2025-06-23 12:00", 4, 3) << "saved"
            << QStringList{"20 2025-06-23 10:00-12:00 p0 r4 n3 m0 a1 [11]",
                           "21 2025-06-30 10:00-12:00 p20 r1 n0 m0 a1 [11]",
                           "22 2025-06-16 14:00-15:00 p20 r1 n0 m1 a1 [11]",
                           "23 2025-07-14 10:00-12:00 p20 r1 n0 m0 a0 [11]"};
        // With 21 cancelled too, the rebuild from 06-09 writes the head there active, since a head
        // is written active. 06-23, the day of 23, stays cancelled as 10.
        QTest::newRow("start moved onto a cancelled day, rebuilt")
            << QStringLiteral("UPDATE tbl_Reservations SET Active=0 WHERE ReservationID=21")
            << Changed(Input(20, "11", "2025-06-09 10:00", "2025-06-09 12:00", 4, 3)) << "saved"
            << QStringList{"8 2025-06-09 10:00-12:00 p0 r4 n3 m0 a1 [11]", "9 2025-06-16 10:00-12:00 p8 r1 n0 m0 a1 [11]",
                           "10 2025-06-23 10:00-12:00 p8 r1 n0 m0 a0 [11]",
                           "11 2025-06-30 10:00-12:00 p8 r1 n0 m0 a1 [11]"};
    }

    // Runs the preparatory SQL, saves, and compares either the refusal or the rows of the saved
    // series.
    void cancelledOccurrences()
    {
        QFETCH(QString, before);
        QFETCH(ReservationInput, input);
        QFETCH(QString, outcome);
        QFETCH(QStringList, series);
        // Empty parts are skipped, so an empty text runs nothing and a trailing semicolon does no
        // harm.
        for (const QString &statement : before.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Exec(statement);
        // Snapshot that a refused save must leave unchanged.
        const QStringList stored = Dump();
        const auto result = vlt::SaveReservation(input);
        // Any expectation other than "saved" is a colliding begin.
        if (outcome != QLatin1String("saved")) {
            QCOMPARE(result.outcome, SaveOutcome::NotFree);
            QCOMPARE(Text(result.collidingBegin), outcome);
            QCOMPARE(Dump(), stored);
            return;
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(result.outcome, SaveOutcome::Saved);
        QStringList written;
        // Keeps the head line and the lines whose parent is the saved key; the spaces around "p%1"
        // keep, for example, p3 from matching p31.
        for (const QString &line : Dump())
            if (line.section(QLatin1Char(' '), 0, 0).toInt() == input.ReservationID
                || line.contains(QStringLiteral(" p%1 ").arg(input.ReservationID)))
                written << line;
        QCOMPARE(written, series);
    }

    // Two workstations store colliding reservations at the same moment, 100
    // times: the write lock taken before the test lets exactly one through.
    void twoWorkstations()
    {
        // Each round books a different evening, so the rounds do not collide with each other.
        constexpr int rounds = 100;
        // Both threads wait here each round, so their saves start together.
        std::barrier start(2);
        // Per-round counts, so a round where both saved or both were refused shows up on its own.
        std::atomic<int> saved[rounds] = {};
        std::atomic<int> refused[rounds] = {};
        // Counts every outcome other than Saved or NotFree.
        std::atomic<int> failed{0};

        // One workstation, with its own connection and its own second object.
        const auto station = [&](int object) {
            // Opened per thread, so the two saves use different connections.
            vlt::ThreadConnection own(vlt::db::Connection::Open(m_path));
            for (int r = 0; r < rounds; ++r) {
                // Both ask for object 13 on the same evening, each with one more.
                const double day = At(QStringLiteral("2026-01-01 00:00")) + r;
                auto input = Input(0, QStringLiteral("13,%1").arg(object), "2026-01-01 18:00", "2026-01-01 20:00");
                // 18/24 of a day added to midnight gives 18:00; 20/24 gives 20:00.
                input.BeginDate = day + 18.0 / 24;
                input.EndDate = day + 20.0 / 24;
                // Each save asks for a new customer, so customers count one per successful save.
                input.CustomerID = 0;
                // Both threads enter the save together, so both test the same free period before
                // either writes.
                start.arrive_and_wait();
                const auto result = vlt::SaveReservation(input);
                if (result.outcome == SaveOutcome::Saved)
                    ++saved[r];
                else if (result.outcome == SaveOutcome::NotFree)
                    ++refused[r];
                else
                    ++failed;
            }
        };
        // Objects 11 and 12 differ, but both inputs also ask for 13, so the two saves of a round
        // collide on it.
        std::thread a(station, 11);
        std::thread b(station, 12);
        a.join();
        b.join();

        // No save may end other than saved or refused.
        QCOMPARE(failed.load(), 0);
        for (int r = 0; r < rounds; ++r) {
            // Exactly one save per round goes through and the other is refused.
            QCOMPARE(saved[r].load(), 1);
            QCOMPARE(refused[r].load(), 1);
        }
        // Object 13 is booked once per round: 100 rows.
        QCOMPARE(RowTexts(QStringLiteral("SELECT Count(*) FROM tbl_ResvObjects WHERE VenueObjectFX=13")),
                 QStringList{QString::number(rounds)});
        // Customer 5 plus one new customer per round's successful save; refused saves add none.
        QCOMPARE(RowTexts(QStringLiteral("SELECT Count(*) FROM tbl_Clients")), QStringList{QString::number(1 + rounds)});
    }
};

// A main function without a GUI application; the moc file is included because the test class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestReservationSave)
#include "test_reservationsave.moc"
