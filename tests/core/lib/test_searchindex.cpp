// The reservation search through the search index against the same search
// without it: for a table of terms both find exactly the same reservations,
// on a file whose index was built from its rows, after saves, changed keys
// and deletes (one of them by a program without the index's function), after
// the index caught up with them, and after it was filled again as a restore
// fills it; part by part while it is built on files of earlier versions,
// each part's work the same whatever the file's size.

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

#include <atomic>
#include <thread>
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
                         i % 29 == 3 ? 150 : i % 12, 45000.0 + i, 45000.1 + i});
    }
}

qint64 Count(const QString &table)
{
    return OpenRecordset(QStringLiteral("SELECT Count(*) FROM ") + table)->Field(0).toInteger();
}

// What each of the index's two lookups is made of, as another program that
// drops one of them finds it.
const QStringList TextsLookup = {
    QStringLiteral("tr_ReservationsSearch_Insert"), QStringLiteral("tr_ReservationsSearch_Update"),
    QStringLiteral("tr_ReservationsSearch_Rekey"),  QStringLiteral("tr_ReservationsSearch_Delete"),
    QStringLiteral("tbl_ReservationsSearch"),       QStringLiteral("tbl_ReservationsSearchPending")};
const QStringList PersonsLookup = {
    QStringLiteral("tr_ReservationsSearchPersons_Insert"), QStringLiteral("tr_ReservationsSearchPersons_Update"),
    QStringLiteral("tr_ReservationsSearchPersons_Rekey"),  QStringLiteral("tr_ReservationsSearchPersons_Delete"),
    QStringLiteral("tbl_ReservationsSearchPersons")};

void DropObjects(const QStringList &names)
{
    for (const QString &name : names)
        fixture::Exec((name.startsWith(QLatin1String("tr_")) ? QStringLiteral("DROP TRIGGER ")
                                                               : QStringLiteral("DROP TABLE "))
                      + name);
}

// The forms of a file the index's build meets: made without the index (an
// earlier version's), with the texts' lookup whole and a plain index of the
// persons numbers instead of their lookup (the version before's), or with
// the persons' lookup whole and the texts' set aside (an older program's
// restore on another workstation).
enum class FileForm { WithoutIndex, PlainPersonsIndex, TextsSetAside };

void GiveForm(FileForm form)
{
    db::Connection &c = *G().DbConnection;
    QVERIFY(UpdateSearchIndex(c));
    if (form != FileForm::PlainPersonsIndex)
        fixture::Exec(QStringLiteral("DROP INDEX IF EXISTS ix_Reservations_ListPersons"));
    switch (form) {
    case FileForm::WithoutIndex:
        SetSearchIndexAside(c);
        break;
    case FileForm::PlainPersonsIndex:
        DropObjects(PersonsLookup);
        fixture::Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Reservations_ListPersons ON tbl_Reservations "
                                     "(ListPersons)"));
        break;
    case FileForm::TextsSetAside:
        DropObjects(TextsLookup);
        break;
    }
}

