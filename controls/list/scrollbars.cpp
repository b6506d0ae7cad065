/*
 * Keeps a min/max/page/position model for each of two QScrollBar children of a window, and lets
 * the model rather than the widgets decide values. Create builds the bars and filters the events
 * of the window and both bars. User actions come back through OnAction into ScrollMessage, wheel
 * turns through eventFilter into WheelMessage, and presses into BarPressMessage. Every position
 * write is clamped and then pushed to the widget by SyncBar with its signals blocked. ReportValue
 * emits only a value that differs from the one last reported, and LayoutBars pins the bars to the
 * window's contents rectangle.
 */
#include "controls/list/scrollbars.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace vlt {

namespace {

// Flat bars: no bevels, a plain thumb; the flat style also drops the arrows' frames.
const char *const kEncartaSheet =
    "QScrollBar { background: palette(button); border: none; }"
    "QScrollBar::handle { background: palette(mid); border: none; }";
const char *const kFlatSheet =
    "QScrollBar { background: palette(window); border: none; }"
    "QScrollBar::handle { background: palette(dark); border: none; }"
    "QScrollBar::add-line, QScrollBar::sub-line { background: palette(window); border: none; }";

} // namespace

cScrollBars::cScrollBars(QObject *parent) : QObject(parent) {}

cScrollBars::~cScrollBars()
{
    // Release deletes the bars and removes this object's filters.
    Release();
}

