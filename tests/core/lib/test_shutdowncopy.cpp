// The copies the shutdown leaves beside the database: the start's check of
// the last one (which copy it takes, what it leaves, a stop at the quit) and
// a shutdown copy that finds no room on a really full disk.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/shutdowncopy.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/base/smalldisk.h"
#include "platform/db/quickcheckhold.h"
#include "schemafixture.h"

using vlt::G;

namespace {

// Started as "--stand-in", the test program waits to be ended: another run
// of this program on this host.
constexpr char kStandIn[] = "--stand-in";

QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A small database of its own content: which copy stands where shows by it.
bool MakeCopy(const QString &path, const QString &mark)
{
    return fixture::RunSql(path, "CREATE TABLE mark (name TEXT); INSERT INTO mark VALUES ('" + mark.toUtf8() + "');");
}

void SetTime(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QStringList CheckFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("data_bak.mdb.check-*")}, QDir::Files | QDir::Hidden);
}

// The number of a process that has ended.
qint64 GonePid()
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    if (!done.waitForStarted())
        return 0;
    const qint64 pid = done.processId();
    done.waitForFinished();
    return pid;
}

// The message the user reads of a copy that found no room.
QString NoRoomMessage(const QString &db, const QDateTime &quit, const QString &bak, const QDateTime &bakTime)
{
    const auto text = [](const QDateTime &when) {
        const double serial = vlt::SerialFromDateTime(when);
        return vlt::VLocale::ShortDate(serial) + QLatin1Char(' ') + vlt::VLocale::ShortTime(serial);
    };
    return vlt::GetText(1580, text(quit), QDir::toNativeSeparators(db), vlt::GetText(1581),
                        vlt::GetText(1582, QDir::toNativeSeparators(bak), text(bakTime)));
}

} // namespace

class TestShutdownCopy : public QObject
{
    Q_OBJECT

    bool m_ownMounts;
    QTemporaryDir m_dir;
    QProcess m_standIn;
    int m_row = 0;

    QString Db() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }
    QString Bak() const { return m_dir.filePath(QStringLiteral("Data/data_bak.mdb")); }
    QString Folder() const { return m_dir.filePath(QStringLiteral("Data")); }

