/*
 * Draws a form's drop shadow and fades it in and out. Load hooks the host form's move, resize,
 * show and hide events. On a composing desktop it also creates two layered popup strips beside the
 * form. Each host event stores the frame in m_pos through WindowPosChanged; PositionShadows then
 * repaints strips whose size changed (pixels from ShadowStripImage) and moves them. A fade is a
 * window whose creation event reaches WndProc and starts StartFade; each timer tick steps
 * FadeStepAlpha until it returns -1, and EndFade emits FadedIn or FadedOut. Property setters pass
 * through Store, which in the designer only reports the change.
 */
#include "core/ui/shadow.h"

#include "platform/base/vbtext.h"
#include "platform/codes/olecolor.h"
#include "platform/forms/clock.h"
#include "platform/forms/events.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>

namespace vlt {

namespace {

// The fade window's timer, told apart from any other timer event.
constexpr int kFadeTimerId = -20;

// A function-local static holds the test override; while it is empty, DesktopComposites asks the
// platform.
CompositorProbe &Probe()
{
    static CompositorProbe probe;
    return probe;
}

bool X11Composites();   // at the end of the file, with the X11 headers

// Scales each channel by alpha/255, rounded half-even. Example: red 200 at alpha 120 gives
// 200*120/255 = 94.1, so 94.
QRgb Premultiplied(QRgb color, int alpha)
{
    auto channel = [alpha](int value) { return int(RoundHalfEven(value * alpha / 255.0)); };
    return qRgba(channel(qRed(color)), channel(qGreen(color)), channel(qBlue(color)), alpha);
}

bool LeftButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

// Places a strip's window; a strip without area has nothing to show.
void MoveStrip(QWidget *window, int x, int y, int w, int h)
{
    if (!window)
        return;
    // A bottom strip gets no width when the form is no wider than the depth (cx - D <= 0), so it
    // is hidden rather than given an empty geometry.
    if (w <= 0 || h <= 0)
        window->hide();
    else
        window->setGeometry(x, y, w, h);
}

} // namespace

bool DesktopComposites()
{
    // A probe set by tests overrides every platform check below.
    if (Probe())
        return Probe()();
    const QString platform = QGuiApplication::platformName();
    // On X11 the answer is looked up again on each call, so starting or stopping a compositor
    // changes it.
    if (platform == QLatin1String("xcb"))
        return X11Composites();
    // These desktops always compose; offscreen, minimal, framebuffer and VNC never do.
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("windows")
           || platform == QLatin1String("cocoa");
}

CompositorProbe SetCompositorProbe(CompositorProbe probe)
{
    // The old probe is moved out before the new one goes in, so a caller can restore it by passing
    // the returned value back.
    CompositorProbe previous = std::move(Probe());
    Probe() = std::move(probe);
    return previous;
}

QImage ShadowStripImage(int width, int height, int depth, bool soft, bool vertical, bool roundedCorner, QRgb color)
{
    // A soft strip divides by the depth, so it needs depth > 0; a hard strip is flat colour and
    // accepts depth 0.
    if (width <= 0 || height <= 0 || (soft && depth <= 0))
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const int D = depth;
    // r counts rows from the strip's bottom, c columns from its left.
    for (int r = 0; r < height; ++r) {
        // Writing scanLine(height - 1 - r) fills rows from the bottom up, so r = 0 is the bottom
        // row.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - r));
        int rowFactor = 255;
        // Along the right strip, the top and bottom D rows ramp. Example D = 10, height = 100: r =
        // 0 gives 0, r = 5 gives 127, r = 95 gives (100-95)*255/10 = 127, and the middle rows give
        // 255.
        if (soft && vertical) {
            if (r < D)
                rowFactor = r * 255 / D;
            else if (r >= height - D)
                rowFactor = (height - r) * 255 / D;
        }
        for (int c = 0; c < width; ++c) {
            int a = 255;
            if (soft && vertical) {
                // Darkest at the column beside the form. With width = D = 10, c = 0 gives the full
                // rowFactor and c = 9 gives a tenth of it. A strip wider than D overshoots 255 and
                // is clamped below.
                a = (width - c) * rowFactor / D;
            } else if (soft) {
                // The bottom strip ramps in over its first D columns, and its top row (largest r)
                // is darkest. Example D = 10, c = 5, r = 9: f = 127, a = 9*127/10 = 114.
                const int f = c < D ? c * 255 / D : 255;
                a = r * f / D;
            }
            line[c] = Premultiplied(color, qBound(0, a, 255));
        }
    }
    if (vertical && roundedCorner) {
        // The top rows lose 5, 3, 2, 1 and 1 pixels at the right.
        static const int cleared[] = {5, 3, 2, 1, 1};
        // qMax keeps the start at column 0 for a strip narrower than the cleared run, such as
        // width 3 against 5.
        for (int y = 0; y < 5 && y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = qMax(0, width - cleared[y]); x < width; ++x)
                line[x] = 0;
        }
    }
    return image;
}

