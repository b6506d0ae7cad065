// The command line of the built program: each line, the actions it runs in
// order, the boxes it shows and its exit code, over the file-backed fake
// desktop and a private store.
#include "layvaultfixture.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/namedlock.h"

#include "vlt_version.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

using namespace layvault;
using namespace layvault_test;

namespace {

// Screen resolution used as the first key part of stored layouts; the import file's section uses
// the same text.
const QString Res = QStringLiteral("1280x1024");

// Ends every tray instance of these tests: the processes that hold the tray
// lock get SIGTERM, as at the end of a session.
void EndTrays()
{
    const QString lockName = TrayLockName();
    // Up to 50 rounds of 100 ms each. Every round lists the other processes holding a tray lock,
    // sends them SIGTERM and looks again, and the loop returns as soon as none are left.
    for (int round = 0; round < 50; ++round) {
        QList<qint64> holders;
        QDirIterator procs(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (procs.hasNext()) {
            const QString dir = procs.next();
            bool isPid = false;
            // /proc also holds entries that are not processes; only numeric names are pids, and
            // this test's own pid is skipped.
            const qint64 pid = QFileInfo(dir).fileName().toLongLong(&isPid);
            if (!isPid || pid == QCoreApplication::applicationPid())
                continue;
            QDirIterator fds(dir + QStringLiteral("/fd"), QDir::Files | QDir::System);
            while (fds.hasNext()) {
                const QString target = QFileInfo(fds.next()).symLinkTarget();
                // Each fd entry is a symlink. A match points into the lock folder at a name that
                // contains Layvault{ but not LayvaultAction, so holders of the action lock are
                // never signalled.
                if (target.contains(QStringLiteral("Layvault{")) && !target.contains(QStringLiteral("LayvaultAction"))
                    && target.startsWith(NamedLock::LockFolder())) {
                    holders << pid;
                    break;
                }
            }
        }
        if (holders.isEmpty())
            return;
        for (qint64 pid : holders)
            ::kill(pid_t(pid), SIGTERM);
        QThread::msleep(100);
    }
}


} // namespace

// Runs the built program as a child process over a JSON fake desktop file. What the program did is
// read back from its trace file, one line per action, box or dialog.
class TestProgram : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString desktopFile() const { return m_dir.filePath(QStringLiteral("desktop.json")); }
    QString traceFile() const { return m_dir.filePath(QStringLiteral("trace")); }
    // The umlaut and the apostrophe make the import path test quoting and encoding through
    // arguments and the environment.
    QString importFile() const { return m_dir.filePath(QStringLiteral("Jörg's layouts.lyv")); }

