#pragma once
// The time-window bar both work pages embed: one day from 0 to 24 hours over
// 912 pixels (38 per hour, 0 hours at x 18, 18-pixel margins showing the
// neighbouring days), the working date's opening hours painted on it, and the
// time window as a frame with a handle at each end. Dragging the frame moves
// the window, dragging a handle moves one end; every move is one grid step.
// The window is the shared TimeFromHours/TimeToHours plus the host page's
// GDATEFROM, GDATETO and BDATETOIS24, which the bar writes.

#include "platform/base/variant.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

namespace vlt {

// The host page's window variables the bar reads and writes.
struct TimeBarHost
{
    double *GDATEFROM = nullptr;
    double *GDATETO = nullptr;
    bool *BDATETOIS24 = nullptr;
    bool *BRESETOPENHOURS = nullptr;
    // The page's header refresh, called at the end of every ShowTimeBar.
    std::function<void()> ShowResvHeader;
    // The page's filter, called when a drag ends.
    std::function<void()> SetTimeFilter;
    // Told after each reading of the opening hours: nullptr when they were
    // read (or the day is closed), else why they could not be. Hours that
    // could not be read are not drawn and are read again at the next refresh.
    std::function<void(const std::exception *failure)> HoursRead;
};

class TimeBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 948;
    static constexpr int kHeight = 61;
    static constexpr int kFrameHeight = 46;
    static constexpr int kHandleWidth = 13;
    static constexpr int kDayPixels = 912;
    static constexpr int kMargin = 18;

    // One copied block: left edge and width in bar pixels.
    struct Block
    {
        int x = 0;
        int w = 0;
        bool operator==(const Block &o) const { return x == o.x && w == o.w; }
    };
    // The open-hour texts of one weekday row.
    struct DayHours
    {
        QString time1, time2, time3, time4;
        bool closed = false;
    };

    TimeBar(QWidget *parent, TimeBarHost host);

    // Sets the window from a number of hours, a time value or a text, fits it
    // to the grid and the default duration, lays out the frame and calls the
    // host's header refresh.
    void ShowTimeBar(const Variant &vTimeFrom, const Variant &vTimeTo);
    void RefreshTimeBar();
    // Paints the opening hours of the working date's weekday, unless the bar
    // already shows that weekday. When they can't be read the bar shows none
    // and no weekday, and the host is told (HoursRead).
    void ShowOpenHours();

    // x of h hours, and the block of an interval from a to b hours, rounded
    // to the nearest pixel with halves to even.
    static int XOf(double hours);
    static Block Interval(double a, double b, int shift = 0);
    // The blocks that show a day open: its own two intervals, the previous
    // day's second interval in the left margin and the next day's first in
    // the right one. A closed row adds nothing.
    static std::vector<Block> OpenBlocks(const DayHours *previous, const DayHours *day, const DayHours *next);

    // The weekday shown (1 Monday to 7 Sunday, 0 none).
    int ShownWeekday() const { return m_weekday; }
    const QImage &Surface() const { return m_surface; }

    QWidget *pic_Bar;
    QLabel *pic_InnerBra;
    QLabel *SizeLeft;
    QLabel *SizeRight;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Drag { Move, Start, End };
    void DragStep(Drag drag, int screenX);
    void ClearToPicture();
    void TellHoursRead(const std::exception *failure);

    TimeBarHost m_host;
    QImage m_closed;
    QImage m_open;
    QImage m_surface;
    int m_weekday = 0;
    qint16 m_anchor = 0;
};

} // namespace vlt
