// The upkeep of the database file while another workstation holds its
// write lock: each job gives up at once, without a single wait for the lock
// (the search index's part after a short one), leaves the file as it was and
// stays due; the next quiet moment does it. Noted search keys stay
// candidates of every search until then; a file without the index gets it
// at quiet moments, part by part.

#include "core/lib/database.h"
#include "core/lib/language.h"
#include "core/lib/searchindex.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "schemafixture.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace vlt;

namespace {

QString Scalar(const QString &sql)
{
    auto rs = G().DbConnection->OpenRecordset(sql);
    return rs->EOF_() ? QString() : rs->Field(0).toText();
}

} // namespace

class TestUpkeep : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempDatabase> m_db;
    int m_waits = 0;
    int m_longestWaitAllowed = 0;   // the busy time-out of the waits seen

    QString DbPath() const { return G().DbConnection->Path(); }

private slots:
    void initTestCase()
    {
        // The delivered languages, English active: the delivered guest
        // information of the schema is German.
        SetProgramFolder(QStringLiteral(VLT_SOURCE_DIR));
        LoadLanguageLines(LanguageFileOf(QStringLiteral("English")));
        BuildTextTable();
    }

    void init()
    {
        m_db = std::make_unique<fixture::TempDatabase>();
        QVERIFY(m_db->IsOpen());
        BuildSearchIndex(*G().DbConnection);
        ResetUpkeep();
        m_waits = 0;
        m_longestWaitAllowed = 0;
        G().DbConnection->SetWaitObserver([this] {
            ++m_waits;
            m_longestWaitAllowed = std::max(m_longestWaitAllowed, G().DbConnection->BusyTimeout());
        });
    }

    void cleanup() { m_db.reset(); }

    void jobLeftForLater_data()
    {
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("state");   // a query of what the job changes
        QTest::addColumn<QString>("done");    // its answer once the job has run

        QTest::newRow("search index: noted key taken in")
            << int(UpkeepJob::SearchIndex)
            << QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) VALUES (7, 'Kessler', 1)")
            << QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending") << QStringLiteral("0");
        QTest::newRow("length index added") << int(UpkeepJob::LengthIndex)
                                            << QStringLiteral("DROP INDEX ix_Reservations_Length")
                                            << QStringLiteral("SELECT Count(*) FROM sqlite_master WHERE "
                                                              "name='ix_Reservations_Length'")
                                            << QStringLiteral("1");
        QTest::newRow("guest information in the active language")
            << int(UpkeepJob::GuestInformation) << QString()
            << QStringLiteral("SELECT PrefText FROM tbl_Prefs WHERE PrefID=1") << GetText(1304);
        QTest::newRow("wizard flag") << int(UpkeepJob::WizardFlag)
                                     << QStringLiteral("UPDATE tbl_Settings SET HideWizard=0")
                                     << QStringLiteral("SELECT HideWizard<>0 FROM tbl_Settings") << QStringLiteral("1");
    }

    // Under another workstation's write lock the job gives up without a
    // wait and changes nothing; it stays due, and the quiet moment does it.
    void jobLeftForLater()
    {
        QFETCH(int, job);
        QFETCH(QString, prepare);
        QFETCH(QString, state);
        QFETCH(QString, done);
        const auto upkeep = UpkeepJob(job);
        if (!prepare.isEmpty())
            fixture::Exec(prepare);
        const QString before = Scalar(state);
        QVERIFY(before != done);
        {
            const fixture::OtherWorkstation other(DbPath(), false);
            QVERIFY(!TryUpkeep(upkeep));
            QVERIFY(UpkeepDue(upkeep));
            QCOMPARE(Scalar(state), before);
            // Nor at a quiet moment while the lock is held: the index's part
            // found no turn and is tried again soon, the others next time.
            QCOMPARE(RunUpkeep(), upkeep == UpkeepJob::SearchIndex ? UpkeepLeft::NoTurn : UpkeepLeft::Due);
            QCOMPARE(Scalar(state), before);
        }
        // The search index's parts wait for a gap between another
        // workstation's saves, never longer than a part may.
        if (upkeep == UpkeepJob::SearchIndex)
            QVERIFY(m_waits > 0 && m_longestWaitAllowed == SearchIndexPartWaitMs);
        else
            QCOMPARE(m_waits, 0);
        QCOMPARE(RunUpkeep(), UpkeepLeft::Nothing);
        QVERIFY(!UpkeepDue(upkeep));
        QCOMPARE(Scalar(state), done);
    }

    // The start's index work waits for no other workstation's lock (the
    // user waits for the start): it leaves the work due at once, and the
    // quiet moment's part is the one that waits for a gap.
    void startLeavesTheIndexWithoutWaiting()
    {
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) "
                                     "VALUES (8, 'Kessler', 1)"));
        const fixture::OtherWorkstation other(DbPath(), false);
        QVERIFY(!TryUpkeep(UpkeepJob::SearchIndex));
        QVERIFY(UpkeepDue(UpkeepJob::SearchIndex));
        QCOMPARE(m_waits, 0);
        QCOMPARE(RunUpkeep(), UpkeepLeft::NoTurn);
        QVERIFY(m_waits > 0);
    }

    // A reservation saved while the index can't catch up is found by a
    // search all the same: its noted key makes it a candidate.
    void notedKeysStayCandidates()
    {
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Reservations (ReservationID, ListClient, ListState, Prefs, ListPersons, Active) "
            "VALUES (11, 'Brandstätter', 'reserviert', '', 4, 1)"));
        {
            const fixture::OtherWorkstation other(DbPath(), false);
            QVERIFY(!TryUpkeep(UpkeepJob::SearchIndex));
        }
        const auto found = [] {
            auto rs = OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ")
                                         + ReservationSearchCondition(QStringLiteral("Brandst")));
            return rs && !rs->EOF_() ? rs->Field(0).toText() : QString();
        };
        QCOMPARE(found(), QStringLiteral("11"));
        QCOMPARE(RunUpkeep(), UpkeepLeft::Nothing);
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
        QCOMPARE(found(), QStringLiteral("11"));
    }

    // The quiet moment catches the index up whenever keys are noted, due or
    // not: other workstations note them all day.
    void quietMomentAlwaysCatchesUp()
    {
        QCOMPARE(RunUpkeep(), UpkeepLeft::Nothing);
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) VALUES (3, 'Ott', 1)"));
        QVERIFY(!UpkeepDue(UpkeepJob::SearchIndex));
        QCOMPARE(RunUpkeep(), UpkeepLeft::Nothing);
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
    }

    // A file without the index (the start could not build it) gets it at
    // quiet moments, one part each time, the parts left told as such, and
    // the other jobs due tried once with the first; a part that meets
    // another workstation's lock says it found no turn.
    void quietMomentsBuildTheIndex()
    {
        fixture::WithoutIndex(1000);
        SetSearchIndexPartRows(300);
        QCOMPARE(RunUpkeep(), UpkeepLeft::More);
        QVERIFY(HasSearchIndex(*G().DbConnection));
        QVERIFY(UpkeepDue(UpkeepJob::SearchIndex));
        {
            const fixture::OtherWorkstation other(DbPath(), false);
            QCOMPARE(ContinueUpkeep(), UpkeepLeft::NoTurn);
        }
        int parts = 2;
        for (UpkeepLeft left = RunUpkeep(); left == UpkeepLeft::More; left = ContinueUpkeep())
            ++parts;
        SetSearchIndexPartRows(0);
        QCOMPARE(parts, 4);
        QVERIFY(!UpkeepDue(UpkeepJob::SearchIndex));
        QVERIFY(!SearchIndexDue(*G().DbConnection));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch")), QStringLiteral("1000"));
    }

    // A try gives the connection its wait back, whatever happened.
    void waitRestored()
    {
        const int before = G().DbConnection->BusyTimeout();
        {
            const fixture::OtherWorkstation other(DbPath(), false);
            QVERIFY(!TryUpkeep(UpkeepJob::WizardFlag));
        }
        QCOMPARE(G().DbConnection->BusyTimeout(), before);
        QVERIFY(before > 0);
    }
};

QTEST_MAIN(TestUpkeep)
#include "test_upkeep.moc"