// Each step takes the alpha left divided by the steps left. Example alpha 255, duration 500,
// elapsed 100, interval 20: 20 steps left, step round(12.75) = 13, next alpha 242.
int FadeStepAlpha(int alpha, qint64 elapsed, qint64 duration, int interval)
{
    if (elapsed < duration) {
        const double stepsLeft = double(duration - elapsed) / interval;
        // At least 1, so a fade with many steps left still moves. Example alpha 10 with 40 steps
        // left: 0.25 rounds to 0 and becomes 1.
        const int step = qMax(1, int(RoundHalfEven(alpha / stepsLeft)));
        if (alpha > step)
            return alpha - step;
    }
    return -1;
}

ucShadow::ucShadow(QWidget *parent) : UserControl(parent)
{
    // The designer face is 32×32; paintEvent draws to exactly that size.
    setFixedSize(32, 32);
    m_rgb = OleColorToRGB(m_color);
}

ucShadow::~ucShadow()
{
    // The event hooks are released before the windows, and the fade timer is stopped before the
    // fade window is destroyed.
    m_subclass.reset();
    m_releaseWatch.reset();
    if (m_fadeTimer)
        m_fadeTimer->SetEnabled(false);
    m_fadeWindows.reset();
    m_shadowWindows.reset();
}

bool ucShadow::UserMode() const
{
    return Ambient().UserMode;
}

// ---- properties ----

template<class T>
bool ucShadow::Store(T &field, T value, const char *name)
{
    // An equal value counts as no change: nothing is reported and nothing is redrawn.
    if (field == value)
        return false;
    field = value;
    if (!UserMode()) {
        PropertyChanged(QString::fromLatin1(name));
        return false;
    }
    return true;
}

void ucShadow::SetColor(std::uint32_t color)
{
    if (Store(m_color, color, "Color")) {
        m_rgb = OleColorToRGB(color);
        RedrawShadows();
    }
}

void ucShadow::SetDepth(int depth)
{
    // The clamp comes before the comparison, so setting 150 while the depth is already 99 is no
    // change.
    if (Store(m_depth, qBound(0, depth, 99), "Depth"))
        RedrawShadows();
}

void ucShadow::SetFadeIn(bool on)
{
    Store(m_fadeIn, on, "FadeIn");
}

void ucShadow::SetFadeTime(int ms)
{
    Store(m_fadeTime, ms, "FadeTime");
}

void ucShadow::SetHideMove(bool on)
{
    Store(m_hideMove, on, "HideMove");
}

void ucShadow::SetHideSize(bool on)
{
    Store(m_hideSize, on, "HideSize");
}

void ucShadow::SetSoftShadow(bool on)
{
    if (Store(m_softShadow, on, "SoftShadow"))
        RedrawShadows();
}

// Examples: -1 is stored as 255, and 300 as 44.
void ucShadow::SetTransparency(int alpha)
{
    // A negative value counts back from 256, so the stored alpha is always 0..255.
    if (Store(m_transparency, ((alpha % 256) + 256) % 256, "Transparency"))
        RedrawShadows();
}

void ucShadow::SetVisible(bool on)
{
    // Forced, so the strips are shown or hidden at once even when m_shown already matches; only a
    // visible host shows them.
    if (Store(m_visible, on, "Visible") && m_host && m_host->isVisible())
        ShowShadows(on, true);
}

bool ucShadow::IsSysFadeEnabled() const
{
    // The fade setting follows Qt's menu-animation effect.
    return QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
}

void ucShadow::InitProperties()
{
    // A new control on a running form starts at its field defaults.
    if (UserMode())
        Load();
}