    // Returns the trace lines, or an empty list when the program wrote no trace file.
    QStringList trace() const
    {
        QFile file(traceFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts the program; its environment is this test's plus the fake
    // desktop, the trace and the given answers.
    void start(QProcess &process, const QStringList &arguments, const QString &answers = QString(),
               const QString &program = QStringLiteral(LAYVAULT_EXE))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LAYVAULT_DESKTOP"), QStringLiteral("fake"));
        env.insert(QStringLiteral("LAYVAULT_FAKE_DESKTOP_FILE"), desktopFile());
        env.insert(QStringLiteral("LAYVAULT_TRACE"), traceFile());
        // Answers for the program's boxes and dialogs; the rows below use "1", "2" and
        // "7,7,7,7,7".
        env.insert(QStringLiteral("LAYVAULT_ANSWERS"), answers);
        // LV_FILE lets rows pass the import path as %LV_FILE% or ${LV_FILE}; LV_UNSET is removed
        // so that its expansions come out empty.
        env.insert(QStringLiteral("LV_FILE"), importFile());
        env.remove(QStringLiteral("LV_UNSET"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
    }

    // Runs the program to its end.
    int run(const QStringList &arguments, const QString &answers = QString(), QString *errors = nullptr,
            const QString &program = QStringLiteral(LAYVAULT_EXE))
    {
        QProcess process;
        start(process, arguments, answers, program);
        // Waits up to 30 s. A hung child is killed and reported as -1 and a crash as -2, values
        // that no row expects as an exit code.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // Standard error is read only when the caller asks for it.
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void init()
    {
        FreshStart();
        // FreshStart leaves a private store; saving the options now lets the child read the same
        // settings.
        SaveOptions();  // English, so the program reads it too
        QFile::remove(traceFile());
        FakeDesktopState desktop;
        // One icon has a non-ASCII, quoted file name and the other a negative x, so saving and
        // restoring must carry both through unchanged.
        desktop.icons = {Icon(QStringLiteral("/home/u/Desktop/Jörg's file.txt"), 10, 20, QStringLiteral("Jörg's file.txt")),
                         Icon(QStringLiteral("trash:///"), -40, 300, QStringLiteral("Trash"))};
        QVERIFY(SaveFakeDesktop(desktopFile(), desktop));
        // Ends any tray left by an earlier test, which would still hold the tray lock.
        EndTrays();
        QFile lyv(importFile());
        QVERIFY(lyv.open(QIODevice::WriteOnly));
        // A one-line layout file for Res, imported by the %LV_FILE% and ${LV_FILE} rows.
        lyv.write("Layvault Version 1.0\r\n[1280x1024]1310730 trash:///\r\n");
    }

    void cleanup()
    {
        EndTrays();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("setup");      // "layout": a main layout and a backup are stored
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("exitCode");

        const QString stored = QStringLiteral("layout");
        const QStringList none;
        QTest::newRow("/s") << QStringList{"/s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("s without a sign") << QStringList{"s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("-S") << QStringList{"-S"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("\\s") << QStringList{"\\s"} << QString() << QStringList{"save"} << 0;
        // Exit 2 when the action fails: no desktop for /s, nothing stored for /r.
        QTest::newRow("/s without desktop") << QStringList{"/s"} << QStringLiteral("no desktop") << QStringList{"save"} << 2;
        QTest::newRow("/r, nothing stored") << QStringList{"/r"} << QString() << QStringList{"restore"} << 2;
        QTest::newRow("/r") << QStringList{"/r"} << stored << QStringList{"restore"} << 0;
        QTest::newRow("/x, -X, \\x") << QStringList{"/x", "-X", "\\x"} << stored
                                     << QStringList{"delete backups", "delete backups", "delete backups"} << 0;
        // Unknown, empty and malformed arguments are passed over, and the program exits 0.
        QTest::newRow("ignored arguments") << QStringList{"/xx", "/?", "", "/", "--s", "/Z", "ss"} << QString() << none << 0;
        QTest::newRow("/B of wrong length") << QStringList{"/B", "abc"} << stored << none << 0;
        // /B takes the next argument as its backup name even when it is a switch, so /s does not
        // run.
        QTest::newRow("/B consumes a switch") << QStringList{"/B", "/s"} << stored << none << 0;
        // /B with nothing after it runs nothing; the 2 comes from /r with nothing stored.
        QTest::newRow("/B last") << QStringList{"/r", "/B"} << QString() << QStringList{"restore"} << 2;
        QTest::newRow("/B backup") << QStringList{"/b", "20121224183000S"} << stored
                                   << QStringList{"restore 20121224183000S"} << 0;
        QTest::newRow("/I missing file") << QStringList{"/I", "$LV_UNSET/none.lyv"} << QString() << none << 3;
        // The exit code follows the last action: a failed /I before /s gives 0, and a failed /I
        // after it gives 3.
        QTest::newRow("/I missing, then /s") << QStringList{"/I", "${LV_UNSET}x", "/s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("/s, then /I missing") << QStringList{"/s", "/I", "%LV_UNSET%"} << QString() << QStringList{"save"} << 3;
        QTest::newRow("/I last") << QStringList{"/I"} << QString() << none << 3;
        QTest::newRow("/I %VAR%") << QStringList{"/I", "%LV_FILE%"} << QString() << QStringList{"import @file"} << 0;
        QTest::newRow("/I ${VAR}") << QStringList{"-i", "${LV_FILE}"} << QString() << QStringList{"import @file"} << 0;
        QTest::newRow("/H last") << QStringList{"/s", "/H"} << QString() << QStringList{"save"} << 0;
        // /H also takes the next argument, so /s right after it does not run.
        QTest::newRow("/H consumes a switch") << QStringList{"/H", "/s"} << QString() << none << 0;
        QTest::newRow("/H then /s") << QStringList{"/H", "0x1234", "/s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("/D shows boxes") << QStringList{"/D", "/s"} << QString()
                                        << QStringList{"save", "box Layvault - Save Layout", "box Layvault - Save Layout"} << 0;
        // /D turns on boxes only for the actions after it, so /s shows none here and /x shows one.
        QTest::newRow("/D counts from where it stands") << QStringList{"/s", "/D", "/x"} << QString()
                                                        << QStringList{"save", "delete backups", "box Layvault - Delete all Backups"} << 0;
        QTest::newRow("/r then /s") << QStringList{"/r", "/s"} << QString() << QStringList{"restore", "save"} << 0;
        QTest::newRow("/s then /r") << QStringList{"/S", "/R"} << QString() << QStringList{"save", "restore"} << 0;
        const QString options = QStringLiteral("dialog Layvault %1 - Options").arg(QStringLiteral(VLT_VERSION_TEXT));
        QTest::newRow("/O") << QStringList{"/o"} << QString() << QStringList{"options", options} << 0;
        QTest::newRow("/O twice, /D") << QStringList{"/O", "/D", "-o"} << QString() << QStringList{"options", options, "options", options} << 0;
        QTest::newRow("/O then /s") << QStringList{"/O", "/s"} << QString() << QStringList{"options", options, "save"} << 0;
        // /T starts a second instance, which traces tray on its own after this one ends.
        QTest::newRow("/S /T") << QStringList{"/S", "/T"} << QString() << QStringList{"save", "start tray", "tray"} << 0;
        QTest::newRow("no arguments") << QStringList{} << QString() << QStringList{"tray"} << 0;
        QTest::newRow("no arguments, restore at start") << QStringList{} << QStringLiteral("restore at start")
                                                        << QStringList{"tray", "restore at start"} << 0;
        QTest::newRow("no arguments, nothing stored, restore at start") << QStringList{} << QStringLiteral("restore at start, nothing stored")
                                                                        << QStringList{"tray", "restore at start"} << 0;
        // A tray that already holds the lock makes a new one exit 1 without tracing anything.
        QTest::newRow("no arguments, tray running") << QStringList{} << QStringLiteral("tray held") << none << 1;
        // While the action lock is held, /s traces nothing and the program still exits 0.
        QTest::newRow("/s while another action runs") << QStringList{"/s"} << QStringLiteral("action held") << none << 0;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, setup);
        QFETCH(QStringList, actions);
        QFETCH(int, exitCode);
        if (setup == QLatin1String("layout")) {
            StoreLayout({Res}, {QStringLiteral("trash:/// 1 1")});
            StoreLayout({Res, QStringLiteral("20121224183000S")}, {QStringLiteral("trash:/// 2 2")});
        } else if (setup == QLatin1String("no desktop")) {
            FakeDesktopState gone;
            gone.present = false;
            QVERIFY(SaveFakeDesktop(desktopFile(), gone));
        }
        if (setup.startsWith(QLatin1String("restore at start"))) {
            if (!setup.endsWith(QLatin1String("nothing stored")))
                StoreLayout({Res}, {QStringLiteral("trash:/// 5 6")});
            Options().RestoreAtStart = 1;
            SaveOptions();
        }
        QProcess holder;
        if (setup.endsWith(QLatin1String("held"))) {
            // The helper takes the lock named for the row and prints once it holds it;
            // waitForReadyRead makes the program start only after that.
            holder.start(QStringLiteral(LOCKHOLDER), {setup.startsWith(QLatin1String("tray")) ? TrayLockName() : ActionLockName(),
                                                      QStringLiteral("4000")});
            QVERIFY(holder.waitForReadyRead(5000));
        }
        // @file stands for the import path in the expected trace.
        for (QString &action : actions)
            action.replace(QStringLiteral("@file"), importFile());

        // Only a plain tray start runs until it is ended. It is polled for up to 10 s until it has
        // traced as many lines as expected, given 200 ms more, and then sent SIGTERM; it must exit
        // normally with the expected code.
        if (arguments.isEmpty() && exitCode == 0) {
            // The tray instance runs until the session ends it.
            QProcess tray;
            start(tray, arguments);
            for (int i = 0; i < 200 && trace().size() < actions.size(); ++i)
                QThread::msleep(50);
            QThread::msleep(200);
            EndTrays();
            QVERIFY(tray.waitForFinished(10000));
            QCOMPARE(tray.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tray.exitCode(), exitCode);
        } else {
            QCOMPARE(run(arguments), exitCode);
        }
        // The tray started by /T appears in the trace after run returns, so the trace is polled
        // for up to 5 s more.
        if (actions.contains(QStringLiteral("tray")) && !trace().contains(QStringLiteral("tray"))) {
            // The tray instance of /T starts on its own; give it a moment.
            for (int i = 0; i < 100 && !trace().contains(QStringLiteral("tray")); ++i)
                QThread::msleep(50);
        }
        QCOMPARE(trace(), actions);
        // Restore at start must have put the trash icon back at 5 6.
        if (setup == QLatin1String("restore at start")) {
            FakeDesktopState desktop;
            QVERIFY(LoadFakeDesktop(desktopFile(), desktop));
            QCOMPARE(DesktopRows(desktop).last(), QStringLiteral("trash:/// 5 6"));
        }
        // Lets the lock holder end before the next row.
        holder.waitForFinished(10000);
    }

    void trayWithoutHost()
    {
        // No tray host on this screen: the tray runs on, says so once, and
        // ends cleanly when the session ends it.
        QProcess tray;
        start(tray, {});
        QVERIFY(tray.waitForStarted(10000));
        // Waits for the tray to trace its start, then 500 ms more, so it has had time to look for
        // a tray host.
        for (int i = 0; i < 200 && !trace().contains(QStringLiteral("tray")); ++i)
            QThread::msleep(50);
        QThread::msleep(500);
        QCOMPARE(tray.state(), QProcess::Running);
        ::kill(pid_t(tray.processId()), SIGTERM);
        // SIGTERM ends the tray as a session end would: normal exit, code 0.
        QVERIFY(tray.waitForFinished(10000));
        QCOMPARE(tray.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tray.exitCode(), 0);
        // The offscreen platform adds notes of its own; the tool says one line.
        const QStringList lines = QString::fromLocal8Bit(tray.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QRegularExpression(QStringLiteral("^Layvault: ")));
        // Among the platform's notes, exactly one line comes from the tool.
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(lines[0].startsWith(QStringLiteral("Layvault: No system tray found")), qPrintable(lines[0]));
    }

    void optionsDialogAnswered_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("stored");
        // A value the dialog can't show stays with Cancel, and becomes 1 with OK.
        QTest::newRow("OK") << QStringLiteral("1") << 1;
        QTest::newRow("Cancel") << QStringLiteral("2") << 2;
    }
    void optionsDialogAnswered()
    {
        QFETCH(QString, answer);
        QFETCH(int, stored);
        Options().QueryGrid = 2;
        SaveOptions();
        // The answer goes to the options dialog: 1 for the OK row, 2 for the Cancel row.
        QCOMPARE(run({"/O"}, answer), 0);
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(int(Options().QueryGrid), stored);
    }

    void switchModeShowsNoBoxes()
    {
        Options().QuerySave = 1;
        Options().DirectUndo = 1;
        SaveOptions();
        // The last action restores a backup that /x has deleted: 2.
        QCOMPARE(run({"/s", "/r", "/x", "/B", "20121224183000S"}, QStringLiteral("7,7,7,7,7")), 2);
        // No trace line is a box, although QuerySave and DirectUndo are on and every action had an
        // answer queued.
        for (const QString &line : trace())
            QVERIFY2(!line.startsWith(QLatin1String("box")), qPrintable(line));
        // The save ran without asking: the stored layout is both desktop icons, each as path, x
        // and y.
        QCOMPARE(StoredLayout({Res}), (QStringList{QStringLiteral("/home/u/Desktop/Jörg's file.txt 10 20"), QStringLiteral("trash:/// -40 300")}));
    }

    void dialogsAnswered()
    {
        // With /D the user's No to the save question keeps the layout.
        StoreLayout({Res}, {QStringLiteral("trash:/// 1 1")});
        QCOMPARE(run({"/D", "/s"}, QStringLiteral("7")), 0);
        QCOMPARE(trace(), (QStringList{"save", "box Layvault - Save Layout"}));
        // The layout stored first is still there, one row long.
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("trash:/// 1 1")});
    }

    void shippedProgramTakesNoAnswers()
    {
        // The tests' build answers No and keeps the layout; the shipped
        // program neither traces nor takes the answer: its save runs.
        Options().QuerySave = 1;
        SaveOptions();
        StoreLayout({Res}, {QStringLiteral("trash:/// 1 1")});
        QCOMPARE(run({"/D", "/s"}, QStringLiteral("7")), 0);
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("trash:/// 1 1")});
        QFile::remove(traceFile());
        // The shipped build gets the same answer, writes no trace file, and its save replaces the
        // one-row layout with both icons.
        QCOMPARE(run({"/s"}, QStringLiteral("7"), nullptr, QStringLiteral(LAYVAULT_SHIPPED_EXE)), 0);
        QVERIFY(!QFileInfo::exists(traceFile()));
        QCOMPARE(StoredLayout({Res}).size(), 2);
    }

    void saveAndRestoreMoveTheDesktop()
    {
        QCOMPARE(run({"/s"}), 0);
        FakeDesktopState desktop;
        QVERIFY(LoadFakeDesktop(desktopFile(), desktop));
        // Both icons are moved away from their saved places before /r.
        desktop.icons[0].x = 999;
        desktop.icons[1].y = -999;
        QVERIFY(SaveFakeDesktop(desktopFile(), desktop));
        QCOMPARE(run({"/r"}), 0);
        QVERIFY(LoadFakeDesktop(desktopFile(), desktop));
        // Each icon is back where /s saved it.
        QCOMPARE(desktop.icons[0].x, 10);
        QCOMPARE(desktop.icons[1].y, 300);
        // The undo copy of the restore stays: the restore was kept.
        QVERIFY(RegStore().subkeys({Res}).filter(QRegularExpression(QStringLiteral("R$"))).size() == 1);
    }

    void importResultOnStandardError()
    {
        QFile bad(importFile());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A header and positions the import cannot parse.
        bad.write("Layvault\r\n[1280x1024]abc x\r\n");
        bad.close();
        QString errors;
        // The program still exits 0; the import result goes to standard error, and nothing is
        // stored under Res.
        QCOMPARE(run({"/I", importFile()}, QString(), &errors), 0);
        QVERIFY2(errors.contains(QStringLiteral("Import error: 4")), qPrintable(errors));
        QVERIFY(!RegStore().keyExists({Res}));
    }

    void withoutDisplay()
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no platform or display variable the program cannot open a display. It exits 2 with
        // one Layvault line on standard error and traces no action.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("LAYVAULT_TRACE"), traceFile());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LAYVAULT_EXE), {"/s"});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("Layvault: ")));
        QVERIFY(trace().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Hands the test class and the command line to the fixture's runner.
    return RunLayvaultTest<TestProgram>(argc, argv);
}

#include "test_program.moc"
