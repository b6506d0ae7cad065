// The size that names the Xfce desktop's icon file.
#include <QtTest>

#include "tools/iconlayout/xfce/xfcereason.h"
#include "tools/iconlayout/xfce/xfceworkarea.h"

using namespace layvault::xfce;

class TestXfceWorkArea : public QObject
{
    Q_OBJECT
private slots:
    // The work area is read as four values per desktop, of which the third and fourth are taken as
    // width and height; the result is that size less 16 in each direction, e.g. 1280x800 gives
    // 1264x784.
    void size_data()
    {
        QTest::addColumn<QList<quint32>>("workArea");
        QTest::addColumn<int>("current");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        const QSize screen(1280, 800);
        QTest::newRow("one desktop") << QList<quint32>{0, 0, 1280, 800} << 0 << screen << QSize(1264, 784);
        QTest::newRow("panel at the top")
            << QList<quint32>{0, 30, 1280, 770} << 0 << screen << QSize(1264, 754);
        QTest::newRow("second desktop is current")
            << QList<quint32>{0, 0, 1280, 800, 0, 24, 1000, 700} << 1 << screen << QSize(984, 684);
        // Desktop 5 has no set of four values, so the first one is used: 1024x768 gives 1008x752.
        QTest::newRow("current out of range: the first")
            << QList<quint32>{0, 0, 1024, 768} << 5 << screen << QSize(1008, 752);
        // xfdesktop 4.18 without a window manager names its file after the whole screen.
        QTest::newRow("no work area: the screen") << QList<quint32>{} << 0 << screen << QSize(1280, 800);
        // Three values make no full area, so the screen size is used as it is, with nothing
        // subtracted.
        QTest::newRow("short property: the screen") << QList<quint32>{0, 0, 1024} << 0 << screen << QSize(1280, 800);
        QTest::newRow("empty area: the screen") << QList<quint32>{0, 0, 0, 0} << 0 << screen << QSize(1280, 800);
        // With no area and no valid screen size the result is an invalid QSize rather than a
        // guess.
        QTest::newRow("nothing usable") << QList<quint32>{} << 0 << QSize() << QSize();
    }
    void size()
    {
        QFETCH(QList<quint32>, workArea);
        QFETCH(int, current);
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(IconViewSize(workArea, current, screen), expected);
    }

    void fileName()
    {
        // The size goes into the file name as width x height: 1264x784 gives
        // "icons.screen0-1264x784.rc".
        QCOMPARE(IconFileName(QSize(1264, 784)), QStringLiteral("icons.screen0-1264x784.rc"));
    }

    // Without an X server the reason is in the language its caller set,
    // English before any is set (the first row).
    void noDisplay_data()
    {
        QTest::addColumn<int>("language");  // -1: none set
        QTest::addColumn<QString>("why");
        QTest::newRow("none set") << -1 << QStringLiteral("no X display");
        QTest::newRow("German") << 0 << QStringLiteral("kein X-Display");
        QTest::newRow("English") << 1 << QStringLiteral("no X display");
    }
    // The "none set" row must run first, as test rows run in order and the language chosen in a
    // later row stays set.
    void noDisplay()
    {
        QFETCH(int, language);
        QFETCH(QString, why);
        if (language >= 0)
            SetReasonLanguage(language);
        // With DISPLAY unset ReadIconViewSize must fail and return its reason in error, leaving
        // size unused.
        qunsetenv("DISPLAY");
        QSize size;
        QString error;
        QVERIFY(!ReadIconViewSize(size, error));
        QCOMPARE(error, why);
    }
};

QTEST_APPLESS_MAIN(TestXfceWorkArea)
#include "test_xfceworkarea.moc"