void ucShadow::ReadProperties(const PropertyBag &bag)
{
    // As stored, without the setters' rules.
    m_color = bag.ReadColor(QStringLiteral("Color"), 0);
    m_depth = int(bag.ReadProperty(QStringLiteral("Depth"), 10).toInteger());
    m_fadeIn = bag.ReadProperty(QStringLiteral("FadeIn"), true).toBool();
    m_fadeTime = int(bag.ReadProperty(QStringLiteral("FadeTime"), 500).toInteger());
    m_hideMove = bag.ReadProperty(QStringLiteral("HideMove"), false).toBool();
    m_hideSize = bag.ReadProperty(QStringLiteral("HideSize"), false).toBool();
    m_softShadow = bag.ReadProperty(QStringLiteral("SoftShadow"), true).toBool();
    m_transparency = int(bag.ReadProperty(QStringLiteral("Transparency"), 120).toInteger());
    m_visible = bag.ReadProperty(QStringLiteral("Visible"), true).toBool();
    // The setters were bypassed, so the RGB copy of the colour is refreshed here; Load then starts
    // with the stored values.
    m_rgb = OleColorToRGB(m_color);
    if (UserMode())
        Load();
}

void ucShadow::WriteProperties(PropertyBag &bag) const
{
    // Each default written here matches ReadProperties and the field initialisers.
    bag.WriteColor(QStringLiteral("Color"), m_color, 0);
    bag.WriteProperty(QStringLiteral("Depth"), m_depth, 10);
    bag.WriteProperty(QStringLiteral("FadeIn"), m_fadeIn, true);
    bag.WriteProperty(QStringLiteral("FadeTime"), m_fadeTime, 500);
    bag.WriteProperty(QStringLiteral("HideMove"), m_hideMove, false);
    bag.WriteProperty(QStringLiteral("HideSize"), m_hideSize, false);
    bag.WriteProperty(QStringLiteral("SoftShadow"), m_softShadow, true);
    bag.WriteProperty(QStringLiteral("Transparency"), m_transparency, 120);
    bag.WriteProperty(QStringLiteral("Visible"), m_visible, true);
}

void ucShadow::paintEvent(QPaintEvent *)
{
    // Only the designer shows the control's own face.
    if (UserMode())
        return;
    QPainter p(this);
    auto fill = [&p](int x, int y, int w, int h, std::uint32_t systemColor) {
        p.fillRect(x, y, w, h, QColor::fromRgb(OleColorToRGB(systemColor)));
    };
    fill(1, 1, 27, 6, 0x8000001A);     // caption, hot light
    fill(1, 8, 27, 20, 0x8000000C);    // body, application workspace
    // The drawn shadow starts 3 pixels below the window's top, as the run-time right strip starts
    // D below the form's.
    fill(29, 3, 3, 27, 0x80000010);    // right shadow, button shadow
    fill(3, 29, 29, 3, 0x80000010);    // bottom shadow
    fill(29, 0, 3, 3, 0x8000000F);     // corners, button face
    fill(0, 29, 3, 3, 0x8000000F);
}

// ---- run time ----

void ucShadow::Load()
{
    // Runs once. A control that is its own window has no form to shadow; it returns before
    // m_loaded is set, so a later call tries again.
    if (m_loaded)
        return;
    QWidget *host = window();
    if (host == this)
        return;
    m_loaded = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QScreen *screen = host->screen();
    // Translucent strips need a composing desktop and at least 16-bit colour; a screen that cannot
    // be found does not block them.
    m_isLayered = DesktopComposites() && (!screen || screen->depth() >= 16);
    m_rgb = OleColorToRGB(m_color);
    m_host = host;

    // The form is watched even without translucent windows: its fades still
    // take their time and end with their events.
    m_subclass = std::make_unique<cSubclass>();
    // These are registered as MSG_BEFORE, so they arrive in Before.
    for (QEvent::Type type : {QEvent::Move, QEvent::Resize, QEvent::Show, QEvent::Hide})
        m_subclass->AddMsg(type, MSG_BEFORE);
    m_subclass->Subclass(host, this);
    if (!m_isLayered)
        return;

    m_shadowWindows = std::make_unique<cWindow>();
    m_shadowWindows->SetOwner(this);
    // m_host was set above, so ClassSuffix gives this form's address and each form's shadow gets
    // its own class name.
    m_shadowWindows->WindowClassRegister(QStringLiteral("ShadowCls") + ClassSuffix(), 0xFFFFFF);
    const std::uint32_t exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY;
    // Both strips are click-through popups owned by the form, created without size;
    // PositionShadows places them.
    m_right = qobject_cast<PrivateWindow *>(
        m_shadowWindows->WindowCreate(exStyle, WS_POPUP, 0, 0, 0, 0, 0, QString(), host));
    m_bottom = qobject_cast<PrivateWindow *>(
        m_shadowWindows->WindowCreate(exStyle, WS_POPUP, 0, 0, 0, 0, 0, QString(), host));
}

