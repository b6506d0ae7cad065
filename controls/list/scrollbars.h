#pragma once
// cScrollBars gives a window its two standard scroll bars, horizontal (bar 0)
// at the bottom and vertical (bar 1) at the right edge of its contents
// rectangle, as one object with a range model per bar and four events. Each
// new value is reported once: by Scroll while the thumb is dragged, by Change
// otherwise. The mouse wheel over the window scrolls the vertical bar by
// whole notches; smaller wheel deltas (touchpads) are added up until they
// make a notch.

#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include "platform/draw/drawkit.h"

namespace vlt {

class cScrollBars : public QObject
{
    Q_OBJECT
public:
    enum : int { BarHorizontal = 0, BarVertical = 1 };
    enum : int { OrientationHorizontal = 0, OrientationVertical = 1, OrientationBoth = 2 };
    enum : int { StyleRegular = 0, StyleEncarta = 1, StyleFlat = 2 };
    // The requests a bar sends, in the numbers of the window's scroll messages.
    enum : int {
        LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4,
        ThumbTrack = 5, Top = 6, Bottom = 7, EndScroll = 8,
    };
    static constexpr int WheelNotch = 120;

    explicit cScrollBars(QObject *parent = nullptr);
    ~cScrollBars() override;

    // Per bar; any eBar but 0 counts as the vertical bar.
    bool Visible(int eBar) const;
    void SetVisible(int eBar, bool visible);
    int Orientation() const { return m_orientation; }
    // Shows the bars that the orientation names and hides the other, without
    // changing the stored Visible states.
    void SetOrientation(int orientation);
    int Style() const { return m_style; }
    // A flat style (1, 2) is ignored where the bars cannot be flat.
    void SetStyle(int style);
    int SmallChange(int eBar) const;
    void SetSmallChange(int eBar, int value);
    bool Enabled(int eBar) const;
    void SetEnabled(int eBar, bool enabled);

    // The range model of a bar (0 or 1; other bars have none). Before Create
    // the reads give 0 and the writes do nothing. Value stays within Min..Max.
    int Min(int eBar) const;
    int Max(int eBar) const;
    int Value(int eBar) const;
    int LargeChange(int eBar) const;
    void SetMin(int eBar, int value);
    // Keeps LargeChange; reports a value that the new range moved.
    void SetMax(int eBar, int value);
    // A value other than the current one is kept in range and reported by Change.
    void SetValue(int eBar, int value);
    // The page; Max stays as it was.
    void SetLargeChange(int eBar, int value);

    bool CanBeFlat() const { return !m_noFlatScrollBars; }
    int WheelScrollLines() const { return m_wheelScrollLines; }

    // Releases the window handled before, then gives window its bars (hidden
    // until shown) with a fresh range each (0 to 100, page 0, value 0).
    // Flat bars are offered by platforms before version 5.1 only.
    void Create(QWidget *window);
    void Create(QWidget *window, const draw::OsVersion &os);
    QWidget *Window() const { return m_window; }
    QScrollBar *BarWidget(int eBar) const;

    // A bar's request, as a click on an arrow or the track, or a thumb drag
    // (ThumbTrack with the thumb's position) sends it.
    void ScrollMessage(int eBar, int request, int trackPosition = 0);
    // A wheel turn; zDelta in eighths of a degree, positive away from the
    // user. True when it scrolled the vertical bar.
    bool WheelMessage(int zDelta);
    // A mouse press on a bar; eButton 1 left, 2 right, anything else ignored.
    void BarPressMessage(int eBar, int eButton);

    // The thickness of a scroll bar on this platform, in pixels.
    static int SystemBarExtent();

signals:
    // Arguments are references: handlers connected directly may change them.
    void ScrollClick(int &eBar, int &eButton);
    void Scroll(int &eBar);
    void Change(int &eBar);
    void MouseWheel(int &eBar, int &lAmount);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Range
    {
        int nMin = 0;
        int nMax = 100;    // Max + page, as the thumb's range is kept
        int nPage = 0;
        int nPos = 0;
    };

    static bool IsBar(int eBar) { return eBar == BarHorizontal || eBar == BarVertical; }
    static int Slot(int eBar) { return eBar == BarHorizontal ? 0 : 1; }
    static int Clamp(const Range &r, int pos);
    void Release();
    void StorePosition(int eBar, int pos);
    void ReportValue(int eBar, bool scrolling);
    void SyncBar(int eBar);
    void ApplyLook();
    void LayoutBars();
    void OnAction(int eBar, int action);

    QPointer<QWidget> m_window;
    QPointer<QScrollBar> m_bars[2];
    // The bars as the objects they are, whatever they are by now: the filter
    // tells a bar's events by these alone, as a bar's last events come while
    // it is a scroll bar no more (its parent may let it go before this
    // object does).
    const QObject *m_barObjects[2] = {nullptr, nullptr};
    Range m_range[2];
    int m_orientation = OrientationBoth;
    int m_style = StyleRegular;
    bool m_noFlatScrollBars = false;
    int m_smallChange[2] = {1, 1};
    bool m_visible[2] = {false, false};
    bool m_enabled[2] = {false, false};
    int m_wheelScrollLines = 3;
    int m_lastValue[2] = {0, 0};
    int m_wheelRest = 0;
};

} // namespace vlt