void FileForms()
{
    QTest::addColumn<int>("form");
    QTest::newRow("an earlier version's file, without the index") << int(FileForm::WithoutIndex);
    QTest::newRow("the version before's, a plain index of the persons") << int(FileForm::PlainPersonsIndex);
    QTest::newRow("the texts' lookup set aside by an older program") << int(FileForm::TextsSetAside);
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

// SQLite's plan of a reservation search, its marker replaced by joiner.
QString Plan(const QString &term, const QString &joiner)
{
    QString sql = QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM qry_ReservationsAll WHERE ")
                  + ReservationSearchCondition(term) + QStringLiteral(" ORDER BY BeginDate");
    sql.replace(QStringLiteral("@@AND@@"), joiner);
    QStringList plan;
    for (auto rs = OpenRecordset(sql); !rs->EOF_(); rs->MoveNext())
        plan << rs->Field(3).toText();
    return plan.join(QLatin1Char('\n'));
}

// Whether a plan reads every reservation.
bool Scans(const QString &plan)
{
    static const QRegularExpression scan(QStringLiteral("^SCAN (r|tbl_Reservations)\\b"),
                                         QRegularExpression::MultilineOption);
    return scan.match(plan).hasMatch();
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

    struct Term
    {
        const char *name;
        const char *term;
        bool narrowed;   // the index is asked
        bool rows;       // the search finds any
    };
    static constexpr Term kTerms[] = {
        {"a surname", "Müller", true, true},
        {"lower case, umlaut", "müller", true, true},
        {"upper case, umlaut", "MÜLLER", true, true},
        {"decomposed umlaut in the term", "mu\u0308ller", true, true},
        {"sharp s", "STRAßE", true, true},
        {"ligature", "æsir", true, true},
        {"accents", "ñandú", true, true},
        {"apostrophe", "o'brien", true, true},
        {"apostrophe inside", "D'ART", true, true},
        {"double quote", "\"berg\"", true, true},
        {"percent sign", "50%", false, true},
        {"percent in the wishes", "100%", false, true},
        {"underscore", "under_score", false, true},
        {"underscore in the wishes", "n_m", false, true},
        {"two words in one field", "Anna Berg", true, true},
        {"words in several columns", "bestätigt fenster", true, true},
        {"two words AND finds nowhere: OR", "Lüdenscheidt Kinderstuhl", true, true},
        {"a word found nowhere beside one found", "xyzzy Hund", true, true},
        {"a numeric term (persons and texts)", "7", false, true},
        {"a longer numeric term", "11", false, true},
        {"persons of three digits", "150", true, true},
        {"persons and a name, AND finds nothing: OR", "150 Berg", true, true},
        {"persons nobody booked", "151", true, false},
        {"a short word beside a long one", "ab erlaubt", true, true},
        {"a short word beside a long one, AND finds nothing", "qq erlaubt", true, true},
        {"short words only", "ag", false, true},
        {"three characters", "ter", true, true},
        {"two blanks between words", "Fenster  platz", true, true},
        {"blanks around", "  warteliste ", true, true},
        {"a backslash: one piece", "a\\b", false, false},
        {"nothing matches", "Zzyzx", true, false},
        {"joiner typed", "x@@AND@@y", false, false},
    };

    static void Terms()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("narrowed");
        QTest::addColumn<bool>("rows");
        for (const Term &t : kTerms)
            QTest::newRow(t.name) << QString::fromUtf8(t.term) << t.narrowed << t.rows;
    }

    // What each term of the table finds without the index. That search
    // reads every reservation through a function of the program's for each
    // word, the most of this test's work: it is read anew only where the
    // columns it reads have changed since (a build's or catch-up's parts
    // write the index alone).
    static QStringList PlainFinds()
    {
        static QString s_columns;
        static QStringList s_found;
        const QString columns =
            OpenRecordset(QStringLiteral("SELECT group_concat(quote(ReservationID) || ',' || quote(ListClient) || ',' "
                                         "|| quote(ListState) || ',' || quote(Prefs) || ',' || quote(ListPersons), "
                                         "char(10)) FROM (SELECT * FROM tbl_Reservations ORDER BY ReservationID)"))
                ->Field(0)
                .toText();
        if (s_found.isEmpty() || columns != s_columns) {
            s_found.clear();
            s_columns = columns;
            for (const Term &t : kTerms)
                s_found << Found(ReservationSearchCondition(QString::fromUtf8(t.term), false));
            if (s_found.contains(QStringLiteral("<failed>")))
                s_columns.clear();
        }
        return s_found;
    }

    // Every term found through the index as without it; the first term that
    // is not, or "". A term the index can't narrow is the same search.
    static QString FirstMismatch()
    {
        const QStringList plain = PlainFinds();
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QString term = QString::fromUtf8(kTerms[i].term);
            const QString indexed = ReservationSearchCondition(term);
            if (plain[i] == QLatin1String("<failed>")
                || (indexed != ReservationSearchCondition(term, false) && Found(indexed) != plain[i]))
                return term;
        }
        return QString();
    }