QString ucShadow::ClassSuffix() const
{
    // The host's address as a number; 0 once the host is gone.
    return QString::number(quintptr(m_host.data()));
}

void ucShadow::Before(bool &bHandled, bool &lReturn, QObject *hWnd, QEvent *event)
{
    Q_UNUSED(bHandled);
    Q_UNUSED(lReturn);
    // The release watch hooks the application, so this can be a release anywhere. The drag ends
    // only if the left button is really up.
    if (event->type() == QEvent::MouseButtonRelease) {
        // The release watch: the user let go of the form.
        if (!LeftButtonDown())
            MoveOrSizeEnds();
        return;
    }
    // Events from any object other than the form are ignored.
    if (!m_host || hWnd != m_host)
        return;
    switch (event->type()) {
    case QEvent::Move:
        // A move may start drag-hiding. The position is then recorded; while dragging it is only
        // stored.
        MoveOrSizeStarts(m_hideMove);
        WindowPosChanged(0);
        break;
    case QEvent::Resize: {
        MoveOrSizeStarts(m_hideSize);
        WindowPosChanged(0);
        const Qt::WindowStates notRestored = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        // Shows the shadows again after a resize back to the normal state, such as leaving
        // maximised, but not during a drag.
        if (!(m_host->windowState() & notRestored) && m_host->isVisible() && !m_movingOrSizing)
            ShowShadows(true, false);
        break;
    }
    case QEvent::Show:
        // Shown by the program, not restored by the desktop: fade in. The
        // snapshot is taken before the form is on screen.
        if (!event->spontaneous() && m_fadeIn) {
            m_fadingOut = false;
            // The fade-in lasts FadeTime; m_fadingOut false makes EndFade emit FadedIn.
            m_fadeDuration = m_fadeTime;
            CreateFadeWindow();
        }
        WindowPosChanged(SWP_SHOWWINDOW);
        break;
    case QEvent::Hide:
        WindowPosChanged(SWP_HIDEWINDOW);
        break;
    default:
        break;
    }
}

void ucShadow::After(bool &lReturn, QObject *hWnd, QEvent *event)
{
    Q_UNUSED(lReturn);
    Q_UNUSED(hWnd);
    Q_UNUSED(event);
}

void ucShadow::WindowPosChanged(unsigned flags)
{
    const QRect frame = m_host->frameGeometry();
    m_pos = WindowPos{frame.x(), frame.y(), frame.width(), frame.height(), flags};
    // During a drag only m_pos is kept, and MoveOrSizeEnds places the strips from it.
    if (!m_movingOrSizing)
        PositionShadows();
}

// The user drags or sizes the form when it moves with the left button held.
void ucShadow::MoveOrSizeStarts(bool wanted)
{
    // A drag counts only with the left button held; further moves during the same drag are
    // ignored.
    if (!wanted || m_movingOrSizing || !LeftButtonDown())
        return;
    m_movingOrSizing = true;
    ShowShadows(false, false);
    m_releaseWatch = std::make_unique<cSubclass>();
    m_releaseWatch->AddMsg(QEvent::MouseButtonRelease, MSG_BEFORE);
    // The application object is watched because the release may reach any window, not only the
    // form.
    m_releaseWatch->Subclass(QCoreApplication::instance(), this);
}

void ucShadow::MoveOrSizeEnds()
{
    if (!m_movingOrSizing)
        return;
    m_movingOrSizing = false;
    m_releaseWatch.reset();
    PositionShadows();
    ShowShadows(true, false);
}

void ucShadow::ShowShadows(bool show, bool forced)
{
    // m_shown skips repeated show or hide calls; forced overrides it.
    if (!forced && show == m_shown)
        return;
    m_shown = show;
    const int D = m_depth;
    const bool rightHasArea = D > 0 && m_pos.cy > 0;
    // The bottom strip starts D in from the form's left, so it needs cx > D. Example cx = 8, D =
    // 10: no bottom strip.
    const bool bottomHasArea = D > 0 && m_pos.cx - D > 0;
    const std::pair<PrivateWindow *, bool> strips[] = {{m_right, rightHasArea}, {m_bottom, bottomHasArea}};
    for (const auto &[strip, hasArea] : strips) {
        if (!strip)
            continue;
        if (!show)
            strip->hide();
        else if (m_visible && hasArea)
            strip->show();
    }
}

