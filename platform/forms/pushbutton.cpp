/*
 * Draws a push button whose caption font and colour follow one of three states, rest, under the
 * mouse and pressed, with either a rounded face in its back colour or a picture scaled to fit.
 * Mouse presses, double clicks and the keys m_keys takes lead to RaiseClick, which plays the click
 * sound and emits Click under Guard. PaintFace takes state, focus and position as arguments
 * instead of reading them; paintEvent passes the current ones.
 */
#include "platform/forms/pushbutton.h"

#include "platform/codes/palette.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/sounds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vlt::forms {

// All three state fonts start alike; the colours are the accent at rest and pressed, white under
// the mouse.
PushButton::PushButton(QWidget *parent, const QString &caption)
    : QWidget(parent), m_caption(caption), m_colors{kColorAccent, kColorWhite, kColorAccent},
      m_backColor(kColorButtonFace)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const QFont font = MakeFont(QStringLiteral("Tahoma"), 8, true);
    for (QFont &f : m_fonts)
        f = font;
}

void PushButton::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void PushButton::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    SetPlainToolTip(this, text);
}

void PushButton::SetPicture(const QPixmap &picture)
{
    // The same picture again (lists set every row's look on each refresh)
    // needs no painting.
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void PushButton::CopyPictures(const PushButton &from)
{
    m_pictureNormal = from.m_pictureNormal;
    m_pictureActive = from.m_pictureActive;
    SetPicture(from.m_picture);
}

void PushButton::SetCaptionFont(const QFont &font)
{
    m_fonts[Rest] = NormalizeFont(font);
    update();
}

void PushButton::SetCaptionFontHover(const QFont &font)
{
    m_fonts[Hover] = NormalizeFont(font);
    update();
}

void PushButton::SetCaptionFontDown(const QFont &font)
{
    m_fonts[Down] = NormalizeFont(font);
    update();
}

void PushButton::SetForeColor(std::uint32_t color)
{
    m_colors[Rest] = color;
    update();
}

void PushButton::SetForeColorHover(std::uint32_t color)
{
    m_colors[Hover] = color;
    update();
}

void PushButton::SetForeColorDown(std::uint32_t color)
{
    m_colors[Down] = color;
    update();
}

void PushButton::SetBackColor(std::uint32_t color)
{
    m_backColor = color;
    update();
}

QString PushButton::MarginText() const
{
    return QStringLiteral("%1;%2;%3;%4")
        .arg(m_margins.left())
        .arg(m_margins.top())
        .arg(m_margins.right())
        .arg(m_margins.bottom());
}

// All four parts are checked before anything changes: "4;2;4;2" sets left 4, top 2, right 4,
// bottom 2, while "4;2;4" or "4;-1;4;2" returns false and leaves the margins as they were.
bool PushButton::SetMarginText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0)
            return false;
    }
    m_margins = QMargins(values[0], values[1], values[2], values[3]);
    update();
    return true;
}

// A press by mouse or key wins over hover; the result indexes m_fonts and m_colors.
int PushButton::VisualState() const
{
    if (m_down || m_keys.Down())
        return Down;
    return m_hover ? Hover : Rest;
}

QSize PushButton::sizeHint() const
{
    // Caption width plus side margins plus 8, by caption height plus top and bottom margins, no
    // smaller than the picture or 24 by 24: a 40 by 13 caption with no margins gives 48 by 24.
    const QFontMetrics fm(m_fonts[Rest]);
    const QSize text = fm.size(Qt::TextShowMnemonic, m_caption);
    QSize size(text.width() + m_margins.left() + m_margins.right() + 8,
               text.height() + m_margins.top() + m_margins.bottom());
    return size.expandedTo(m_picture.size()).expandedTo(QSize(24, 24));
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintFace(p, QPoint(0, 0), VisualState(), hasFocus(), m_picture.isNull() ? QColor() : Backdrop());
}

QColor PushButton::Backdrop() const
{
    // The first ancestor that fills its own background, or else the window, gives the colour
    // showing behind the picture.
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return OleColor(kColorBackground);
}

