// The push button: pictures, caption fonts, margins, the second event, focus
// before Click, the keys that press it, and the sounds it asks for.

#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vlt::forms;

namespace {

QPixmap Filled(QColor color)
{
    QPixmap p(8, 8);
    p.fill(color);
    return p;
}

// A window that logs the key presses its child passes on.
class KeyLog : public QWidget
{
public:
    QStringList log;

protected:
    // Reached only when the button ignores a key press and passes it to its parent; the key is
    // written in hex without padding, so Qt::Key_A (0x41) logs as "Window:41".
    void keyPressEvent(QKeyEvent *event) override { log << QStringLiteral("Window:%1").arg(event->key(), 0, 16); }
};

// Maps a step's key name to a Qt key; any name not listed, "A" included, falls back to Qt::Key_A.
int KeyNamed(const QString &name)
{
    if (name == QLatin1String("Space"))
        return Qt::Key_Space;
    if (name == QLatin1String("Return"))
        return Qt::Key_Return;
    if (name == QLatin1String("Enter"))
        return Qt::Key_Enter;
    if (name == QLatin1String("Tab"))
        return Qt::Key_Tab;
    return Qt::Key_A;
}

} // namespace

class PushButtonTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks that the shown, normal and active pictures are independent slots, that CopyPictures
    // carries all three over, and that the shown slot can be written through the Qt property
    // system.
    void threePictureSlotsAreKeptApart()
    {
        PushButton a, b;
        const QPixmap shown = Filled(Qt::red), normal = Filled(Qt::green), active = Filled(Qt::blue);
        a.SetPicture(shown);
        a.SetPictureNormal(normal);
        a.SetPictureActive(active);
        // cacheKey compares pixmap identity, not pixel content, so each check proves which of the
        // three pixmaps a slot holds.
        QCOMPARE(a.Picture().cacheKey(), shown.cacheKey());
        QCOMPARE(a.PictureNormal().cacheKey(), normal.cacheKey());
        QCOMPARE(a.PictureActive().cacheKey(), active.cacheKey());

        // A tab shows its active look by putting that picture in the shown slot.
        a.SetPicture(a.PictureActive());
        QCOMPARE(a.Picture().cacheKey(), active.cacheKey());
        QCOMPARE(a.PictureNormal().cacheKey(), normal.cacheKey());

        // b starts empty, so matching all three keys afterwards proves the copy includes the shown
        // slot as the tab left it, not only normal and active.
        b.CopyPictures(a);
        QCOMPARE(b.Picture().cacheKey(), active.cacheKey());
        QCOMPARE(b.PictureNormal().cacheKey(), normal.cacheKey());
        QCOMPARE(b.PictureActive().cacheKey(), active.cacheKey());
        // Set by property name too, as callers that address members by name do.
        QVERIFY(b.setProperty("Picture", QVariant::fromValue(shown)));
        QCOMPARE(b.Picture().cacheKey(), shown.cacheKey());
    }

    // Expects the caption fonts to be stored with a pixel size and a mapped family, so Arial at 14
    // points comes back as Liberation Sans at 19 pixels.
    void captionFontsAreLaidOutAt96Dpi()
    {
        PushButton button;
        QFont font = button.CaptionFont();
        font.setFamily(QStringLiteral("Arial"));
        font.setPointSize(14);          // what the menus' buttons ask for
        button.SetCaptionFont(font);
        button.SetCaptionFontHover(button.CaptionFont());
        button.SetCaptionFontDown(button.CaptionFont());
        for (const QFont &f : {button.CaptionFont(), button.CaptionFontHover(), button.CaptionFontDown()}) {
            // 14 × 96 / 72 = 18.67, rounded to 19 pixels.
            QCOMPARE(f.pixelSize(), 19);                       // 14 pt at 96 DPI
            QCOMPARE(f.family(), QStringLiteral("Liberation Sans"));
        }
    }

    // VisualState 0 is the rest look and 2 the pressed look; hover has another value, which is why
    // the last check only rules out 2.
    void pressedStateShowsWhileDown()
    {
        PushButton button;
        button.show();
        QCOMPARE(button.VisualState(), 0);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.VisualState(), 2);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(button.VisualState() == 2, false);   // rest or hover, no longer pressed
    }

    // Margins are four non-negative integers separated by semicolons, with blanks around them
    // trimmed; any rejected text leaves the default "4;4;4;4" in place.
    void marginText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("menu margins") << "6;6;6;11" << true << "6;6;6;11";
        QTest::newRow("blanks around") << " 1 ; 2;3 ;4 " << true << "1;2;3;4";
        QTest::newRow("zeros") << "0;0;0;0" << true << "0;0;0;0";
        QTest::newRow("three numbers") << "6;6;6" << false << "4;4;4;4";
        QTest::newRow("five numbers") << "1;2;3;4;5" << false << "4;4;4;4";
        QTest::newRow("not a number") << "6;x;6;11" << false << "4;4;4;4";
        QTest::newRow("negative") << "6;-1;6;11" << false << "4;4;4;4";
        QTest::newRow("empty") << "" << false << "4;4;4;4";
    }

    void marginText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        PushButton button;
        QCOMPARE(button.SetMarginText(text), accepted);
        QCOMPARE(button.MarginText(), stored);
        // For accepted rows the parsed numbers must also reach Margins() in QMargins order: left,
        // top, right, bottom.
        if (accepted) {
            const QStringList n = stored.split(u';');
            QCOMPARE(button.Margins(), QMargins(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
        }
    }

    // A disabled button emits neither signal; a double click gives one Click and one DblClick, not
    // two Clicks.
    void clickAndSecondEvent_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("seconds");
        QTest::newRow("click") << false << true << 1 << 0;
        QTest::newRow("double click") << true << true << 1 << 1;
        QTest::newRow("disabled click") << false << false << 0 << 0;
        QTest::newRow("disabled double click") << true << false << 0 << 0;
    }

    void clickAndSecondEvent()
    {
        QFETCH(bool, doubleClick);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        QFETCH(int, seconds);
        PushButton button;
        button.resize(80, 24);
        button.setEnabled(enabled);
        button.show();
        // DblClick is spied on as the second event: the second press of a double click must raise
        // it instead of another Click.
        QSignalSpy click(&button, &PushButton::Click), second(&button, &PushButton::DblClick);
        QTest::mouseClick(&button, Qt::LeftButton);
        if (doubleClick) {
            // The second press of a double click arrives as a double click.
            QTest::mouseDClick(&button, Qt::LeftButton);
            QTest::mouseRelease(&button, Qt::LeftButton);
        }
        QCOMPARE(click.size(), clicks);
        QCOMPARE(second.size(), seconds);
    }

    // The keys that press the button, as the window system sends them
    // (without time stamps: each release ends its hold at once). Steps: +K
    // and -K a press and a release of K (Space, Return, Enter, A), +K* and
    // -K* the window system's marked repeats, S the state (S2 pressed). The
    // log: the clicks, the states and the presses the button passed on to
    // its window.
    void keysPressTheButton_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // The expected log puts S2 after the press, then Click with the release, then S0: the
        // click comes on letting go, not on pressing.
        QTest::newRow("Space") << "+Space S -Space S" << "S2 Click S0";
        QTest::newRow("Return") << "+Return S -Return S" << "S2 Click S0";
        QTest::newRow("the keypad's Enter") << "+Enter S -Enter S" << "S2 Click S0";
        // Repeats flagged as autorepeat (the "*" steps) must neither end the hold nor click again;
        // only the final unmarked release clicks.
        QTest::newRow("Return held, its repeats marked")
            << "+Return -Return* +Return* -Return* +Return* S -Return S" << "S2 Click S0";
        // The first key's hold presses the button; the other key pressed
        // meanwhile does nothing, whichever is let go first.
        QTest::newRow("Return within a Space hold") << "+Space +Return -Return S -Space S" << "S2 Click S0";
        QTest::newRow("Space within a Return hold") << "+Return +Space -Space S -Return S" << "S2 Click S0";
        // The second key of a nested hold stays ignored even when it is let go last: releasing
        // Space clicks and returns to rest, and the later Return release adds nothing.
        QTest::newRow("Return let go after Space") << "+Space +Return -Space S -Return S" << "Click S0 S0";
        // A key the button does not use goes on to its parent, is logged in hex, and the button
        // stays at rest throughout.
        QTest::newRow("another key") << "+A S -A S" << "Window:41 S0 S0";
    }
    void keysPressTheButton()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        // KeyLog is the button's parent, so the key presses the button ignores arrive in its
        // keyPressEvent.
        KeyLog window;
        auto *button = new PushButton(&window, QStringLiteral("OK"));
        window.show();
        button->setFocus();
        QObject::connect(button, &PushButton::Click, &window, [&window] { window.log << QStringLiteral("Click"); });
        // Each step is either "S", which records VisualState, or a sign, a key name and an
        // optional "*".
        for (const QString &step : steps.split(u' ')) {
            if (step == QLatin1String("S")) {
                window.log << QStringLiteral("S%1").arg(button->VisualState());
                continue;
            }
            const bool repeat = step.endsWith(u'*');
            // Strips the sign and, for repeats, the trailing "*": "+Return*" has size 8, so mid(1,
            // 6) gives "Return".
            const QString name = step.mid(1, step.size() - (repeat ? 2 : 1));
            // Space and A carry their typed text; Return and Enter both carry "\r".
            const QString text = name == QLatin1String("Space") ? QStringLiteral(" ")
                                 : name == QLatin1String("A")   ? QStringLiteral("a")
                                                                : QStringLiteral("\r");
            // The last argument is QKeyEvent's autorepeat flag, which is all that sets the marked
            // repeats apart from real presses.
            QKeyEvent event(step.startsWith(u'+') ? QEvent::KeyPress : QEvent::KeyRelease, KeyNamed(name),
                            Qt::NoModifier, text, repeat);
            QApplication::sendEvent(button, &event);
        }
        QCOMPARE(window.log.join(u' '), expected);
    }

    // Return held on the button and Tab pressed meanwhile: the focus moves
    // on and the button lets go without a click, as for Space.
    void focusMovedWhileHeldIsNoClick_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Space") << "Space";
        QTest::newRow("Return") << "Return";
    }
    // After a press, Tab moves the focus to the second button, which must return the first to rest
    // without a click; the release then lands on the new focus owner, which never saw the press
    // and must not click either.
    void focusMovedWhileHeldIsNoClick()
    {
        QFETCH(QString, key);
        QWidget window;
        auto *button = new PushButton(&window, QStringLiteral("OK"));
        auto *next = new PushButton(&window, QStringLiteral("Abbrechen"));
        next->move(100, 0);
        window.show();
        // Tab moves the focus only inside an active window, so the window is made active before
        // the focus is set.
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QSignalSpy clicks(button, &PushButton::Click), nextClicks(next, &PushButton::Click);
        QTest::keyPress(button, Qt::Key(KeyNamed(key)));
        QCOMPARE(button->VisualState(), 2);
        QTest::keyClick(button, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(button->VisualState(), 0);
        // The release reaches the control that has the focus now.
        QTest::keyRelease(next, Qt::Key(KeyNamed(key)));
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(nextClicks.size(), 0);
        QCOMPARE(next->VisualState(), 0);
    }

    // The release at (200, 5) lies outside the 80×24 button, so there is no Click; the keyboard
    // click afterwards shows the abandoned press left nothing that blocks the next one.
    void releaseOutsideIsNoClick()
    {
        PushButton button;
        button.resize(80, 24);
        button.show();
        QSignalSpy click(&button, &PushButton::Click);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 5));
        QCOMPARE(click.size(), 0);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(click.size(), 1);
    }

    // Clicking the button takes the focus from the text box: the box's LostFocus must be emitted
    // before the button's Click, and the button must end up with the focus.
    void textBoxLostFocusRunsBeforeClick()
    {
        QWidget window;
        auto *box = new TextBox(&window);
        auto *button = new PushButton(&window, QStringLiteral("OK"));
        box->setGeometry(0, 0, 100, 24);
        button->setGeometry(0, 40, 80, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
        // The focus sits on the TextBox's inner Editor widget, so that is what is checked.
        QVERIFY(box->Editor()->hasFocus());

        QStringList order;
        connect(box, &TextBox::LostFocus, this, [&] { order << QStringLiteral("LostFocus"); });
        connect(button, &PushButton::Click, this, [&] { order << QStringLiteral("Click"); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(order, (QStringList{QStringLiteral("LostFocus"), QStringLiteral("Click")}));
        QVERIFY(button->hasFocus());
    }

    void soundsFollowTheProperties_data()
    {
        QTest::addColumn<int>("clickSound");
        QTest::addColumn<int>("played");
        QTest::newRow("sounds on") << 1 << 1;
        QTest::newRow("sounds off") << 0 << 0;
    }

    // SetPlayer swaps the global player and returns the one before it; the old one is restored
    // ahead of the checks so that a failing QCOMPARE cannot leave the lambda, which captures the
    // local list, installed.
    void soundsFollowTheProperties()
    {
        QFETCH(int, clickSound);
        QFETCH(int, played);
        QList<int> heard;
        const Sounds::Player previous = Sounds::SetPlayer([&](int n) { heard << n; });
        PushButton button;
        button.resize(80, 24);
        // ClickSound is an int property: with 0 nothing is played, and with 1 a click must pass
        // sound number 1 to the player.
        QVERIFY(button.setProperty("ClickSound", clickSound));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        Sounds::SetPlayer(previous);
        QCOMPARE(heard.size(), played);
        if (played)
            QCOMPARE(heard.first(), 1);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot; the moc include
// supplies the Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(PushButtonTest)
#include "test_pushbutton.moc"
