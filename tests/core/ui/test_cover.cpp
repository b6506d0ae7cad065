// The page cover: its capture of the main window, its fade on the test clock
// (regular, late and wrapping ticks) and its end by a click.

#include "core/ui/cover.h"
#include "platform/forms/clock.h"
#include "platform/forms/opacity.h"

#include <QPainter>
#include <QTest>

using namespace vlt;
using forms::Clock;

class TestCover : public QObject
{
    Q_OBJECT

    QWidget *m_main = nullptr;

    // A cover shown over the main window, its fade started at the clock's start.
    frm_Cover &Start(int fadeMs, quint32 clockStart)
    {
        Clock::UseManual(clockStart);
        ShowTransitionCover(fadeMs);
        FadeOutTransitionCover();
        return *forms::Loaded<frm_Cover>();
    }

private slots:
    void init()
    {
        m_main = new QWidget;
        m_main->resize(320, 200);
        m_main->setAutoFillBackground(true);
        QPalette palette = m_main->palette();
        palette.setColor(QPalette::Window, QColor(10, 200, 30));
        m_main->setPalette(palette);
        m_main->show();
        forms::SetMainWindow(m_main);
    }

    void cleanup()
    {
        forms::UnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_main;
        Clock::UseReal();
        QVERIFY(!CoverActive);
    }

    // The cover lies on the main window and shows what the window showed.
    void capture()
    {
        ShowTransitionCover(400);
        frm_Cover *cover = forms::Loaded<frm_Cover>();
        QVERIFY(cover);
        QVERIFY(CoverActive);
        QCOMPARE(CoverFadeTime, 400);
        QVERIFY(cover->isVisible());
        QCOMPARE(cover->geometry(), QRect(m_main->mapToGlobal(QPoint(0, 0)), m_main->size()));
        QCOMPARE(cover->Picture().toImage().pixelColor(5, 5), QColor(10, 200, 30));
        QVERIFY(!cover->tmr_Fader->Enabled());
        // A cover that is there is not replaced and keeps its fade time.
        ShowTransitionCover(900);
        QCOMPARE(forms::Loaded<frm_Cover>(), cover);
        QCOMPARE(CoverFadeTime, 400);
    }

    // No cover over a main window that isn't shown, or is minimised.
    void noCover_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden") << false;
        QTest::newRow("minimised") << true;
    }
    void noCover()
    {
        QFETCH(bool, minimised);
        minimised ? m_main->showMinimized() : m_main->hide();
        ShowTransitionCover(250);
        FadeOutTransitionCover();
        QVERIFY(!CoverActive);
        QVERIFY(!forms::IsLoaded<frm_Cover>());
        QCOMPARE(CoverFadeTime, 250);
    }

    // One tick after the fade started, given by how late it comes.
    void fadeStep_data()
    {
        QTest::addColumn<quint32>("clockStart");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("alpha");   // -1: the cover is gone
        // 255 / 39 ticks left = 6.54, rounded 7.
        QTest::newRow("first tick on time") << 1000u << 400 << 10 << 248;
        // 255 / 25 ticks left = 10.2, rounded 10.
        QTest::newRow("late tick") << 1000u << 400 << 150 << 245;
        // 255 / 0.5 ticks left: the step would take it to 0.
        QTest::newRow("last moment") << 1000u << 400 << 395 << -1;
        QTest::newRow("time is up") << 1000u << 400 << 400 << -1;
        QTest::newRow("far too late") << 1000u << 400 << 5000 << -1;
        // 255 / 3990 ticks left is below 1: one step of 1.
        QTest::newRow("long fade") << 1000u << 40000 << 100 << 254;
        QTest::newRow("tick counter wraps") << 0xFFFFFFF0u << 400 << 150 << 245;
        QTest::newRow("no fade time") << 1000u << 0 << 0 << -1;
    }
    void fadeStep()
    {
        QFETCH(quint32, clockStart);
        QFETCH(int, fadeMs);
        QFETCH(int, elapsed);
        QFETCH(int, alpha);
        frm_Cover &cover = Start(fadeMs, clockStart);
        QCOMPARE(cover.StartTick, clockStart);
        QCOMPARE(cover.CurrentAlpha, 255);
        QCOMPARE(cover.FadeMs, fadeMs);
        // The timer stays off so the clock moves without ticks; then one late tick.
        cover.tmr_Fader->SetEnabled(false);
        Clock::Advance(quint32(elapsed));
        cover.FadeStep();
        if (alpha < 0) {
            QVERIFY(!CoverActive);
            QVERIFY(!forms::IsLoaded<frm_Cover>());
        } else {
            QCOMPARE(cover.CurrentAlpha, alpha);
            QCOMPARE(WindowAlphaOf(&cover), alpha);
        }
    }

    // With its timer ticking every 10 ms the fade ends by its time, not before half of it.
    void wholeFade()
    {
        frm_Cover &cover = Start(400, 5000);
        Clock::Advance(200);
        QVERIFY(CoverActive);
        QVERIFY(cover.CurrentAlpha > 100 && cover.CurrentAlpha < 155);
        Clock::Advance(200);
        QVERIFY(!CoverActive);
    }

    // A fade started again goes back to full opacity and its whole time.
    void restart()
    {
        frm_Cover &cover = Start(400, 0);
        Clock::Advance(300);
        QVERIFY(cover.CurrentAlpha < 80);
        FadeOutTransitionCover();
        QCOMPARE(cover.StartTick, 300u);
        QCOMPARE(cover.CurrentAlpha, 255);
        Clock::Advance(380);
        QVERIFY(CoverActive);
        Clock::Advance(20);
        QVERIFY(!CoverActive);
    }

    void clickUnloads()
    {
        frm_Cover &cover = Start(400, 0);
        QTest::mouseClick(&cover, Qt::LeftButton);
        QVERIFY(!CoverActive);
        QVERIFY(!forms::IsLoaded<frm_Cover>());
    }
};

QTEST_MAIN(TestCover)
#include "test_cover.moc"