public:
    explicit TestShutdownCopy(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        vlt::SetProgramFolder(m_dir.path());
        vlt::LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        vlt::BuildTextTable();
        m_standIn.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStandIn)});
        QVERIFY(m_standIn.waitForStarted());
    }

    void cleanupTestCase()
    {
        m_standIn.kill();
        m_standIn.waitForFinished();
        vlt::SetProgramFolder(QString());
        vlt::VLocale::Pin(QString());
    }

    void init()
    {
        QDir(Folder()).removeRecursively();
        QVERIFY(QDir().mkpath(Folder()));
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("Data/vorlanta.ini"));
    }

    void cleanup()
    {
        vlt::SetCompactFaultHook({});
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
        if (m_ownMounts)
            fixture::UnmountSmallDisk(Folder());
    }

    // --- the start's check ------------------------------------------------------

    // Copies left beside the database by checks that never ended, with or
    // without a copy of a later shutdown: which one becomes the last sound
    // copy, and which stay.
    void leftChecks_data()
    {
        QTest::addColumn<QStringList>("left");    // whose check copies lie there, oldest first
        QTest::addColumn<bool>("waiting");        // a later shutdown's copy waits too
        QTest::addColumn<int>("result");          // a ShutdownCopy
        QTest::addColumn<QString>("sound");       // the copy that is the last sound one then
        QTest::addColumn<QStringList>("stay");    // the check copies still there
        using L = QStringList;
        const int sound = int(vlt::ShutdownCopy::Sound);
        const int none = int(vlt::ShutdownCopy::None);
        QTest::newRow("a gone process's, none waits") << L{"gone"} << false << sound << "gone" << L{};
        QTest::newRow("a gone process's beside a later copy") << L{"gone"} << true << sound << "waiting" << L{};
        QTest::newRow("two of gone processes: the newer") << L{"gone older", "gone"} << false << sound << "gone" << L{};
        QTest::newRow("of a process with this one's number") << L{"this number"} << false << sound << "this number"
                                                            << L{};
        QTest::newRow("a running process's") << L{"running"} << false << none << "" << L{"running"};
        QTest::newRow("another host's") << L{"other host"} << false << none << "" << L{"other host"};
        QTest::newRow("all kinds, a later copy waits") << L{"running", "other host", "gone"} << true << sound
                                                       << "waiting" << L{"running", "other host"};
        QTest::newRow("a gone process's, damaged") << L{"gone damaged"} << false << int(vlt::ShutdownCopy::Damaged)
                                                   << "" << L{};
    }
    void leftChecks()
    {
        QFETCH(QStringList, left);
        QFETCH(bool, waiting);
        QFETCH(int, result);
        QFETCH(QString, sound);
        QFETCH(QStringList, stay);
        const qint64 gone = GonePid();
        QVERIFY(gone > 0);
        const QString ours = vlt::ShutdownCopyCheckName(Db(), gone);
        const QString prefix = Bak() + QStringLiteral(".check-");
        const QString host = ours.mid(prefix.size()).section(QLatin1Char('-'), 0, -2);
        QVERIFY(!host.isEmpty());
        QHash<QString, QString> at;
        QDateTime when = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &who : left) {
            QString path;
            if (who == QLatin1String("gone older"))
                path = vlt::ShutdownCopyCheckName(Db(), GonePid());
            else if (who.startsWith(QLatin1String("gone")))
                path = ours;
            else if (who == QLatin1String("this number"))
                path = vlt::ShutdownCopyCheckName(Db(), QCoreApplication::applicationPid());
            else if (who == QLatin1String("running"))
                path = vlt::ShutdownCopyCheckName(Db(), m_standIn.processId());
            else
                path = prefix + QStringLiteral("elsewhere-") + host + QLatin1Char('-') + QString::number(gone);
            if (who.endsWith(QLatin1String("damaged"))) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(8192, 'x'));
            } else {
                QVERIFY(MakeCopy(path, who));
            }
            SetTime(path, when);
            when = when.addSecs(60);
            at.insert(who, path);
        }
        if (waiting) {
            QVERIFY(MakeCopy(Bak() + QStringLiteral(".new"), QStringLiteral("waiting")));
            at.insert(QStringLiteral("waiting"), Bak() + QStringLiteral(".new"));
        }
        QHash<QString, QByteArray> hashes;
        for (auto it = at.cbegin(); it != at.cend(); ++it)
            hashes.insert(it.key(), FileHash(it.value()));

        QCOMPARE(int(vlt::CheckShutdownCopy(Db())), result);

        QCOMPARE(FileHash(Bak()), sound.isEmpty() ? QByteArray() : hashes.value(sound));
        QVERIFY(!QFileInfo::exists(Bak() + QStringLiteral(".new")));
        QStringList expected;
        for (const QString &who : stay)
            expected << QFileInfo(at.value(who)).fileName();
        QStringList found = CheckFiles(Folder());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        for (const QString &who : stay)
            QCOMPARE(FileHash(at.value(who)), hashes.value(who));
    }

    // The quit stops the check: its copy is the shutdown's copy again for the
    // next start, unless a newer one has come meanwhile; nothing stays under
    // the check's name.
    void stoppedCheck_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while it checks") << "checking";
        QTest::newRow("while it checks, a newer copy came") << "newer";
        QTest::newRow("before it began") << "before";
    }
    void stoppedCheck()
    {
        QFETCH(QString, when);
        const QString fresh = Bak() + QStringLiteral(".new");
        // Some hundreds of pages: the stop finds most of them still to check.
        QVERIFY(fixture::RunSql(fresh, "CREATE TABLE t (v TEXT);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                       "INSERT INTO t SELECT printf('%.500c', 'x') FROM n;"
                                       "CREATE INDEX ix_t ON t (v);"));
        const QByteArray copy = FileHash(fresh);
        const QString newer = m_dir.filePath(QStringLiteral("newer.mdb"));
        QFile::remove(newer);
        QVERIFY(MakeCopy(newer, QStringLiteral("newer")));
        std::stop_source stop;
        if (when == QLatin1String("before"))
            stop.request_stop();
        std::thread quit;
        fixture::QuickCheckHold held(fresh);
        QVERIFY(held.Installed());
        bool seenChecking = false;
        if (when != QLatin1String("before")) {
            const QString checking = vlt::ShutdownCopyCheckName(Db(), QCoreApplication::applicationPid());
            // The quit comes while the check reads the copy under its own
            // name; a check that ends unseen fails, never hangs.
            quit = std::thread([&, checking] {
                if (!held.Reached())
                    return;
                seenChecking = QFileInfo::exists(checking);
                if (when == QLatin1String("newer"))
                    QFile::copy(newer, fresh);
                stop.request_stop();
                held.Release();
            });
        }

        const vlt::ShutdownCopy result = vlt::CheckShutdownCopy(Db(), stop.get_token());
        held.Ended();
        if (quit.joinable())
            quit.join();
        QVERIFY2(seenChecking || when == QLatin1String("before"), "the check ended before it was seen");

        QCOMPARE(result, when == QLatin1String("before") ? vlt::ShutdownCopy::None : vlt::ShutdownCopy::Stopped);
        QCOMPARE(FileHash(fresh), when == QLatin1String("newer") ? FileHash(newer) : copy);
        QVERIFY(!QFileInfo::exists(Bak()));
        QCOMPARE(CheckFiles(Folder()), QStringList());
    }

    // --- a shutdown copy without room -------------------------------------------

    // The copy (and the compaction, when due) at the quit finds the disk
    // full: the database and the last sound copy stay as they were, the user
    // reads why and how old the last sound copy is, at the quit and at every
    // start until a quit has room again. A real full disk where the system
    // lets the test have one; the same error number through the compaction's
    // step hook everywhere. A copy skipped because another workstation holds
    // the file, or failed for another cause, stays silent.
    void copyWithoutRoom_data()
    {
        QTest::addColumn<bool>("compactionDue");
        QTest::addColumn<QString>("fault");   // "full disk", or the step that fails by the hook
        QTest::addColumn<int>("error");       // the hook's error number
        QTest::addColumn<bool>("another");    // another workstation holds the file
        QTest::addColumn<bool>("told");
        QTest::newRow("copy only, a full disk") << false << "full disk" << 0 << false << true;
        QTest::newRow("compaction due, a full disk") << true << "full disk" << 0 << false << true;
        QTest::newRow("copy only, no room for the copy") << false << "backup" << ENOSPC << false << true;
        QTest::newRow("compaction due, no room for the compaction") << true << "vacuum" << ENOSPC << false << true;
        QTest::newRow("compaction due, no room for the copy") << true << "backup" << ENOSPC << false << true;
        QTest::newRow("a full disk, another workstation holds the file") << true << "full disk" << 0 << true << false;
        QTest::newRow("copy only, another cause") << false << "backup" << EIO << false << false;
    }
    void copyWithoutRoom()
    {
        QFETCH(bool, compactionDue);
        QFETCH(QString, fault);
        QFETCH(int, error);
        QFETCH(bool, another);
        QFETCH(bool, told);
        const bool fullDisk = fault == QLatin1String("full disk");
        if (fullDisk && !m_ownMounts)
            QSKIP("The system lets this test have no disk of its own; the rows through the step hook stand in.");
        if (fullDisk)
            QVERIFY(fixture::MountSmallDisk(Folder(), 64 << 20));
        QVERIFY(fixture::MakeDatabase(Db()));
        QVERIFY(vlt::OpenDatabase());
        // 1.5 MB of customers, half of them deleted when the compaction is due.
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, LastName, Comments) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
            "SELECT i, 'Name ' || i, printf('%.500c', 'x') FROM n"));
        if (compactionDue)
            fixture::Exec(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID > 3000"));
        fixture::CloseDatabase();
        // The last sound copy, from a quit in March.
        QVERIFY(QFile::copy(Db(), Bak()));
        const QDateTime march(QDate(2026, 3, 2), QTime(17, 5));
        SetTime(Bak(), march);
        const QByteArray database = FileHash(Db());
        const QByteArray bak = FileHash(Bak());
        std::unique_ptr<fixture::OtherInstance> other;
        if (another)
            other = std::make_unique<fixture::OtherInstance>(Db());
        if (fullDisk) {
            // What the copy needs is more than is left.
            QVERIFY(fixture::ResizeSmallDisk(Folder(), fixture::SmallDiskUsed(Folder()) + (256 << 10)));
        } else {
            const vlt::CompactStep failing = fault == QLatin1String("vacuum") ? vlt::CompactStep::Vacuum
                                                                             : vlt::CompactStep::Backup;
            vlt::SetCompactFaultHook([failing, error](vlt::CompactStep step) {
                if (step != failing)
                    return true;
                errno = error;
                return false;
            });
        }

        fixture::Reports reports;
        QVERIFY(!vlt::CompactDatabase(Db()));
        other.reset();
        vlt::SetCompactFaultHook({});

        QCOMPARE(FileHash(Db()), database);
        QCOMPARE(FileHash(Bak()), bak);
        QCOMPARE(QFileInfo(Bak()).lastModified(), march);
        QStringList files = QDir(Folder()).entryList(QDir::Files);
        // The program's own files beside the database: its lock and its turns.
        files.removeAll(QStringLiteral("data.mdb.lock"));
        files.removeAll(QStringLiteral("data.mdb.turns"));
        QCOMPARE(files, (told ? QStringList{"data.mdb", "data_bak.mdb", "data_bak.mdb.noroom"}
                              : QStringList{"data.mdb", "data_bak.mdb"}));
        if (!told) {
            QCOMPARE(reports.entries.size(), 0);
            QVERIFY(!vlt::TellShutdownCopyWithoutRoom(Db()));
            return;
        }
        const QDateTime quit = QFileInfo(Bak() + QStringLiteral(".noroom")).lastModified();
        QVERIFY(qAbs(quit.secsTo(QDateTime::currentDateTime())) < 60);
        const QString message = NoRoomMessage(Db(), quit, Bak(), march);
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, vlt::GetText(1579));
        QCOMPARE(reports.entries.at(0).message, message);

        // The next start tells it again, as long as no quit had room.
        QVERIFY(vlt::TellShutdownCopyWithoutRoom(Db()));
        QCOMPARE(reports.entries.size(), 2);
        QCOMPARE(reports.entries.at(1).message, message);

        // Room made: the next quit makes its copy, and no start tells it again.
        if (fullDisk)
            QVERIFY(fixture::ResizeSmallDisk(Folder(), 64 << 20));
        QVERIFY(vlt::OpenDatabase());
        fixture::CloseDatabase();
        QVERIFY(vlt::CompactDatabase(Db()));
        QCOMPARE(reports.entries.size(), 2);
        QVERIFY(!QFileInfo::exists(Bak() + QStringLiteral(".noroom")));
        QVERIFY(!vlt::TellShutdownCopyWithoutRoom(Db()));
        QCOMPARE(vlt::CheckShutdownCopy(Db()), vlt::ShutdownCopy::Sound);
        QCOMPARE(FileHash(Bak()), database);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kStandIn) == 0) {
        ::pause();
        return 0;
    }
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QCoreApplication app(argc, argv);
    TestShutdownCopy test(ownMounts);
    return QTest::qExec(&test, argc, argv);
}

#include "test_shutdowncopy.moc"
