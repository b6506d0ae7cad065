// The reads of an opening: a lookup that another workstation's lock stopped
// is told apart from one that found nothing, however the lookup answers;
// once the first read has read, the lock can't stop the others; the user is
// told once, by the outermost opening, in the language's words. A failure
// of another kind that a read notes stops the opening as well, told with
// its reason.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>
#include <thread>

#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/rules.h"
#include "core/lib/seams.h"
#include "core/lib/texts.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/programqueries.h"
#include "schemafixture.h"

using namespace vlt;
using LookupCall = std::function<void()>;

namespace {

const char *const FixtureRows =
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active) VALUES (1, 'Halle A', 1);"
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons) VALUES "
    "(1, 1, 'Tisch 1', 1, 4), (2, 1, 'Tisch 2', 1, 6);";

constexpr int kBoundMs = 100;

} // namespace

class TestOpeningReads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString DbPath() const { return m_dir.filePath(QStringLiteral("reads.mdb")); }

    // The busy message's first sentence and the text of what.
    static bool TellsStop(const fixture::Reports::Entry &told, int what)
    {
        return told.title == GetText(1203) && told.message.startsWith(GetText(1710).section(QLatin1Char('@'), 0, 0))
               && told.message.contains(GetText(what)) && told.message.contains(QStringLiteral("database is locked"))
               && told.message.endsWith(GetText(1166, QStringLiteral("database is locked")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(fixture::MakeDatabase(DbPath()));
        QVERIFY(fixture::RunSql(DbPath(), FixtureRows));
        InstallCoreSeams();
        SetText(1203, QStringLiteral("Datenbank belegt"));
        SetText(1166, QStringLiteral("Technische Angabe: @1"));
        SetText(1710, QStringLiteral("Ein anderer Arbeitsplatz arbeitet gerade mit der Datenbank. @1/n/nBitte gleich noch einmal."));
        SetText(1711, QStringLiteral("Die Reservation konnte nicht gelesen werden."));
        SetText(1714, QStringLiteral("Die Auswahl dieser Liste konnte nicht gelesen werden."));
        SetText(1773, QStringLiteral("Gespeichert, noch nicht wieder gelesen. @1/n/nNicht noch einmal."));
        SetText(1774, QStringLiteral("Gespeichert, nicht wieder gelesen. @1/n/nNicht noch einmal."));
        SetText(1775, QStringLiteral("Gelöscht, noch nicht neu gelesen. @1/n/nNicht noch einmal löschen."));
        SetText(1776, QStringLiteral("Gelöscht, nicht neu gelesen. @1/n/nNicht noch einmal löschen."));
        SetText(30, QStringLiteral("Fehler"));
        SetText(1158, QStringLiteral("Die Datenbank konnte den Auftrag nicht ausführen."));
        G().DefaultDurationHours = 2.0;
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase() { db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs); }
    void init() { fixture::UseDatabase(DbPath()); }
    void cleanup() { fixture::CloseDatabase(); }

    // Each lookup gives its neutral answer whether it found nothing or a
    // lock stopped it; only the second is a stop.
    void lookupsUnderALock_data()
    {
        QTest::addColumn<LookupCall>("lookup");
        const auto row = [](const char *name, LookupCall lookup) { QTest::newRow(name) << lookup; };
        row("persons of the objects", [] { SumObjectPersons(QStringLiteral("1,2")); });
        row("venues of the objects", [] { CountVenuesOfObjects(QStringLiteral("1,2")); });
        row("active venues", [] { CountActiveVenues(); });
        row("venue names", [] { GetVenueNamesOfObjects(QStringLiteral("1"), QStringLiteral(", ")); });
        row("object texts", [] { GetObjectTexts(QStringLiteral("1")); });
        row("state text", [] { GetStateText(1); });
        row("duration", [] { GetDurationIDByMinutes(120); });
        row("series", [] {
            try {
                ReadSeriesInfo(3);
            } catch (const std::exception &) {
            }
        });
        row("closed day", [] {
            QString name;
            IsClosedDay(46000.0, name);
        });
    }
    void lookupsUnderALock()
    {
        QFETCH(LookupCall, lookup);
        {
            const db::ActionDeadline action;
            OpeningReads reads(1711);
            lookup();
            QVERIFY(!reads.Stopped());
        }
        ResetClosedDayCaches();
        const fixture::Reports reports;
        {
            const fixture::OtherWorkstation other(DbPath(), true);
            const db::ActionDeadline action;
            OpeningReads reads(1711);
            lookup();
            QVERIFY(reads.Stopped());
            QVERIFY(reads.TellStopped());
            QVERIFY(reads.TellStopped());   // told once
        }
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY2(TellsStop(reports.entries[0], 1711), qPrintable(reports.entries[0].message));
    }

    // A failure of another kind keeps the lookup's neutral answer, untold.
    // Noted, it stops the opening as a lock does: told once, by the
    // outermost opening and naming what that opens, with the kind of the
    // failure and the database's words; not as another workstation's lock.
    void otherFailures_data()
    {
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("inside");   // noted in an opening inside another
        QTest::newRow("not noted") << false << false;
        QTest::newRow("noted") << true << false;
        QTest::newRow("noted inside another opening") << true << true;
    }
    void otherFailures()
    {
        QFETCH(bool, noted);
        QFETCH(bool, inside);
        const fixture::Reports reports;
        OpeningReads reads(1711);
        {
            std::optional<OpeningReads> inner;
            if (inside)
                inner.emplace(1714);
            OpeningReads &reading = inner ? *inner : reads;
            const auto read = [] { return OpenRecordset(QStringLiteral("SELECT * FROM tbl_Missing"))->EOF_(); };
            if (noted) {
                QCOMPARE(reading.Read(read), false);
            } else {
                try {
                    read();
                } catch (const std::exception &) {
                }
            }
            if (inner) {
                QVERIFY(inner->TellStopped());
                QVERIFY(reports.entries.isEmpty());
            }
        }
        QCOMPARE(reads.Stopped(), noted);
        QCOMPARE(reads.TellStopped(), noted);
        QCOMPARE(reads.TellStopped(), noted);   // told once
        QCOMPARE(reports.entries.size(), noted ? 1 : 0);
        if (!noted)
            return;
        const fixture::Reports::Entry &told = reports.entries[0];
        QCOMPARE(told.title, GetText(30));
        QVERIFY2(told.message.startsWith(GetText(1711) + QLatin1Char(' ') + GetText(1158)), qPrintable(told.message));
        QVERIFY2(told.message.endsWith(GetText(1166, QStringLiteral("no such table: tbl_Missing"))),
                 qPrintable(told.message));
        // A new opening begins without it.
        OpeningReads next(1711);
        QVERIFY(!next.Stopped());
    }

    // The first read takes the lock the others read under: a lock another
    // workstation asks for after it can't be had until the opening ends.
    void onceReadTheLockCantComeBetween()
    {
        // Another workstation asks, on a thread of its own, without waiting.
        const auto otherLocks = [this] {
            bool locked = false;
            std::thread([&] {
                const auto other = db::Connection::Open(DbPath(), 0);
                try {
                    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
                    other->Execute(QStringLiteral("ROLLBACK"));
                    locked = true;
                } catch (const db::DbError &) {
                }
            }).join();
            return locked;
        };
        {
            OpeningReads reads(1711);
            QCOMPARE(SumObjectPersons(QStringLiteral("1,2")).Value(), 10);
            QVERIFY(!otherLocks());
            QCOMPARE(GetObjectTexts(QStringLiteral("1,2")).Value(), QStringLiteral("Tisch 1, Tisch 2"));
            QVERIFY(!reads.TellStopped());
        }
        // Ended, it holds nothing.
        QVERIFY(otherLocks());
    }

    // An opening inside another tells nothing; the outer one tells, naming
    // what it opens. So does a control's report (the seam) while an opening
    // is under way; without one the control tells itself.
    void theOutermostTells()
    {
        const fixture::Reports reports;
        {
            const fixture::OtherWorkstation other(DbPath(), true);
            const db::ActionDeadline action;
            OpeningReads outer(1711);
            {
                OpeningReads inner(1714);
                SumObjectPersons(QStringLiteral("1"));
                QVERIFY(inner.TellStopped());
                program::TellReadStopped(1714, db::DbError(5, QStringLiteral("database is locked")));
            }
            QVERIFY(reports.entries.isEmpty());
            QVERIFY(outer.TellStopped());
        }
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY2(TellsStop(reports.entries[0], 1711), qPrintable(reports.entries[0].message));
        program::TellReadStopped(1714, db::DbError(5, QStringLiteral("database is locked")));
        QCOMPARE(reports.entries.size(), 2);
        QVERIFY2(TellsStop(reports.entries[1], 1714), qPrintable(reports.entries[1].message));
    }

    // The reads right after a committed change: a read stopped by a lock,
    // or failing otherwise, is told as the change made (saved, or deleted)
    // with what could not be read back, never as one to try again; told by
    // an opening or directly. The same read after them, or one while their
    // message waits, is told as any stopped read is.
    void readsAfterACommit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("text");
        QTest::newRow("saved, a lock") << int(ChangeKind::Save) << true << 1773;
        QTest::newRow("saved, its table gone") << int(ChangeKind::Save) << false << 1774;
        QTest::newRow("deleted, a lock") << int(ChangeKind::Delete) << true << 1775;
        QTest::newRow("deleted, its table gone") << int(ChangeKind::Delete) << false << 1776;
        QTest::newRow("cancelled, a lock") << int(ChangeKind::Cancel) << true << 1773;
    }
    void readsAfterACommit()
    {
        QFETCH(int, kind);
        QFETCH(bool, locked);
        QFETCH(int, text);
        std::optional<fixture::OtherWorkstation> other;
        if (locked)
            other.emplace(DbPath(), true);
        // One opening that could not read: a lock's stop, or a failure noted.
        const auto notRead = [locked] {
            const db::ActionDeadline action;
            OpeningReads reads(1711);
            if (locked)
                SumObjectPersons(QStringLiteral("1"));
            else
                reads.Read([] { return OpenRecordset(QStringLiteral("SELECT * FROM tbl_Missing"))->EOF_(); });
            return reads.TellStopped();
        };
        const db::DbError failure = locked ? db::DbError(5, QStringLiteral("database is locked"))
                                           : db::DbError(1, QStringLiteral("no such table: tbl_Missing"));
        QList<fixture::Reports::Entry> told;
        const ReportHandler before = SetReportHandler([&](bool isError, const QString &title, const QString &message) {
            told.append({isError, title, message});
            // A read while the second message waits: no read of the change.
            if (told.size() == 2)
                notRead();
        });
        {
            const ReadsAfterCommit committed(static_cast<ChangeKind>(kind));
            {
                // Inside another's reads the inner kind tells; then the outer again.
                const ReadsAfterCommit inner(ChangeKind::Save);
            }
            QVERIFY(notRead());
            TellNotRead(1714, failure);
        }
        QVERIFY(notRead());
        SetReportHandler(before);

        QCOMPARE(told.size(), 4);
        const QString detail = GetText(1166, failure.description());
        const QString madeWords = GetText(text).section(QStringLiteral("@1"), 0, 0);
        const QString noRepeat = GetText(text).section(QStringLiteral("@1"), 1);
        for (const int at : {0, 1}) {
            const fixture::Reports::Entry &readBack = told[at];
            const int what = at == 0 ? 1711 : 1714;
            QCOMPARE(readBack.title, GetText(locked ? 1203 : 30));
            QVERIFY2(readBack.message.startsWith(madeWords + GetText(what)), qPrintable(readBack.message));
            // For another failure, its kind after what could not be read.
            QCOMPARE(readBack.message.contains(GetText(what) + QLatin1Char(' ') + GetText(1158)), !locked);
            QVERIFY2(readBack.message.contains(noRepeat), qPrintable(readBack.message));
            QVERIFY2(readBack.message.endsWith(QStringLiteral("\n\n") + detail), qPrintable(readBack.message));
            QVERIFY2(!readBack.message.contains(QStringLiteral("Bitte gleich noch einmal")), qPrintable(readBack.message));
        }
        for (const int at : {2, 3}) {
            if (locked)
                QVERIFY2(TellsStop(told[at], 1711), qPrintable(told[at].message));
            else
                QVERIFY2(told[at].message.startsWith(GetText(1711) + QLatin1Char(' ') + GetText(1158)),
                         qPrintable(told[at].message));
        }
    }
};

QTEST_GUILESS_MAIN(TestOpeningReads)
#include "test_openingreads.moc"
