// Starts the built program on a copy of the program folder and reads what it
// tells, its exit code and what it left in its database.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/languagetext.h"
#include "core/app/programfixture.h"
#include "core/lib/shutdowncopy.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace {

struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString err;
};

// The number-th text of a language file of the copy.
QString LanguageText(const QString &folder, const QString &language, int number)
{
    return LanguageFileText(QDir(folder).filePath(QStringLiteral("language/") + language + QStringLiteral(".language")),
                            number);
}

QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Folder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString DbFile() const { return QDir(Folder()).filePath(QStringLiteral("Data/data.mdb")); }
    QString BakFile() const { return QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb")); }

    bool Execute(const QString &sql)
    {
        try {
            auto conn = vlt::db::Connection::Open(DbFile());
            for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!statement.trimmed().isEmpty())
                    conn->Execute(statement);
            conn->Close();
            return true;
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
            return false;
        }
    }

    QString Scalar(const QString &sql)
    {
        auto conn = vlt::db::Connection::Open(DbFile());
        auto rs = conn->OpenRecordset(sql);
        const QString value = rs->EOF_() ? QString() : rs->Field(0).toText();
        rs->Close();
        conn->Close();
        return value;
    }

    // The user the program runs as, when not the test's own (0: the test's).
    uid_t m_runAs = 0;
    gid_t m_runAsGroup = 0;

    // Starts the program; with quitAfterMs it quits through its quit button
    // that long after its main window showed. A language (LANG) given is the
    // system's.
    void Launch(QProcess &program, int quitAfterMs, const QString &lang = QString())
    {
        if (m_runAs != 0) {
            const uid_t uid = m_runAs;
            const gid_t gid = m_runAsGroup;
            program.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(127);
            });
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!lang.isEmpty()) {
            env.insert(QStringLiteral("LANG"), lang);
            env.remove(QStringLiteral("LC_ALL"));
            env.remove(QStringLiteral("LC_MESSAGES"));
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VLT_TEST_MODE"), QStringLiteral("1"));
        env.insert(QStringLiteral("VLT_QUIT_AFTER_MS"), QString::number(quitAfterMs));
        program.setProcessEnvironment(env);
        program.setReadChannel(QProcess::StandardError);
        program.start(QDir(Folder()).filePath(QStringLiteral("vorlanta")), {});
    }

    Run Start(const QString &lang = QString(), int quitAfterMs = 0)
    {
        QProcess program;
        Launch(program, quitAfterMs, lang);
        return Finish(program);
    }

    Run Finish(QProcess &program, const QByteArray &readBefore = QByteArray())
    {
        Run run;
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
            return run;
        }
        run.crashed = program.exitStatus() != QProcess::NormalExit;
        run.exitCode = program.exitCode();
        run.err = QString::fromUtf8(readBefore + program.readAllStandardError());
        return run;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(Folder()).removeRecursively();
        const QDir dist(qEnvironmentVariable("VLT_DIST_DIR", QStringLiteral(VLT_DIST_DIR)));
        QVERIFY2(QFileInfo(dist.filePath(QStringLiteral("vorlanta"))).isExecutable(), qPrintable(dist.path()));
        QVERIFY(QDir().mkpath(Folder()));
        QString failed;
        QVERIFY2(fixture::CopyProgramFolder(dist.path(), Folder(), &failed), qPrintable(failed));
        // The delivered database as built, whatever earlier runs left in the staged one.
        QVERIFY(QFileInfo::exists(DbFile()));
        QFile::remove(DbFile() + QStringLiteral(".lock"));
        QFile::remove(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb")));
        QFile::remove(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb.new")));
    }

    // Starts that can't go on: their message on standard error and their exit code.
    void refusedStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("lang");   // the system's language; empty: the tests' German
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cause");
        const QString de;
        QTest::newRow("no database") << "missing" << de << 2 << "Datenbank nicht gefunden"
                                     << "Die Datenbank 'data.mdb' konnte nicht gefunden werden!" << "";
        // A damaged file is named, with the reason, in the system's language.
        QTest::newRow("not a database") << "garbage" << de << 3 << "Datenbankfehler" << "Die Datenbank " << "";
        QTest::newRow("0 bytes") << "empty" << de << 3 << "Datenbankfehler" << "Die Datei " << "";
        // A file of text is no database of this program, in a whole sentence
        // (not a damaged one), whatever the language.
        QTest::newRow("a text file") << "text" << de << 3 << "Datenbankfehler" << "Die Datenbank "
                                     << "kann nicht geöffnet werden: die Datei ist keine Datenbank dieses Programms";
        QTest::newRow("a text file, English system")
            << "text" << "en_US.UTF-8" << 3 << "Database error" << "The database "
            << "can't be opened: the file is not a database of this program";
        // Something else at the path is named as it is, never "not found".
        QTest::newRow("a folder") << "folder" << de << 3 << "Datenbankfehler" << "Die Datenbank "
                                  << "der Pfad ist ein Ordner, keine Datei";
        QTest::newRow("a link loop") << "loop" << de << 3 << "Datenbankfehler" << "Die Datenbank " << "Link-Schleife";
        QTest::newRow("a link to nothing") << "dangling" << de << 3 << "Datenbankfehler" << "Die Datenbank "
                                           << "der Pfad ist eine Verknüpfung auf ";
        QTest::newRow("no language file") << "languages" << de << 4 << "Fehler" << "Keine Sprachdatei gefunden!" << "";
        // A Data folder the program's user may not enter hides a database
        // that is there: its rights are named, in the system's language.
        QTest::newRow("Data folder of mode 000")
            << "unentered" << de << 3 << "Datenbankfehler" << "Die Datenbank "
            << "kann nicht geöffnet werden: das Programm darf den Ordner ";
        QTest::newRow("Data folder of mode 000, English system")
            << "unentered" << "en_US.UTF-8" << 3 << "Database error" << "The database "
            << "can't be opened: the program may not open the folder ";
        QTest::newRow("another user's Data folder")
            << "foreign" << de << 3 << "Datenbankfehler" << "Die Datenbank "
            << "kann nicht geöffnet werden: das Programm darf den Ordner ";
    }
    void refusedStart()
    {
        QFETCH(QString, damage);
        QFETCH(QString, lang);
        QFETCH(int, exitCode);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(DbFile()));
        } else if (damage == QLatin1String("garbage")) {
            QFile file(DbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        } else if (damage == QLatin1String("text")) {
            QFile file(DbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Reservierungen Juni\nMueller 12.06. 18:00 4 Personen\n");
        } else if (damage == QLatin1String("dangling")) {
            QVERIFY(QFile::remove(DbFile()));
            QVERIFY(QFile::link(QDir(Folder()).filePath(QStringLiteral("Data/moved.mdb")), DbFile()));
        } else if (damage == QLatin1String("empty")) {
            QFile file(DbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QFile::remove(DbFile()));
            QVERIFY(QDir().mkpath(DbFile()));
        } else if (damage == QLatin1String("loop")) {
            QVERIFY(QFile::remove(DbFile()));
            QVERIFY(QFile::link(DbFile(), DbFile()));
        } else if (damage == QLatin1String("unentered") || damage == QLatin1String("foreign")) {
            // The superuser enters any folder: the program runs as nobody, whom
            // a folder of mode 000, or one of the test's user alone (0700),
            // keeps out. Anyone else is kept out of mode 000 as it is.
            const bool root = ::geteuid() == 0;
            if (damage == QLatin1String("foreign") && !root)
                QSKIP("Needs a second user: run as the superuser, which starts the program as nobody.");
            if (root) {
                const passwd *nobody = ::getpwnam("nobody");
                QVERIFY(nobody);
                m_runAs = nobody->pw_uid;
                m_runAsGroup = nobody->pw_gid;
                // Nobody reaches the program folder and its program.
                QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
            }
            const QString data = QDir(Folder()).filePath(QStringLiteral("Data"));
            QVERIFY(::chmod(QFile::encodeName(data).constData(), damage == QLatin1String("foreign") ? 0700 : 0) == 0);
        } else {
            QVERIFY(Execute(QStringLiteral("UPDATE tbl_Settings SET LanguageFile='English'")));
            QDirIterator files(QDir(Folder()).filePath(QStringLiteral("language")), {QStringLiteral("*.language")},
                               QDir::Files);
            while (files.hasNext())
                QVERIFY(QFile::remove(files.next()));
        }
        const Run run = Start(lang);
        m_runAs = 0;
        ::chmod(QFile::encodeName(QDir(Folder()).filePath(QStringLiteral("Data"))).constData(), 0755);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, exitCode);
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(title);
        QVERIFY2(at >= 0 && at + 1 < lines.size() && lines[at + 1].startsWith(message), qPrintable(run.err));
        const bool refused = damage != QLatin1String("missing") && damage != QLatin1String("languages");
        const bool english = lang.startsWith(QLatin1String("en"));
        QVERIFY2(run.err.contains(!refused  ? QStringLiteral("Bitte Installieren Sie vorlanta erneut.")
                                  : english ? QStringLiteral("Nothing was changed. The program ends.")
                                            : QStringLiteral("Es wurde nichts geändert. Das Programm wird beendet.")),
                 qPrintable(run.err));
        QVERIFY2(lines[at + 1].contains(cause), qPrintable(run.err));
        // What the program names is never called damaged.
        if (!cause.isEmpty())
            QVERIFY2(!run.err.contains(english ? QStringLiteral("damaged") : QStringLiteral("beschädigt")),
                     qPrintable(run.err));
        if (damage == QLatin1String("folder"))
            QVERIFY(QDir(DbFile()).removeRecursively());
        if (damage == QLatin1String("loop") || damage == QLatin1String("dangling"))
            QVERIFY(QFile::remove(DbFile()));
        QVERIFY(!run.err.contains(QStringLiteral("main window shown")));
    }

    // Starts that go on to the main window, quit through the quit button:
    // the lookup rows come in the language that is in force.
    void start_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("language");
        QTest::newRow("delivered") << "" << "Deutsch";
        QTest::newRow("English") << "UPDATE tbl_Settings SET LanguageFile='English'" << "English";
        QTest::newRow("language without a file") << "UPDATE tbl_Settings SET LanguageFile='Klingon'" << "Deutsch";
        QTest::newRow("settings with Nulls")
            << "UPDATE tbl_Settings SET LanguageFile='English', DurationFX=NULL, TimegridFX=NULL" << "English";
    }
    void start()
    {
        QFETCH(QString, settings);
        QFETCH(QString, language);
        QVERIFY(Execute(QStringLiteral("UPDATE tbl_States SET StateText='stale'; UPDATE tbl_Settings SET HideWizard=0;")
                        + settings));
        const Run run = Start();
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("main window shown=1 size=1024x768 page=1 title=vorlanta ")),
                 qPrintable(run.err));
        // The delivered database carries its search index: nothing to build.
        QVERIFY2(!run.err.contains(QStringLiteral("start progress shown")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("Fehler")), qPrintable(run.err));
        for (int state = 1; state <= 4; ++state)
            QCOMPARE(Scalar(QStringLiteral("SELECT StateText FROM tbl_States WHERE StateID=%1").arg(state)),
                     LanguageText(Folder(), language, 21 + state));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Settings WHERE HideWizard<>0")), QStringLiteral("1"));
        // The shutdown kept the file as it was before, for the next start to check.
        QVERIFY(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb.new"))));
        // The next start checks it after its window shows: the last sound copy.
        QVERIFY(!QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb"))));
        const Run again = Start();
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb"))), qPrintable(again.err));
    }

    // After many reservations were deleted the start's catch-up of the
    // search index shows its window first, the main window after it.
    void manyDeletesShowTheWindowFirst()
    {
        QVERIFY(Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO tbl_Reservations (ReservationID, ListClient, BeginDate, EndDate, Active) "
            "SELECT i, 'Kunde ' || i, 40000 + i, 40000.1 + i, 1 FROM n; DELETE FROM tbl_Reservations")));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("20000"));
        const Run run = Start();
        QCOMPARE(run.exitCode, 0);
        const qsizetype window = run.err.indexOf(QStringLiteral("start progress shown"));
        QVERIFY2(window >= 0, qPrintable(run.err));
        QVERIFY2(window < run.err.indexOf(QStringLiteral("main window shown=1")), qPrintable(run.err));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
    }

    // The quit never waits for the start's check of the last shutdown's copy
    // (seconds on a large file): asked while the check runs, it stops the
    // check, nothing stays under the check's name, and the copy this quit
    // made waits for the next start.
    void quitStopsTheCopyCheck()
    {
        const QString waiting = BakFile() + QStringLiteral(".new");
        {
            QFile empty(waiting);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        auto copy = vlt::db::Connection::Open(waiting);
        copy->Execute(QStringLiteral("CREATE TABLE t (i INTEGER, v TEXT)"));
        copy->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                                     "INSERT INTO t SELECT i, printf('%08d%.200c', i * 7919 % 400000, 'x') FROM n"));
        copy->Execute(QStringLiteral("CREATE INDEX ix_t ON t (v)"));
        copy->Close();
        QProcess program;
        Launch(program, 600000);
        QVERIFY(program.waitForStarted());
        const QString checking = vlt::ShutdownCopyCheckName(DbFile(), program.processId());
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(checking) && waited.elapsed() < 60000 && program.state() == QProcess::Running)
            QThread::msleep(2);
        QVERIFY2(QFileInfo::exists(checking), "the check did not begin");
        // The quit from outside, as at a logout: through the one shutdown.
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const Run run = Finish(program);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        // Never checked to its end: no last sound copy came of it.
        QVERIFY(!QFileInfo::exists(BakFile()));
        QCOMPARE(QDir(Folder()).entryList({QStringLiteral("data_bak.mdb.check-*")}, QDir::Files), QStringList());
        // The copy waiting now is this quit's, of the database as it was.
        auto checked = vlt::db::Connection::Open(waiting);
        QCOMPARE(checked->OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Settings"))->Field(0).toText(),
                 QStringLiteral("1"));
        checked->Close();
    }

    // A check's copy that a process of this host left when it was killed in
    // the middle of its check is taken over by the next start: it becomes the
    // last sound copy, and nothing stays beside the database.
    void leftCheckTakenOver()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QString left = vlt::ShutdownCopyCheckName(DbFile(), pid);
        QVERIFY(QFile::copy(DbFile(), left));
        const QByteArray copy = FileHash(left);
        // Quit from outside once the check is through: the last sound copy
        // is there (a hang guard far above the check's time).
        QProcess program;
        Launch(program, 600000);
        QVERIFY(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(BakFile()) && waited.elapsed() < 60000 && program.state() == QProcess::Running)
            QThread::msleep(5);
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const Run run = Finish(program);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(FileHash(BakFile()), copy);
        QCOMPARE(QDir(Folder()).entryList({QStringLiteral("data_bak.mdb.check-*")}, QDir::Files), QStringList());
    }

    // Ended from outside, the program still shuts down the one way it has.
    void endedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endedBySignal()
    {
        QFETCH(int, signal);
        QProcess program;
        Launch(program, 600000);
        QByteArray err;
        while (!err.contains("main window shown=1") && program.waitForReadyRead(60000))
            err += program.readAllStandardError();
        QVERIFY2(err.contains("main window shown=1"), err.constData());
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        const Run run = Finish(program, err);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("Data/data_bak.mdb.new"))));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "test_startup.moc"
