// The drop shadow on the test clock: property rules and persistence, the
// strips' alpha and geometry as the form shows, moves and sizes, the fade's
// steps and its end by time, and the fades on a desktop without a compositor.

#include "core/lib/globals.h"
#include "core/ui/formstyle.h"
#include "core/ui/shadow.h"
#include "platform/component/container.h"
#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace vlt;
using forms::Clock;

namespace {

// A borderless dialog with its shadow, as the program's dialogs carry it.
class frm_ShadowProbe : public forms::Form
{
public:
    // The probe is a 300 x 200 borderless form at (100, 100) by default, which every geometry
    // expectation below starts from; with userMode false the shadow behaves as in the designer,
    // reporting property changes and building no windows.
    explicit frm_ShadowProbe(bool userMode = true, const QRect &geometry = QRect(100, 100, 300, 200))
        : Form(Border::None)
    {
        setObjectName(QStringLiteral("frm_ShadowProbe"));
        setGeometry(geometry);
        tbx_User = new forms::TextBox(this);
        tbx_User->setObjectName(QStringLiteral("tbx_User"));
        tbx_User->setGeometry(20, 40, 160, 24);
        // The container's ambient properties are copied, changed and set back as a whole, so
        // UserMode is the only value this changes.
        controls = new ControlContainer(this, DesignData(), this);
        AmbientProperties ambient = controls->Ambient();
        ambient.UserMode = userMode;
        controls->SetAmbient(ambient);
        QString error;
        ucShadow1 = new ucShadow(this);
        // Placed under the name ucShadow1, which ApplyShadowFadeTime looks for:
        // formDressingSetsTheFadeTime shows that after a rename that call leaves the shadow alone.
        controls->Place(QStringLiteral("ucShadow1"), ucShadow1, &error);
    }

    // Public so the modal dialog test can give this box the focus once the fade-in ends.
    forms::TextBox *tbx_User;
    ControlContainer *controls;
    ucShadow *ucShadow1;
};

QRect Geometry(const QWidget *w)
{
    // A null widget gives an empty rectangle, so a missing strip or fade window fails the
    // comparison instead of crashing the test.
    return w ? w->geometry() : QRect();
}

} // namespace

class ShadowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every test starts on a manual clock at 1000 ms, so fades move only through
        // Clock::Advance, and with a compositor reported present, so the layered strips and fade
        // window are built.
        Clock::UseManual(1000);
        SetCompositorProbe([] { return true; });
    }

    void cleanup()
    {
        // Reset after each test so that a probe a test sets to false cannot carry into the next
        // one.
        SetCompositorProbe(nullptr);
        Clock::UseReal();
    }

    void setterRules_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // Depth is clamped to 0..99, while Transparency keeps only its low byte: 300 - 256 = 44,
        // 256 gives 0 and -1 gives 255; FadeTime 0 is stored as given.
        QTest::newRow("depth within") << "Depth" << 25 << 25;
        QTest::newRow("depth above 99") << "Depth" << 150 << 99;
        QTest::newRow("depth below 0") << "Depth" << -4 << 0;
        QTest::newRow("transparency within") << "Transparency" << 200 << 200;
        QTest::newRow("transparency 300") << "Transparency" << 300 << 44;
        QTest::newRow("transparency 256") << "Transparency" << 256 << 0;
        QTest::newRow("transparency -1") << "Transparency" << -1 << 255;
        QTest::newRow("fade time kept") << "FadeTime" << 0 << 0;
    }

    void setterRules()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(int, stored);
        ucShadow shadow;
        // QObject::setProperty returns true only for a declared property, so a misspelt name fails
        // here and not as a wrong stored value.
        QVERIFY(shadow.setProperty(property.toLatin1(), value));
        QCOMPARE(shadow.property(property.toLatin1()).toInt(), stored);
    }

    void persistence()
    {
        ucShadow shadow;
        PropertyBag bag;
        shadow.WriteProperties(bag);
        QVERIFY(bag.IsEmpty());        // defaults are not written

        shadow.SetColor(0x00336699);
        shadow.SetFadeTime(250);
        shadow.SetSoftShadow(false);
        shadow.WriteProperties(bag);
        // The bag was empty, so exactly the three changed properties are written, in this key
        // order; Depth, Transparency and the others still at their defaults stay out.
        QCOMPARE(bag.Keys(), (QStringList{"Color", "FadeTime", "SoftShadow"}));

        // Read as stored, without the setters' rules.
        PropertyBag design;
        design.WriteProperty(QStringLiteral("Depth"), 150);
        design.WriteProperty(QStringLiteral("Visible"), false);
        ucShadow read;
        read.ReadProperties(design);
        // ReadProperties keeps 150 though SetDepth would clamp it to 99; keys missing from the bag
        // take their defaults, Transparency 120 and FadeIn on.
        QCOMPARE(read.Depth(), 150);
        QVERIFY(!read.Visible());
        QCOMPARE(read.Transparency(), 120);
        QVERIFY(read.FadeIn());
    }

    void designerReportsChangesAndRunsNothing()
    {
        frm_ShadowProbe form(false);
        QSignalSpy changed(form.controls, &ControlContainer::PropertyChanged);
        form.ucShadow1->SetDepth(12);
        form.ucShadow1->SetDepth(12);      // no change, no report
        form.ucShadow1->SetFadeTime(250);
        // Two reports for three calls, because the repeated SetDepth(12) sends none; argument 1 of
        // each report is the property name.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("Depth"));
        QCOMPARE(changed.at(1).at(1).toString(), QStringLiteral("FadeTime"));
        form.show();
        // In design mode, showing the form builds neither strip nor fade window.
        QCOMPARE(form.ucShadow1->RightShadow(), nullptr);
        QCOMPARE(form.ucShadow1->FadeWindow(), nullptr);
    }

    void stripAlpha_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("soft");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        // Right strip 10 x 100, depth 10: rows fade at both ends, columns outward.
        QTest::newRow("right, top row, next to the form") << true << true << false << QPoint(0, 0) << 25;
        QTest::newRow("right, top row, outer edge") << true << true << false << QPoint(9, 0) << 2;
        QTest::newRow("right, middle, next to the form") << true << true << false << QPoint(0, 50) << 255;
        QTest::newRow("right, middle, outer edge") << true << true << false << QPoint(9, 50) << 25;
        QTest::newRow("right, bottom row") << true << true << false << QPoint(5, 99) << 0;
        QTest::newRow("right, tenth row from the bottom") << true << true << false << QPoint(0, 90) << 229;
        QTest::newRow("right, tenth row from the top") << true << true << false << QPoint(0, 9) << 255;
        // Bottom strip 90 x 10: strongest in its top row, fading in at its left end.
        QTest::newRow("bottom, top row") << false << true << false << QPoint(50, 0) << 229;
        // The bottom strip's rows fit (9 - y) / 10 and its first ten columns x / 10: (5, 0) is 255
        // · 0.9 · 0.5 = 114.75 → 114 and (50, 5) is 255 · 0.4 = 102.
        QTest::newRow("bottom, top row, left end") << false << true << false << QPoint(5, 0) << 114;
        QTest::newRow("bottom, first column") << false << true << false << QPoint(0, 0) << 0;
        QTest::newRow("bottom, bottom row") << false << true << false << QPoint(50, 9) << 0;
        QTest::newRow("bottom, middle row") << false << true << false << QPoint(50, 5) << 102;
        // With soft off, even the corner pixel and the outer edges are at full alpha.
        QTest::newRow("hard right") << true << false << false << QPoint(9, 99) << 255;
        QTest::newRow("hard bottom") << false << false << false << QPoint(0, 9) << 255;
        // The rounded corner: 5, 3, 2, 1, 1 pixels cleared at the top right.
        QTest::newRow("corner row 1 cleared") << true << true << true << QPoint(5, 0) << 0;
        // Kept corner pixels keep the soft shading: (4, 0) is 255 · 0.1 · 0.6 = 15.3 → 15 and (8,
        // 4) is 255 · 0.5 · 0.2 = 25.5 → 25.
        QTest::newRow("corner row 1 kept") << true << true << true << QPoint(4, 0) << 15;
        QTest::newRow("corner row 2 cleared") << true << true << true << QPoint(7, 1) << 0;
        QTest::newRow("corner row 2 kept") << true << true << true << QPoint(6, 1) << 20;
        QTest::newRow("corner row 3 cleared") << true << true << true << QPoint(8, 2) << 0;
        QTest::newRow("corner row 5 cleared") << true << true << true << QPoint(9, 4) << 0;
        QTest::newRow("corner row 5 kept") << true << true << true << QPoint(8, 4) << 25;
        QTest::newRow("below the corner") << true << true << true << QPoint(9, 5) << 15;
    }

    void stripAlpha()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, soft);
        QFETCH(bool, rounded);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        // The arguments are width, height, depth, soft, vertical, rounded and colour; the right
        // strip is depth wide and the bottom strip depth high.
        const QImage strip = vertical ? ShadowStripImage(10, 100, 10, soft, true, rounded, qRgb(0, 0, 0))
                                      : ShadowStripImage(90, 10, 10, soft, false, rounded, qRgb(0, 0, 0));
        QCOMPARE(qAlpha(strip.pixel(pixel)), alpha);
    }

    void stripColourIsPremultiplied()
    {
        const QImage strip = ShadowStripImage(10, 100, 10, true, true, false, qRgb(200, 100, 50));
        QCOMPARE(strip.format(), QImage::Format_ARGB32_Premultiplied);
        // Row 50 lies outside both end fades, so column 0 is at full strength and column 9, the
        // outer edge, at alpha 25.
        const QRgb full = reinterpret_cast<const QRgb *>(strip.constScanLine(50))[0];
        QCOMPARE(full, qRgba(200, 100, 50, 255));
        const QRgb faint = reinterpret_cast<const QRgb *>(strip.constScanLine(50))[9];   // alpha 25
        // Premultiplied pixels hold colour scaled by alpha: 200 · 25 / 255 ≈ 19.6 → 20, then 10
        // and 5, while at alpha 255 the colour is unchanged.
        QCOMPARE(faint, qRgba(20, 10, 5, 25));
        // A zero width or a zero depth yields a null image.
        QVERIFY(ShadowStripImage(0, 100, 10, true, true, false, 0).isNull());
        QVERIFY(ShadowStripImage(10, 100, 0, true, true, false, 0).isNull());
    }

    void stripGeometry_data()
    {
        QTest::addColumn<QRect>("form");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("bottom");
        // The right strip starts at the form's right edge, depth below its top, and is as tall as
        // the form; the bottom strip starts depth right of the left edge at the form's bottom and
        // is depth high, its width the form's less depth: 300 - 10 = 290, or 200 - 25 = 175.
        QTest::newRow("default depth") << QRect(100, 100, 300, 200) << 10 << QRect(400, 110, 10, 200)
                                       << QRect(110, 300, 290, 10);
        QTest::newRow("depth 25") << QRect(0, 0, 200, 100) << 25 << QRect(200, 25, 25, 100)
                                  << QRect(25, 100, 175, 25);
    }

    void stripGeometry()
    {
        QFETCH(QRect, form);
        QFETCH(int, depth);
        QFETCH(QRect, right);
        QFETCH(QRect, bottom);
        frm_ShadowProbe probe(true, form);
        probe.ucShadow1->SetDepth(depth);
        // IsLayered is true here because the probe set in init answers true.
        QVERIFY(probe.ucShadow1->IsLayered());
        probe.show();
        PrivateWindow *r = probe.ucShadow1->RightShadow();
        PrivateWindow *b = probe.ucShadow1->BottomShadow();
        QCOMPARE(Geometry(r), right);
        QCOMPARE(Geometry(b), bottom);
        QVERIFY(r->isVisible() && b->isVisible());
        QCOMPARE(r->LayeredImage().size(), right.size());
        QCOMPARE(b->LayeredImage().size(), bottom.size());
        // The strips carry the default Transparency of 120 as their window alpha, on top of the
        // per-pixel alpha of their image.
        QCOMPARE(r->LayeredAlpha(), 120);
        // Owned by the form, never in the way of the mouse.
        QCOMPARE(r->parentWidget(), &probe);
        QVERIFY(r->windowFlags() & Qt::WindowTransparentForInput);
    }

    void stripsFollowTheFormAndRepaintOnlyANewDimension()
    {
        frm_ShadowProbe probe;
        probe.show();
        PrivateWindow *r = probe.ucShadow1->RightShadow();
        PrivateWindow *b = probe.ucShadow1->BottomShadow();
        // Cache keys show whether an image was painted again: a pure move must keep both.
        const qint64 rightKey = r->LayeredImage().cacheKey();
        const qint64 bottomKey = b->LayeredImage().cacheKey();

        probe.move(150, 120);
        QCOMPARE(r->geometry(), QRect(450, 130, 10, 200));
        QCOMPARE(b->geometry(), QRect(160, 320, 290, 10));
        QCOMPARE(r->LayeredImage().cacheKey(), rightKey);
        QCOMPARE(b->LayeredImage().cacheKey(), bottomKey);

        probe.resize(400, 200);     // a new width: only the bottom strip is painted again
        QCOMPARE(b->geometry(), QRect(160, 320, 390, 10));
        QCOMPARE(b->LayeredImage().width(), 390);
        QCOMPARE(r->LayeredImage().cacheKey(), rightKey);
        // The right strip only moves to the new right edge, 150 + 400 = 550, and keeps its
        // picture.
        QCOMPARE(r->geometry(), QRect(550, 130, 10, 200));

        probe.hide();
        QVERIFY(!r->isVisible() && !b->isVisible());
    }

    void propertyChangesRedraw()
    {
        frm_ShadowProbe probe;
        probe.show();
        PrivateWindow *r = probe.ucShadow1->RightShadow();
        probe.ucShadow1->SetTransparency(200);
        QCOMPARE(r->LayeredAlpha(), 200);
        probe.ucShadow1->SetColor(0x000000FF);     // red as an OLE value
        // Row 100 of the right strip is at full alpha, so its red channel shows the new colour
        // unscaled.
        QCOMPARE(qRed(r->LayeredImage().pixel(0, 100)), 255);
        probe.ucShadow1->SetSoftShadow(false);
        // While soft, (9, 0) had alpha 2; with a hard shadow it has 255.
        QCOMPARE(qAlpha(r->LayeredImage().pixel(9, 0)), 255);
        probe.ucShadow1->SetDepth(20);
        // Depth 20 widens the right strip and moves it down to 100 + 20.
        QCOMPARE(r->geometry(), QRect(400, 120, 20, 200));
    }

    void invisibleShadowFollowsButNeverShows()
    {
        frm_ShadowProbe probe;
        // Made invisible before the show: the strips are still built and kept in place, but they
        // are not shown until Visible is set again.
        probe.ucShadow1->SetVisible(false);
        probe.show();
        PrivateWindow *r = probe.ucShadow1->RightShadow();
        QVERIFY(!r->isVisible());
        probe.move(120, 100);
        // 420 = 120 + 300 and 110 = 100 + 10: the hidden strip kept following the form.
        QCOMPARE(r->geometry().topLeft(), QPoint(420, 110));
        QVERIFY(!r->isVisible());
        probe.ucShadow1->SetVisible(true);
        QVERIFY(r->isVisible());
    }

    void depthZeroShowsNothing()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetDepth(0);
        probe.show();
        // At depth 0 the strip windows exist but stay hidden.
        QVERIFY(!probe.ucShadow1->RightShadow()->isVisible());
        QVERIFY(!probe.ucShadow1->BottomShadow()->isVisible());
    }

    void hideMoveHidesWhileTheUserDrags()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetHideMove(true);
        probe.show();
        // Waits for the form to be exposed so that the synthetic mouse press reaches a mapped
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        PrivateWindow *r = probe.ucShadow1->RightShadow();
        QTest::mousePress(&probe, Qt::LeftButton, {}, QPoint(10, 10));
        probe.move(200, 150);
        QVERIFY(!r->isVisible());
        QCOMPARE(r->geometry().topLeft(), QPoint(400, 110));   // not followed during the drag
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(r->isVisible());
        // After the release the strip moves to 200 + 300 = 500 and 150 + 10 = 160 and is shown
        // again.
        QCOMPARE(r->geometry().topLeft(), QPoint(500, 160));
        // A move by the program is no drag.
        probe.move(210, 150);
        QVERIFY(r->isVisible());
    }

    void fadeSteps_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("next");
        // The rows fit alpha minus alpha divided by the ticks left, (duration - elapsed) / 20,
        // with that step rounded half to even and at least 1: 255 - 255 / 4 = 255 - 63.75 → 191;
        // -1 means this tick ends the fade.
        QTest::newRow("first of four steps") << 255 << 20 << 100 << 191;
        QTest::newRow("second") << 191 << 40 << 100 << 127;
        QTest::newRow("half rounds to even: 63.5 -> 64") << 127 << 60 << 100 << 63;
        QTest::newRow("half rounds to even: 62.5 -> 62") << 125 << 60 << 100 << 63;
        QTest::newRow("last step would reach 0") << 63 << 80 << 100 << -1;
        // 230 ms leave 11.5 ticks: 255 / 11.5 ≈ 22.2 → 22, so the next alpha is 233.
        QTest::newRow("fractional steps left") << 255 << 20 << 250 << 233;
        // 10000 ms leave 500 ticks, and 5 / 500 = 0.01, but a step is at least 1, so the alpha
        // goes from 5 to 4.
        QTest::newRow("at least 1") << 5 << 0 << 10000 << 4;
        // 5 ms left is a quarter of a tick, less than one tick, so the fade ends.
        QTest::newRow("less than a step left") << 200 << 95 << 100 << -1;
        QTest::newRow("time is up") << 200 << 100 << 100 << -1;
        QTest::newRow("late tick") << 255 << 900 << 500 << -1;
        QTest::newRow("duration 0") << 255 << 20 << 0 << -1;
        QTest::newRow("negative duration") << 255 << 20 << -50 << -1;
    }

    // The page cover's ticks are half as long: twice the steps, each half as large.
    void fadeStepsOfShorterTicks()
    {
        QCOMPARE(FadeStepAlpha(255, 10, 100, 10), 227);   // 255 - 28.3
        QCOMPARE(FadeStepAlpha(30, 95, 100, 10), -1);      // the last tick takes all
    }

    void fadeSteps()
    {
        QFETCH(int, alpha);
        QFETCH(int, elapsed);
        QFETCH(int, duration);
        QFETCH(int, next);
        // FadeInterval is the regular tick these rows are worked for.
        QCOMPARE(FadeStepAlpha(alpha, elapsed, duration, ucShadow::FadeInterval), next);
    }

    void fadeInRunsOnTheClock()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeTime(100);
        QSignalSpy fadedIn(probe.ucShadow1, &ucShadow::FadedIn);
        probe.show();
        // The fade window exists right after show, before any tick.
        PrivateWindow *fade = probe.ucShadow1->FadeWindow();
        QVERIFY(fade);
        // The snapshot covers the form and its shadow.
        QCOMPARE(fade->geometry(), QRect(100, 100, 310, 210));
        QVERIFY(fade->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(fade->LayeredAlpha(), 255);
        QList<int> alphas;
        for (int i = 0; i < 3; ++i) {
            // Each 20 ms advance fires one tick, and the alphas follow fadeSteps: 255 → 191 → 127
            // → 63.
            Clock::Advance(20);
            alphas << fade->LayeredAlpha();
        }
        QCOMPARE(alphas, (QList<int>{191, 127, 63}));
        QCOMPARE(fadedIn.count(), 0);
        // The fourth tick, at 80 ms, would take 63 to 0, so the fade ends there: FadedIn is sent
        // and the fade window is gone.
        Clock::Advance(20);
        QCOMPARE(fadedIn.count(), 1);
        QCOMPARE(probe.ucShadow1->FadeWindow(), nullptr);
        // Later ticks send no second FadedIn.
        Clock::Advance(200);
        QCOMPARE(fadedIn.count(), 1);
    }

    void snapshotWithoutShadowArea()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetDepth(0);
        probe.show();
        // With depth 0 the snapshot covers only the form's own 300 x 200.
        QCOMPARE(Geometry(probe.ucShadow1->FadeWindow()), QRect(100, 100, 300, 200));
    }

    void fadeEnd_data()
    {
        QTest::addColumn<int>("fadeTime");
        QTest::addColumn<quint32>("clockStart");
        QTest::addColumn<int>("jump");          // ms the clock leaps after the first tick
        QTest::addColumn<int>("silentUntil");   // ms after the show without the event
        QTest::addColumn<int>("eventBy");
        // Each row asks that no FadedIn has come by silentUntil ms after the show and that exactly
        // one has come by eventBy; duration 0 ends at the first tick, 20 ms in.
        QTest::newRow("duration 0 ends at the first tick") << 0 << 1000u << 0 << 19 << 20;
        QTest::newRow("ends by its time") << 500 << 1000u << 0 << 440 << 500;
        // After the first tick at 20 ms the clock leaps 2000 ms; the next tick, at 2040, finds the
        // fade time long past and ends the fade at once.
        QTest::newRow("late ticks end it at once") << 500 << 1000u << 2000 << 2039 << 2040;
        // 0xFFFFFFF0 is 16 ms before the 32-bit tick count wraps, so elapsed time must be counted
        // across the wrap for the 100 ms fade to end by 80 ms, as it does when starting from 1000.
        QTest::newRow("across the tick count's wrap") << 100 << 0xFFFFFFF0u << 0 << 79 << 80;
    }

    void fadeEnd()
    {
        QFETCH(int, fadeTime);
        QFETCH(quint32, clockStart);
        QFETCH(int, jump);
        QFETCH(int, silentUntil);
        QFETCH(int, eventBy);
        Clock::UseManual(clockStart);
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeTime(fadeTime);
        QSignalSpy fadedIn(probe.ucShadow1, &ucShadow::FadedIn);
        probe.show();
        int passed = 0;
        if (jump > 0) {
            Clock::Advance(20);
            // The clock moves on while no tick arrives.
            Clock::UseManual(Clock::TickCount() + quint32(jump));
            passed = 20 + jump;
        }
        // Advance covers only what remains up to silentUntil: in the late row that is 2039 - (20 +
        // 2000) = 19 ms.
        Clock::Advance(quint32(silentUntil - passed));
        QCOMPARE(fadedIn.count(), 0);
        // The rest of the way to eventBy must bring exactly one FadedIn.
        Clock::Advance(quint32(eventBy - silentUntil));
        QCOMPARE(fadedIn.count(), 1);
    }

    void withoutCompositorNothingDrawnButFadedInComes()
    {
        // Without a compositor the shadow is not layered: it builds no strips, and it makes a fade
        // window that is never shown.
        SetCompositorProbe([] { return false; });
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeTime(250);
        QSignalSpy fadedIn(probe.ucShadow1, &ucShadow::FadedIn);
        QVERIFY(!probe.ucShadow1->IsLayered());
        probe.show();
        QCOMPARE(probe.ucShadow1->RightShadow(), nullptr);
        QCOMPARE(probe.ucShadow1->BottomShadow(), nullptr);
        QVERIFY(probe.ucShadow1->FadeWindow() && !probe.ucShadow1->FadeWindow()->isVisible());
        // FadedIn still keeps the fade time, arriving between 200 and 260 ms for 250.
        Clock::Advance(200);
        QCOMPARE(fadedIn.count(), 0);
        Clock::Advance(60);
        QCOMPARE(fadedIn.count(), 1);
    }

    void withoutCompositorFadeOutStillHides()
    {
        SetCompositorProbe([] { return false; });
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeIn(false);
        QSignalSpy fadedOut(probe.ucShadow1, &ucShadow::FadedOut);
        probe.show();
        // The form hides at once, and FadedOut follows on the clock, within 120 ms for a 100 ms
        // fade.
        probe.ucShadow1->FadeOut(100);
        QVERIFY(!probe.isVisible());
        QCOMPARE(fadedOut.count(), 0);
        Clock::Advance(120);
        QCOMPARE(fadedOut.count(), 1);
    }

    void fadeOutReplacesARunningFadeIn()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeTime(250);
        QSignalSpy fadedIn(probe.ucShadow1, &ucShadow::FadedIn);
        QSignalSpy fadedOut(probe.ucShadow1, &ucShadow::FadedOut);
        probe.show();
        Clock::Advance(40);
        // A fade-out 40 ms into a 250 ms fade-in hides the form and its strips at once; the
        // fade-in's FadedIn never comes, and FadedOut comes once.
        probe.ucShadow1->FadeOut(60);
        QVERIFY(!probe.isVisible());
        QVERIFY(!probe.ucShadow1->RightShadow()->isVisible());
        Clock::Advance(500);
        QCOMPARE(fadedIn.count(), 0);
        QCOMPARE(fadedOut.count(), 1);
    }

    void blockingFadeOutReturnsWhenDone()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeIn(false);
        QSignalSpy fadedOut(probe.ucShadow1, &ucShadow::FadedOut);
        probe.show();
        // The clock moves from the event loop the blocking call keeps running.
        QTimer::singleShot(0, this, [] { Clock::Advance(200); });
        // The second argument makes FadeOut block until the fade ends, so FadedOut has already
        // come when it returns.
        probe.ucShadow1->FadeOut(100, true);
        QCOMPARE(fadedOut.count(), 1);
        QVERIFY(!probe.isVisible());
        QVERIFY(!probe.ucShadow1->IsFading());
    }

    void fadeInOffOrAfterStopShadow()
    {
        frm_ShadowProbe probe;
        probe.ucShadow1->SetFadeIn(false);
        probe.show();
        // With FadeIn off, the show builds no fade window.
        QCOMPARE(probe.ucShadow1->FadeWindow(), nullptr);
        probe.hide();
        probe.ucShadow1->SetFadeIn(true);
        // StopShadow removes the strips and, as the second show proves, also keeps the fade-in
        // from running although FadeIn was set back to true.
        probe.ucShadow1->StopShadow();
        QCOMPARE(probe.ucShadow1->RightShadow(), nullptr);
        probe.show();
        QCOMPARE(probe.ucShadow1->FadeWindow(), nullptr);
    }

    void formDressingSetsTheFadeTime()
    {
        // G() is shared global state that ApplyFormStyle reads; the value set here stays set after
        // this test.
        G().ShadowFadeTime = 250;
        frm_ShadowProbe probe;
        ApplyFormStyle(&probe);
        QCOMPARE(probe.ucShadow1->FadeTime(), 250);
        // The lock backdrop sets its own.
        ApplyShadowFadeTime(&probe, 500);
        QCOMPARE(probe.ucShadow1->FadeTime(), 500);
        // A shadow of another name is left alone; a form without one is fine.
        probe.ucShadow1->setObjectName(QStringLiteral("ucShadow2"));
        ApplyShadowFadeTime(&probe, 100);
        QCOMPARE(probe.ucShadow1->FadeTime(), 500);
        QWidget plain;
        ApplyShadowFadeTime(&plain, 100);
    }

    void dialogOpensGetsFocusAndClosesWithoutCompositor()
    {
        // The real modal loop needs an X display, so other platforms skip this test.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: bash scripts/xvfb-program.sh core_ui_test_shadow");
        // With the probe reset to null, DesktopComposites asks the real desktop, which must have
        // no compositor.
        SetCompositorProbe(nullptr);
        QVERIFY2(!DesktopComposites(), "run on a bare X server");
        auto *dialog = new frm_ShadowProbe;
        dialog->ucShadow1->SetFadeTime(250);
        // As the login does: the user box takes the focus once faded in.
        connect(dialog->ucShadow1, &ucShadow::FadedIn, dialog, [dialog] { dialog->tbx_User->setFocus(); });
        bool opened = false, focused = false;
        // The handler runs in place of the modal wait: it checks that the form became active,
        // advances past the 250 ms fade, lets the FadedIn slot move the focus, records the focus
        // and unloads the form.
        forms::SetModalHandler([&](forms::Form &form) {
            opened = QTest::qWaitForWindowActive(&form);
            Clock::Advance(300);
            QCoreApplication::processEvents();
            focused = form.isAncestorOf(QApplication::focusWidget());
            form.Unload();
        });
        // The QPointer goes null once the dialog is deleted, so the check after the deferred
        // deletes shows that Unload ended it.
        QPointer<forms::Form> guard(dialog);
        dialog->ShowModal();
        forms::SetModalHandler(nullptr);
        QVERIFY(opened);
        QVERIFY(focused);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
};

QTEST_MAIN(ShadowTest)
#include "test_shadow.moc"
