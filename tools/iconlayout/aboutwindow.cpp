/*
 * Shows a frameless tool window centred on the primary screen. It paints a blue-to-white gradient
 * with the program's name, version, a notice and two clickable address lines. ShowAboutWindow
 * keeps at most one such window: it closes any shown one and creates another for the owner stored
 * through AboutOwner, and each window deletes itself on close. The address lines' rectangles are
 * only recorded while painting, so the mouse handlers can hit-test them only after the first
 * paint. LayvaultIcon draws the program's icon in six sizes.
 */
#include "tools/iconlayout/aboutwindow.h"

#include "vlt_version.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>

namespace layvault {

namespace {

// QPointer turns null once the window deletes itself on close, so CurrentAboutWindow and
// ShowAboutWindow do not see a dangling pointer.
QPointer<AboutWindow> g_about;
QPointer<QWidget> g_aboutOwner;

const int AboutWidth = 260;
const int AboutHeight = 180;

// DejaVu Sans in the largest pixel size whose line is at most height high.
QFont LineFont(int height, int weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Steps the pixel size down from height until the line height fits; e.g. height 40 tries 40,
    // 39 and so on, stopping at the first size that fits. If none above 4 fits, the font keeps
    // pixel size 5.
    for (int size = height; size > 4; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= height)
            break;
    }
    return font;
}

// Draws one line centred across width at top; returns where it went.
QRect DrawLine(QPainter &p, const QString &text, const QFont &font, const QColor &color, int top, int width)
{
    p.setFont(font);
    const QFontMetrics metrics(font);
    // Centring uses integer division, so an odd leftover pixel goes to the right; a text wider
    // than width gets a negative left edge.
    const QRect rect((width - metrics.horizontalAdvance(text)) / 2, top, metrics.horizontalAdvance(text), metrics.height());
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return rect;
}

} // namespace

AboutWindow::AboutWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    // The owner takes no input while it shows: a modal dialog's own window
    // stays usable, where a disabled owner would disable it too.
    if (owner)
        setWindowModality(Qt::WindowModal);
    // close() therefore destroys the window, and its destructor hands activation and focus back to
    // the owner.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(AboutWidth, AboutHeight);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Layvault"));
    setWindowIcon(LayvaultIcon());
}

AboutWindow::~AboutWindow()
{
    if (m_owner) {
        m_owner->activateWindow();
        m_owner->setFocus();
    }
}

QString AboutWindow::WebAddress()
{
    return QStringLiteral("www.vorlanta.example");
}

QString AboutWindow::MailAddress()
{
    return QStringLiteral("layvault@vorlanta.example");
}

QUrl AboutWindow::MailUrl()
{
    QUrl url(QStringLiteral("mailto:") + MailAddress());
    url.setQuery(QStringLiteral("subject=Layvault %1").arg(QStringLiteral(VLT_VERSION_TEXT)));
    return url;
}

void AboutWindow::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    QWidget::showEvent(event);
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // From RGB 51, 102, 255 at the top to white at the bottom, row by row.
    for (int y = 0; y < h; ++y) {
        // Each channel moves linearly from s towards 255 as y goes from 0 to h; for s = 51 and h =
        // 180, row 90 gets 51 + 90 * 204 / 180 = 153, and the last row rounds to 254.
        const auto channel = [&](int s) { return qRound(s + double(y) * (255 - s) / h); };
        p.setPen(QColor(channel(51), channel(102), channel(255)));
        p.drawLine(0, y, w - 1, y);
    }
    p.setRenderHint(QPainter::TextAntialiasing);

    const QFont titleFont = LineFont(40, 900);
    const QString title = QStringLiteral("Layvault");
    const QFontMetrics titleMetrics(titleFont);
    const int titleLeft = (w - titleMetrics.horizontalAdvance(title)) / 2;
    p.setFont(titleFont);
    p.setPen(QColor(100, 100, 100));
    // The grey title sits 3 px right of and below the white one drawn next, as its shadow; the
    // white must be drawn second to lie on top.
    p.drawText(QRect(titleLeft + 3, 13, w, titleMetrics.height()), Qt::AlignLeft | Qt::AlignTop, title);
    const QRect titleRect = DrawLine(p, title, titleFont, Qt::white, 10, w);

    // bottom() + 1 is the first row below a QRect, so the gaps of 5, 15, 15 and 5 are exact pixel
    // spacings.
    const QRect version = DrawLine(p, QStringLiteral("Version ") + QStringLiteral(VLT_VERSION_TEXT), LineFont(24, 500),
                                   QColor(100, 100, 100), titleRect.bottom() + 1 + 5, w);
    const QFont small = LineFont(16, 400);
    const QRect notice = DrawLine(p, QStringLiteral("© 2026 KWendrin"), small, QColor(50, 50, 50), version.bottom() + 1 + 15, w);
    // These rectangles are what mouseMoveEvent and mouseReleaseEvent hit-test against.
    m_webRect = DrawLine(p, WebAddress(), small, QColor(51, 102, 255), notice.bottom() + 1 + 15, w);
    m_mailRect = DrawLine(p, MailAddress(), small, QColor(51, 102, 255), m_webRect.bottom() + 1 + 5, w);

    p.setPen(QColor(150, 150, 150));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
}

void AboutWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    setCursor(m_webRect.contains(at) || m_mailRect.contains(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A left click on an address opens it; any other left or right click closes the window, and
    // other buttons do nothing.
    if (event->button() == Qt::LeftButton && m_webRect.contains(at))
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + WebAddress()));
    else if (event->button() == Qt::LeftButton && m_mailRect.contains(at))
        QDesktopServices::openUrl(MailUrl());
    else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        close();
}

void AboutWindow::changeEvent(QEvent *event)
{
    // It closes as soon as another window becomes active.
    if (event->type() == QEvent::ActivationChange) {
        // An activation change while the window has never been active is ignored, so it only
        // closes after losing an activation it once had.
        if (isActiveWindow())
            m_wasActive = true;
        else if (m_wasActive)
            close();
    }
    QWidget::changeEvent(event);
}

AboutWindow *CurrentAboutWindow()
{
    return g_about;
}

QPointer<QWidget> &AboutOwner()
{
    return g_aboutOwner;
}

AboutWindow *CreateAboutWindow(QWidget *owner)
{
    return new AboutWindow(owner);
}

void ShowAboutWindow()
{
    // With WA_DeleteOnClose the old window is deleted, and g_about is reassigned right away to the
    // new one.
    if (g_about)
        g_about->close();
    g_about = CreateAboutWindow(g_aboutOwner);
    g_about->show();
    g_about->raise();
    g_about->activateWindow();
}

QIcon LayvaultIcon()
{
    QIcon icon;
    // Each size scales a 16-unit drawing by u = size / 16; e.g. size 48 gives u = 3, so the screen
    // body is 45 by 33 px.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double u = size / 16.0;
        // A screen in the window's blue with a two-by-two grid of icons.
        p.setPen(QPen(QColor(30, 60, 160), u));
        p.setBrush(QColor(51, 102, 255));
        p.drawRoundedRect(QRectF(0.5 * u, 1.5 * u, 15 * u, 11 * u), 1.5 * u, 1.5 * u);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 2; ++row)
                p.drawRect(QRectF((2.5 + col * 4.5) * u, (3.5 + row * 4) * u, 3 * u, 2.5 * u));
        p.setBrush(QColor(30, 60, 160));
        p.drawRect(QRectF(6 * u, 12.5 * u, 4 * u, 2 * u));
        p.drawRect(QRectF(4 * u, 14.5 * u, 8 * u, 1 * u));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace layvault
