// Qt keys, modifiers and buttons to the codes the controls' events carry.
#include <QtTest>

#include "platform/codes/inputcodes.h"

using namespace vlt;

// Each table pairs a Qt value with the number the conversion must give. Values the conversion does
// not know, as in the key rows, give 0.
class TestInputCodes : public QObject
{
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        QTest::newRow("Up") << int(Qt::Key_Up) << 38;
        QTest::newRow("Down") << int(Qt::Key_Down) << 40;
        QTest::newRow("Left") << int(Qt::Key_Left) << 37;
        QTest::newRow("Right") << int(Qt::Key_Right) << 39;
        QTest::newRow("Home") << int(Qt::Key_Home) << 36;
        QTest::newRow("End") << int(Qt::Key_End) << 35;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 33;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 34;
        // Return and keypad Enter give the same code, as do Tab and Shift+Tab (Qt's Backtab).
        // Letters and digits give the character code of the capital letter or digit.
        QTest::newRow("Return") << int(Qt::Key_Return) << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 13;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 27;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 9;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << 9;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 46;
        QTest::newRow("Space") << int(Qt::Key_Space) << 32;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
        QTest::newRow("F3") << int(Qt::Key_F3) << 114;
        QTest::newRow("F4") << int(Qt::Key_F4) << 115;
        QTest::newRow("F5") << int(Qt::Key_F5) << 116;
        QTest::newRow("A") << int(Qt::Key_A) << int('A');
        QTest::newRow("Z") << int(Qt::Key_Z) << int('Z');
        QTest::newRow("digit 7") << int(Qt::Key_7) << int('7');
        // A key outside the named keys, letters and digits gives 0 rather than passing its Qt
        // value through.
        QTest::newRow("a umlaut has no code") << int(Qt::Key_Adiaeresis) << 0;
        QTest::newRow("unknown") << int(Qt::Key_unknown) << 0;
    }
    void keys()
    {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        QCOMPARE(KeyCodeFromQt(qtKey), code);
    }

    void modifiers_data()
    {
        // Modifiers are bit flags: Shift 1, Ctrl 2, Alt 4, added together, so Ctrl+Shift is 3 and
        // all three 7. Keypad and Meta add nothing.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("shift");
        QTest::newRow("none") << int(Qt::NoModifier) << 0;
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << 2;
        QTest::newRow("Alt") << int(Qt::AltModifier) << 4;
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << 3;
        QTest::newRow("all three") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 7;
        QTest::newRow("keypad and meta ignored") << int(Qt::KeypadModifier | Qt::MetaModifier) << 0;
    }
    void modifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(int, shift);
        QCOMPARE(ShiftFromQt(Qt::KeyboardModifiers(modifiers)), shift);
    }

    void buttons_data()
    {
        // Buttons use the same kind of bits: left 1, right 2, middle 4, so left and right together
        // give 3. Buttons beyond these give 0.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("code");
        QTest::newRow("none") << int(Qt::NoButton) << 0;
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 2;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 4;
        QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << 3;
        QTest::newRow("back button ignored") << int(Qt::BackButton) << 0;
    }
    void buttons()
    {
        QFETCH(int, buttons);
        QFETCH(int, code);
        QCOMPARE(ButtonFromQt(Qt::MouseButtons(buttons)), code);
    }
};

// Only plain value conversions are tested, so no GUI application is created.
QTEST_GUILESS_MAIN(TestInputCodes)
#include "test_inputcodes.moc"
