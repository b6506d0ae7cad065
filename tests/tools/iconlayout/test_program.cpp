// The command line of the built program: each line, the actions it runs in
// order, the boxes it shows and its exit code, over the file-backed fake
// desktop and a private store.
#include "layvaultfixture.h"

#include "tools/iconlayout/backups.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

using namespace layvault;
using namespace layvault_test;

namespace {

const QString Res = QStringLiteral("1280x1024");

void Store(const RegKey &key, const QStringList &rows)
{
    RegStore store;
    store.createKey(key);
    for (const QString &row : rows) {
        const QStringList w = row.split(QLatin1Char(' '));
        store.setBinary(key, w[0], PositionBytes(PackPosition(w[1].toInt(), w[2].toInt())));
    }
    QVERIFY(store.sync());
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString desktopFile() const { return m_dir.filePath(QStringLiteral("desktop.json")); }
    QString traceFile() const { return m_dir.filePath(QStringLiteral("trace")); }
    QString importFile() const { return m_dir.filePath(QStringLiteral("Jörg's layouts.lyv")); }

    QStringList trace() const
    {
        QFile file(traceFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Runs the program; its environment is this test's plus the fake desktop,
    // the trace and the given answers.
    int run(const QStringList &arguments, const QString &answers = QString(), QString *errors = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LAYVAULT_DESKTOP"), QStringLiteral("fake"));
        env.insert(QStringLiteral("LAYVAULT_FAKE_DESKTOP_FILE"), desktopFile());
        env.insert(QStringLiteral("LAYVAULT_TRACE"), traceFile());
        env.insert(QStringLiteral("LAYVAULT_ANSWERS"), answers);
        env.insert(QStringLiteral("LV_FILE"), importFile());
        env.remove(QStringLiteral("LV_UNSET"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LAYVAULT_EXE), arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void init()
    {
        FreshStart();
        SaveOptions();  // English, so the program reads it too
        QFile::remove(traceFile());
        FakeDesktopState desktop;
        desktop.icons = {Icon(QStringLiteral("/home/u/Desktop/Jörg's file.txt"), 10, 20, QStringLiteral("Jörg's file.txt")),
                         Icon(QStringLiteral("trash:///"), -40, 300, QStringLiteral("Trash"))};
        QVERIFY(SaveFakeDesktop(desktopFile(), desktop));
        QFile lyv(importFile());
        QVERIFY(lyv.open(QIODevice::WriteOnly));
        lyv.write("Layvault Version 1.0\r\n[1280x1024]1310730 trash:///\r\n");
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
        QTest::newRow("/s without desktop") << QStringList{"/s"} << QStringLiteral("no desktop") << QStringList{"save"} << 2;
        QTest::newRow("/r, nothing stored") << QStringList{"/r"} << QString() << QStringList{"restore"} << 2;
        QTest::newRow("/r") << QStringList{"/r"} << stored << QStringList{"restore"} << 0;
        QTest::newRow("/x, -X, \\x") << QStringList{"/x", "-X", "\\x"} << stored
                                     << QStringList{"delete backups", "delete backups", "delete backups"} << 0;
        QTest::newRow("ignored arguments") << QStringList{"/xx", "/?", "", "/", "--s", "/Z", "ss"} << QString() << none << 0;
        QTest::newRow("/B of wrong length") << QStringList{"/B", "abc"} << stored << none << 0;
        QTest::newRow("/B consumes a switch") << QStringList{"/B", "/s"} << stored << none << 0;
        QTest::newRow("/B last") << QStringList{"/r", "/B"} << QString() << QStringList{"restore"} << 2;
        QTest::newRow("/B backup") << QStringList{"/b", "20121224183000S"} << stored
                                   << QStringList{"restore 20121224183000S"} << 0;
        QTest::newRow("/I missing file") << QStringList{"/I", "$LV_UNSET/none.lyv"} << QString() << none << 3;
        QTest::newRow("/I missing, then /s") << QStringList{"/I", "${LV_UNSET}x", "/s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("/s, then /I missing") << QStringList{"/s", "/I", "%LV_UNSET%"} << QString() << QStringList{"save"} << 3;
        QTest::newRow("/I last") << QStringList{"/I"} << QString() << none << 3;
        QTest::newRow("/I %VAR%") << QStringList{"/I", "%LV_FILE%"} << QString() << QStringList{"import @file"} << 0;
        QTest::newRow("/I ${VAR}") << QStringList{"-i", "${LV_FILE}"} << QString() << QStringList{"import @file"} << 0;
        QTest::newRow("/H last") << QStringList{"/s", "/H"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("/H consumes a switch") << QStringList{"/H", "/s"} << QString() << none << 0;
        QTest::newRow("/H then /s") << QStringList{"/H", "0x1234", "/s"} << QString() << QStringList{"save"} << 0;
        QTest::newRow("/D shows boxes") << QStringList{"/D", "/s"} << QString()
                                        << QStringList{"save", "box Layvault - Save Layout", "box Layvault - Save Layout"} << 0;
        QTest::newRow("/D counts from where it stands") << QStringList{"/s", "/D", "/x"} << QString()
                                                        << QStringList{"save", "delete backups", "box Layvault - Delete all Backups"} << 0;
        QTest::newRow("/r then /s") << QStringList{"/r", "/s"} << QString() << QStringList{"restore", "save"} << 0;
        QTest::newRow("/s then /r") << QStringList{"/S", "/R"} << QString() << QStringList{"save", "restore"} << 0;
        QTest::newRow("/O") << QStringList{"/o"} << QString() << QStringList{"options"} << 0;
        QTest::newRow("/S /T") << QStringList{"/S", "/T"} << QString() << QStringList{"save", "start tray", "tray"} << 0;
        QTest::newRow("no arguments") << QStringList{} << QString() << QStringList{"tray"} << 0;
        QTest::newRow("no arguments, tray running") << QStringList{} << QStringLiteral("tray held") << none << 1;
        QTest::newRow("/s while another action runs") << QStringList{"/s"} << QStringLiteral("action held") << none << 0;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, setup);
        QFETCH(QStringList, actions);
        QFETCH(int, exitCode);
        if (setup == QLatin1String("layout")) {
            Store({Res}, {QStringLiteral("trash:/// 1 1")});
            Store({Res, QStringLiteral("20121224183000S")}, {QStringLiteral("trash:/// 2 2")});
        } else if (setup == QLatin1String("no desktop")) {
            FakeDesktopState gone;
            gone.present = false;
            QVERIFY(SaveFakeDesktop(desktopFile(), gone));
        }
        QProcess holder;
        if (setup.endsWith(QLatin1String("held"))) {
            holder.start(QStringLiteral(LOCKHOLDER), {setup.startsWith(QLatin1String("tray")) ? TrayLockName() : ActionLockName(),
                                                      QStringLiteral("4000")});
            QVERIFY(holder.waitForReadyRead(5000));
        }
        for (QString &action : actions)
            action.replace(QStringLiteral("@file"), importFile());

        QCOMPARE(run(arguments), exitCode);
        if (actions.contains(QStringLiteral("tray")) && !trace().contains(QStringLiteral("tray"))) {
            // The tray instance of /T starts on its own; give it a moment.
            for (int i = 0; i < 100 && !trace().contains(QStringLiteral("tray")); ++i)
                QThread::msleep(50);
        }
        QCOMPARE(trace(), actions);
        holder.waitForFinished(10000);
    }

    void switchModeShowsNoBoxes()
    {
        Options().QuerySave = 1;
        Options().DirectUndo = 1;
        SaveOptions();
        // The last action restores a backup that /x has deleted: 2.
        QCOMPARE(run({"/s", "/r", "/x", "/B", "20121224183000S"}, QStringLiteral("7,7,7,7,7")), 2);
        for (const QString &line : trace())
            QVERIFY2(!line.startsWith(QLatin1String("box")), qPrintable(line));
        QCOMPARE(StoredLayout({Res}), (QStringList{QStringLiteral("/home/u/Desktop/Jörg's file.txt 10 20"), QStringLiteral("trash:/// -40 300")}));
    }

    void dialogsAnswered()
    {
        // With /D the user's No to the save question keeps the layout.
        Store({Res}, {QStringLiteral("trash:/// 1 1")});
        QCOMPARE(run({"/D", "/s"}, QStringLiteral("7")), 0);
        QCOMPARE(trace(), (QStringList{"save", "box Layvault - Save Layout"}));
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("trash:/// 1 1")});
    }

    void saveAndRestoreMoveTheDesktop()
    {
        QCOMPARE(run({"/s"}), 0);
        FakeDesktopState desktop;
        QVERIFY(LoadFakeDesktop(desktopFile(), desktop));
        desktop.icons[0].x = 999;
        desktop.icons[1].y = -999;
        QVERIFY(SaveFakeDesktop(desktopFile(), desktop));
        QCOMPARE(run({"/r"}), 0);
        QVERIFY(LoadFakeDesktop(desktopFile(), desktop));
        QCOMPARE(desktop.icons[0].x, 10);
        QCOMPARE(desktop.icons[1].y, 300);
        // The undo copy of the restore stays: the restore was kept.
        QVERIFY(RegStore().subkeys({Res}).filter(QRegularExpression(QStringLiteral("R$"))).size() == 1);
    }

    void importResultOnStandardError()
    {
        QFile bad(importFile());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("Layvault\r\n[1280x1024]abc x\r\n");
        bad.close();
        QString errors;
        QCOMPARE(run({"/I", importFile()}, QString(), &errors), 0);
        QVERIFY2(errors.contains(QStringLiteral("Import error: 4")), qPrintable(errors));
        QVERIFY(!RegStore().keyExists({Res}));
    }

    void withoutDisplay()
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    return RunLayvaultTest<TestProgram>(argc, argv);
}

#include "test_program.moc"
