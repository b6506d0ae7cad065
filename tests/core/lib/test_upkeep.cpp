// The upkeep of the database file while another workstation holds its
// write lock: each job gives up at once, without a single wait for the lock,
// leaves the file as it was and stays due; the next quiet moment does it.
// Noted search keys stay candidates of every search until then.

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
        G().DbConnection->SetWaitObserver([this] { ++m_waits; });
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
            // Nor at a quiet moment while the lock is held.
            QVERIFY(!RunUpkeep());
            QCOMPARE(Scalar(state), before);
        }
        QCOMPARE(m_waits, 0);
        QVERIFY(RunUpkeep());
        QVERIFY(!UpkeepDue(upkeep));
        QCOMPARE(Scalar(state), done);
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
        QVERIFY(RunUpkeep());
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
        QCOMPARE(found(), QStringLiteral("11"));
    }

    // The quiet moment catches the index up whenever keys are noted, due or
    // not: other workstations note them all day.
    void quietMomentAlwaysCatchesUp()
    {
        QVERIFY(RunUpkeep());
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) VALUES (3, 'Ott', 1)"));
        QVERIFY(!UpkeepDue(UpkeepJob::SearchIndex));
        QVERIFY(RunUpkeep());
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
    }

    // The index's one-time build, long on a large file, belongs to the start:
    // a quiet moment never makes the program freeze for it.
    void quietMomentNeverBuildsTheIndex()
    {
        SetSearchIndexAside(*G().DbConnection);
        QVERIFY(RunUpkeep());
        QVERIFY(!HasSearchIndex(*G().DbConnection));
        QVERIFY(TryUpkeep(UpkeepJob::SearchIndex));
        QVERIFY(HasSearchIndex(*G().DbConnection));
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
