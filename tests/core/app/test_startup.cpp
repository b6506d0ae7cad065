// Starts the built program on a copy of the program folder and reads what it
// tells, its exit code and what it left in its database.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "core/app/languagetext.h"
#include "core/app/programfixture.h"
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

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Folder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString DbFile() const { return QDir(Folder()).filePath(QStringLiteral("Data/data.mdb")); }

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

    // Starts the program; with quitAfterMs it quits through its quit button
    // that long after its main window showed.
    void Launch(QProcess &program, int quitAfterMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VLT_TEST_MODE"), QStringLiteral("1"));
        env.insert(QStringLiteral("VLT_QUIT_AFTER_MS"), QString::number(quitAfterMs));
        program.setProcessEnvironment(env);
        program.setReadChannel(QProcess::StandardError);
        program.start(QDir(Folder()).filePath(QStringLiteral("vorlanta")), {});
    }

    Run Start()
    {
        QProcess program;
        Launch(program, 0);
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
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no database") << "missing" << 2 << "Datenbank nicht gefunden"
                                     << "Die Datenbank 'data.mdb' konnte nicht gefunden werden!";
        // A damaged file is named, with the reason, in the system's language.
        QTest::newRow("not a database") << "garbage" << 3 << "Datenbankfehler" << "Die Datenbank ";
        QTest::newRow("0 bytes") << "empty" << 3 << "Datenbankfehler" << "Die Datei ";
        // Something else at the path is named as it is, never "not found".
        QTest::newRow("a folder") << "folder" << 3 << "Datenbankfehler" << "Die Datenbank ";
        QTest::newRow("a link loop") << "loop" << 3 << "Datenbankfehler" << "Die Datenbank ";
        QTest::newRow("no language file") << "languages" << 4 << "Fehler" << "Keine Sprachdatei gefunden!";
    }
    void refusedStart()
    {
        QFETCH(QString, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, title);
        QFETCH(QString, message);
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(DbFile()));
        } else if (damage == QLatin1String("garbage")) {
            QFile file(DbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        } else if (damage == QLatin1String("empty")) {
            QFile file(DbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QFile::remove(DbFile()));
            QVERIFY(QDir().mkpath(DbFile()));
        } else if (damage == QLatin1String("loop")) {
            QVERIFY(QFile::remove(DbFile()));
            QVERIFY(QFile::link(DbFile(), DbFile()));
        } else {
            QVERIFY(Execute(QStringLiteral("UPDATE tbl_Settings SET LanguageFile='English'")));
            QDirIterator files(QDir(Folder()).filePath(QStringLiteral("language")), {QStringLiteral("*.language")},
                               QDir::Files);
            while (files.hasNext())
                QVERIFY(QFile::remove(files.next()));
        }
        const Run run = Start();
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, exitCode);
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(title);
        QVERIFY2(at >= 0 && at + 1 < lines.size() && lines[at + 1].startsWith(message), qPrintable(run.err));
        const bool refused = damage != QLatin1String("missing") && damage != QLatin1String("languages");
        QVERIFY2(run.err.contains(refused ? QStringLiteral("Es wurde nichts geändert. Das Programm wird beendet.")
                                          : QStringLiteral("Bitte Installieren Sie vorlanta erneut.")),
                 qPrintable(run.err));
        const QString cause = damage == QLatin1String("folder") ? QStringLiteral("der Pfad ist ein Ordner, keine Datei")
                              : damage == QLatin1String("loop") ? QStringLiteral("Link-Schleife")
                                                                 : QString();
        QVERIFY2(run.err.contains(cause), qPrintable(run.err));
        if (damage == QLatin1String("folder"))
            QVERIFY(QDir(DbFile()).removeRecursively());
        if (damage == QLatin1String("loop"))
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
