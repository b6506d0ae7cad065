// The lookups that turn keys into texts and numbers, over a fixture database.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/texts.h"
#include "schemafixture.h"

using vlt::G;
using Call = std::function<QString()>;

namespace {

QString Num(double v)
{
    return QString::number(v);
}

QString Bool(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Venues 1 and 2 active, 3 not; objects of types 1 to 3; a reservation with
// two objects; a customer with two guest-information texts; languages.
const char *const FixtureRows =
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'Halle A', 1), (2, 'Halle B', 1), (3, 'Keller', 0);"
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons) VALUES "
    "(1, 1, 'Tisch 1', 1, 4), (2, 1, 'Tisch 2', 1, 6), (3, 1, 'Saal', 2, 40), (4, 2, 'Tisch 9', 1, 2),"
    "(5, 1, 'Bar', 3, 8), (6, 2, 'Terrasse', 2, 20), (7, 3, NULL, 1, 5);"
    "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (2, 7), (1, 7), (4, 8);"
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 2), (1, 5), (3, 1);"
    "INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (1, 'Deutsch'), (2, 'O''Neill');"
    "UPDATE tbl_States SET StateText = NULL WHERE StateID = 4;";

} // namespace

class TestLookups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString DbPath() const { return m_dir.filePath(QStringLiteral("lookups.mdb")); }

