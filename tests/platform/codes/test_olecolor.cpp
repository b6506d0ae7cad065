// OLE colours: plain values as 0x00BBGGRR, system colours from the fixed table.
#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

#include "platform/codes/olecolor.h"

using namespace vlt;

// Plain values hold red in the low byte: 0x00123456 is red 0x56, green 0x34, blue 0x12. With the
// high bit set, the low bits index a fixed table of system colours ending at 0x1E, and any index
// past it gives 0.
class TestOleColor : public QObject
{
    Q_OBJECT
private slots:
    void colors_data()
    {
        QTest::addColumn<uint>("ole");
        QTest::addColumn<uint>("rgb");
        QTest::newRow("red") << 0x000000FFu << qRgb(255, 0, 0);
        QTest::newRow("blue") << 0x00FF0000u << qRgb(0, 0, 255);
        QTest::newRow("byte order") << 0x00123456u << qRgb(0x56, 0x34, 0x12);
        QTest::newRow("black") << 0x00000000u << qRgb(0, 0, 0);
        QTest::newRow("kv_Command caption") << 0x00292A33u << qRgb(0x33, 0x2A, 0x29);
        // Button face and menu bar give the same light grey.
        QTest::newRow("button face") << 0x8000000Fu << qRgb(0xD4, 0xD0, 0xC8);
        QTest::newRow("button text") << 0x80000012u << qRgb(0, 0, 0);
        QTest::newRow("grey text") << 0x80000011u << qRgb(0x80, 0x80, 0x80);
        QTest::newRow("highlight") << 0x8000000Du << qRgb(0x0A, 0x24, 0x6A);
        QTest::newRow("window background") << 0x80000005u << qRgb(255, 255, 255);
        QTest::newRow("window text") << 0x80000008u << qRgb(0, 0, 0);
        QTest::newRow("3-D dark shadow") << 0x80000015u << qRgb(0x40, 0x40, 0x40);
        QTest::newRow("desktop") << 0x80000001u << qRgb(0x3A, 0x6E, 0xA5);
        QTest::newRow("tool-tip background") << 0x80000018u << qRgb(0xFF, 0xFF, 0xE1);
        QTest::newRow("menu bar, the last index") << 0x8000001Eu << qRgb(0xD4, 0xD0, 0xC8);
        // An unknown index gives 0, which is not qRgb(0, 0, 0): qRgb sets full alpha, so black is
        // 0xFF000000.
        QTest::newRow("index past the table") << 0x8000001Fu << 0u;
        QTest::newRow("large index") << 0x80001000u << 0u;
    }
    void colors()
    {
        QFETCH(uint, ole);
        QFETCH(uint, rgb);
        QCOMPARE(OleColorToRGB(ole), QRgb(rgb));
    }

    // A desktop theme with another button face changes nothing.
    void notTheDesktopTheme()
    {
        // The test runs under a core application, so it builds its own QGuiApplication to hold a
        // palette. argc stays alive for the whole function because the application keeps a
        // reference to it.
        int argc = 1;
        char name[] = "test";
        char *argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        QPalette palette = QGuiApplication::palette();
        // The application palette's button colour becomes red, yet system colour 0x0F must still
        // come from the fixed table.
        palette.setColor(QPalette::Button, Qt::red);
        QGuiApplication::setPalette(palette);
        QCOMPARE(OleColorToRGB(0x8000000Fu), qRgb(0xD4, 0xD0, 0xC8));
    }
};

QTEST_GUILESS_MAIN(TestOleColor)
#include "test_olecolor.moc"
