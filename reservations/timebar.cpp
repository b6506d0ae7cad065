/*
 * Draws the bar and drives its window. ShowOpenHours reads the working date's weekday row and its
 * two neighbours from tbl_OpenHours, then copies the matching columns of the open picture over the
 * closed one into m_surface, which paintEvent draws. ShowTimeBar turns the requested ends into
 * hours, fits them to the grid, the default duration and 0 to 24, and writes them to the shared
 * state and the host's variables. It then places the frame pic_Bar and its handles over the inner
 * picture. Mouse events on the frame and handles go through eventFilter to DragStep, which changes
 * the hours by one grid step and lays the bar out again through RefreshTimeBar.
 */
#include "reservations/timebar.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/openhours.h"
#include "core/lib/rules.h"
#include "core/ui/mainwindow.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/pics.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <exception>
#include <optional>

namespace vlt {

namespace {

// Decimal hours of a time of day, its seconds dropped.
double HoursOf(double time)
{
    // For example, a serial of 0.5 gives hour 12, minute 0, so 12.0.
    const DateParts p = SplitSerial(time);
    return p.hour + p.minute / 60.0;
}

// Converts one end of the window into a time of day; keeps `time` when the
// value is a whole number of 24 or more and keepAtDayEnd is set.
void ToTimeOfDay(const Variant &v, double &time, bool keepAtDayEnd)
{
    const QString dec = GetDecimalSeparator();
    bool ok = false;
    if (v.isDate()) {
        time = TimeOnly(v.toDate());
        return;
    }
    // A text holding the decimal separator is never parsed as a time; it falls through and is read
    // as a number of hours.
    if (v.isText() && !v.rawText().contains(dec)) {
        const double t = v.toDate(&ok);
        if (ok) {
            time = TimeOnly(t);
            return;
        }
    }
    const double value = v.toDouble();
    // A whole number of 24 or more, when keepAtDayEnd is set, leaves `time` as it was.
    if (std::nearbyint(value) == value) {
        if (value < 24.0 || !keepAtDayEnd)
            time = HoursToTime(value);
        return;
    }
    // A fraction is cut to whole minutes, not rounded: 8.999 gives 8 h 59 min, and a negative
    // value gives 0:00.
    const int h = std::max(0, static_cast<int>(value));
    const int m = std::max(0, static_cast<int>((value - h) * 60.0));
    time = HoursToTime(h + m / 60.0);
}

// Hours of a stored opening-hour text, read as the opening-hours editor reads
// it whatever the regional settings ("08:00", "08.00"); an end may be the end
// of the day. False when it is empty or no time: its interval is left out.
bool TextHours(const QString &text, bool end, double &hours)
{
    if (!IsD(text, end))
        return false;
    hours = C2T(text);
    return true;
}

// The block of the interval a-b from two texts, or nothing when either is
// empty. An end of 0:00 is midnight at the end of the day when endAt24.
void AddInterval(std::vector<TimeBar::Block> &out, const QString &from, const QString &to, bool endAt24, int shift)
{
    double a = 0, b = 0;
    if (!TextHours(from, false, a) || !TextHours(to, endAt24, b))
        return;
    // Only a second interval, or a neighbour's, may end at midnight; a first interval of the day
    // ending at 0:00 is left at 0.
    if (endAt24 && b == 0.0)
        b = 24.0;
    // An end before the start gives a zero-length interval, which Interval still draws one pixel
    // wide.
    if (b < a)
        b = a;
    out.push_back(TimeBar::Interval(a, b, shift));
}

// The weekday's row; false when there is none. Throws the database's error.
bool ReadDay(int weekday, TimeBar::DayHours &day)
{
    RecordsetPtr rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_OpenHours WHERE OpenHourID=%1").arg(weekday));
    if (rs->EOF_())
        return false;
    day.time1 = rs->Field(QStringLiteral("Time1")).toText();
    day.time2 = rs->Field(QStringLiteral("Time2")).toText();
    day.time3 = rs->Field(QStringLiteral("Time3")).toText();
    day.time4 = rs->Field(QStringLiteral("Time4")).toText();
    // Any nonzero DayClosed marks the weekday closed; OpenBlocks then takes none of its intervals.
    day.closed = rs->Field(QStringLiteral("DayClosed")).toDouble() != 0.0;
    return true;
}

// A missing picture is replaced by a plain kWidth by kHeight image of the fallback colour. Every
// result is converted to RGB32, so the surface and the open picture share one format for
// drawImage.
QImage Picture(const QString &name, const QColor &fallback)
{
    QImage img = forms::Pics::Get(name).toImage();
    if (img.isNull()) {
        img = QImage(TimeBar::kWidth, TimeBar::kHeight, QImage::Format_RGB32);
        img.fill(fallback);
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TimeBar::TimeBar(QWidget *parent, TimeBarHost host)
    : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("pic_TimeBar"));
    resize(kWidth, kHeight);
    m_closed = Picture(QStringLiteral("pic_TimeBar"), QColor(200, 200, 200));
    m_open = Picture(QStringLiteral("pic_TimeBarOpen"), QColor(222, 180, 70));
    m_surface = m_closed;

    pic_Bar = new QWidget(this);
    pic_Bar->setObjectName(QStringLiteral("pic_Bar"));
    // pic_Bar is the visible frame and clips its child. pic_InnerBra inside it is a full-width
    // picture that ShowTimeBar shifts left by the frame's x, so the frame shows the part of the
    // picture under it.
    pic_Bar->setGeometry(0, 0, kWidth, kFrameHeight);
    pic_InnerBra = new QLabel(pic_Bar);
    pic_InnerBra->setObjectName(QStringLiteral("pic_InnerBra"));
    pic_InnerBra->setGeometry(0, 0, kWidth, kHeight);
    pic_InnerBra->setPixmap(QPixmap::fromImage(Picture(QStringLiteral("pic_InnerBra"), QColor(120, 72, 40))));
    pic_InnerBra->setCursor(Qt::SizeAllCursor);
    SizeLeft = new QLabel(pic_InnerBra);
    SizeLeft->setObjectName(QStringLiteral("SizeLeft"));
    SizeRight = new QLabel(pic_InnerBra);
    SizeRight->setObjectName(QStringLiteral("SizeRight"));
    for (QLabel *handle : {SizeLeft, SizeRight}) {
        handle->setGeometry(0, 0, kHandleWidth, kFrameHeight);
        handle->setCursor(Qt::SizeHorCursor);
        handle->setAttribute(Qt::WA_TranslucentBackground);
    }
    // All three parts send their mouse events to eventFilter, which tells the drag kind from the
    // watched widget.
    for (QWidget *w : {static_cast<QWidget *>(pic_InnerBra), static_cast<QWidget *>(SizeLeft),
                       static_cast<QWidget *>(SizeRight)})
        w->installEventFilter(this);
}

int TimeBar::XOf(double hours)
{
    // For example, 8 hours gives 8 * 38 + 18 = 322, and 24 hours gives 930.
    return static_cast<int>(std::nearbyint(hours * kDayPixels / 24.0 + kMargin));
}

TimeBar::Block TimeBar::Interval(double a, double b, int shift)
{
    // The width adds one pixel so both end columns are covered. For example, 8 to 17 gives x 322
    // and w 9 * 38 + 1 = 343.
    return {static_cast<int>(std::nearbyint(a * kDayPixels / 24.0 + kMargin + shift)),
            static_cast<int>(std::nearbyint((b - a) * kDayPixels / 24.0 + 1.0))};
}

std::vector<TimeBar::Block> TimeBar::OpenBlocks(const DayHours *previous, const DayHours *day, const DayHours *next)
{
    std::vector<Block> out;
    if (day && !day->closed) {
        // From midnight: an end of 0:00 is the start of the day, not its end.
        AddInterval(out, day->time1, day->time2, false, 0);
        AddInterval(out, day->time3, day->time4, true, 0);
    }
    // The previous day's interval is shifted one day left. For example, 22 to 24 gives x 22 * 38 +
    // 18 - 912 = -58 and w 77, so only columns 0 to 18, the left margin, fall on the bar.
    if (previous && !previous->closed)
        AddInterval(out, previous->time3, previous->time4, true, -kDayPixels);
    // Shifted one day right: 0 to 2 gives x 930 and w 77, visible in columns 930 to 948.
    if (next && !next->closed)
        AddInterval(out, next->time1, next->time2, true, kDayPixels);
    return out;
}

void TimeBar::ClearToPicture()
{
    m_surface = m_closed;
    update();
}

void TimeBar::ShowOpenHours()
{
    // The host's reset request clears the cached weekday so the hours are read and painted again,
    // and the request is consumed.
    if (m_host.BRESETOPENHOURS && *m_host.BRESETOPENHOURS) {
        m_weekday = 0;
        *m_host.BRESETOPENHOURS = false;
    }
    const double date = G().SelectedDate;
    // The day's reads under one lock, taken at the first of them: most
    // refreshes (a drag of the window) are answered from memory.
    std::optional<db::ReadScope> read;
    // When no read scope can be taken, the error is dropped and the reads below run without the
    // shared lock.
    try {
        if (const auto &connection = CurrentConnection())
            read.emplace(*connection, db::ReadScope::Writes::Refused, db::ReadScope::Lock::AtFirstRead);
    } catch (const std::exception &) {
    }
    QString name;
    // A closed date shows the plain picture and counts as read. m_weekday is cleared so the next
    // open date repaints even on the same weekday.
    if (IsClosedDay(date, name)) {
        ClearToPicture();
        m_weekday = 0;
        TellHoursRead(nullptr);
        return;
    }
    // Weekday() counts from Sunday; the rows count from Monday.
    const int d = (Weekday(date) + 5) % 7 + 1;
    // The check comes after the closed-day test, so a closed date never leaves a stale weekday
    // cached.
    if (d == m_weekday)
        return;

    DayHours day, previous, next;
    bool hasDay = false, hasPrevious = false, hasNext = false;
    try {
        hasDay = ReadDay(d, day);
        // The neighbours wrap round the week: Monday's previous day is 7 and Sunday's next day is
        // 1.
        hasPrevious = ReadDay(d == 1 ? 7 : d - 1, previous);
        hasNext = ReadDay(d == 7 ? 1 : d + 1, next);
    } catch (const std::exception &e) {
        // No hours drawn, and none kept as this weekday's: the next refresh
        // reads them again, and the page says why the bar shows none.
        ClearToPicture();
        m_weekday = 0;
        TellHoursRead(&e);
        return;
    }
    // The surface restarts from the closed picture only when the day's own row exists.
    if (hasDay)
        m_surface = m_closed;
    QPainter p(&m_surface);
    for (const Block &b : OpenBlocks(hasPrevious ? &previous : nullptr, hasDay ? &day : nullptr,
                                     hasNext ? &next : nullptr))
        p.drawImage(QRect(b.x, 0, b.w, kHeight), m_open, QRect(b.x, 0, b.w, kHeight));
    // The weekday is cached only after a complete paint; the failure path above leaves it 0 so the
    // next refresh reads again.
    m_weekday = d;
    update();
    TellHoursRead(nullptr);
}

void TimeBar::TellHoursRead(const std::exception *failure)
{
    if (m_host.HoursRead)
        m_host.HoursRead(failure);
}

void TimeBar::ShowTimeBar(const Variant &vTimeFrom, const Variant &vTimeTo)
{
    GlobalState &g = G();
    ShowOpenHours();

    double dummyFrom = 0, dummyTo = 0;
    // Without a host variable, the writes go to a local and are lost.
    double &from = m_host.GDATEFROM ? *m_host.GDATEFROM : dummyFrom;
    double &to = m_host.GDATETO ? *m_host.GDATETO : dummyTo;
    ToTimeOfDay(vTimeFrom, from, true);
    g.TimeFromHours = HoursOf(from);

    // An end of 24 or more is kept as hours, because a time of day cannot hold 24.
    if (ToInt(vTimeTo) >= 24 || (vTimeTo.isText() && vTimeTo.rawText().trimmed() == QStringLiteral("24:00"))) {
        g.TimeToHours = 24.0;
    } else {
        ToTimeOfDay(vTimeTo, to, false);
        g.TimeToHours = HoursOf(to);
    }

    g.TimeFromHours = std::max(0.0, g.TimeFromHours);
    g.TimeFromHours = RoundToStep(g.TimeFromHours, g.TimeGridHours);
    g.TimeToHours = RoundToStep(g.TimeToHours, g.TimeGridHours);
    // A start the grid moved onto midnight would leave an empty window.
    if (g.TimeFromHours >= 24.0)
        g.TimeFromHours = 24.0 - std::max(g.TimeGridHours, 1.0 / 60.0);
    // For example, a start of 23.75 with a default duration of 1 asks for 24.75, which the next
    // step cuts to 24, so the window ends shorter than the default.
    if (g.TimeFromHours + g.DefaultDurationHours > g.TimeToHours)
        g.TimeToHours = g.TimeFromHours + g.DefaultDurationHours;
    const bool at24 = g.TimeToHours >= 24.0;
    if (at24)
        g.TimeToHours = 24.0;
    if (m_host.BDATETOIS24)
        *m_host.BDATETOIS24 = at24;

    const Block frame = Interval(g.TimeFromHours, g.TimeToHours);
    // The picture moves opposite to the frame so it stays fixed against the bar beneath.
    pic_InnerBra->move(-frame.x, 0);
    pic_Bar->setGeometry(frame.x, pic_Bar->y(), frame.w, pic_Bar->height());
    // The handles are children of the shifted picture, so frame.x puts the left one at the frame's
    // left edge.
    SizeLeft->move(frame.x, 0);
    SizeRight->move(frame.x + frame.w - SizeRight->width(), 0);
    pic_Bar->update();
    update();

    from = HoursToTime(g.TimeFromHours);
    // An end of 24 is written as time 0 with BDATETOIS24 set.
    to = HoursToTime(at24 ? 0.0 : g.TimeToHours);
    if (m_host.ShowResvHeader)
        m_host.ShowResvHeader();
}

void TimeBar::RefreshTimeBar()
{
    // Whole hours take the number path of ToTimeOfDay; an end of 24 takes the branch that keeps it
    // as hours.
    ShowTimeBar(G().TimeFromHours, G().TimeToHours);
}

void TimeBar::DragStep(Drag drag, int screenX)
{
    GlobalState &g = G();
    // At 38 pixels an hour, a grid of 0.25 needs the pointer to move 9.5 pixels from the anchor.
    const double dh = (screenX - m_anchor) * 24.0 / kDayPixels;
    if (std::abs(dh) < g.TimeGridHours)
        return;
    // One call moves by at most one grid step, however far the pointer has gone.
    const double step = dh < 0 ? -g.TimeGridHours : g.TimeGridHours;
    const double len = g.TimeToHours - g.TimeFromHours;
    const int oldEdge = drag == Drag::End ? pic_Bar->x() + pic_Bar->width() : pic_Bar->x();
    switch (drag) {
    case Drag::Move:
        // Moving keeps the window's length and stops it at 0 or 24.
        if (g.TimeFromHours + step <= 0) {
            g.TimeFromHours = 0;
            g.TimeToHours = len;
        } else if (g.TimeToHours + step < 24) {
            g.TimeFromHours += step;
            g.TimeToHours = g.TimeFromHours + len;
        } else {
            g.TimeToHours = 24;
            g.TimeFromHours = 24 - len;
        }
        break;
    case Drag::Start:
        // Only the start moves; when it comes within the default duration of the end, ShowTimeBar
        // pushes the end out.
        if (g.TimeFromHours + step <= 0)
            g.TimeFromHours = 0;
        else if (g.DefaultDurationHours + g.TimeFromHours + step >= 24)
            g.TimeFromHours = 24 - g.DefaultDurationHours;
        else
            g.TimeFromHours += step;
        break;
    case Drag::End:
        g.TimeToHours += step;
        // At the minimum length the window moves instead of shrinking.
        if (g.TimeToHours - g.TimeFromHours < g.DefaultDurationHours)
            g.TimeFromHours += step;
        break;
    }
    RefreshTimeBar();
    const int newEdge = drag == Drag::End ? pic_Bar->x() + pic_Bar->width() : pic_Bar->x();
    // The anchor moves by how far the edge actually moved, so the rest of the pointer's travel
    // carries into later moves. When an edge is held at a limit it does not move, and neither does
    // the anchor.
    m_anchor = static_cast<qint16>(m_anchor + newEdge - oldEdge);
}

bool TimeBar::eventFilter(QObject *watched, QEvent *event)
{
    const Drag drag = watched == SizeLeft ? Drag::Start : watched == SizeRight ? Drag::End : Drag::Move;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Every press is consumed, but only a left press sets the anchor.
        if (e->button() == Qt::LeftButton)
            m_anchor = static_cast<qint16>(std::lround(e->globalPosition().x()));
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A drag runs only while the left button alone is held.
        if (e->buttons() == Qt::LeftButton)
            DragStep(drag, static_cast<int>(std::lround(e->globalPosition().x())));
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Any release applies the page's filter, whether or not the window moved.
        if (m_host.SetTimeFilter)
            m_host.SetTimeFilter();
        SetTimeButtonPictures(-1);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TimeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface);
}

} // namespace vlt