private slots:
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
        vlt::SetText(1300, QStringLiteral(", @1 reservations"));
        const QString text = vlt::GetIntervalText(4, 3);
        vlt::SetText(1300, QStringLiteral(", @1 Reservationen"));
        QCOMPARE(text, QString::fromUtf8("Wöchentlich, 4 reservations"));
    }
    void cleanup() { fixture::CloseDatabase(); }

    void lookups_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, Call call, const QString &expected) {
            QTest::newRow(name) << call << expected;
        };
        row("language", [] { return Num(vlt::GetLanguageID(QStringLiteral("Deutsch"))); }, "1");
        row("language in other case", [] { return Num(vlt::GetLanguageID(QStringLiteral("deutsch"))); }, "1");
        row("language with apostrophe", [] { return Num(vlt::GetLanguageID(QStringLiteral("O'Neill"))); }, "2");
        row("language missing", [] { return Num(vlt::GetLanguageID(QStringLiteral("Klingon"))); }, "0");

        row("state", [] { return vlt::GetStateText(2); }, QString::fromUtf8("Bestätigt"));
        row("state with Null text", [] { return vlt::GetStateText(4); }, "");
        row("state missing", [] { return vlt::GetStateText(9); }, "Unbekannt");

        row("duration by minutes", [] { return Num(vlt::GetDurationIDByMinutes(90)); }, "3");
        row("duration by minutes missing", [] { return Num(vlt::GetDurationIDByMinutes(45)); }, "0");
        row("duration minutes", [] { return Num(vlt::GetDurationMinutes(13)); }, "1440");
        row("duration minutes missing", [] { return Num(vlt::GetDurationMinutes(99)); }, "120");
        row("auto-delete days", [] { return Num(vlt::GetAutoDeleteDays(3)); }, "31");
        row("auto-delete days missing", [] { return Num(vlt::GetAutoDeleteDays(0)); }, "0");
        row("time grid", [] { return Num(vlt::GetTimegridMinutes(3)); }, "60");
        row("time grid missing", [] { return Num(vlt::GetTimegridMinutes(7)); }, "120");

        row("active venues", [] { return Num(vlt::CountActiveVenues()); }, "2");
        row("persons", [] { return Num(vlt::SumObjectPersons(QStringLiteral("1,2,3"))); }, "50");
        row("persons with blanks", [] { return Num(vlt::SumObjectPersons(QStringLiteral("1, 2"))); }, "10");
        row("persons of empty list", [] { return Num(vlt::SumObjectPersons(QString())); }, "0");
        row("persons of unknown objects", [] { return Num(vlt::SumObjectPersons(QStringLiteral("98,99"))); }, "0");
        row("persons of malformed list", [] { return Num(vlt::SumObjectPersons(QStringLiteral("1) OR (1=1"))); }, "0");

        row("one venue", [] { return Bool(vlt::CountVenuesOfObjects(QStringLiteral("1,2,3"))); }, "false");
        row("two venues", [] { return Bool(vlt::CountVenuesOfObjects(QStringLiteral("1,4"))); }, "true");
        row("venues of empty list", [] { return Bool(vlt::CountVenuesOfObjects(QString())); }, "false");

        row("venue names", [] { return vlt::GetVenueNamesOfObjects(QStringLiteral("1,4"), QStringLiteral(" / ")); },
            "Halle A / Halle B");
        row("venue name once", [] { return vlt::GetVenueNamesOfObjects(QStringLiteral("1,2"), QStringLiteral(", ")); },
            "Halle A");
        row("venue names none", [] { return vlt::GetVenueNamesOfObjects(QStringLiteral("99"), QStringLiteral(", ")); },
            "Kein aktiver Raum");
        row("venue names malformed",
            [] { return vlt::GetVenueNamesOfObjects(QStringLiteral("1;DELETE FROM tbl_Venues"), QStringLiteral(", ")); },
            "Kein aktiver Raum");

        // In the order the database returns them: compared as a set.
        row("objects of a reservation", [] {
            QStringList ids = vlt::GetReservationObjectIDs(7).split(QLatin1Char(','));
            ids.sort();
            return ids.join(QLatin1Char(','));
        }, "1,2");
        row("objects of no reservation", [] { return vlt::GetReservationObjectIDs(70); }, "");
        row("object texts", [] { return vlt::GetObjectTexts(QStringLiteral("1,2")); }, "Tisch 1, Tisch 2");
        row("object text Null", [] { return vlt::GetObjectTexts(QStringLiteral("1,7")); }, "Tisch 1, ");
        row("object texts of empty list", [] { return vlt::GetObjectTexts(QString()); }, "");

        row("guest information", [] { return vlt::GetClientPrefsText(1); }, "Vegan, Rollstuhlgerecht");
        row("no guest information", [] { return vlt::GetClientPrefsText(2); }, "");

        row("interval with repetitions", [] { return vlt::GetIntervalText(4, 3); },
            QString::fromUtf8("Wöchentlich, 4 Reservationen"));
        // A weekly interval that repeats nothing is no repetition, as the
        // editor's summary, the lists and the printouts say.
        row("interval without repetitions", [] { return vlt::GetIntervalText(4, 0); }, "Keine Wiederholung");
        row("interval with a negative count", [] { return vlt::GetIntervalText(2, -1); }, "Keine Wiederholung");
        row("no interval ignores repetitions", [] { return vlt::GetIntervalText(1, 5); }, "Keine Wiederholung");
        row("interval missing", [] { return vlt::GetIntervalText(9, 2); }, "");

        row("summary groups by venue", [] { return vlt::GetObjectsSummary(QStringLiteral("4,3,2,1")); },
            "Halle A (Tisch 1, Tisch 2)\r\nSaal\r\nHalle B (Tisch 9)");
        row("summary of type 2 only", [] { return vlt::GetObjectsSummary(QStringLiteral("6,3")); },
            "Saal\r\nTerrasse");
        row("summary splits a venue around type 2", [] { return vlt::GetObjectsSummary(QStringLiteral("1,3,5")); },
            "Halle A (Tisch 1)\r\nSaal\r\nHalle A (Bar)");
        row("summary of one object", [] { return vlt::GetObjectsSummary(QStringLiteral("4")); }, "Halle B (Tisch 9)");
        row("summary of empty list", [] { return vlt::GetObjectsSummary(QString()); }, "");
        row("summary of malformed list", [] { return vlt::GetObjectsSummary(QStringLiteral("1,x")); }, "");
    }
    void lookups()
    {
        QFETCH(Call, call);
        QFETCH(QString, expected);
        fixture::Reports reports;
        QCOMPARE(call(), expected);
        QVERIFY(reports.entries.isEmpty());
    }

    // Every lookup on a database without its tables: the no-row answers, no error passed on.
    void failedQueriesGiveNoRowAnswers_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("language") << Call([] { return Num(vlt::GetLanguageID(QStringLiteral("Deutsch"))); }) << "0";
        QTest::newRow("state") << Call([] { return vlt::GetStateText(1); }) << "Unbekannt";
        QTest::newRow("duration id") << Call([] { return Num(vlt::GetDurationIDByMinutes(30)); }) << "0";
        QTest::newRow("duration") << Call([] { return Num(vlt::GetDurationMinutes(1)); }) << "120";
        QTest::newRow("days") << Call([] { return Num(vlt::GetAutoDeleteDays(2)); }) << "0";
        QTest::newRow("grid") << Call([] { return Num(vlt::GetTimegridMinutes(1)); }) << "120";
        QTest::newRow("venues") << Call([] { return Num(vlt::CountActiveVenues()); }) << "0";
        QTest::newRow("persons") << Call([] { return Num(vlt::SumObjectPersons(QStringLiteral("1"))); }) << "0";
        QTest::newRow("two venues") << Call([] { return Bool(vlt::CountVenuesOfObjects(QStringLiteral("1,4"))); })
                                    << "false";
        QTest::newRow("venue names")
            << Call([] { return vlt::GetVenueNamesOfObjects(QStringLiteral("1"), QStringLiteral(", ")); })
            << "Kein aktiver Raum";
        QTest::newRow("reservation objects") << Call([] { return vlt::GetReservationObjectIDs(7); }) << "";
        QTest::newRow("object texts") << Call([] { return vlt::GetObjectTexts(QStringLiteral("1")); }) << "";
        QTest::newRow("guest information") << Call([] { return vlt::GetClientPrefsText(1); }) << "";
        QTest::newRow("interval") << Call([] { return vlt::GetIntervalText(4, 3); }) << "";
        QTest::newRow("summary") << Call([] { return vlt::GetObjectsSummary(QStringLiteral("1")); }) << "";
    }
    void failedQueriesGiveNoRowAnswers()
    {
        QFETCH(Call, call);
        QFETCH(QString, expected);
        fixture::CloseDatabase();
        const QString empty = m_dir.filePath(QStringLiteral("empty.mdb"));
        QVERIFY(fixture::RunSql(empty, "CREATE TABLE IF NOT EXISTS unrelated (x LONG);"));
        fixture::UseDatabase(empty);
        fixture::Reports reports;
        QCOMPARE(call(), expected);
        QVERIFY(reports.entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLookups)
#include "test_lookups.moc"
