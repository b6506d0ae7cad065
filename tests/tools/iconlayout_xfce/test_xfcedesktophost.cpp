// Which desktop LAYVAULT_DESKTOP and the session pick, and how the Xfce
// desktop reports that it isn't running.
#include <QtTest>

#include "tools/iconlayout/desktophost.h"
#include "tools/iconlayout/xfcedesktophost.h"

using namespace layvault;

class TestXfceDesktopHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No session bus: the tests never reach a desktop of the machine.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void session_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<bool>("xfce");
        QTest::newRow("XFCE") << QByteArray("XFCE") << true;
        QTest::newRow("lower case") << QByteArray("xfce") << true;
        QTest::newRow("in a list") << QByteArray("Debian:XFCE") << true;
        QTest::newRow("GNOME") << QByteArray("GNOME") << false;
        QTest::newRow("prefix only") << QByteArray("XFCE4") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void session()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, xfce);
        qputenv("XDG_CURRENT_DESKTOP", current);
        QCOMPARE(XfceDesktopRuns(), xfce);
    }

    void choice_data()
    {
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("auto under Xfce") << QByteArray("auto") << QByteArray("XFCE") << "Xfce";
        QTest::newRow("unset under Xfce") << QByteArray() << QByteArray("XFCE") << "Xfce";
        QTest::newRow("named") << QByteArray("xfce") << QByteArray("KDE") << "Xfce";
        QTest::newRow("auto elsewhere: none") << QByteArray("auto") << QByteArray("KDE") << "";
        QTest::newRow("fake only when asked") << QByteArray("fake") << QByteArray("XFCE") << "fake";
    }
    void choice()
    {
        QFETCH(QByteArray, choice);
        QFETCH(QByteArray, current);
        QFETCH(QString, displayName);
        QTemporaryDir dir;
        qputenv("LAYVAULT_FAKE_DESKTOP_FILE", dir.filePath(QStringLiteral("desktop.json")).toUtf8());
        qputenv("LAYVAULT_DESKTOP", choice);
        qputenv("XDG_CURRENT_DESKTOP", current);
        const std::unique_ptr<DesktopHost> host = CreateDesktopHost();
        QVERIFY(host);
        QCOMPARE(host->displayName(), displayName);
        if (displayName.isEmpty()) {
            QVERIFY(!host->attach());
            QCOMPARE(host->errorCode(), QStringLiteral("0 2"));
        }
    }

    // The names values get: the same for the same icons of another user,
    // and a value stored under this user's full path read under the new one.
    void layoutName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("file on the Desktop") << "/home/anna/Desktop/plan.txt" << "plan.txt";
        QTest::newRow("in a subfolder name") << "/home/anna/Desktop/a b/c.txt" << "a b/c.txt";
        QTest::newRow("the Desktop itself") << "/home/anna/Desktop/" << "/home/anna/Desktop/";
        QTest::newRow("a sibling folder") << "/home/anna/Desktop2/x" << "/home/anna/Desktop2/x";
        QTest::newRow("another user's path") << "/home/bert/Desktop/plan.txt" << "/home/bert/Desktop/plan.txt";
        QTest::newRow("file system") << "/" << "File System";
        QTest::newRow("home") << "/home/anna" << "Home";
        QTest::newRow("trash") << "trash:///" << "Trash";
        QTest::newRow("a volume") << "1c4f-2a9e" << "1c4f-2a9e";
        QTest::newRow("already relative") << "plan.txt" << "plan.txt";
    }
    void layoutName()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(XfceLayoutName(key, QStringLiteral("/home/anna/Desktop"), QStringLiteral("/home/anna")), name);
    }

    // The file a size is read from: its own, else the desktop's latest; with
    // neither the desktop has not laid out this size (no "not found").
    void iconSource_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("latest");
        QTest::addColumn<bool>("ownIsFolder");
        QTest::addColumn<int>("source");
        QTest::newRow("own file") << true << true << false << int(XfceIconSource::Own);
        QTest::newRow("own file only") << true << false << false << int(XfceIconSource::Own);
        QTest::newRow("latest only") << false << true << false << int(XfceIconSource::Latest);
        QTest::newRow("neither: not laid out") << false << false << false << int(XfceIconSource::None);
        QTest::newRow("own is a folder") << false << true << true << int(XfceIconSource::Unreadable);
    }
    void iconSource()
    {
        QFETCH(bool, own);
        QFETCH(bool, latest);
        QFETCH(bool, ownIsFolder);
        QFETCH(int, source);
        QTemporaryDir dir;
        const QString ownPath = dir.filePath(QStringLiteral("icons.screen0-1264x768.rc"));
        const QString latestPath = dir.filePath(QStringLiteral("icons.screen.latest.rc"));
        const auto create = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("[Home]\nrow=0\ncol=0\n") > 0;
        };
        if (own)
            QVERIFY(create(ownPath));
        if (ownIsFolder)
            QVERIFY(QDir().mkdir(ownPath));
        if (latest)
            QVERIFY(create(latestPath));
        QCOMPARE(int(FindXfceIconFile(ownPath, latestPath)), source);
    }

    // Under Xfce without a running xfdesktop the search stops at its first step.
    void notRunning()
    {
        XfceDesktopHost host;
        QVERIFY(!host.attach());
        QCOMPARE(host.errorCode(), QStringLiteral("0 2"));
        QVERIFY(!host.open());
        QCOMPARE(host.count(), 0);
        DesktopItem item;
        QVERIFY(!host.readItem(0, item));
        QVERIFY(!host.setItemPosition(0, PackPosition(1, 1)));
        QVERIFY(!host.commit());
        QVERIFY(!host.alignToGrid());
        QVERIFY(!host.autoArrange());
    }
};

QTEST_GUILESS_MAIN(TestXfceDesktopHost)
#include "test_xfcedesktophost.moc"