void PushButton::PaintFace(QPainter &p, const QPoint &at, int state, bool focus, const QColor &behind,
                           const QPixmap *laidPicture) const
{
    const QPainter::RenderHints hints = p.renderHints();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area(at, size());
    const QRectF frame = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);

    // The focus ring and the outlines stand out from what they are drawn
    // over: the face, or what the picture leaves bare.
    QColor mark;
    // Without a picture the face is the back colour, lightened to 125% under the mouse and
    // darkened when pressed; at rest its outline is a lighter tint, otherwise the mark colour.
    if (m_picture.isNull()) {
        QColor face = OleColor(m_backColor);
        if (state == Hover)
            face = face.lighter(125);
        else if (state == Down)
            face = face.darker(125);
        mark = QColor(palette::MarkColour(face.rgb()));
        QPainterPath path;
        path.addRoundedRect(frame, 3, 3);
        p.fillPath(path, face);
        p.setPen(QPen(state == Rest ? OleColor(m_backColor).lighter(150) : mark, 1));
        p.drawPath(path);
    } else {
        mark = QColor(palette::MarkColour(behind.rgb()));
        // The picture keeps its aspect ratio and is centred: 32 by 16 in a 48 by 48 button becomes
        // 48 by 24 drawn 12 pixels down. A laid picture replaces it only when it already has that
        // size.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QPoint corner(area.left() + (width() - scaled.width()) / 2,
                            area.top() + (height() - scaled.height()) / 2);
        p.drawPixmap(QRect(corner, scaled), laidPicture && laidPicture->size() == scaled ? *laidPicture : m_picture);
        p.setBrush(Qt::NoBrush);
        if (state == Hover) {
            p.setPen(QPen(mark, 1));
            p.drawRoundedRect(frame, 3, 3);
        } else if (state == Down) {
            // Pressed: the outline twice as thick as under the mouse.
            p.setPen(QPen(mark, 2));
            p.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 3, 3);
        }
    }

    if (focus) {
        p.setPen(QPen(mark, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 2, 2);
    }

    if (!m_caption.isEmpty()) {
        QRect text = area.marginsRemoved(m_margins);
        // The caption shifts one pixel right and down while pressed and turns grey when disabled.
        if (state == Down)
            text.translate(1, 1);
        p.setFont(m_fonts[state]);
        QColor color = OleColor(m_colors[state]);
        if (!isEnabled())
            color = QColor(128, 128, 128);
        p.setPen(color);
        p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, m_caption);
    }
    // The saved hints go back on and every other hint off, undoing the two set above.
    p.setRenderHints(hints);
    p.setRenderHints(~hints, false);
}

void PushButton::RaiseClick()
{
    Sounds::Play(m_clickSound);
    Guard("Click", [this] { emit Click(); });
}

void PushButton::PerformClick()
{
    if (isEnabled())
        RaiseClick();
}

void PushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The focus moved here before this press arrived, so the lost-focus handler
    // of the control that had it has already run.
    m_down = true;
    update();
}

void PushButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasDown = m_down;
    m_down = false;
    update();
    // Qt follows a double click with a second release; the flag set in mouseDoubleClickEvent
    // swallows it, so a double click gives one Click, from the first press and release, and one
    // DblClick.
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    // A click needs a press that began here, an enabled button and a release still inside, so
    // dragging off before letting go cancels it.
    if (wasDown && isEnabled() && rect().contains(event->position().toPoint()))
        RaiseClick();
}

void PushButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_down = true;
    m_swallowRelease = true;
    update();
    if (isEnabled())
        Guard("DblClick", [this] { emit DblClick(); });
}

void PushButton::keyPressEvent(QKeyEvent *event)
{
    // A form that takes Return for itself (a dialog's OK) sees it first.
    const bool wasDown = m_keys.Down();
    // Keys m_keys doesn't take go to QWidget, which leaves them to the parent; a repaint is needed
    // only when the key changed the pressed look.
    if (!m_keys.TakePress(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_keys.Down() != wasDown)
        update();
}

void PushButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_keys.TakeRelease(*event))
        QWidget::keyReleaseEvent(event);
}

void PushButton::KeyReleased()
{
    update();
    if (isEnabled())
        RaiseClick();
}

void PushButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    if (isEnabled())
        Sounds::Play(m_mouseInSound);
    update();
    QWidget::enterEvent(event);
}

void PushButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void PushButton::focusOutEvent(QFocusEvent *event)
{
    // A key released here has clicked already (its wait settles first); one
    // still held is let go without a click.
    m_keys.LetGo();
    update();
    QWidget::focusOutEvent(event);
}

void PushButton::changeEvent(QEvent *event)
{
    // Disabling clears the mouse press and lets go of any held key, so the button doesn't stay
    // drawn pressed and no later release clicks.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_down = false;
        m_keys.LetGo();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace vlt::forms
