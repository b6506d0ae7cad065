// The desktop's restart after a restore that moved icons, with a stand-in
// desktop on a private session bus and X display (run by CTest through
// scripts/xvfb-program.sh and dbus-run-session): a desktop that comes back
// is started once; one that exits or never takes its bus name is started a
// second time, and then the restore fails with exit code 2 and says how to
// start the desktop; one that comes back and then ends, or gives up its bus
// name, while the restore confirms is a failed restore too. Every reason is
// in the tool's language.
#include "tools/iconlayout_xfce/iconfiletext.h"

#include "tools/iconlayout/regstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using layvault_test::IconFileText;

namespace {

const QString IconFile = QStringLiteral("icons.screen0-1280x1024.rc");

enum Language { German = 0, English = 1 };

// The line of a failed restore on standard error, up to its reasons.
QString NotTaken(int language)
{
    return language == German ? QStringLiteral("Layvault: Der Desktop hat das Icon-Layout nicht übernommen. ")
                              : QStringLiteral("Layvault: The desktop did not take the icon layout. ");
}

bool WaitForName(const QString &name, bool owned)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value() == owned)
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

class TestXfdesktopProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QString m_plan;
    QString m_rc;
    QString m_desktopFolder;
    qint64 m_xfconf = 0;

    QStringList starts() const
    {
        QFile file(m_plan + QStringLiteral(".starts"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The icon file as the desktop writes it, with the file system's icon
    // first, and a file in the Desktop folder for each icon.
    bool writeIcons(const QStringList &icons)
    {
        for (const QString &icon : icons) {
            QFile made(m_desktopFolder + u'/' + icon.section(u' ', 0, -3));
            if (!made.open(QIODevice::WriteOnly))
                return false;
        }
        QFile file(m_rc);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write("[/]\nrow=0\ncol=0\n\n" + IconFileText(m_desktopFolder, icons)) > 0;
    }

    // The cells of the icon file as "row col" by name (relative to the
    // Desktop folder), and whether two groups of it share one.
    QHash<QString, QString> cells(bool *shared) const
    {
        QHash<QString, QString> byName;
        QSet<QString> taken;
        *shared = false;
        static const QRegularExpression group(QStringLiteral("^\\[(.*)\\]\nrow=(\\d+)\ncol=(\\d+)$"),
                                              QRegularExpression::MultilineOption);
        for (auto it = group.globalMatch(QString::fromUtf8(iconFile())); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString cell = m.captured(2) + u' ' + m.captured(3);
            *shared = *shared || taken.contains(cell);
            taken.insert(cell);
            byName.insert(m.captured(1).remove(m_desktopFolder + u'/'), cell);
        }
        return byName;
    }

    bool startDesktop()
    {
        QFile plan(m_plan);
        return plan.open(QIODevice::WriteOnly | QIODevice::Truncate) && plan.write("desktop\n") > 0 && plan.flush()
            && startStandIn({QStringLiteral("desktop"), m_plan}) > 0 && WaitForName(QStringLiteral("org.xfce.xfdesktop"), true);
    }

    QByteArray iconFile() const
    {
        QFile file(m_rc);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tool's language option for the program's next runs.
    static bool setLanguage(int language)
    {
        layvault::RegStore store;
        store.setBinary({}, QStringLiteral("Language"), QByteArray(1, char(language)));
        return store.sync();
    }

    // Runs the shipped program; its exit code, standard error in *err.
    int layvault(const QStringList &args, QString *err)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(QStringLiteral(LAYVAULT_EXE), args);
        if (!process.waitForFinished(90000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        *err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    qint64 startStandIn(const QStringList &args)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setProgram(QStringLiteral(STANDIN_EXE));
        process.setArguments(args);
        process.setStandardOutputFile(m_root.filePath(QStringLiteral("standin.log")), QIODevice::Append);
        process.setStandardErrorFile(m_root.filePath(QStringLiteral("standin.log")), QIODevice::Append);
        qint64 pid = 0;
        return process.startDetached(&pid) ? pid : 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty() && QDBusConnection::sessionBus().isConnected(),
                 "run through scripts/xvfb-program.sh and dbus-run-session (see CMakeLists.txt)");
        const QString home = m_root.filePath(QStringLiteral("home"));
        m_desktopFolder = home + QStringLiteral("/Desktop");
        const QString config = m_root.filePath(QStringLiteral("config"));
        const QString runtime = m_root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(m_desktopFolder) && QDir().mkpath(config + QStringLiteral("/xfce4/desktop")) && QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
        m_env.insert(QStringLiteral("LAYVAULT_DESKTOP"), QStringLiteral("xfce"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        m_env.remove(QStringLiteral("LC_ALL"));
        // The store this process sets the language option in is the program's.
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        m_rc = config + QStringLiteral("/xfce4/desktop/") + IconFile;
        m_plan = m_root.filePath(QStringLiteral("plan"));
        m_xfconf = startStandIn({QStringLiteral("xfconf")});
        QVERIFY(m_xfconf > 0);
        QVERIFY(WaitForName(QStringLiteral("org.xfce.Xfconf"), true));
    }

    void cleanupTestCase()
    {
        if (m_xfconf > 0)
            ::kill(pid_t(m_xfconf), SIGTERM);
    }

    // English unless a row says otherwise.
    void init() { QVERIFY(setLanguage(English)); }

    // Whatever the restore left running goes before the next row.
    void cleanup()
    {
        for (const QString &pid : starts())
            ::kill(pid_t(pid.toLongLong()), SIGTERM);
        QVERIFY(WaitForName(QStringLiteral("org.xfce.xfdesktop"), false));
        QFile::remove(m_plan + QStringLiteral(".starts"));
    }

    void restart_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("restarted");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("startsByTheRestore");
        // What the one line on standard error says, in pieces.
        QTest::addColumn<QStringList>("says");
        const QString command = QFileInfo(QStringLiteral(STANDIN_EXE)).canonicalFilePath() + QStringLiteral(" desktop ") + m_plan;
        const QString startIt = QStringLiteral("start it with: %1\n").arg(command);
        const QStringList notBack{QStringLiteral("did not come back after the restart"), startIt};
        QTest::newRow("comes back") << int(English) << "desktop" << 0 << 1 << QStringList{};
        QTest::newRow("exits at once") << int(English) << "exits" << 2 << 2 << notBack;
        QTest::newRow("never takes its bus name") << int(English) << "nameless" << 2 << 2 << notBack;
        // Shown within the restart's wait, gone before the confirmation ends
        // (at least 1.1 s after the desktop shows).
        QTest::newRow("comes back, then ends")
            << int(English) << "dies 700" << 2 << 1 << QStringList{QStringLiteral("ended after it came back"), startIt};
        QTest::newRow("comes back, then gives up its bus name")
            << int(English) << "drops 700" << 2 << 1 << QStringList{QStringLiteral("does not own its bus name org.xfce.xfdesktop\n")};
        // The restart's own reason inside the desktop's, both in German;
        // the command stays as it is.
        const QString startItDe = QStringLiteral("starten Sie ihn mit: %1\n").arg(command);
        QTest::newRow("exits at once, in German")
            << int(German) << "exits" << 2 << 2
            << QStringList{QStringLiteral("der Desktop ist nach dem Neustart nicht wieder erschienen (der neu gestartete Desktop (Prozess "),
                           QStringLiteral(") hat sich beendet); "), startItDe};
        QTest::newRow("comes back, then ends, in German")
            << int(German) << "dies 700" << 2 << 1
            << QStringList{QStringLiteral("der neu gestartete Desktop (Prozess "),
                           QStringLiteral(") hat sich beendet, nachdem er wieder erschienen war; "), startItDe};
        QTest::newRow("comes back, then gives up its bus name, in German")
            << int(German) << "drops 700" << 2 << 1
            << QStringList{QStringLiteral("der Desktop besitzt seinen Bus-Namen org.xfce.xfdesktop nicht\n")};
    }
    void restart()
    {
        QFETCH(int, language);
        QFETCH(QString, restarted);
        QFETCH(int, exitCode);
        QFETCH(int, startsByTheRestore);
        QFETCH(QStringList, says);
        QVERIFY(setLanguage(language));
        {
            QFile plan(m_plan);
            QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
            plan.write(QStringLiteral("desktop\n%1\n").arg(restarted).toUtf8());
        }
        const QStringList saved{QStringLiteral("plan.txt 0 5"), QStringLiteral("Ordner 1 0")};
        QVERIFY(writeIcons(saved));
        QVERIFY(startStandIn({QStringLiteral("desktop"), m_plan}) > 0);
        QVERIFY(WaitForName(QStringLiteral("org.xfce.xfdesktop"), true));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));

        // plan.txt dragged away, then restored.
        QVERIFY(writeIcons({QStringLiteral("plan.txt 0 2"), QStringLiteral("Ordner 1 0")}));
        const int code = layvault({QStringLiteral("/r")}, &err);
        QCOMPARE(starts().size(), 1 + startsByTheRestore);
        QCOMPARE(code, exitCode);
        if (exitCode == 0) {
            QVERIFY2(err.isEmpty(), qPrintable(err));
            QVERIFY2(iconFile().contains("/plan.txt]\nrow=0\ncol=5\n"), iconFile().constData());
        } else {
            // One line that says what happened (and how to start the desktop).
            QVERIFY2(err.startsWith(NotTaken(language)), qPrintable(err));
            for (const QString &piece : says)
                QVERIFY2(err.contains(piece), qPrintable(err));
            QCOMPARE(err.count(u'\n'), 1);
        }
    }

    // An icon whose name the icon file can't hold safely ("]" in it) stands
    // in the cell another icon is restored to: it can't give way, so that
    // icon stays where it is, the others go back, and the restore fails
    // naming it (writing both into one cell, the desktop would keep either
    // there while the file claimed the move).
    void iconInTheWayThatCannotMove()
    {
        QVERIFY(writeIcons({QStringLiteral("plan.txt 0 5"), QStringLiteral("Ordner 1 0"), QStringLiteral("odd]name.txt 2 0")}));
        QVERIFY(startDesktop());
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons({QStringLiteral("plan.txt 0 2"), QStringLiteral("Ordner 1 3"), QStringLiteral("odd]name.txt 0 5")}));
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 2);
        QVERIFY2(err.startsWith(QStringLiteral("Layvault: The desktop did not take the icon layout.")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("where plan.txt belongs")), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
        const QByteArray icons = iconFile();
        QVERIFY2(icons.contains("/Ordner]\nrow=1\ncol=0\n"), icons.constData());
        QVERIFY2(icons.contains("/plan.txt]\nrow=0\ncol=2\n"), icons.constData());
        QVERIFY2(icons.contains("/odd]name.txt]\nrow=0\ncol=5\n"), icons.constData());
    }

    // Ordner A saved where plan.txt stands now, plan.txt where an icon that
    // can't move stands: plan.txt stays where it is, and so does Ordner A,
    // whose cell plan.txt still holds. Nothing moves, no two icons share a
    // cell in the file written, and the restore names both.
    void chainOfIconsLeftInPlace_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("English") << int(English)
                                 << QStringList{QStringLiteral("an icon the restore cannot move stands where plan.txt belongs"),
                                                QStringLiteral("plan.txt, which stays where it is, stands where Ordner A belongs")};
        QTest::newRow("German")
            << int(German)
            << QStringList{QStringLiteral("ein Icon, das beim Restaurieren nicht verschoben werden kann, steht an dem Platz, an den plan.txt gehört"),
                           QStringLiteral("plan.txt bleibt, wo es ist, und steht an dem Platz, an den Ordner A gehört")};
    }
    void chainOfIconsLeftInPlace()
    {
        QFETCH(int, language);
        QFETCH(QStringList, says);
        QVERIFY(setLanguage(language));
        QVERIFY(startDesktop());
        QVERIFY(writeIcons({QStringLiteral("Ordner A 0 5"), QStringLiteral("plan.txt 0 3"), QStringLiteral("x]y.txt 2 0")}));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons({QStringLiteral("Ordner A 2 4"), QStringLiteral("plan.txt 0 5"), QStringLiteral("x]y.txt 0 3")}));
        const int code = layvault({QStringLiteral("/r")}, &err);
        bool shared = false;
        const QHash<QString, QString> written = cells(&shared);
        QVERIFY2(!shared, iconFile().constData());
        QCOMPARE(written.value(QStringLiteral("Ordner A")), QStringLiteral("2 4"));
        QCOMPARE(written.value(QStringLiteral("plan.txt")), QStringLiteral("0 5"));
        QCOMPARE(written.value(QStringLiteral("x]y.txt")), QStringLiteral("0 3"));
        QCOMPARE(written.value(QStringLiteral("/")), QStringLiteral("0 0"));
        QCOMPARE(code, 2);
        QVERIFY2(err.startsWith(NotTaken(language)), qPrintable(err));
        for (const QString &piece : says)
            QVERIFY2(err.contains(piece), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
    }

    // Brief and Notiz saved in one cell: Brief, first in the icon file, goes
    // back there, Notiz stays where it is, and the restore says why.
    void twoIconsSavedInOneCell_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("says");
        QTest::newRow("English") << int(English) << QStringLiteral("Brief is restored where Notiz belongs too\n");
        QTest::newRow("German") << int(German) << QStringLiteral("Brief wird an den Platz restauriert, an den auch Notiz gehört\n");
    }
    void twoIconsSavedInOneCell()
    {
        QFETCH(int, language);
        QFETCH(QString, says);
        QVERIFY(setLanguage(language));
        QVERIFY(startDesktop());
        QVERIFY(writeIcons({QStringLiteral("Brief 3 1"), QStringLiteral("Notiz 3 1")}));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons({QStringLiteral("Brief 4 0"), QStringLiteral("Notiz 4 1")}));
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 2);
        bool shared = false;
        const QHash<QString, QString> written = cells(&shared);
        QVERIFY2(!shared, iconFile().constData());
        QCOMPARE(written.value(QStringLiteral("Brief")), QStringLiteral("3 1"));
        QCOMPARE(written.value(QStringLiteral("Notiz")), QStringLiteral("4 1"));
        QVERIFY2(err.startsWith(NotTaken(language)), qPrintable(err));
        QVERIFY2(err.endsWith(says), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
    }

    // An entry whose file was deleted while the desktop did not run stands
    // where plan.txt belongs: it is no icon in the way, and the file the
    // restore writes no longer has it.
    void goneIconInTheWay_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("a name the file can't hold") << QStringLiteral("x]y.txt");
        QTest::newRow("any name") << QStringLiteral("Notiz.txt");
    }
    void goneIconInTheWay()
    {
        QFETCH(QString, gone);
        QVERIFY(startDesktop());
        QVERIFY(writeIcons({QStringLiteral("plan.txt 0 3"), QStringLiteral("Ordner 1 0"), gone + QStringLiteral(" 2 0")}));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons({QStringLiteral("plan.txt 0 6"), QStringLiteral("Ordner 1 0"), gone + QStringLiteral(" 0 3")}));
        QVERIFY(QFile::remove(m_desktopFolder + u'/' + gone));
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        bool shared = false;
        const QHash<QString, QString> written = cells(&shared);
        QCOMPARE(written.value(QStringLiteral("plan.txt")), QStringLiteral("0 3"));
        QCOMPARE(written.value(QStringLiteral("Ordner")), QStringLiteral("1 0"));
        QVERIFY2(!iconFile().contains(gone.toUtf8()), iconFile().constData());
        // Nor does the next restore stop at it.
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // A restore whose every move is left undone moves nothing, so the desktop
    // keeps running as it was: the same process owns its bus name, nothing
    // started it again, and its icon file is as it was. The restore fails
    // naming what holds each icon's cell.
    void nothingMovesLeavesTheDesktopAlone_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<QString>("says");
        QTest::newRow("each move blocked down a chain from an icon that can't move")
            << QStringList{QStringLiteral("Ordner A 0 5"), QStringLiteral("plan.txt 0 3"), QStringLiteral("x]y.txt 2 0")}
            << QStringList{QStringLiteral("Ordner A 2 4"), QStringLiteral("plan.txt 0 5"), QStringLiteral("x]y.txt 0 3")}
            << QStringLiteral("plan.txt, which stays where it is, stands where Ordner A belongs");
        QTest::newRow("the one move blocked by an icon already in its cell")
            << QStringList{QStringLiteral("Brief 3 1"), QStringLiteral("Notiz 3 1")}
            << QStringList{QStringLiteral("Brief 3 1"), QStringLiteral("Notiz 4 1")}
            << QStringLiteral("Brief, which stays where it is, stands where Notiz belongs\n");
    }
    void nothingMovesLeavesTheDesktopAlone()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, now);
        QFETCH(QString, says);
        QVERIFY(startDesktop());
        QVERIFY(writeIcons(saved));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons(now));
        const QByteArray before = iconFile();
        const uint owner = QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.xfce.xfdesktop")).value();
        QVERIFY(owner > 0);
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 2);
        QCOMPARE(QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.xfce.xfdesktop")).value(), owner);
        QCOMPARE(starts(), QStringList{QString::number(owner)});
        QCOMPARE(iconFile(), before);
        QVERIFY2(err.startsWith(NotTaken(English)), qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
    }

    // Ordner A and plan.txt saved into the cell Übersicht stands in, and
    // Übersicht into plan.txt's: plan.txt and Übersicht change places, Ordner
    // A stays where it is, and the restore says so of it and of nothing else.
    void twoIntoOneCellBesideAnExchange()
    {
        QVERIFY(startDesktop());
        QVERIFY(writeIcons({QStringLiteral("Ordner A 0 3"), QStringLiteral("plan.txt 0 3"), QStringLiteral("Übersicht 0 5")}));
        QString err;
        QCOMPARE(layvault({QStringLiteral("/s")}, &err), 0);

        QVERIFY(writeIcons({QStringLiteral("Ordner A 2 4"), QStringLiteral("plan.txt 0 5"), QStringLiteral("Übersicht 0 3")}));
        QCOMPARE(layvault({QStringLiteral("/r")}, &err), 2);
        bool shared = false;
        const QHash<QString, QString> written = cells(&shared);
        QVERIFY2(!shared, iconFile().constData());
        QCOMPARE(written.value(QStringLiteral("Ordner A")), QStringLiteral("2 4"));
        QCOMPARE(written.value(QStringLiteral("plan.txt")), QStringLiteral("0 3"));
        QCOMPARE(written.value(QStringLiteral("Übersicht")), QStringLiteral("0 5"));
        QCOMPARE(err, NotTaken(English) + QStringLiteral("plan.txt is restored where Ordner A belongs too\n"));
    }
};

QTEST_GUILESS_MAIN(TestXfdesktopProcess)
#include "test_xfdesktopprocess.moc"
