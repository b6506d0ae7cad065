/*
 * Draws and drives the three-state check box. SetValue is where the value changes and
 * CheckStateChanged is raised, while Toggle adds the click sound and the Click signal on top of
 * it. A left click toggles only when its release lands inside the box after a press on it. Space
 * toggles once, at its release, through the held-key helper, which calls SpaceReleased. Box picks
 * the picture for the current state, falling back from the widget's own picture to the stored one
 * and then to a drawn square, and sizeHint and paintEvent both lay out around it.
 */
#include "platform/forms/checkbox.h"

#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/pics.h"
#include "platform/forms/sounds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>
#include <string>
#include <utility>

namespace vlt::forms {

namespace {
// Pixels between the box picture and the caption, used by both sizeHint and paintEvent so the
// measured and drawn layouts agree.
constexpr int kGap = 6;
}

CheckBox::CheckBox(QWidget *parent, const QString &caption)
    : QWidget(parent), m_caption(caption), m_foreColor(kColorAccent)
{
    // Strong focus lets Tab and a click give the box focus, so it receives the Space presses that
    // toggle it.
    setFocusPolicy(Qt::StrongFocus);
    setFont(DefaultFont());
}

void CheckBox::SetValue(int value)
{
    // The range check comes first, so a rejected value leaves m_value and the display untouched.
    if (value < Unchecked || value > Grayed)
        throw std::out_of_range("CheckBox value " + std::to_string(value) + " is not 0, 1 or 2");
    // Setting the same value again emits nothing.
    if (value == m_value)
        return;
    const int old = m_value;
    m_value = value;
    update();
    // The signal runs inside Guard, so a handler's exception is reported there and SetValue still
    // returns normally.
    Guard("CheckStateChanged", [&] { emit CheckStateChanged(old, value); });
}

void CheckBox::SetCaption(const QString &caption)
{
    m_caption = caption;
    // The caption width enters sizeHint, so layouts are told to ask again.
    updateGeometry();
    update();
}

void CheckBox::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    // The text is kept in m_toolTip for the property getter as well as being handed to the widget.
    SetPlainToolTip(this, text);
}

void CheckBox::SetPictureStateChecked(const QPixmap &picture)
{
    m_checked = picture;
    update();
}

void CheckBox::SetPictureStateUnchecked(const QPixmap &picture)
{
    m_unchecked = picture;
    update();
}

void CheckBox::SetForeColor(std::uint32_t color)
{
    m_foreColor = color;
    update();
}

QPixmap CheckBox::Box() const
{
    const QPixmap &own = m_value == Unchecked ? m_unchecked : m_checked;
    if (!own.isNull())
        return own;
    // Grayed counts as checked here, so only Unchecked uses the unchecked picture; paintEvent dims
    // a greyed box instead.
    QPixmap stored = Pics::Get(m_value == Unchecked ? QStringLiteral("img_Unchecked") : QStringLiteral("img_Checked"));
    if (!stored.isNull())
        return stored;
    // Without the program folder's pictures a plain box still shows the state.
    QPixmap plain(13, 13);
    plain.fill(Qt::transparent);
    QPainter p(&plain);
    p.setPen(OleColor(m_foreColor));
    p.drawRect(0, 0, 12, 12);
    if (m_value != Unchecked) {
        // Two strokes form a tick, from (3,6) down to (5,9) and up to (10,3).
        p.drawLine(3, 6, 5, 9);
        p.drawLine(5, 9, 10, 3);
    }
    return plain;
}

QSize CheckBox::sizeHint() const
{
    const QPixmap box = Box();
    const QFontMetrics fm(font());
    // Example: a 13-pixel box and a caption 40 pixels wide give 13 + 6 + 40 = 59. With no caption
    // the hint is just the box width, with no gap.
    const int textWidth = m_caption.isEmpty() ? 0 : kGap + fm.horizontalAdvance(m_caption);
    return QSize(box.width() + textWidth, qMax(box.height(), fm.height()));
}

void CheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap box = Box();
    // Centres the box vertically; a box taller than the widget gets a negative y and is clipped
    // equally top and bottom.
    const int y = (height() - box.height()) / 2;
    // Greyed and disabled both draw the box at half opacity; full opacity is restored before the
    // caption, which has its own colour rule.
    if (m_value == Grayed || !isEnabled())
        p.setOpacity(0.5);
    p.drawPixmap(0, y, box);
    p.setOpacity(1.0);
    if (m_caption.isEmpty())
        return;
    // The caption fills the width right of the gap and wraps within it.
    const QRect text(box.width() + kGap, 0, width() - box.width() - kGap, height());
    p.setPen(isEnabled() ? OleColor(m_foreColor) : QColor(128, 128, 128));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_caption);
    if (hasFocus()) {
        p.setPen(QPen(OleColor(m_foreColor), 1, Qt::DotLine));
        // The focus rectangle hugs the text's bounding box, one pixel wider on each side, rather
        // than the whole caption area.
        p.drawRect(QFontMetrics(font()).boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption)
                       .adjusted(-1, 0, 1, 0));
    }
}

void CheckBox::Toggle()
{
    // A user's click ticks what is not ticked (also a greyed box) and unticks a
    // ticked one.
    SetValue(m_value == Checked ? Unchecked : Checked);
    Sounds::Play(m_clickSound);
    Guard("Click", [this] { emit Click(); });
}

void CheckBox::mousePressEvent(QMouseEvent *event)
{
    // Only the press is remembered; the toggle waits for the release.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    else
        QWidget::mousePressEvent(event);
}

void CheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag is cleared on every left release, so a release with no press on this box does
    // nothing and the next click starts afresh.
    const bool was = m_pressed;
    m_pressed = false;
    // Example: press inside, drag out and release; the point is outside rect(), so the value
    // stays.
    if (was && isEnabled() && rect().contains(event->position().toPoint()))
        Toggle();
}

void CheckBox::keyPressEvent(QKeyEvent *event)
{
    // Space toggles at its release, as a click does: the key held, its
    // repeats do nothing.
    const keys::HeldKey::Press press = m_space.TakePress(*event);
    // Any result other than Other and New, such as a repeat, is swallowed without passing on.
    if (press == keys::HeldKey::Press::Other)
        QWidget::keyPressEvent(event);
    else if (press == keys::HeldKey::Press::New)
        m_spaceDown = true;
}

void CheckBox::keyReleaseEvent(QKeyEvent *event)
{
    // A release the helper does not claim goes on to QWidget; a claimed one reaches SpaceReleased
    // through the helper's callback.
    if (!m_space.TakeRelease(*event))
        QWidget::keyReleaseEvent(event);
}

void CheckBox::SpaceReleased()
{
    // std::exchange clears the flag in the same step, so one hold toggles at most once; a Space
    // hold that began on another widget never set the flag.
    if (std::exchange(m_spaceDown, false) && isEnabled())
        Toggle();
}

void CheckBox::enterEvent(QEnterEvent *event)
{
    // The mouse-in sound plays only while the box is enabled; the base handler runs either way.
    if (isEnabled())
        Sounds::Play(m_mouseInSound);
    QWidget::enterEvent(event);
}

void CheckBox::focusOutEvent(QFocusEvent *event)
{
    // A Space released here has toggled already (m_space settles first);
    // one still held is let go.
    m_spaceDown = false;
    QWidget::focusOutEvent(event);
}

void CheckBox::changeEvent(QEvent *event)
{
    // Disabling the box while Space is held drops the hold, so re-enabling it before the release
    // does not toggle.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_spaceDown = false;
    QWidget::changeEvent(event);
}

} // namespace vlt::forms
