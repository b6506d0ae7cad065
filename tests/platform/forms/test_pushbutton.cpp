// The push button: pictures, caption fonts, margins, the second event, focus
// before Click, and the sounds it asks for.

#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"
#include "platform/forms/textbox.h"

#include <QApplication>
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

} // namespace

class PushButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void threePictureSlotsAreKeptApart()
    {
        PushButton a, b;
        const QPixmap shown = Filled(Qt::red), normal = Filled(Qt::green), active = Filled(Qt::blue);
        a.SetPicture(shown);
        a.SetPictureNormal(normal);
        a.SetPictureActive(active);
        QCOMPARE(a.Picture().cacheKey(), shown.cacheKey());
        QCOMPARE(a.PictureNormal().cacheKey(), normal.cacheKey());
        QCOMPARE(a.PictureActive().cacheKey(), active.cacheKey());

        // A tab shows its active look by putting that picture in the shown slot.
        a.SetPicture(a.PictureActive());
        QCOMPARE(a.Picture().cacheKey(), active.cacheKey());
        QCOMPARE(a.PictureNormal().cacheKey(), normal.cacheKey());

        b.CopyPictures(a);
        QCOMPARE(b.Picture().cacheKey(), active.cacheKey());
        QCOMPARE(b.PictureNormal().cacheKey(), normal.cacheKey());
        QCOMPARE(b.PictureActive().cacheKey(), active.cacheKey());
        // Set by property name too, as callers that address members by name do.
        QVERIFY(b.setProperty("Picture", QVariant::fromValue(shown)));
        QCOMPARE(b.Picture().cacheKey(), shown.cacheKey());
    }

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
            QCOMPARE(f.pixelSize(), 19);                       // 14 pt at 96 DPI
            QCOMPARE(f.family(), QStringLiteral("Liberation Sans"));
        }
    }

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
        if (accepted) {
            const QStringList n = stored.split(u';');
            QCOMPARE(button.Margins(), QMargins(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
        }
    }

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

    void soundsFollowTheProperties()
    {
        QFETCH(int, clickSound);
        QFETCH(int, played);
        QList<int> heard;
        const Sounds::Player previous = Sounds::SetPlayer([&](int n) { heard << n; });
        PushButton button;
        button.resize(80, 24);
        QVERIFY(button.setProperty("ClickSound", clickSound));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        Sounds::SetPlayer(previous);
        QCOMPARE(heard.size(), played);
        if (played)
            QCOMPARE(heard.first(), 1);
    }
};

QTEST_MAIN(PushButtonTest)
#include "test_pushbutton.moc"
