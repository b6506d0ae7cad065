// The display modes through XRandR: none on the offscreen platform; on a
// private X server (Xvfb, when installed) the current mode, a refused switch
// to a size the screen doesn't offer and a switch to the mode it has.
#include "platform/display/displaymode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace vlt::display;

class TestXRandR : public QObject
{
    Q_OBJECT

    QProcess m_server;
    QByteArray m_display;

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Xvfb picks a free display and writes its number once it serves.
        // -noreset: the backend opens one connection per call, and a server
        // that resets when its last client leaves refuses the next one.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(20000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_display = ':' + number.trimmed();
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(10000);
        }
    }

    // The program on the offscreen platform has no display modes.
    void offscreenHasNone()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const Backend backend = XRandRBackend();
        DisplayMode mode;
        QVERIFY(!backend.read(mode));
        QCOMPARE(mode.width, 0);
        QVERIFY(!backend.apply(DisplayMode{1024, 768, 0, 1}));
    }

    void noSuchDisplay()
    {
        DisplayMode mode;
        QVERIFY(!XRandRBackend(":9999").read(mode));
    }

    void privateServer()
    {
        if (m_display.isEmpty())
            QSKIP("Xvfb is not installed or did not start");
        const Backend backend = XRandRBackend(m_display);
        DisplayMode mode;
        QVERIFY(backend.read(mode));
        QCOMPARE(mode.width, 1280);
        QCOMPARE(mode.height, 1024);
        QVERIFY(mode.rotation != 0);

        DisplayMode smaller = mode;
        smaller.width = 1024;
        smaller.height = 768;
        QVERIFY(!backend.apply(smaller));   // this screen has one size only
        QVERIFY(backend.apply(mode));       // switching to the mode it has works

        DisplayMode again;
        QVERIFY(backend.read(again));
        QCOMPARE(again.width, 1280);
        QCOMPARE(again.height, 1024);
    }
};

QTEST_MAIN(TestXRandR)
#include "test_xrandr.moc"
