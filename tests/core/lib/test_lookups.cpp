// The lookups that turn keys into texts and numbers, over a fixture database;
// a query that fails (no table, another workstation's lock) is not read,
// never the no-row answer.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/texts.h"
#include "platform/db/actiondeadline.h"
#include "schemafixture.h"

using vlt::G;
using vlt::Lookup;
// A lookup's answer with its value as text.
using Call = std::function<Lookup<QString>()>;

namespace {

// QString::number's default format drops trailing zeros, giving "50", "9.25" and "24" as the
// expected texts are written.
QString Num(double v)
{
    return QString::number(v);
}

QString Bool(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Lets one data-driven test cover every value type: the branch is chosen at compile time, a quick
// period becomes "from-to" (9.25 and 10.5 give "9.25-10.5"), a bool "true" or "false", a text
// stays as it is, and any other type goes through double.
template<class T>
Lookup<QString> AsText(const Lookup<T> &answer)
{
    if constexpr (std::is_same_v<T, vlt::QuickPeriodHours>)
        return answer.Then([](const T &w) { return Num(w.from) + QLatin1Char('-') + Num(w.to); });
    else if constexpr (std::is_same_v<T, bool>)
        return answer.Then(Bool);
    else if constexpr (std::is_same_v<T, QString>)
        return answer;
    else
        return answer.Then([](const T &v) { return Num(double(v)); });
}

// Venues 1 and 2 active, 3 not; objects of types 1 to 3; a reservation with
// two objects; a customer with two guest-information texts; languages;
// quick periods besides the delivered 1 to 3.
const char *const FixtureRows =
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'Halle A', 1), (2, 'Halle B', 1), (3, 'Keller', 0);"
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons) VALUES "
    "(1, 1, 'Tisch 1', 1, 4), (2, 1, 'Tisch 2', 1, 6), (3, 1, 'Saal', 2, 40), (4, 2, 'Tisch 9', 1, 2),"
    "(5, 1, 'Bar', 3, 8), (6, 2, 'Terrasse', 2, 20), (7, 3, NULL, 1, 5);"
    "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (2, 7), (1, 7), (4, 8);"
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 2), (1, 5), (3, 1);"
    "INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (1, 'Deutsch'), (2, 'O''Neill');"
    "UPDATE tbl_States SET StateText = NULL WHERE StateID = 4;"
    "INSERT INTO tbl_TimeFilters (TimeFilterID, TimeFrom, TimeTo) VALUES "
    "(4, '9:15', '10:30'), (5, '24:00', '12:00'), (6, 'mittags', '14:00'), (7, '11:00', NULL);";

} // namespace

// m_dir holds the fixture database for the whole run; init opens it before every test and cleanup
// closes it after, so a test that switches to another database leaves the next test unaffected.
class TestLookups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString DbPath() const { return m_dir.filePath(QStringLiteral("lookups.mdb")); }

