/*
 * Shows balloon tool tips for a form's controls. The clsToolTip from AppToolTip owns one
 * BalloonTipWindow; AddTool registers a control with its text, takes the ToolTipText property when
 * no text is given, and blanks that property. The window filters each control's events: Enter arms
 * a show timer, a move restarts it while waiting, leaving, hiding or using the control pops the
 * balloon, and a pop timer hides it after the auto-pop delay. Layout sizes the body to the text,
 * sets it below or above the mouse with a stem, keeps it on screen and masks the window to that
 * shape.
 */
#include "core/ui/tooltip.h"

#include "core/lib/globals.h"
#include "platform/codes/olecolor.h"
#include "platform/component/usercontrol.h"
#include "platform/draw/drawkit.h"
#include "platform/forms/clock.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleHints>

namespace vlt {

namespace {

constexpr int kPadX = 8;          // text to the balloon's edge, besides the margins
constexpr int kPadY = 6;
constexpr int kRadius = 7;        // rounded corners of the body
// The stem is a right triangle kStemHeight high with a kStemBase wide base on the body's edge.
constexpr int kStemHeight = 12;
constexpr int kStemBase = 14;
constexpr int kStemInset = 16;    // from the body's left edge to the stem
constexpr int kBelowCursor = 2;   // the stem points just under the mouse's hot spot

// Where a control keeps its tool-tip text: its own ToolTipText, or for a
// placed control without one, its extender's.
QObject *ToolTipHolder(QWidget *control)
{
    if (!control)
        return nullptr;
    // A control's own ToolTipText wins; only a UserControl falls back to its extender's property.
    if (control->metaObject()->indexOfProperty("ToolTipText") >= 0)
        return control;
    if (auto *placed = qobject_cast<UserControl *>(control)) {
        QObject *extender = placed->Extender();
        if (extender && extender->metaObject()->indexOfProperty("ToolTipText") >= 0)
            return extender;
    }
    return nullptr;
}

QString DisplayText(const QString &text)
{
    QString shown = text;
    // CRLF is replaced first, then a lone CR, so "a\r\nb\rc" becomes three lines with no blank
    // line between them.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

// ---- the balloon window ----

BalloonTipWindow::BalloonTipWindow(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      // Reported as plain 0x00BBGGRR values: info background and info text.
      m_backColor(draw::RgbToOle(OleColorToRGB(0x80000018))),
      m_foreColor(draw::RgbToOle(OleColorToRGB(0x80000017)))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(forms::DefaultFont());
    // All three delays derive from the system double-click interval: at 500 ms, 500 initial, 5000
    // auto-pop and 100 reshow.
    const int dbl = DoubleClickTime();
    m_initial = dbl;
    m_autoPop = dbl * 10;
    m_reshow = dbl / 5;
    m_showTimer = new forms::FormTimer(this);
    m_popTimer = new forms::FormTimer(this);
    // The show timer shows whichever control is current when it fires.
    connect(m_showTimer, &forms::FormTimer::Timer, this, [this] { ShowFor(m_current); });
    connect(m_popTimer, &forms::FormTimer::Timer, this, [this] { Pop(); });
    hide();
}

int BalloonTipWindow::DoubleClickTime() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

int BalloonTipWindow::IndexOf(const QWidget *control) const
{
    if (!control)
        return -1;
    for (int i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].control == control)
            return i;
    }
    return -1;
}

void BalloonTipWindow::Add(QWidget *control, QWidget *container, const QString &text)
{
    m_tools.append(Tool{container, control, text});
    control->installEventFilter(this);
    // A control that goes takes its tool along: a later control must not find it.
    connect(control, &QObject::destroyed, this, [this](QObject *gone) {
        // Entries whose control pointer has already turned null are dropped as well.
        m_tools.removeIf([gone](const Tool &t) { return t.control.isNull() || t.control == gone; });
    });
}

void BalloonTipWindow::RemoveAt(int index)
{
    // The QPointer may be null for a destroyed control; then only the entry goes.
    QWidget *control = m_tools[index].control;
    m_tools.removeAt(index);
    if (!control)
        return;
    control->removeEventFilter(this);
    // Drops the destroyed handler connected in Add, so a control removed here no longer edits the
    // list.
    disconnect(control, &QObject::destroyed, this, nullptr);
    if (m_current == control) {
        Pop();
        m_current = nullptr;
    }
}

void BalloonTipWindow::Pop()
{
    m_showTimer->SetEnabled(false);
    m_popTimer->SetEnabled(false);
    hide();
}

void BalloonTipWindow::Arm(QWidget *tool, const QPoint &globalPos)
{
    if (!tool->isEnabled())
        return;
    // Moving to another tool while a balloon shows uses the short reshow delay; re-entering the
    // shown tool changes nothing.
    const bool switching = isVisible() && m_current != tool;
    if (isVisible() && m_current == tool)
        return;
    m_mouse = globalPos;
    if (switching)
        Pop();
    m_current = tool;
    const int delay = switching ? m_reshow : m_initial;
    // A delay of zero or less shows the balloon at once.
    if (delay <= 0) {
        ShowFor(tool);
        return;
    }
    m_showTimer->SetInterval(delay);
    m_showTimer->SetEnabled(true);
}

void BalloonTipWindow::ShowFor(QWidget *tool)
{
    m_showTimer->SetEnabled(false);
    const int index = IndexOf(tool);
    // With an unknown tool or empty text no balloon shows; the show timer is already stopped.
    if (index < 0 || m_tools[index].text.isEmpty())
        return;
    m_shownText = m_tools[index].text;
    // The stem's tip goes kBelowCursor pixels under the mouse position saved by Arm.
    Layout(m_shownText, m_mouse + QPoint(0, kBelowCursor));
    show();
    raise();
    // An auto-pop of zero or less keeps the balloon until the mouse leaves or the control is used.
    if (m_autoPop > 0) {
        m_popTimer->SetInterval(m_autoPop);
        m_popTimer->SetEnabled(true);
    }
}

void BalloonTipWindow::Layout(const QString &text, const QPoint &tip)
{
    const QString shown = DisplayText(text);
    const QFontMetrics metrics(font());
    const int flags = TextFlags();
    // Without a maximum width the text is measured in an unbounded box, and TextFlags adds no
    // wrapping.
    const int wrapAt = m_maxWidth > 0 ? m_maxWidth : 100000;
    const QRect textSize = metrics.boundingRect(QRect(0, 0, wrapAt, 100000), flags, shown);
    // Text plus padding plus margins (0 left, 1 top, 2 right, 3 bottom): a 120x30 text with no
    // margins gives a 136x42 body.
    const QSize body(textSize.width() + 2 * kPadX + m_margins[0] + m_margins[2],
                     textSize.height() + 2 * kPadY + m_margins[1] + m_margins[3]);

    QRect area(QPoint(0, 0), QSize(100000, 100000));
    // The screen under the tip, else the primary screen; with neither, a huge area that clamps
    // nothing.
    if (QScreen *screen = QGuiApplication::screenAt(tip) ? QGuiApplication::screenAt(tip)
                                                         : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();

    // Below the mouse with the stem up, or above it with the stem down when
    // there is no room below.
    QRect bodyRect(QPoint(tip.x() - kStemInset, tip.y() + kStemHeight), body);
    // The body's left edge starts kStemInset left of the mouse, its top kStemHeight below the tip.
    bool below = true;
    if (bodyRect.bottom() > area.bottom()) {
        below = false;
        // Flipped above: the body ends kStemHeight above a stem tip that sits 2 * kBelowCursor
        // higher than the tip point.
        bodyRect.moveBottom(tip.y() - 2 * kBelowCursor - kStemHeight);
    }
    // Right clamp first, then left, so a body wider than the screen lines up with its left edge.
    if (bodyRect.right() > area.right())
        bodyRect.moveRight(area.right());
    if (bodyRect.left() < area.left())
        bodyRect.moveLeft(area.left());
    // The stem stays at least kRadius inside the body, so it joins a straight edge and not a
    // rounded corner.
    const int stemX = qBound(bodyRect.left() + kRadius, tip.x(), bodyRect.right() - kRadius);
    const int stemTipY = below ? tip.y() : tip.y() - 2 * kBelowCursor;
    // The join lies one pixel inside the body, so stem and body overlap without a seam.
    const int joinY = below ? bodyRect.top() + 1 : bodyRect.bottom() - 1;
    // The base reaches right when there is room, else left; the stem's upright side at stemX
    // points straight at the mouse.
    const bool rightward = stemX + kStemBase <= bodyRect.right() - kRadius;
    const int baseOther = rightward ? stemX + kStemBase : stemX - kStemBase;
    QPolygon stem({QPoint(stemX, stemTipY), QPoint(stemX, joinY), QPoint(baseOther, joinY)});

    const QRect window = bodyRect.united(stem.boundingRect());
    // Body and stem are stored in window coordinates for Shape and paintEvent.
    m_body = bodyRect.translated(-window.topLeft());
    m_stem = stem.translated(-window.topLeft());
    setGeometry(window);

    // The window takes the balloon's shape, so no compositor is needed.
    const QPainterPath shape = Shape();
    // Pixels painted color1 stay part of the window; the rest is cut away.
    QBitmap mask(window.size());
    mask.fill(Qt::color0);
    QPainter maskPainter(&mask);
    maskPainter.setPen(Qt::color1);
    maskPainter.setBrush(Qt::color1);
    maskPainter.drawPath(shape);
    maskPainter.end();
    setMask(mask);
    update();
}

int BalloonTipWindow::TextFlags() const
{
    // Measuring and drawing share these flags; wrapping applies only with a maximum width set.
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (m_maxWidth > 0 ? int(Qt::TextWordWrap) : 0);
}

QPainterPath BalloonTipWindow::Shape() const
{
    QPainterPath shape;
    // Shrunk by one pixel so the outline drawn by paintEvent fits inside the window.
    shape.addRoundedRect(QRectF(m_body.adjusted(0, 0, -1, -1)), kRadius, kRadius);
    QPainterPath stem;
    stem.addPolygon(QPolygonF(m_stem));
    stem.closeSubpath();
    // The union merges stem and body into one outline, so no border line crosses the join.
    return shape.united(stem);
}

void BalloonTipWindow::paintEvent(QPaintEvent *)
{
    const QColor back = forms::OleColor(m_backColor);
    const QColor fore = forms::OleColor(m_foreColor);
    QPainter p(this);
    p.setBrush(back);
    p.setPen(fore);
    p.drawPath(Shape());
    const QRect text = m_body.adjusted(kPadX + m_margins[0], kPadY + m_margins[1], -kPadX - m_margins[2],
                                       -kPadY - m_margins[3]);
    // The text goes into the body minus the same padding and margins used to size it.
    p.drawText(text, TextFlags(), DisplayText(m_shownText));
}

void BalloonTipWindow::mousePressEvent(QMouseEvent *)
{
    // A click on the balloon hides it.
    Pop();
}

bool BalloonTipWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only registered widgets count, and the filter never consumes an event.
    if (!watched->isWidgetType())
        return false;
    auto *control = static_cast<QWidget *>(watched);
    if (IndexOf(control) < 0)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        Arm(control, static_cast<QEnterEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseMove:
        // Resting counts from the last move, until the balloon shows.
        if (m_current == control && !isVisible() && m_showTimer->Enabled())
            Arm(control, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // Leaving or hiding the current control forgets it, so the next Enter waits the initial
        // delay.
        if (m_current == control) {
            Pop();
            m_current = nullptr;
        }
        break;
    // m_current is kept; Pop has stopped the show timer, so later moves do not re-arm and only a
    // new Enter does.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // Using the control puts its balloon away until the mouse comes back.
        if (m_current == control)
            Pop();
        break;
    default:
        break;
    }
    return false;
}

// ---- the tool-tip object ----

clsToolTip::~clsToolTip()
{
    // After the application object has gone its windows are no longer ours to delete.
    if (m_window && QCoreApplication::instance())
        delete m_window;
}

bool clsToolTip::Create(QWidget *form)
{
    // One window per clsToolTip, parented to the first form given; later calls reuse it.
    if (!m_window && form)
        m_window = new BalloonTipWindow(form);
    return m_window != nullptr;
}

QWidget *clsToolTip::hWnd() const
{
    return m_window;
}

bool clsToolTip::fIsWindow(const QWidget *control) const
{
    // Labels and images draw on their form and have no window of their own.
    return control && !qobject_cast<const QLabel *>(control);
}

QString clsToolTip::WithHeader(const QString &text) const
{
    // The header is joined with CRLF, which DisplayText turns into a line break.
    if (m_headerShow && !m_header.isEmpty())
        return m_header + QLatin1String("\r\n") + text;
    return text;
}

bool clsToolTip::AddTool(QWidget *control, const QString &text, const QString &title)
{
    Q_UNUSED(title);
    if (!fIsWindow(control) || !m_window)
        return false;
    // A control already registered is refused, not updated; SetToolText changes its text.
    if (m_window->IndexOf(control) >= 0)
        return false;
    QWidget *container = control->parentWidget();
    if (!container)
        return false;
    QObject *holder = ToolTipHolder(control);
    QString tipText = text;
    if (tipText.isEmpty() && holder)
        tipText = holder->property("ToolTipText").toString().replace(QLatin1Char('&'), QLatin1Char('+'));
    if (!tipText.isEmpty()) {
        tipText = WithHeader(tipText);
        // After the header is added, each non-breaking space becomes a line break.
        tipText.replace(QChar(0xA0), QLatin1String("\r\n"));
    }
    m_window->Add(control, container, tipText);
    // The plain tool tip would show beside the balloon.
    if (holder)
        holder->setProperty("ToolTipText", QString());
    return true;
}

std::uint32_t clsToolTip::BackColor() const
{
    return m_window ? m_window->m_backColor : 0;
}

void clsToolTip::SetBackColor(std::uint32_t color)
{
    if (!m_window)
        return;
    m_window->m_backColor = color;
    m_window->update();
}

std::uint32_t clsToolTip::ForeColor() const
{
    return m_window ? m_window->m_foreColor : 0;
}

void clsToolTip::SetForeColor(std::uint32_t color)
{
    if (!m_window)
        return;
    m_window->m_foreColor = color;
    m_window->update();
}

int clsToolTip::DelayTime(int delayType) const
{
    if (!m_window)
        return 0;
    // Only the low two bits choose the delay; any other value reads the initial delay.
    switch (delayType & 3) {
    case TTDT_RESHOW:
        return m_window->m_reshow;
    case TTDT_AUTOPOP:
        return m_window->m_autoPop;
    default:
        return m_window->m_initial;
    }
}

void clsToolTip::SetDelayTime(int delayType, int ms)
{
    if (!m_window)
        return;
    BalloonTipWindow &w = *m_window;
    const int dbl = w.DoubleClickTime();
    switch (delayType & 3) {
    case TTDT_AUTOMATIC: {
        // Automatic: a negative ms uses the double-click time, and the others follow at 10x and
        // 1/5: 400 gives 400, 4000 and 80.
        const int initial = ms < 0 ? dbl : ms;
        w.m_initial = initial;
        w.m_autoPop = initial * 10;
        w.m_reshow = initial / 5;
        break;
    }
    case TTDT_RESHOW:
        w.m_reshow = ms < 0 ? dbl / 5 : ms;
        break;
    case TTDT_AUTOPOP:
        w.m_autoPop = ms < 0 ? dbl * 10 : ms;
        break;
    default:
        w.m_initial = ms < 0 ? dbl : ms;
        break;
    }
}

int clsToolTip::Margin(int side) const
{
    // A side outside 0..3 reads as 0, and SetMargin ignores it.
    if (!m_window || side < 0 || side > 3)
        return 0;
    return m_window->m_margins[side];
}

void clsToolTip::SetMargin(int side, int pixels)
{
    if (m_window && side >= 0 && side <= 3)
        m_window->m_margins[side] = pixels;
}

int clsToolTip::MaxTipWidth() const
{
    return m_window ? (m_window->m_maxWidth & 0xFFFF) : 0;
}

void clsToolTip::SetMaxTipWidth(int width)
{
    // Widths below 1 store -1, which means no wrapping.
    if (m_window)
        m_window->m_maxWidth = width < 1 ? -1 : width;
}

bool clsToolTip::HasToolTip(const QWidget *control) const
{
    return m_window && m_window->IndexOf(control) >= 0;
}

bool clsToolTip::RemoveTool(QWidget *control)
{
    if (!m_window)
        return false;
    const int index = m_window->IndexOf(control);
    if (index < 0)
        return false;
    m_window->RemoveAt(index);
    return true;
}

int clsToolTip::ToolCount() const
{
    return m_window ? int(m_window->m_tools.size()) : 0;
}

QString clsToolTip::ToolText(const QWidget *control) const
{
    if (!m_window)
        return QString();
    const int index = m_window->IndexOf(control);
    if (index < 0)
        return QString();
    const QString &text = m_window->m_tools[index].text;
    // The text is cut at its first NUL character, if it has one.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void clsToolTip::SetToolText(QWidget *control, const QString &text)
{
    if (!m_window)
        return;
    // Empty text removes the tool altogether.
    if (text.isEmpty()) {
        RemoveTool(control);
        return;
    }
    const int index = m_window->IndexOf(control);
    if (index < 0)
        return;
    m_window->m_tools[index].text = WithHeader(text);
    // A balloon now showing for this control is laid out again at once with the new text, and
    // auto-pop starts over.
    if (m_window->ShownTool() == control)
        m_window->ShowFor(control);
}

void clsToolTip::SetToolTipHeader(const QString &header)
{
    m_header = header;
    // Turns the header on; it applies to texts added or set from now on.
    m_headerShow = true;
}

clsToolTip &AppToolTip()
{
    // Created on first use and destroyed at program exit, which is why the destructor checks for
    // the application object.
    static clsToolTip instance;
    return instance;
}

void ApplyToolTips(QWidget *form)
{
    if (!form)
        return;
    // With tool tips on, each control is registered again; with them off, its property is blanked.
    const bool on = G().ToolTips;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        // A control that fails is passed over; the others still get theirs.
        try {
            QObject *holder = ToolTipHolder(control);
            if (!holder)
                continue;
            const QString text = holder->property("ToolTipText").toString();
            // AddTool blanks the property, so a control is taken again only after its ToolTipText
            // has been set anew.
            if (text.isEmpty())
                continue;
            if (on) {
                // Translated again: the balloon takes the new text.
                AppToolTip().RemoveTool(control);
                AppToolTip().AddTool(control, text, QString());
            }
            else
                holder->setProperty("ToolTipText", QString());
        } catch (...) {
        }
    }
}

} // namespace vlt
