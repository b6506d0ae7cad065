// The reservation search through the search index against the same search
// without it: for a table of terms both find exactly the same reservations,
// on a file whose index was built from its rows, after saves, changed keys
// and deletes (one of them by a program without the index's function), after
// the index caught up with them, and after it was filled again as a restore
// fills it.

#include "core/lib/database.h"
#include "core/lib/searchindex.h"
#include "platform/base/variant.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"
#include "schemafixture.h"

#include <QRegularExpression>
#include <QtTest>

#include <vector>

using namespace vlt;

namespace {

// Names, states and wishes as staff type them: umlauts composed and
// decomposed, apostrophes, wildcards of LIKE as plain characters, mixed case.
const QStringList Clients = {
    QStringLiteral("Müller, Jörg"), QStringLiteral("MÜLLER-Lüdenscheidt"), QStringLiteral("O'Brien, Sean"),
    QStringLiteral("d'Artagnan"), QStringLiteral("Straße Bau GmbH"), QStringLiteral("Mu\u0308ller zerlegt"),
    QStringLiteral("50% Rabatt AG"), QStringLiteral("under_score KG"), QStringLiteral("Anna Berg"),
    QStringLiteral("Berg, Anna"), QStringLiteral("ÆSIR ÖL"), QStringLiteral("Zoë Ñandú"),
    QStringLiteral("\"Berg\" Hütte"), QString()};
const QStringList States = {QStringLiteral("reserviert"), QStringLiteral("bestätigt"), QStringLiteral("Storniert"),
                            QStringLiteral("Warteliste"), QString()};
const QStringList Wishes = {QStringLiteral("Fenster"), QStringLiteral("Terrasse, Rollstuhl"),
                            QStringLiteral("Kinderstuhl"), QStringLiteral("Hund erlaubt"),
                            QStringLiteral("Fensterplatz 100%"), QStringLiteral("vegan_menü"), QString()};

Variant TextOrNull(const QString &text)
{
    return text.isNull() ? Variant() : Variant(text);
}

void AddReservations(int first, int count)
{
    auto insert = G().DbConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO tbl_Reservations (ReservationID, ListClient, ListState, Prefs, ListPersons, BeginDate, "
        "EndDate, Active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"));
    db::TransactionScope scope(*G().DbConnection);
    for (int i = first; i < first + count; ++i) {
        const QString client = Clients[i % Clients.size()];
        insert->Execute({i, TextOrNull(client.isNull() ? client : client + QLatin1Char(' ') + QString::number(i % 37)),
                         TextOrNull(States[i % States.size()]), TextOrNull(Wishes[(i / 3) % Wishes.size()]),
                         i % 12, 45000.0 + i, 45000.1 + i});
    }
}

// The keys of the reservations a condition finds, AND first, OR when AND
// finds nothing, as the list opens them.
QString Found(const QString &condition)
{
    auto rs = OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ") + condition
                                 + QStringLiteral(" ORDER BY ReservationID"));
    if (!rs)
        return QStringLiteral("<failed>");
    QStringList keys;
    for (; !rs->EOF_(); rs->MoveNext())
        keys << rs->Field(0).toText();
    return keys.join(QLatin1Char(','));
}

} // namespace

class TestSearchIndex : public QObject
{
    Q_OBJECT

    fixture::TempDatabase m_db;

    static void CompareSearches()
    {
        QFETCH(QString, term);
        QFETCH(bool, narrowed);
        QFETCH(bool, rows);
        const QString plain = ReservationSearchCondition(term, false);
        const QString indexed = ReservationSearchCondition(term, true);
        // The index is asked whenever a word can use it.
        QCOMPARE(!SearchIndexCandidates(term, QStringLiteral("@@AND@@")).isEmpty(), narrowed);
        QCOMPARE(indexed != plain, narrowed);
        const QString expected = Found(plain);
        QVERIFY(expected != QLatin1String("<failed>"));
        QCOMPARE(!expected.isEmpty(), rows);
        QCOMPARE(Found(indexed), expected);
    }