private slots:
    // Texts 2, 26 and 1300 and DefaultDurationHours are set once for the run; the no-row and
    // interval rows below expect exactly these, e.g. a missing duration as 2.0 hours times 60,
    // giving "120".
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(fixture::MakeDatabase(DbPath()));
        QVERIFY(fixture::RunSql(DbPath(), FixtureRows));
        vlt::SetText(2, QStringLiteral("Kein aktiver Raum"));
        vlt::SetText(26, QStringLiteral("Unbekannt"));
        vlt::SetText(1300, QStringLiteral(", @1 Reservationen"));
        G().DefaultDurationHours = 2.0;
    }
    void init() { fixture::UseDatabase(DbPath()); }

    // The count of a series follows the language's text, not a fixed word.
    void intervalTextCountsInTheLanguage()
    {
        // Text 1300 is put back before the comparison, so a failing QCOMPARE cannot leave the
        // English text for later tests; interval 4 with 3 repetitions fills @1 with 4, the count
        // of reservations.
        vlt::SetText(1300, QStringLiteral(", @1 reservations"));
        const QString text = vlt::GetIntervalText(4, 3).Value();
        vlt::SetText(1300, QStringLiteral(", @1 Reservationen"));
        QCOMPARE(text, QString::fromUtf8("Wöchentlich, 4 reservations"));
    }
    void cleanup() { fixture::CloseDatabase(); }

    // Each row pairs a callable with its expected text; the callable runs only in lookups, on the
    // database init has just opened.
    void lookups_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, Call call, const QString &expected) {
            QTest::newRow(name) << call << expected;
        };
        // The name matches regardless of case, an apostrophe inside it is matched as written, and
        // an unknown name gives 0.
        row("language", [] { return AsText(vlt::GetLanguageID(QStringLiteral("Deutsch"))); }, "1");
        row("language in other case", [] { return AsText(vlt::GetLanguageID(QStringLiteral("deutsch"))); }, "1");
        row("language with apostrophe", [] { return AsText(vlt::GetLanguageID(QStringLiteral("O'Neill"))); }, "2");
        row("language missing", [] { return AsText(vlt::GetLanguageID(QStringLiteral("Klingon"))); }, "0");

        row("state", [] { return AsText(vlt::GetStateText(2)); }, QString::fromUtf8("Bestätigt"));
        // A Null state text reads as empty; only a missing row gives text 26, "Unbekannt".
        row("state with Null text", [] { return AsText(vlt::GetStateText(4)); }, "");
        row("state missing", [] { return AsText(vlt::GetStateText(9)); }, "Unbekannt");

        row("duration by minutes", [] { return AsText(vlt::GetDurationIDByMinutes(90)); }, "3");
        row("duration by minutes missing", [] { return AsText(vlt::GetDurationIDByMinutes(45)); }, "0");
        row("duration minutes", [] { return AsText(vlt::GetDurationMinutes(13)); }, "1440");
        // A missing duration gives the default duration in minutes, 2.0 hours as 120.
        row("duration minutes missing", [] { return AsText(vlt::GetDurationMinutes(99)); }, "120");
        row("auto-delete days", [] { return AsText(vlt::GetAutoDeleteDays(3)); }, "31");
        row("auto-delete days missing", [] { return AsText(vlt::GetAutoDeleteDays(0)); }, "0");
        row("time grid", [] { return AsText(vlt::GetTimegridMinutes(3)); }, "60");
        row("time grid missing", [] { return AsText(vlt::GetTimegridMinutes(7)); }, "120");

        // Ids 1 and 3 are quick periods the schema delivers; 3 ends at midnight, read as 24.
        row("quick period", [] { return AsText(vlt::GetQuickPeriod(1)); }, "11-14");
        row("quick period to midnight", [] { return AsText(vlt::GetQuickPeriod(3)); }, "18-24");
        // Minutes become fractions of an hour: 9:15 gives 9.25 and 10:30 gives 10.5.
        row("quick period of minutes", [] { return AsText(vlt::GetQuickPeriod(4)); }, "9.25-10.5");
        // A start of "24:00" reads as 0, while the end "12:00" stays 12.
        row("quick period from the end of the day", [] { return AsText(vlt::GetQuickPeriod(5)); }, "0-12");
        // A start that is no time, a Null end or a missing row give the whole day 0-24, even when
        // the other end is readable.
        row("quick period no time of day", [] { return AsText(vlt::GetQuickPeriod(6)); }, "0-24");
        row("quick period end empty", [] { return AsText(vlt::GetQuickPeriod(7)); }, "0-24");
        row("quick period missing", [] { return AsText(vlt::GetQuickPeriod(9)); }, "0-24");

        // Venue 3 is inactive, so two of the three count.
        row("active venues", [] { return AsText(vlt::CountActiveVenues()); }, "2");
        // Objects 1, 2 and 3 hold 4, 6 and 40 persons: 50; "1, 2" with a blank gives 4 plus 6, 10.
        row("persons", [] { return AsText(vlt::SumObjectPersons(QStringLiteral("1,2,3"))); }, "50");
        row("persons with blanks", [] { return AsText(vlt::SumObjectPersons(QStringLiteral("1, 2"))); }, "10");
        row("persons of empty list", [] { return AsText(vlt::SumObjectPersons(QString())); }, "0");
        row("persons of unknown objects", [] { return AsText(vlt::SumObjectPersons(QStringLiteral("98,99"))); }, "0");
        // A list that is not comma-separated numbers gives 0 and still counts as read.
        row("persons of malformed list", [] { return AsText(vlt::SumObjectPersons(QStringLiteral("1) OR (1=1"))); }, "0");

        // The answer is a bool: false while all objects share one venue (1, 2 and 3 are all in
        // venue 1), true for 1 and 4 in venues 1 and 2.
        row("one venue", [] { return AsText(vlt::CountVenuesOfObjects(QStringLiteral("1,2,3"))); }, "false");
        row("two venues", [] { return AsText(vlt::CountVenuesOfObjects(QStringLiteral("1,4"))); }, "true");
        row("venues of empty list", [] { return AsText(vlt::CountVenuesOfObjects(QString())); }, "false");

        // Venue names are joined with the given separator and each appears once, so objects 1 and
        // 2 give "Halle A"; no match or a malformed list gives text 2.
        row("venue names", [] { return AsText(vlt::GetVenueNamesOfObjects(QStringLiteral("1,4"), QStringLiteral(" / "))); },
            "Halle A / Halle B");
        row("venue name once", [] { return AsText(vlt::GetVenueNamesOfObjects(QStringLiteral("1,2"), QStringLiteral(", "))); },
            "Halle A");
        row("venue names none", [] { return AsText(vlt::GetVenueNamesOfObjects(QStringLiteral("99"), QStringLiteral(", "))); },
            "Kein aktiver Raum");
        row("venue names malformed",
            [] { return AsText(vlt::GetVenueNamesOfObjects(QStringLiteral("1;DELETE FROM tbl_Venues"), QStringLiteral(", "))); },
            "Kein aktiver Raum");

        // In the order the database returns them: compared as a set.
        row("objects of a reservation", [] {
            // The ids come in the order the database returns them, so they are sorted before
            // comparing.
            return vlt::GetReservationObjectIDs(7).Then([](const QString &list) {
                QStringList ids = list.split(QLatin1Char(','));
                ids.sort();
                return ids.join(QLatin1Char(','));
            });
        }, "1,2");
        row("objects of no reservation", [] { return AsText(vlt::GetReservationObjectIDs(70)); }, "");
        row("object texts", [] { return AsText(vlt::GetObjectTexts(QStringLiteral("1,2"))); }, "Tisch 1, Tisch 2");
        // Object 7 has a Null text, which leaves an empty item after the separator.
        row("object text Null", [] { return AsText(vlt::GetObjectTexts(QStringLiteral("1,7"))); }, "Tisch 1, ");
        row("object texts of empty list", [] { return AsText(vlt::GetObjectTexts(QString())); }, "");

        // Client 1 has guest informations 2 and 5, read as "Vegan, Rollstuhlgerecht"; client 2 has
        // none and gives an empty text.
        row("guest information", [] { return AsText(vlt::GetClientPrefsText(1)); }, "Vegan, Rollstuhlgerecht");
        row("no guest information", [] { return AsText(vlt::GetClientPrefsText(2)); }, "");

        // Interval 4 with 3 repetitions gives its name and, through text 1300, 4 reservations.
        row("interval with repetitions", [] { return AsText(vlt::GetIntervalText(4, 3)); },
            QString::fromUtf8("Wöchentlich, 4 Reservationen"));
        // A weekly interval that repeats nothing is no repetition, as the
        // editor's summary, the lists and the printouts say.
        row("interval without repetitions", [] { return AsText(vlt::GetIntervalText(4, 0)); }, "Keine Wiederholung");
        // A negative count and interval 1 both give "Keine Wiederholung" whatever the count; an
        // unknown interval 9 gives an empty text.
        row("interval with a negative count", [] { return AsText(vlt::GetIntervalText(2, -1)); }, "Keine Wiederholung");
        row("no interval ignores repetitions", [] { return AsText(vlt::GetIntervalText(1, 5)); }, "Keine Wiederholung");
        row("interval missing", [] { return AsText(vlt::GetIntervalText(9, 2)); }, "");

        // The input order 4,3,2,1 comes out as 1,2,3,4; neighbouring objects of one venue share a
        // line "venue (texts)", while a type-2 object stands alone on its own line by its text,
        // and lines are joined with CRLF.
        row("summary groups by venue", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("4,3,2,1"))); },
            "Halle A (Tisch 1, Tisch 2)\r\nSaal\r\nHalle B (Tisch 9)");
        row("summary of type 2 only", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("6,3"))); },
            "Saal\r\nTerrasse");
        // A type-2 object between two objects of one venue splits that venue into two lines.
        row("summary splits a venue around type 2", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("1,3,5"))); },
            "Halle A (Tisch 1)\r\nSaal\r\nHalle A (Bar)");
        row("summary of one object", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("4"))); }, "Halle B (Tisch 9)");
        row("summary of empty list", [] { return AsText(vlt::GetObjectsSummary(QString())); }, "");
        // One entry that is no number empties the whole summary.
        row("summary of malformed list", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("1,x"))); }, "");
    }
    // reports is created before the call, so anything the lookup reports during it is collected
    // and must be empty.
    void lookups()
    {
        QFETCH(Call, call);
        QFETCH(QString, expected);
        fixture::Reports reports;
        const Lookup<QString> answer = call();
        QVERIFY(answer.Read());
        QCOMPARE(answer.Value(), expected);
        QVERIFY(reports.entries.isEmpty());
    }

    // Every lookup whose query fails, on a database without its tables or
    // while another workstation holds the file: not read, with the
    // database's words, never its no-row answer (0, "", text 2 or 26, the
    // default duration); no error passed on, nothing reported. Only the
    // lock's is a stop.
    void failedQueriesAreNotRead_data()
    {
        // One column selects the cause of failure; each lookup appears once per cause.
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("locked");   // else the tables are missing
        const QList<QPair<const char *, Call>> calls{
            {"language", [] { return AsText(vlt::GetLanguageID(QStringLiteral("Deutsch"))); }},
            {"state", [] { return AsText(vlt::GetStateText(1)); }},
            {"duration id", [] { return AsText(vlt::GetDurationIDByMinutes(30)); }},
            {"duration", [] { return AsText(vlt::GetDurationMinutes(1)); }},
            {"days", [] { return AsText(vlt::GetAutoDeleteDays(2)); }},
            {"grid", [] { return AsText(vlt::GetTimegridMinutes(1)); }},
            {"quick period", [] { return AsText(vlt::GetQuickPeriod(1)); }},
            {"venues", [] { return AsText(vlt::CountActiveVenues()); }},
            {"persons", [] { return AsText(vlt::SumObjectPersons(QStringLiteral("1"))); }},
            {"two venues", [] { return AsText(vlt::CountVenuesOfObjects(QStringLiteral("1,4"))); }},
            {"venue names", [] { return AsText(vlt::GetVenueNamesOfObjects(QStringLiteral("1"), QStringLiteral(", "))); }},
            {"reservation objects", [] { return AsText(vlt::GetReservationObjectIDs(7)); }},
            {"object texts", [] { return AsText(vlt::GetObjectTexts(QStringLiteral("1"))); }},
            {"guest information", [] { return AsText(vlt::GetClientPrefsText(1)); }},
            {"interval", [] { return AsText(vlt::GetIntervalText(4, 3)); }},
            {"cancelled dates", [] { return AsText(vlt::GetCancelledText(7)); }},
            {"summary", [] { return AsText(vlt::GetObjectsSummary(QStringLiteral("1"))); }},
        };
        // Every lookup in the list gets two rows, one per cause.
        for (const auto &[name, call] : calls) {
            QTest::addRow("%s, no tables", name) << call << false;
            QTest::addRow("%s, another workstation's lock", name) << call << true;
        }
    }
    void failedQueriesAreNotRead()
    {
        QFETCH(Call, call);
        QFETCH(bool, locked);
        // The other workstation exists only in locked rows and ends with the slot, releasing its
        // hold on the fixture file.
        std::optional<fixture::OtherWorkstation> other;
        if (locked) {
            other.emplace(DbPath(), true);
        } else {
            // The fixture database is closed before switching to a file holding only an unrelated
            // table, so every lookup finds its tables missing while the fixture file stays intact
            // for later rows.
            fixture::CloseDatabase();
            const QString empty = m_dir.filePath(QStringLiteral("empty.mdb"));
            // IF NOT EXISTS because the same empty file is reused by every "no tables" row.
            QVERIFY(fixture::RunSql(empty, "CREATE TABLE IF NOT EXISTS unrelated (x LONG);"));
            fixture::UseDatabase(empty);
        }
        fixture::Reports reports;
        // The bound is lowered for this call only and restored before the first check, so a
        // failing check cannot leave the lowered bound for later tests.
        vlt::db::ActionDeadline::SetBound(100);
        std::optional<Lookup<QString>> answer;
        {
            // The deadline object spans just the call, ending before the bound is restored.
            const vlt::db::ActionDeadline action;
            answer.emplace(call());
        }
        vlt::db::ActionDeadline::SetBound(vlt::db::ActionDeadline::DefaultBoundMs);
        QVERIFY(!answer->Read());
        // Only a failure caused by the lock counts as stopped by a lock; a missing table does not.
        QCOMPARE(answer->StoppedByLock(), locked);
        QVERIFY2(answer->Failure().description().contains(locked ? QStringLiteral("locked")
                                                                 : QStringLiteral("no such table")),
                 qPrintable(answer->Failure().description()));
        // Asked for all the same, the value raises the failure.
        QVERIFY_THROWS_EXCEPTION(vlt::db::DbError, answer->Value());
        // A failed lookup reports nothing on its own; reports was created before the call and must
        // stay empty.
        QVERIFY(reports.entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLookups)
#include "test_lookups.moc"