void ucShadow::PositionShadows()
{
    // The strips exist only on a composing desktop.
    if (!m_right || !m_bottom)
        return;
    const WindowPos p = m_pos;
    const int D = m_depth;
    // Of the flags passed here (0, show or hide), only the hide flag reaches this test.
    if (p.flags >= SWP_HIDEWINDOW) {
        ShowShadows(false, false);
        return;
    }
    // The bottom strip's pixels depend on the width and the right strip's on the height, so each
    // is repainted only when its size changed. Example: a 400×300 frame at (100,50) with D = 10
    // puts the right strip at (500,60), 10×300, and the bottom at (110,350), 390×10.
    if (p.cx != m_lastWidth) {
        m_lastWidth = p.cx;
        PaintShadowBitmap(m_bottom, p.x + D, p.y + p.cy, p.cx - D, D, false);
    }
    if (p.cy != m_lastHeight) {
        m_lastHeight = p.cy;
        PaintShadowBitmap(m_right, p.x + p.cx, p.y + D, D, p.cy, true);
    }
    MoveStrip(m_right, p.x + p.cx, p.y + D, D, p.cy);
    MoveStrip(m_bottom, p.x + D, p.y + p.cy, p.cx - D, D);
    if (p.flags & SWP_SHOWWINDOW)
        ShowShadows(true, false);
}

void ucShadow::RedrawShadows()
{
    if (!m_isLayered || !m_host || !m_host->isVisible())
        return;
    const WindowPos p = m_pos;
    const int D = m_depth;
    // A property change repaints both strips whatever their size.
    PaintShadowBitmap(m_right, p.x + p.cx, p.y + D, D, p.cy, true);
    PaintShadowBitmap(m_bottom, p.x + D, p.y + p.cy, p.cx - D, D, false);
}

void ucShadow::PaintShadowBitmap(PrivateWindow *window, int x, int y, int w, int h, bool vertical)
{
    if (!window || w <= 0 || h <= 0)
        return;
    // isXp is false, so the right strip keeps its square top.
    const QImage strip = ShadowStripImage(w, h, m_depth, m_softShadow, vertical, isXp(), m_rgb);
    if (!strip.isNull())
        window->UpdateLayered(QPoint(x, y), strip, m_transparency);
}

// ---- fade ----

void ucShadow::CreateFadeWindow()
{
    // A running fade ends here without its event.
    if (m_fadeTimer)
        m_fadeTimer->SetEnabled(false);
    m_fadeWindows.reset();
    m_fade = nullptr;
    m_fadeActive = false;
    // Raising the serial lets a blocking FadeOut see that its fade was replaced.
    ++m_fadeSerial;

    m_fadeWindows = std::make_unique<cWindow>();
    m_fadeWindows->SetOwner(this);
    m_fadeWindows->WindowClassRegister(QStringLiteral("FadeCls") + ClassSuffix(), 0xFFFFFF);
    // The creation event starts StartFade through WndProc, and the timer events carry the steps.
    m_fadeWindows->AddMsg(WindowCreateEvent::EventType());
    m_fadeWindows->AddMsg(QEvent::Timer);
    m_fadeWindows->WindowCreate(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP);
}

void ucShadow::WndProc(bool &bHandled, bool &lReturn, QWidget *hWnd, QEvent *event)
{
    Q_UNUSED(bHandled);
    Q_UNUSED(lReturn);
    // Only ticks carrying the fade id from the current fade window step; a window already replaced
    // is ignored.
    if (event->type() == WindowCreateEvent::EventType())
        StartFade(qobject_cast<PrivateWindow *>(hWnd));
    else if (event->type() == QEvent::Timer && static_cast<QTimerEvent *>(event)->timerId() == kFadeTimerId
             && hWnd == m_fade)
        FadeStep();
}