    static void Terms()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("narrowed");
        QTest::addColumn<bool>("rows");
        QTest::newRow("a surname") << "Müller" << true << true;
        QTest::newRow("lower case, umlaut") << "müller" << true << true;
        QTest::newRow("upper case, umlaut") << "MÜLLER" << true << true;
        QTest::newRow("decomposed umlaut in the term") << "mu\u0308ller" << true << true;
        QTest::newRow("sharp s") << "STRAßE" << true << true;
        QTest::newRow("ligature") << "æsir" << true << true;
        QTest::newRow("accents") << "ñandú" << true << true;
        QTest::newRow("apostrophe") << "o'brien" << true << true;
        QTest::newRow("apostrophe inside") << "D'ART" << true << true;
        QTest::newRow("double quote") << "\"berg\"" << true << true;
        QTest::newRow("percent sign") << "50%" << false << true;
        QTest::newRow("percent in the wishes") << "100%" << false << true;
        QTest::newRow("underscore") << "under_score" << false << true;
        QTest::newRow("underscore in the wishes") << "n_m" << false << true;
        QTest::newRow("two words in one field") << "Anna Berg" << true << true;
        QTest::newRow("words in several columns") << "bestätigt fenster" << true << true;
        QTest::newRow("two words AND finds nowhere: OR") << "Lüdenscheidt Kinderstuhl" << true << true;
        QTest::newRow("a word found nowhere beside one found") << "xyzzy Hund" << true << true;
        QTest::newRow("a numeric term (persons and texts)") << "7" << false << true;
        QTest::newRow("a longer numeric term") << "11" << false << true;
        QTest::newRow("a short word beside a long one") << "ab erlaubt" << true << true;
        QTest::newRow("a short word beside a long one, AND finds nothing") << "qq erlaubt" << true << true;
        QTest::newRow("short words only") << "ag" << false << true;
        QTest::newRow("three characters") << "ter" << true << true;
        QTest::newRow("two blanks between words") << "Fenster  platz" << true << true;
        QTest::newRow("blanks around") << "  warteliste " << true << true;
        QTest::newRow("a backslash: one piece") << "a\\b" << false << false;
        QTest::newRow("nothing matches") << "Zzyzx" << true << false;
        QTest::newRow("joiner typed") << "x@@AND@@y" << false << false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.IsOpen());
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(!HasSearchIndex(*G().DbConnection));
        AddReservations(1, 1500);
        // A file made without the index gets it, filled from its rows.
        EnsureSearchIndex();
        QVERIFY(HasSearchIndex(*G().DbConnection));
    }

    void builtFromRows_data() { Terms(); }
    void builtFromRows() { CompareSearches(); }

    void keptInStep_data() { Terms(); }
    void keptInStep()
    {
        static bool changed = false;
        if (!changed) {
            changed = true;
            AddReservations(1501, 600);
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ListClient='Ñandú Müller' WHERE ReservationID % 7 = 1"));
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ListState=Null, Prefs='Fensterbank' "
                                         "WHERE ReservationID % 11 = 0"));
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ReservationID = ReservationID + 100000 "
                                         "WHERE ReservationID % 97 = 0"));
            fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID % 13 = 0"));
            // Another program, without the program's functions, saves too.
            QVERIFY(m_db.Run("INSERT INTO tbl_Reservations (ReservationID, ListClient, ListPersons, Active) "
                             "VALUES (9001, 'Grünwald ÆSIR', 7, 1);"
                             "UPDATE tbl_Reservations SET Prefs='Fenster' WHERE ReservationID = 20;"));
            auto rs = OpenRecordset(QStringLiteral("SELECT count(*) FROM tbl_ReservationsSearchPending"));
            QVERIFY(rs->Field(0).toInteger() > 600);
        }
        CompareSearches();
    }

    void caughtUp_data() { Terms(); }
    void caughtUp()
    {
        static bool caught = false;
        if (!caught) {
            caught = true;
            CatchUpSearchIndex(*G().DbConnection);
            auto rs = OpenRecordset(QStringLiteral(
                "SELECT (SELECT count(*) FROM tbl_Reservations), (SELECT count(*) FROM tbl_ReservationsSearch), "
                "(SELECT count(*) FROM tbl_ReservationsSearchPending)"));
            QCOMPARE(rs->Field(1).toInteger(), rs->Field(0).toInteger());
            QCOMPARE(rs->Field(2).toInteger(), qint64(0));
        }
        CompareSearches();
    }

    void filledByRestore_data() { Terms(); }
    void filledByRestore()
    {
        static bool restored = false;
        if (!restored) {
            restored = true;
            // As the restore does it: the index set aside, the rows emptied
            // and written again, the index filled once at the end.
            db::Connection &c = *G().DbConnection;
            db::TransactionScope scope(c);
            SetSearchIndexAside(c);
            QVERIFY(!HasSearchIndex(c));
            c.Execute(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM tbl_Reservations"));
            c.Execute(QStringLiteral("DELETE FROM tbl_Reservations"));
            c.Execute(QStringLiteral("INSERT INTO tbl_Reservations SELECT * FROM kept WHERE ReservationID % 5 <> 0"));
            BuildSearchIndex(c);
            scope.Commit();
        }
        CompareSearches();
    }

    // With nothing noted the catch-up writes nothing, so a start goes on while
    // another workstation is in the middle of a write.
    void nothingNotedNeedsNoWriteLock()
    {
        CatchUpSearchIndex(*G().DbConnection);
        const auto other = db::Connection::Open(G().DbConnection->Path());
        other->Execute(QStringLiteral("BEGIN IMMEDIATE"));
        other->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=HideWizard"));
        db::ActionDeadline::SetBound(200);
        QString failure;
        try {
            const db::ActionDeadline action;
            CatchUpSearchIndex(*G().DbConnection);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        other->Execute(QStringLiteral("ROLLBACK"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // With a long word the reservations are read by their keys (from the
    // index, the noted keys, the persons index), never all of them; with a
    // short word beside it the OR form reads them all, as before.
    void narrowedPlan_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("joiner");
        QTest::addColumn<bool>("scans");
        QTest::newRow("one word") << "Müller" << "AND" << false;
        QTest::newRow("two words, AND") << "Anna Berg" << "AND" << false;
        QTest::newRow("two words, OR") << "Anna Berg" << "OR" << false;
        QTest::newRow("a short word beside, AND") << "ab erlaubt" << "AND" << false;
        QTest::newRow("a short word beside, OR") << "ab erlaubt" << "OR" << true;
    }

    void narrowedPlan()
    {
        QFETCH(QString, term);
        QFETCH(QString, joiner);
        QFETCH(bool, scans);
        QString sql = QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM qry_ReservationsAll WHERE ")
                      + ReservationSearchCondition(term) + QStringLiteral(" ORDER BY BeginDate");
        sql.replace(QStringLiteral("@@AND@@"), joiner);
        QStringList plan;
        for (auto rs = OpenRecordset(sql); !rs->EOF_(); rs->MoveNext())
            plan << rs->Field(3).toText();
        const bool scan = plan.filter(QRegularExpression(QStringLiteral("^SCAN (r|tbl_Reservations)\\b"))).size() > 0;
        QVERIFY2(scan == scans, qPrintable(plan.join(QLatin1Char('\n'))));
    }

    // Built part by part, as a start shows its progress, the index holds
    // exactly what one pass puts in it, over keys with gaps, and keys saved
    // by another workstation after the start read the range of keys (beyond
    // both its ends); every part is told, from none of the reservations to
    // all of them.
    void builtInParts()
    {
        db::Connection &c = *G().DbConnection;
        const QString content = QStringLiteral(
            "SELECT rowid, ListClient, ListState, Prefs FROM tbl_ReservationsSearch ORDER BY rowid");
        const qint64 before =
            OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Reservations"))->Field(0).toInteger();
        db::TransactionScope scope(c);
        QList<QPair<qint64, qint64>> told;
        BuildSearchIndex(c, [&](qint64 done, qint64 total) {
            if (told.isEmpty()) {
                AddReservations(0, 1);
                AddReservations(900001, 1);
            }
            told.append({done, total});
        });
        const QStringList parts = fixture::RowTexts(content);
        BuildSearchIndex(c);
        QCOMPARE(parts, fixture::RowTexts(content));
        const qint64 total = before + 2;
        QCOMPARE(qint64(parts.size()), total);
        QVERIFY(told.size() > 10);
        QCOMPARE(told.at(0), qMakePair(qint64(0), qint64(-1)));
        QCOMPARE(told.at(1), qMakePair(qint64(0), before + 2));
        QCOMPARE(told.last(), qMakePair(total, total));
        for (qsizetype i = 2; i < told.size(); ++i)
            QVERIFY(told[i].first >= told[i - 1].first);
    }

    // The index and the condition take their words from one splitting: each
    // phrase the index is asked for is a word the condition compares, in the
    // same order, and the condition compares every word once per field.
    void oneSplitting_data()
    {
        Terms();
        QTest::newRow("a tab inside a word") << "Fens\tter" << true << false;
        QTest::newRow("a tab around") << "\tFenster " << true << false;
        QTest::newRow("a backslash and blanks") << " an\\a berg " << false << false;
    }

    void oneSplitting()
    {
        QFETCH(QString, term);
        const SearchWordList search = SearchWords(term);
        const QString joiner = QStringLiteral("@@AND@@");
        const QString client = BuildSearchCondition(QStringLiteral("ListClient like"), term, joiner, QStringLiteral("%"));
        QCOMPARE(client.count(QStringLiteral("ListClient like")), search.words.size());

        const QString candidates = SearchIndexCandidates(term, joiner);
        const qsizetype at = candidates.indexOf(QLatin1String("MATCH '"));
        if (at < 0)
            return;
        QString match = candidates.mid(at + 7, candidates.indexOf(QLatin1String("')"), at) - at - 7);
        match.replace(QStringLiteral("''"), QStringLiteral("'"));
        static const QRegularExpression phrase(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
        qsizetype word = 0;
        for (auto it = phrase.globalMatch(match); it.hasNext();) {
            const QString folded = it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            while (word < search.words.size() && db::TextComparer::SearchFold(search.words[word]) != folded)
                ++word;
            QVERIFY2(word < search.words.size(), qPrintable(folded));
            ++word;
        }
    }

    // The index decides nothing: a row it names falsely is still judged by
    // the search's own condition.
    void conditionStillDecides()
    {
        fixture::Exec(QStringLiteral("REPLACE INTO tbl_ReservationsSearch (rowid, ListClient) VALUES (2, 'zzyzx')"));
        QCOMPARE(Found(ReservationSearchCondition(QStringLiteral("zzyzx"))), QString());
    }
};

QTEST_MAIN(TestSearchIndex)
#include "test_searchindex.moc"