int cScrollBars::SystemBarExtent()
{
    // One extent from the application style serves as both the vertical bar's width and the
    // horizontal bar's height.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QScrollBar *cScrollBars::BarWidget(int eBar) const
{
    // Unlike Slot, an unknown eBar here gives null rather than the vertical bar.
    return IsBar(eBar) ? m_bars[eBar].data() : nullptr;
}

// ---- window ----

void cScrollBars::Release()
{
    // m_window is a QPointer, so a window already destroyed is skipped.
    if (m_window)
        m_window->removeEventFilter(this);
    // Unwatched before they go: a bar's last events come while it is no
    // longer a scroll bar.
    for (auto &bar : m_bars) {
        if (QScrollBar *b = bar.data()) {
            b->removeEventFilter(this);
            delete b;
        }
        // Also clears a slot whose bar its parent has already deleted.
        bar = nullptr;
    }
    // Cleared after deletion, so the filter no longer matches freed addresses.
    m_barObjects[0] = m_barObjects[1] = nullptr;
    m_window = nullptr;
}

void cScrollBars::Create(QWidget *window)
{
    // The current platform's version decides whether flat bars are offered.
    Create(window, draw::CurrentOsVersion());
}

void cScrollBars::Create(QWidget *window, const draw::OsVersion &os)
{
    // The old bars and filters go first, so a second Create leaves a single pair.
    Release();
    m_window = window;
    m_range[0] = Range();
    m_range[1] = Range();
    // The last reported values match the fresh value 0, so the first report comes only with a real
    // move.
    m_lastValue[0] = m_lastValue[1] = 0;
    m_wheelRest = 0;
    // Later platforms draw their own bars; flat ones belong to the older.
    m_noFlatScrollBars = os.majorVersion > 5 || (os.majorVersion == 5 && os.minorVersion >= 1);
    // With a null window the state is still reset, but there are no bars, and every range read and
    // write stays inert because each checks m_window.
    if (!window)
        return;
    for (int eBar : {BarHorizontal, BarVertical}) {
        auto *bar = new QScrollBar(eBar == BarHorizontal ? Qt::Horizontal : Qt::Vertical, window);
        // NoFocus keeps the keyboard with the window.
        bar->setFocusPolicy(Qt::NoFocus);
        // A right press is the host's ScrollClick, not a menu of the bar's own.
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        bar->hide();
        bar->installEventFilter(this);
        // eBar is captured per bar, so one handler serves both.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, eBar](int action) { OnAction(eBar, action); });
        // Releasing a dragged thumb sends EndScroll, which reports by Change only a value that
        // Scroll has not already reported.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, eBar] { ScrollMessage(eBar, EndScroll); });
        m_bars[eBar] = bar;
        m_barObjects[eBar] = bar;
        SyncBar(eBar);
    }
    window->installEventFilter(this);
    // The stored style is reapplied only where flat bars are allowed.
    if (!m_noFlatScrollBars)
        SetStyle(m_style);
    ApplyLook();
    const int lines = QApplication::wheelScrollLines();
    // A wheelScrollLines setting below 1 falls back to 3.
    m_wheelScrollLines = lines < 1 ? 3 : lines;
    LayoutBars();
}

// ---- stored states ----

bool cScrollBars::Visible(int eBar) const
{
    return m_visible[Slot(eBar)];
}

void cScrollBars::SetVisible(int eBar, bool visible)
{
    m_visible[Slot(eBar)] = visible;
    if (QScrollBar *bar = m_bars[Slot(eBar)])
        bar->setVisible(visible);
    // Layout runs again because each bar's length depends on whether the other shows.
    LayoutBars();
}

void cScrollBars::SetOrientation(int orientation)
{
    m_orientation = orientation;
    for (int eBar : {BarHorizontal, BarVertical})
        if (QScrollBar *bar = m_bars[eBar])
            bar->setVisible(orientation == OrientationBoth || orientation == eBar);
    LayoutBars();
}

void cScrollBars::SetStyle(int style)
{
    // A refused flat request keeps the old style stored.
    if (style != StyleRegular && m_noFlatScrollBars)
        return;
    m_style = style;
    ApplyLook();
}

void cScrollBars::ApplyLook()
{
    const bool flat = !m_noFlatScrollBars && m_style != StyleRegular;
    // Style 2 takes the flat sheet; style 1 takes the other.
    const char *sheet = m_style == StyleFlat ? kFlatSheet : kEncartaSheet;
    // The style goes to the bars that the orientation names.
    if (QScrollBar *h = m_bars[BarHorizontal])
        h->setStyleSheet(flat && m_orientation != OrientationVertical ? QString::fromLatin1(sheet) : QString());
    if (QScrollBar *v = m_bars[BarVertical])
        v->setStyleSheet(flat && m_orientation != OrientationHorizontal ? QString::fromLatin1(sheet) : QString());
}

int cScrollBars::SmallChange(int eBar) const
{
    return m_smallChange[Slot(eBar)];
}

void cScrollBars::SetSmallChange(int eBar, int value)
{
    m_smallChange[Slot(eBar)] = value;
    if (QScrollBar *bar = m_bars[Slot(eBar)])
        bar->setSingleStep(std::max(1, value));
}

bool cScrollBars::Enabled(int eBar) const
{
    return m_enabled[Slot(eBar)];
}

void cScrollBars::SetEnabled(int eBar, bool enabled)
{
    if (QScrollBar *bar = m_bars[Slot(eBar)])
        bar->setEnabled(enabled);
    m_enabled[Slot(eBar)] = enabled;
}

// ---- range model ----

int cScrollBars::Clamp(const Range &r, int pos)
{
    // The highest position is nMax minus the page, but never below nMin. With min 0 and nMax 100,
    // a page of 30 allows 0..70, and a page of 150 allows only 0.
    const int top = std::max(r.nMin, r.nMax - r.nPage);
    return std::clamp(pos, r.nMin, top);
}

int cScrollBars::Min(int eBar) const
{
    return m_window && IsBar(eBar) ? m_range[eBar].nMin : 0;
}

int cScrollBars::Max(int eBar) const
{
    return m_window && IsBar(eBar) ? m_range[eBar].nMax - m_range[eBar].nPage : 0;
}

int cScrollBars::Value(int eBar) const
{
    return m_window && IsBar(eBar) ? m_range[eBar].nPos : 0;
}

int cScrollBars::LargeChange(int eBar) const
{
    return m_window && IsBar(eBar) ? m_range[eBar].nPage : 0;
}

void cScrollBars::SetMin(int eBar, int value)
{
    if (!m_window || !IsBar(eBar))
        return;
    Range &r = m_range[eBar];
    // Max and the page stay the same; only the lower end moves. Value is pulled into the new range
    // without any report.
    const int max = Max(eBar);
    r.nMin = value;
    r.nMax = max + r.nPage;
    r.nPos = Clamp(r, r.nPos);
    SyncBar(eBar);
}

void cScrollBars::SetMax(int eBar, int value)
{
    if (!m_window || !IsBar(eBar))
        return;
    Range &r = m_range[eBar];
    // The stored end is value plus page: SetMax 70 with page 30 stores nMax 100.
    r.nMax = value + r.nPage;
    r.nPos = Clamp(r, r.nPos);
    SyncBar(eBar);
    // Emits Change only if clamping moved the value away from the last one reported.
    ReportValue(eBar, false);
}

void cScrollBars::SetValue(int eBar, int value)
{
    // The same value returns early, with no clamping and no report.
    if (!m_window || !IsBar(eBar) || value == Value(eBar))
        return;
    StorePosition(eBar, value);
    ReportValue(eBar, false);
}

void cScrollBars::SetLargeChange(int eBar, int value)
{
    if (!m_window || !IsBar(eBar))
        return;
    Range &r = m_range[eBar];
    const int page = std::max(0, value);
    // nMax shifts by the change in page, so Max holds. For example, nMax 100 with page 30 gives
    // Max 70; a page of 50 then makes nMax 120.
    r.nMax = r.nMax - r.nPage + page;
    r.nPage = page;
    r.nPos = Clamp(r, r.nPos);
    SyncBar(eBar);
}

void cScrollBars::StorePosition(int eBar, int pos)
{
    m_range[eBar].nPos = Clamp(m_range[eBar], pos);
    SyncBar(eBar);
}

// A value is reported once, by whichever event comes first.
void cScrollBars::ReportValue(int eBar, bool scrolling)
{
    const int value = Value(eBar);
    // Example: a drag to 40 emits Scroll and records 40, so the EndScroll that follows finds
    // nothing new and emits nothing.
    if (value == m_lastValue[eBar])
        return;
    m_lastValue[eBar] = value;
    // A copy, because the signals take references that handlers may change; the copy is not read
    // afterwards.
    int bar = eBar;
    if (scrolling)
        emit Scroll(bar);
    else
        emit Change(bar);
}

void cScrollBars::SyncBar(int eBar)
{
    QScrollBar *bar = m_bars[eBar];
    if (!bar)
        return;
    const Range &r = m_range[eBar];
    // Blocked, so pushing the model into the widget raises none of the bar's own signals.
    const QSignalBlocker block(bar);
    // The widget's range is Min..Max, the same bounds Clamp uses.
    bar->setRange(r.nMin, std::max(r.nMin, r.nMax - r.nPage));
    bar->setPageStep(r.nPage);
    bar->setSingleStep(std::max(1, m_smallChange[eBar]));
    // Both are set, so the thumb as well as the value moves to the model's position.
    bar->setSliderPosition(r.nPos);
    bar->setValue(r.nPos);
}

// ---- messages ----

void cScrollBars::ScrollMessage(int eBar, int request, int trackPosition)
{
    if (!m_window || !IsBar(eBar))
        return;
    switch (request) {
    case LineUp: {
        const int v = Value(eBar) - SmallChange(eBar);
        // LineUp and LineDown clamp here; the page steps rely on the clamp inside SetValue.
        SetValue(eBar, v >= Min(eBar) ? v : Min(eBar));
        break;
    }
    case LineDown: {
        const int v = Value(eBar) + SmallChange(eBar);
        SetValue(eBar, v <= Max(eBar) ? v : Max(eBar));
        break;
    }
    case PageUp:
        SetValue(eBar, Value(eBar) - LargeChange(eBar));
        break;
    case PageDown:
        SetValue(eBar, Value(eBar) + LargeChange(eBar));
        break;
    // The return skips the Change report at the end.
    case ThumbTrack:
        // Reported as a scroll only: the drag paints at every step.
        StorePosition(eBar, trackPosition);
        ReportValue(eBar, true);
        return;
    case Top:
        SetValue(eBar, Min(eBar));
        break;
    case Bottom:
        SetValue(eBar, Max(eBar));
        break;
    // EndScroll moves nothing and only lets the final ReportValue run.
    case EndScroll:
        break;
    default:
        // ThumbPosition and unknown requests do nothing.
        return;
    }
    ReportValue(eBar, false);
}

bool cScrollBars::WheelMessage(int zDelta)
{
    // Integer division truncates toward zero, so the rest keeps the sign of the turn. For example,
    // z = -40 three times gives a rest of 40, 80, then 120: one notch, with the rest back to 0.
    const int delta = -zDelta;   // positive towards the user
    // A turn against the direction of the rest starts afresh, so a whole notch
    // always scrolls exactly one notch.
    if ((delta > 0 && m_wheelRest < 0) || (delta < 0 && m_wheelRest > 0))
        m_wheelRest = 0;
    m_wheelRest += delta;
    const int notches = m_wheelRest / WheelNotch;
    m_wheelRest -= notches * WheelNotch;

    int eBar = BarVertical;
    // For example, 1 notch with small change 1 and 3 wheel lines gives an amount of 3.
    int amount = notches * SmallChange(BarVertical) * m_wheelScrollLines;
    // Emitted even when the amount is 0. Handlers may change eBar and amount, and the changed
    // values are what is used below.
    emit MouseWheel(eBar, amount);
    // A bar stored as hidden does not scroll; returning false lets the window pass the turn on.
    if (amount == 0 || !Visible(eBar))
        return false;
    SetValue(eBar, Value(eBar) + amount);
    return true;
}

void cScrollBars::BarPressMessage(int eBar, int eButton)
{
    if (!IsBar(eBar) || (eButton != 1 && eButton != 2))
        return;
    int bar = eBar;
    int button = eButton;
    emit ScrollClick(bar, button);
}

void cScrollBars::OnAction(int eBar, int action)
{
    QScrollBar *bar = m_bars[eBar];
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        ScrollMessage(eBar, LineUp);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollMessage(eBar, LineDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollMessage(eBar, PageUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollMessage(eBar, PageDown);
        break;
    case QAbstractSlider::SliderToMinimum:
        ScrollMessage(eBar, Top);
        break;
    case QAbstractSlider::SliderToMaximum:
        ScrollMessage(eBar, Bottom);
        break;
    case QAbstractSlider::SliderMove:
        if (bar)
            ScrollMessage(eBar, ThumbTrack, bar->sliderPosition());
        break;
    default:
        break;
    }
    // The bar shows what the model holds, not its own step.
    if (bar && m_window)
        bar->setSliderPosition(m_range[eBar].nPos);
}

void cScrollBars::LayoutBars()
{
    if (!m_window)
        return;
    // The contents rectangle excludes the frame margins.
    const QRect r = m_window->contentsRect();
    const int ext = SystemBarExtent();
    QScrollBar *h = m_bars[BarHorizontal];
    QScrollBar *v = m_bars[BarVertical];
    // isHidden rather than isVisible, so a bar counts as shown before the window itself is
    // visible.
    const bool hShown = h && !h->isHidden();
    const bool vShown = v && !v->isHidden();
    if (v)
        v->setGeometry(r.right() - ext + 1, r.top(), ext, std::max(0, r.height() - (hShown ? ext : 0)));
    if (h)
        h->setGeometry(r.left(), r.bottom() - ext + 1, std::max(0, r.width() - (vShown ? ext : 0)), ext);
}

bool cScrollBars::eventFilter(QObject *watched, QEvent *event)
{
    const bool onBar = watched == m_barObjects[0] || watched == m_barObjects[1];
    switch (event->type()) {
    case QEvent::Wheel: {
        if (!onBar && watched != m_window.data())
            break;
        auto *we = static_cast<QWheelEvent *>(event);
        // Only the vertical component of a turn is used.
        const int z = we->angleDelta().y();
        if (z == 0)
            return onBar;   // sideways turns: the bars' own handling stays out
        const bool scrolled = WheelMessage(z);
        // Over a bar the turn is this object's alone; over the window an
        // unused turn goes on to the window's parents.
        return scrolled || onBar;
    }
    case QEvent::MouseButtonPress:
        if (onBar) {
            auto *me = static_cast<QMouseEvent *>(event);
            // There are only two bars, so any bar that is not horizontal is the vertical one.
            const int eBar = watched == m_barObjects[BarHorizontal] ? BarHorizontal : BarVertical;
            if (me->button() == Qt::LeftButton)
                BarPressMessage(eBar, 1);
            else if (me->button() == Qt::RightButton)
                BarPressMessage(eBar, 2);
        }
        // The press is not consumed, so the bar still handles it as usual.
        break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ContentsRectChange:
        // The bars' own resize and show events do not trigger a layout.
        if (watched == m_window.data())
            LayoutBars();
        break;
    default:
        break;
    }
    // Anything not consumed above goes on as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace vlt