void ucShadow::StartFade(PrivateWindow *window)
{
    if (!window || !m_host)
        return;
    m_fade = window;
    m_fadeAlpha = 255;
    QRect area = m_host->frameGeometry();
    if (m_visible)
        area.adjust(0, 0, m_depth, m_depth);
    QScreen *screen = m_host->screen();
    if (m_isLayered && screen && !area.isEmpty()) {
        // grabWindow takes coordinates inside the screen. Example: a screen at (1920,0) and an
        // area at (2000,100) gives (80,100).
        const QRect onScreen = area.translated(-screen->geometry().topLeft());
        QImage shot = screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height()).toImage();
        if (!shot.isNull()) {
            window->UpdateLayered(area.topLeft(), shot, 255);
            window->show();
            // The form maps after this window; keep the snapshot above it.
            forms::Defer(window, [window] { window->raise(); });
        }
    }
    // The clock and timer start even without a snapshot, so the fade still takes its time and ends
    // with its signal.
    m_fadeStart = forms::Clock::TickCount();
    auto *timer = new forms::FormTimer(window, FadeInterval);
    connect(timer, &forms::FormTimer::Timer, window, [window] {
        // Each tick becomes a timer event with the fade id, sent to the window, so WndProc handles
        // it.
        QTimerEvent tick(kFadeTimerId);
        QCoreApplication::sendEvent(window, &tick);
    });
    m_fadeTimer = timer;
    m_fadeActive = true;
    timer->SetEnabled(true);
}

void ucShadow::FadeStep()
{
    // Taken modulo 2^32, like m_fadeStart, so a counter that wraps between start and tick still
    // gives the small elapsed time.
    const qint64 elapsed = quint32(forms::Clock::TickCount() - m_fadeStart);
    const int next = FadeStepAlpha(m_fadeAlpha, elapsed, m_fadeDuration, FadeInterval);
    if (next < 0) {
        EndFade();
        return;
    }
    m_fadeAlpha = next;
    // Without a snapshot the window is not shown, and only the alpha advances.
    if (m_fade && m_fade->isVisible())
        m_fade->UpdateLayeredAlpha(next);
}

void ucShadow::EndFade()
{
    if (m_fadeTimer)
        m_fadeTimer->SetEnabled(false);
    // m_fadingOut picks which signal is emitted.
    const bool out = m_fadingOut;
    // The window is still handling its timer event: it goes once that returns.
    m_fadeWindows.reset();
    m_fade = nullptr;
    m_fadeActive = false;
    QPointer<ucShadow> self(this);
    forms::Guard(out ? "FadedOut" : "FadedIn", [this, out] {
        if (out)
            emit FadedOut();
        else
            emit FadedIn();
    });
    // A handler may destroy the control, so the flag is cleared only if it still exists. Clearing
    // it releases a blocking FadeOut.
    if (self)
        m_fadeRunning = false;
}

void ucShadow::FadeOut(int nTimeMS, bool Block)
{
    // Before Load, FadeOut does nothing, not even hide the form.
    if (!m_loaded || !m_host)
        return;
    // Only a blocking call waits on this flag.
    m_fadeRunning = Block;
    m_fadeDuration = nTimeMS;
    m_fadingOut = true;
    // The snapshot shows the form with its shadow; then the form goes.
    CreateFadeWindow();
    // Read after CreateFadeWindow has raised it, so it names this fade.
    const quint64 serial = m_fadeSerial;
    m_host->hide();
    if (!Block)
        return;
    // Until this fade has ended, or another fade has replaced it.
    QPointer<ucShadow> self(this);
    // Ends when the fade ends, the control is destroyed, or a newer fade starts.
    while (self && m_fadeRunning && m_fadeSerial == serial)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ucShadow::StopShadow()
{
    m_shadowWindows.reset();
    m_releaseWatch.reset();
    m_subclass.reset();
    m_movingOrSizing = false;
    // Forced, so any strip still present is hidden and m_shown becomes false.
    ShowShadows(false, true);
}

void ApplyShadowFadeTime(QWidget *form, int fadeTimeMs)
{
    if (!form)
        return;
    // Only the first ucShadow named ucShadow1, matched without case, takes the time. A nameless
    // control is matched by its extender's Name.
    for (ucShadow *shadow : form->findChildren<ucShadow *>()) {
        QString name = shadow->objectName();
        if (name.isEmpty() && shadow->Extender())
            name = shadow->Extender()->property("Name").toString();
        if (name.compare(QLatin1String("ucShadow1"), Qt::CaseInsensitive) == 0) {
            shadow->SetFadeTime(fadeTimeMs);
            return;
        }
    }
}

} // namespace vlt

// The X11 headers come last: their macros clash with Qt's names.
#include <QGuiApplication>
#include <X11/Xlib.h>

namespace vlt {
namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen number>.
bool X11Composites()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The selection name ends in the default screen's number.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    // An owner other than None (0) means a compositing manager is running.
    return XGetSelectionOwner(display, selection) != 0;
}

} // namespace
} // namespace vlt