private:
    struct SaverRun
    {
        bool done = false;
        int parts = 0;
        int longest = 0;
        int saves = 0;
        int waited = 0;
    };

    SaverRun BuildBesideSaver(db::Connection &c, qint64 firstKey)
    {
        SetSearchIndexAside(c);
        std::atomic<int> parts{0};
        std::atomic<bool> stop{false};
        SaverRun run;
        std::thread saver([&, path = c.Path()] {
            const auto own = db::Connection::Open(path);
            // Parts are counted from the save's first wait: counted from
            // before the call, a thread put aside by the scheduler between
            // the count and its lock request would add a part it never met.
            int partsAtWait = -1;
            own->SetWaitObserver([&partsAtWait, &parts] {
                if (partsAtWait < 0)
                    partsAtWait = parts;
            });
            for (qint64 key = firstKey; !stop; ++key) {
                partsAtWait = -1;
                own->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) "
                                            "VALUES (%1, 'Nebenher', 1)")
                                 .arg(key));
                ++run.saves;
                if (partsAtWait >= 0) {
                    ++run.waited;
                    run.longest = std::max(run.longest, parts - partsAtWait);
                }
            }
            own->Close();
        });
        c.SetStatementObserver([&parts](const db::Connection::StatementReport &report) {
            if (report.sql == QLatin1String("COMMIT"))
                ++parts;
        });
        run.done = UpdateSearchIndex(c, [&stop](SearchIndexWork work, qint64 built, qint64 total) {
            if (work == SearchIndexWork::Build && built == total && total > 0)
                stop = true;
        });
        stop = true;
        saver.join();
        c.SetStatementObserver({});
        run.parts = parts;
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.IsOpen());
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(!HasSearchIndex(*G().DbConnection));
        AddReservations(1, 1500);
        // A file made without the index gets it, filled from its rows.
        QVERIFY(UpdateSearchIndex(*G().DbConnection));
        QVERIFY(HasSearchIndex(*G().DbConnection));
        QVERIFY(!SearchIndexDue(*G().DbConnection));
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
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ListPersons = CASE ListPersons WHEN 150 "
                                         "THEN 5 ELSE 150 END WHERE ReservationID % 19 = 3"));
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ReservationID = ReservationID + 100000 "
                                         "WHERE ReservationID % 97 = 0"));
            fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID % 13 = 0"));
            // Another program, without the program's functions, saves too.
            QVERIFY(m_db.Run("INSERT INTO tbl_Reservations (ReservationID, ListClient, ListPersons, Active) "
                             "VALUES (9001, 'Grünwald ÆSIR', 7, 1);"
                             "UPDATE tbl_Reservations SET Prefs='Fenster' WHERE ReservationID = 20;"
                             "UPDATE tbl_Reservations SET ListPersons=150 WHERE ReservationID = 21;"));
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
            QVERIFY(UpdateSearchIndex(*G().DbConnection));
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
        QVERIFY(UpdateSearchIndex(*G().DbConnection));
        const auto other = db::Connection::Open(G().DbConnection->Path());
        other->Execute(QStringLiteral("BEGIN IMMEDIATE"));
        other->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=HideWizard"));
        db::ActionDeadline::SetBound(200);
        QString failure;
        try {
            const db::ActionDeadline action;
            QVERIFY(UpdateSearchIndex(*G().DbConnection));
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
        const QString plan = Plan(term, joiner);
        QVERIFY2(Scans(plan) == scans, qPrintable(plan));
    }

    // Built part by part, as a start shows its progress, the index holds
    // exactly what one pass puts in it, over keys with gaps, and keys saved
    // while it is built beyond both ends of the keys read before; the build
    // is told before its first write (not counted yet, then none of the
    // reservations), after every part (never more than a part's rows), and
    // ends with all of them. The two keys it finds noted are no work of
    // more than one part: nothing told of them.
    void builtInParts()
    {
        db::Connection &c = *G().DbConnection;
        const QString content = QStringLiteral(
            "SELECT rowid, ListClient, ListState, Prefs FROM tbl_ReservationsSearch ORDER BY rowid");
        const qint64 before = Count(QStringLiteral("tbl_Reservations"));
        SetSearchIndexAside(c);
        SetSearchIndexPartRows(100);
        QList<QPair<qint64, qint64>> told;
        QList<SearchIndexWork> works;
        const bool whole = UpdateSearchIndex(c, [&](SearchIndexWork work, qint64 done, qint64 total) {
            // After the first part.
            if (told.size() == 2) {
                AddReservations(0, 1);
                AddReservations(900001, 1);
            }
            works.append(work);
            told.append({done, total});
        });
        SetSearchIndexPartRows(0);
        QVERIFY(whole);
        QVERIFY(!SearchIndexDue(c));
        const QStringList parts = fixture::RowTexts(content);
        BuildSearchIndex(c);
        QCOMPARE(parts, fixture::RowTexts(content));
        QCOMPARE(qint64(parts.size()), before + 2);
        QVERIFY(told.size() > before / 100);
        QVERIFY(!works.contains(SearchIndexWork::CatchUp));
        QCOMPARE(told.at(0), qMakePair(qint64(0), qint64(-1)));
        QCOMPARE(told.at(1), qMakePair(qint64(0), before));
        // The key beyond the last is taken in by the build, the one before
        // the first by the catch-up.
        QCOMPARE(told.last(), qMakePair(before + 1, before + 1));
        for (qsizetype i = 2; i < told.size(); ++i)
            QVERIFY(told[i].first > told[i - 1].first && told[i].first - told[i - 1].first <= 100);
    }

    // The build's parts do the same work whatever the file's size: on a file
    // four times as large, no part's statements take more steps than twice
    // the largest part's on the smaller (a statement over every reservation,
    // as SQLite makes an index, takes four times as many). The search stays
    // exact, and a plain index of the persons numbers is left as it was.
    void partsOfOneSize_data() { FileForms(); }
    void partsOfOneSize()
    {
        QFETCH(int, form);
        db::Connection &c = *G().DbConnection;
        const auto largestPart = [&c, form] {
            GiveForm(FileForm(form));
            qint64 steps = 0;
            qint64 largest = 0;
            int parts = 0;
            c.SetStatementObserver([&](const db::Connection::StatementReport &report) {
                if (report.sql.startsWith(QLatin1String("BEGIN IMMEDIATE"))) {
                    steps = 0;
                    ++parts;
                }
                steps += report.steps;
                if (report.sql == QLatin1String("COMMIT"))
                    largest = std::max(largest, steps);
            });
            SetSearchIndexPartRows(100);
            while (UpdateSearchIndexPart(c)) {
            }
            SetSearchIndexPartRows(0);
            c.SetStatementObserver({});
            return std::pair(largest, parts);
        };
        const QString added = QStringLiteral("tbl_Reservations WHERE ReservationID > 300000 AND ReservationID < 800000");
        fixture::Exec(QStringLiteral("DELETE FROM ") + added);
        const qint64 before = Count(QStringLiteral("tbl_Reservations"));
        const auto [small, smallParts] = largestPart();
        AddReservations(300001, int(3 * before));
        const auto [large, largeParts] = largestPart();
        QVERIFY2(smallParts > 4 && largeParts > 3 * smallParts,
                 qPrintable(QStringLiteral("%1 and %2 parts").arg(smallParts).arg(largeParts)));
        QVERIFY2(large <= 2 * small, qPrintable(QStringLiteral("%1 steps, %2 at a quarter of the size").arg(large).arg(small)));
        QVERIFY(!SearchIndexDue(c));
        QCOMPARE(FirstMismatch(), QString());
        const qint64 plain = Count(QStringLiteral("sqlite_master WHERE name='ix_Reservations_ListPersons'"));
        QCOMPARE(plain, qint64(FileForm(form) == FileForm::PlainPersonsIndex ? 1 : 0));
        fixture::Exec(QStringLiteral("DELETE FROM ") + added);
        if (plain > 0)
            fixture::Exec(QStringLiteral("DROP INDEX ix_Reservations_ListPersons"));
        QVERIFY(UpdateSearchIndex(c));
    }

    void exactThroughoutTheBuild_data()
    {
        FileForms();
        QTest::newRow("catching up with saves, changes and deletes") << -1;
    }

    // Part by part, while the index is built or catches up, every term finds
    // through it exactly what it finds without it; while it is being built
    // the index narrows a search as soon as its first part is in.
    void exactThroughoutTheBuild()
    {
        QFETCH(int, form);
        const bool build = form >= 0;
        db::Connection &c = *G().DbConnection;
        if (build) {
            GiveForm(FileForm(form));
        } else {
            QVERIFY(UpdateSearchIndex(c));
            AddReservations(5001, 700);
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET ListClient='Ærøskøbing Berg', Prefs=Null "
                                         "WHERE ReservationID % 9 = 4"));
            fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID % 17 = 5"));
        }
        SetSearchIndexPartRows(150);
        int parts = 0;
        for (bool more = true; more; ++parts) {
            const QString mismatch = FirstMismatch();
            QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("part %1: %2").arg(parts).arg(mismatch)));
            if (build && parts > 0) {
                QVERIFY(!SearchIndexCandidates(QStringLiteral("Müller"), QStringLiteral("@@AND@@")).isEmpty());
                QVERIFY(!SearchIndexCandidates(QStringLiteral("150"), QStringLiteral("@@AND@@")).isEmpty());
            }
            more = UpdateSearchIndexPart(c);
        }
        SetSearchIndexPartRows(0);
        QVERIFY2(parts > 4, qPrintable(QString::number(parts)));
        QVERIFY(!SearchIndexDue(c));
        QCOMPARE(FirstMismatch(), QString());
        fixture::Exec(QStringLiteral("DROP INDEX IF EXISTS ix_Reservations_ListPersons"));
    }

    void keptSearchStaysExact_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("changes");
        const auto texts = QStringLiteral("tbl_ReservationsSearchUnbuilt");
        const auto persons = QStringLiteral("tbl_ReservationsSearchPersonsUnbuilt");
        // A lookup holding none of the reservations yet.
        const auto emptied = [](const QString &table, const QString &unbuilt) {
            return QStringList{QStringLiteral("DELETE FROM ") + table,
                               QStringLiteral("UPDATE ") + unbuilt + QStringLiteral(" SET FromKey = Null")};
        };
        // A whole lookup vouching for fewer keys than the other one holds.
        const auto behind = [](const QString &unbuilt, const QString &other) {
            return QStringList{QStringLiteral("CREATE TABLE ") + unbuilt + QStringLiteral(" (FromKey INTEGER)"),
                               QStringLiteral("INSERT INTO ") + unbuilt + QStringLiteral(" SELECT FromKey + 600 FROM ")
                                   + other};
        };
        const int without = int(FileForm::WithoutIndex);
        const int plain = int(FileForm::PlainPersonsIndex);
        const int aside = int(FileForm::TextsSetAside);
        QTest::newRow("a trigger dropped, then a save it misses")
            << -1
            << QStringList{QStringLiteral("DROP TRIGGER tr_ReservationsSearch_Insert"),
                           QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, ListPersons, "
                                          "Active) VALUES (-5, 'Müller Fenster', 150, 1)")};
        QTest::newRow("both part-built") << without << QStringList();
        QTest::newRow("both part-built, the texts' empty") << without << emptied(QStringLiteral("tbl_ReservationsSearch"), texts);
        QTest::newRow("both part-built, the persons' empty")
            << without << emptied(QStringLiteral("tbl_ReservationsSearchPersons"), persons);
        QTest::newRow("both part-built, both empty")
            << without << (emptied(QStringLiteral("tbl_ReservationsSearch"), texts)
                           + emptied(QStringLiteral("tbl_ReservationsSearchPersons"), persons));
        QTest::newRow("the persons' part-built") << plain << QStringList();
        QTest::newRow("the persons' part-built and empty")
            << plain << emptied(QStringLiteral("tbl_ReservationsSearchPersons"), persons);
        QTest::newRow("the persons' part-built, the texts' behind") << plain << behind(texts, persons);
        QTest::newRow("the texts' part-built") << aside << QStringList();
        QTest::newRow("the texts' part-built and empty") << aside << emptied(QStringLiteral("tbl_ReservationsSearch"), texts);
        QTest::newRow("the texts' part-built, the persons' behind") << aside << behind(persons, texts);
    }

    // A search text kept from before (a list's search left open) reads the
    // index's state at each run: whatever the index went through since,
    // whole or part-built, it finds what the search finds without it. The
    // build goes on from that state, its lookups at different keys, to an
    // index that finds the same.
    void keptSearchStaysExact()
    {
        QFETCH(int, form);
        QFETCH(QStringList, changes);
        db::Connection &c = *G().DbConnection;
        if (form >= 0) {
            GiveForm(FileForm(form));
            SetSearchIndexPartRows(300);
            QVERIFY(UpdateSearchIndexPart(c));
            SetSearchIndexPartRows(0);
        } else {
            QVERIFY(UpdateSearchIndex(c));
        }
        QStringList kept;
        for (const Term &t : kTerms)
            kept << ReservationSearchCondition(QString::fromUtf8(t.term));
        QVERIFY(!SearchIndexCandidates(QStringLiteral("Müller"), QStringLiteral("@@AND@@")).isEmpty());
        QVERIFY(!SearchIndexCandidates(QStringLiteral("150"), QStringLiteral("@@AND@@")).isEmpty());
        for (const QString &change : changes)
            fixture::Exec(change);
        const QStringList plain = PlainFinds();
        for (qsizetype i = 0; i < kept.size(); ++i)
            QCOMPARE(Found(kept[i]), plain[i]);
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID < 0"));
        fixture::Exec(QStringLiteral("DROP INDEX IF EXISTS ix_Reservations_ListPersons"));
        QVERIFY(UpdateSearchIndex(c));
        QVERIFY(!SearchIndexDue(c));
        QCOMPARE(FirstMismatch(), QString());
    }

    void saveBetweenBuildSteps_data()
    {
        QTest::addColumn<bool>("build");
        QTest::newRow("build") << true;
        QTest::newRow("catch-up") << false;
    }

    // Each part is a transaction of its own: after every one another
    // workstation's save takes the lock without a single wait, so a save
    // waits for one part at most. The saves made between the parts are
    // found through the index once it is up to date.
    void saveBetweenBuildSteps()
    {
        QFETCH(bool, build);
        db::Connection &c = *G().DbConnection;
        QVERIFY(UpdateSearchIndex(c));
        if (build)
            SetSearchIndexAside(c);
        else
            fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET Prefs='Seeblick' WHERE ReservationID % 2 = 0"));
        const auto other = db::Connection::Open(c.Path(), 0);
        int waits = 0;
        other->SetWaitObserver([&waits] { ++waits; });
        SetSearchIndexPartRows(200);
        int saves = 0;
        c.SetStatementObserver([&](const db::Connection::StatementReport &report) {
            if (report.sql != QLatin1String("COMMIT") || saves == 30)
                return;
            other->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) "
                                          "VALUES (%1, 'Zwischendurch', 1)")
                               .arg(800000 + ++saves));
        });
        const bool done = UpdateSearchIndex(c);
        c.SetStatementObserver({});
        SetSearchIndexPartRows(0);
        QVERIFY(done);
        QVERIFY2(saves > 4, qPrintable(QString::number(saves)));
        QCOMPARE(waits, 0);
        // The save after the last part waits for the next catch-up.
        QVERIFY(UpdateSearchIndex(c));
        QCOMPARE(Count(QStringLiteral("tbl_ReservationsSearchPending")), qint64(0));
        const QString found = Found(ReservationSearchCondition(QStringLiteral("zwischendurch")));
        QCOMPARE(found, Found(ReservationSearchCondition(QStringLiteral("zwischendurch"), false)));
        QCOMPARE(found.split(QLatin1Char(',')).size(), saves);
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ListClient='Zwischendurch'"));
        QVERIFY(UpdateSearchIndex(c));
    }

    // Another workstation saving non-stop while the index is built: a save
    // that meets a part gets the lock in the pause after that part, never
    // waits through a second one. Whether the saver's thread runs within a
    // pause is the scheduler's choice on a loaded machine, so a build may be
    // tried three times; without the pause every try has saves that wait
    // through several parts.
    void saverWaitsOnePartAtMost()
    {
        db::Connection &c = *G().DbConnection;
        SetSearchIndexPartRows(150);
        QStringList tries;
        bool met = false;
        for (int attempt = 0; attempt < 3 && !met; ++attempt) {
            const SaverRun run = BuildBesideSaver(c, 810000 + attempt * 100000);
            QVERIFY(run.done);
            QVERIFY2(run.parts > 5, qPrintable(QString::number(run.parts)));
            QCOMPARE(FirstMismatch(), QString());
            // The saves met the parts, and none waited through a second one.
            met = run.waited > 0 && run.longest <= 1;
            tries << QStringLiteral("%1 saves, %2 waited, the longest through %3 parts")
                         .arg(run.saves)
                         .arg(run.waited)
                         .arg(run.longest);
        }
        SetSearchIndexPartRows(0);
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations WHERE ListClient='Nebenher'"));
        QVERIFY(UpdateSearchIndex(c));
        QVERIFY2(met, qPrintable(tries.join(QStringLiteral("; "))));
    }

    // Each kind of part is sized by its time from its first part in a run
    // on: that one lasts no longer than twice the median of the kind's later
    // parts, whether a row costs as much as one of the longest texts the
    // program writes or as little as a short one, and whatever the kind
    // before it in the same run learnt; the parts grow while they are quick.
    // One run builds the index where the file's form needs it, then catches
    // it up with every reservation saved anew. The parts are timed by a
    // clock of the test's own, by which each row a part takes in costs the
    // time given (0: no build).
    void firstPartSizedByTime_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("buildUsPerRow");
        QTest::addColumn<int>("catchUpUsPerRow");
        const int costly = 450;
        const int cheap = 5;
        QTest::newRow("an earlier version's file, rows of the longest texts")
            << int(FileForm::WithoutIndex) << costly << costly;
        QTest::newRow("an earlier version's file, short rows, then saves of the longest texts")
            << int(FileForm::WithoutIndex) << cheap << costly;
        QTest::newRow("the version before's, rows of the longest texts, then short saves")
            << int(FileForm::PlainPersonsIndex) << costly << cheap;
        QTest::newRow("the version before's, short rows, then saves of the longest texts")
            << int(FileForm::PlainPersonsIndex) << cheap << costly;
        QTest::newRow("the texts' lookup set aside, short rows, then saves of the longest texts")
            << int(FileForm::TextsSetAside) << cheap << costly;
        QTest::newRow("an index up to date, saves of the longest texts") << -1 << 0 << costly;
        QTest::newRow("an index up to date, short saves") << -1 << 0 << cheap;
    }

    void firstPartSizedByTime()
    {
        QFETCH(int, form);
        QFETCH(int, buildUsPerRow);
        QFETCH(int, catchUpUsPerRow);
        db::Connection &c = *G().DbConnection;
        // Enough rows for many parts of either kind of row.
        const QString added = QStringLiteral("tbl_Reservations WHERE ReservationID BETWEEN 600001 AND 606500");
        AddReservations(600001, 6500);
        const auto restore = qScopeGuard([&] {
            SetSearchIndexPartClock({});
            SetSearchIndexPartRows(0);
            fixture::Exec(QStringLiteral("DELETE FROM ") + added);
            fixture::Exec(QStringLiteral("DROP INDEX IF EXISTS ix_Reservations_ListPersons"));
            UpdateSearchIndex(*G().DbConnection);
        });
        if (form >= 0)
            GiveForm(FileForm(form));
        else
            QVERIFY(UpdateSearchIndex(c));
        // What the parts of a work have taken in so far: the lookup being
        // filled, or the keys no longer noted; the clock goes on from work
        // to work.
        std::function<qint64()> taken;
        qint64 usPerRow = 0;
        qint64 clockAt = 0;
        qint64 takenAt = 0;
        SetSearchIndexPartClock([&] { return (clockAt + (taken() - takenAt) * usPerRow) / 1000; });
        const auto work = [&](const char *kind, const std::function<qint64()> &filled, qint64 cost) {
            clockAt += (taken ? taken() - takenAt : 0) * usPerRow;
            taken = filled;
            takenAt = taken();
            usPerRow = cost;
            std::vector<double> ms;
            std::vector<qint64> rows;
            for (bool more = true; more;) {
                const qint64 before = taken();
                more = UpdateSearchIndexPart(c);
                rows.push_back(taken() - before);
                ms.push_back(double(rows.back() * usPerRow) / 1000);
            }
            QStringList parts;
            for (size_t i = 0; i < ms.size(); ++i)
                parts << QStringLiteral("%1 rows %2 ms").arg(rows[i]).arg(ms[i], 0, 'f', 1);
            const QString told = QLatin1String(kind) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
            QVERIFY2(ms.size() >= 3, qPrintable(told));
            std::vector<double> later(ms.begin() + 1, ms.end());
            std::nth_element(later.begin(), later.begin() + later.size() / 2, later.end());
            QVERIFY2(ms.front() <= 2 * later[later.size() / 2], qPrintable(told));
            QVERIFY2(*std::max_element(rows.begin() + 1, rows.end()) > rows.front(), qPrintable(told));
        };
        // A new start: no size learnt yet.
        SetSearchIndexPartRows(0);
        if (form >= 0) {
            const QString filled = QString::fromUtf16(FileForm(form) == FileForm::PlainPersonsIndex
                                                          ? SearchPersonsTable
                                                          : SearchIndexTable);
            work("build", [filled] {
                return Count(QStringLiteral("sqlite_master WHERE name = '") + filled + QLatin1Char('\''))
                           ? Count(filled)
                           : 0;
            }, buildUsPerRow);
            if (QTest::currentTestFailed())
                return;
        }
        fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET Prefs = Coalesce(Prefs, '') || ' Seeblick'"));
        work("catch-up", [] { return -Count(QString::fromUtf16(SearchPendingTable)); }, catchUpUsPerRow);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!SearchIndexDue(c));
        QCOMPARE(FirstMismatch(), QString());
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
