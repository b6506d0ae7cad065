#include "reservations/cardcanvas.h"

#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"
#include "reservations/cardtexts.h"

#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vlt {

namespace {

// A card's button picture laid on its panel's colour, as painting it there
// gives: an opaque copy, painted without blending its edges again at every
// painting. Null for a picture that the button scales.
QPixmap LaidPicture(const QPixmap &picture, const QSize &button, const QColor &panel)
{
    if (picture.isNull() || picture.size().scaled(button, Qt::KeepAspectRatio) != picture.size())
        return QPixmap();
    // Bounded: a few types, four looks each, two colours.
    static QHash<std::pair<qint64, QRgb>, QPixmap> s_laid;
    const std::pair<qint64, QRgb> key{picture.cacheKey(), panel.rgba()};
    const auto it = s_laid.constFind(key);
    if (it != s_laid.constEnd())
        return *it;
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(panel);
    {
        QPainter p(&laid);
        p.drawPixmap(0, 0, picture);
    }
    if (s_laid.size() >= 256)
        s_laid.clear();
    return *s_laid.insert(key, QPixmap::fromImage(laid));
}

} // namespace

CardCanvas::CardCanvas(QWidget *parent) : QWidget(parent), m_holder(new QWidget(this))
{
    setObjectName(QStringLiteral("pic_Scroller"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Its painting stays where it is when its height follows the cards: only
    // what a resize uncovers is painted, not the whole viewport again.
    setAttribute(Qt::WA_StaticContents);
    setMouseTracking(true);
    // The focus comes by the Tab key or with a press on a card's button, as
    // a shown button's would; a press on a panel leaves it where it is.
    setFocusPolicy(Qt::TabFocus);
    m_holder->setObjectName(QStringLiteral("pic_Cards"));
    m_holder->hide();
}

void CardCanvas::AddCard(forms::Label *panel, forms::PushButton *button, CardText *name, CardText *persons)
{
    m_cards.push_back(Card{panel, button, name, persons});
}

QRect CardCanvas::Place(const QPoint &topLeft)
{
    return QRect(topLeft, QSize(kPitchX, kPitchY));
}

void CardCanvas::RepaintPlace(const QRect &place)
{
    // Only the part the viewport shows: the rest is painted when a scroll
    // brings it into view.
    const QRect inView = place & QRect(QPoint(0, -y()), parentWidget() ? parentWidget()->size() : size());
    if (inView.isEmpty())
        return;
    // One rectangle around all that waits: the painter clips to a rectangle
    // faster than to a region of many, and a new day moves most cards in
    // view anyway.
    m_dirty |= inView;
    update(m_dirty);
}

CardCanvas::Look CardCanvas::LookOf(const Card &card)
{
    Look look;
    look.colour = card.panel->palette().color(QPalette::Window);
    look.button = card.button->geometry();
    // The plain picture only where the button paints nothing over it.
    if (card.button->Caption().isEmpty())
        look.laid = LaidPicture(card.button->Picture(), look.button.size(), look.colour);
    look.name = {card.name->Picture(look.colour), card.name->pos()};
    look.persons = {card.persons->Picture(look.colour), card.persons->pos()};
    return look;
}

void CardCanvas::CardChanged(int index, bool onlyMoved)
{
    if (index < 1 || std::size_t(index) >= m_cards.size())
        return;
    Card &card = m_cards[std::size_t(index)];
    if (!card.place.isNull())
        RepaintPlace(Place(card.place.topLeft()));
    card.place = card.panel->isHidden() ? QRect() : card.panel->geometry();
    if (!onlyMoved)
        card.lookTaken = false;
    if (!card.place.isNull())
        RepaintPlace(Place(card.place.topLeft()));
}

const CardCanvas::Look &CardCanvas::TakeLook(const Card &card) const
{
    if (!card.lookTaken) {
        card.look = LookOf(card);
        card.lookTaken = true;
    }
    return card.look;
}

bool CardCanvas::Shown(int index) const
{
    return index > 0 && std::size_t(index) < m_cards.size() && !m_cards[std::size_t(index)].place.isNull();
}

QRect CardCanvas::ButtonPlace(int index) const
{
    const Card &card = m_cards[std::size_t(index)];
    // The button stays where the card puts it.
    return card.button->geometry().translated(card.place.topLeft());
}

int CardCanvas::CardAt(const QPoint &at, bool *onButton) const
{
    for (std::size_t i = 1; i < m_cards.size(); ++i) {
        if (!m_cards[i].place.contains(at))
            continue;
        if (onButton)
            *onButton = ButtonPlace(int(i)).contains(at);
        return int(i);
    }
    if (onButton)
        *onButton = false;
    return 0;
}

std::vector<int> CardCanvas::Order() const
{
    std::vector<int> order;
    for (std::size_t i = 1; i < m_cards.size(); ++i)
        if (!m_cards[i].place.isNull())
            order.push_back(int(i));
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const QPoint pa = m_cards[std::size_t(a)].place.topLeft(), pb = m_cards[std::size_t(b)].place.topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return order;
}

bool CardCanvas::MoveMark(int &mark, int index)
{
    if (index == mark)
        return false;
    if (Shown(mark))
        RepaintPlace(ButtonPlace(mark));
    mark = index;
    if (Shown(index))
        RepaintPlace(ButtonPlace(index));
    return true;
}

void CardCanvas::SetHover(int index)
{
    if (!MoveMark(m_hover, index) || !Shown(index))
        return;
    const forms::PushButton *button = m_cards[std::size_t(index)].button;
    if (button->isEnabled())
        forms::Sounds::Play(button->MouseInSound());
}

void CardCanvas::SetFocusCard(int index)
{
    // A key released on the card that had the focus clicks it before the
    // focus goes on.
    if (index != m_focus)
        m_keys.Settle();
    if (MoveMark(m_focus, index))
        m_keys.LetGo();
}

bool CardCanvas::InView(int index) const
{
    const QRect view(QPoint(0, -y()), parentWidget() ? parentWidget()->size() : size());
    return Shown(index) && view.contains(m_cards[std::size_t(index)].place);
}

void CardCanvas::ShowFocusCard()
{
    if (Shown(m_focus) && !InView(m_focus))
        emit InViewWanted(m_cards[std::size_t(m_focus)].place);
}

int CardCanvas::PressedCard() const
{
    return m_keys.Down() && hasFocus() && Shown(m_focus) ? m_focus : 0;
}

void CardCanvas::FollowMouse()
{
    bool onButton = false;
    const int card = underMouse() ? CardAt(mapFromGlobal(QCursor::pos()), &onButton) : 0;
    SetHover(onButton ? card : 0);
}

void CardCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    bool onButton = false;
    const int card = CardAt(event->position().toPoint(), &onButton);
    m_pressed = card;
    if (card == 0)
        return;
    if (onButton) {
        // The focus moves first, so the lost-focus handler of the control
        // that had it has run before the click.
        setFocus(Qt::MouseFocusReason);
        SetFocusCard(card);
        m_buttonDown = card;
        RepaintPlace(ButtonPlace(card));
    } else {
        m_panelDown = card;
    }
}

void CardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int button = std::exchange(m_buttonDown, 0);
    const int panel = std::exchange(m_panelDown, 0);
    if (Shown(button))
        RepaintPlace(ButtonPlace(button));
    // A double click's release clicks nothing, also when its card is gone.
    if (std::exchange(m_swallowRelease, false))
        return;
    if (Shown(button)) {
        // As a button's: released over it, the press that began on it.
        if (ButtonPlace(button).contains(at))
            m_cards[std::size_t(button)].button->PerformClick();
    } else if (Shown(panel)) {
        forms::Label *label = m_cards[std::size_t(panel)].panel;
        if (label->geometry().contains(at))
            forms::Guard("Click", [label] { emit label->Click(); });
    }
}

void CardCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    bool onButton = false;
    const int card = event->button() == Qt::LeftButton ? CardAt(event->position().toPoint(), &onButton) : 0;
    if (card == 0 || card != m_pressed) {
        // A second press on another card than the first is a press.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A double click anywhere on a card is the first click alone: the card
    // has one click action and no double-click one. Its release clicks
    // nothing; the button's double click is its own event.
    m_swallowRelease = true;
    if (!onButton)
        return;
    m_buttonDown = card;
    RepaintPlace(ButtonPlace(card));
    forms::PushButton *button = m_cards[std::size_t(card)].button;
    if (button->isEnabled())
        forms::Guard("DblClick", [button] { emit button->DblClick(); });
}

void CardCanvas::mouseMoveEvent(QMouseEvent *event)
{
    bool onButton = false;
    const int card = CardAt(event->position().toPoint(), &onButton);
    SetHover(onButton ? card : 0);
    QWidget::mouseMoveEvent(event);
}

void CardCanvas::leaveEvent(QEvent *event)
{
    SetHover(0);
    QWidget::leaveEvent(event);
}

void CardCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool wasDown = m_keys.Down();
    if (!m_keys.TakePress(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!Shown(m_focus)) {
        // No card to press: the key does what it did without one.
        m_keys.LetGo();
        QWidget::keyPressEvent(event);
        return;
    }
    // Its repeats, and a press of a hold that has clicked, do nothing.
    if (wasDown || !m_keys.Down())
        return;
    // The card goes down where the user sees it.
    ShowFocusCard();
    RepaintPlace(ButtonPlace(m_focus));
}

void CardCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_keys.TakeRelease(*event))
        QWidget::keyReleaseEvent(event);
}

void CardCanvas::KeyReleased()
{
    if (!Shown(m_focus))
        return;
    RepaintPlace(ButtonPlace(m_focus));
    m_cards[std::size_t(m_focus)].button->PerformClick();
}

void CardCanvas::focusInEvent(QFocusEvent *event)
{
    // Tab comes to the first card in view, Shift+Tab to the last: the cards
    // the user sees (with none in view, the first or the last card).
    const bool tab = event->reason() == Qt::TabFocusReason;
    const bool backtab = event->reason() == Qt::BacktabFocusReason;
    std::vector<int> order = Order();
    if (!order.empty() && (!Shown(m_focus) || tab || backtab)) {
        std::vector<int> seen;
        std::copy_if(order.begin(), order.end(), std::back_inserter(seen), [this](int i) { return InView(i); });
        if (!seen.empty())
            order.swap(seen);
        SetFocusCard(backtab ? order.back() : order.front());
    }
    if (tab || backtab)
        ShowFocusCard();
    if (Shown(m_focus))
        RepaintPlace(ButtonPlace(m_focus));
    QWidget::focusInEvent(event);
}

void CardCanvas::focusOutEvent(QFocusEvent *event)
{
    // A key released here has clicked already (its wait settles first).
    m_keys.LetGo();
    if (Shown(m_focus))
        RepaintPlace(ButtonPlace(m_focus));
    QWidget::focusOutEvent(event);
}

bool CardCanvas::focusNextPrevChild(bool next)
{
    // Tab goes from card to card in listing order, and on from the last.
    const std::vector<int> order = Order();
    const auto at = std::find(order.begin(), order.end(), m_focus);
    if (at != order.end()) {
        if (next && at + 1 != order.end()) {
            SetFocusCard(*(at + 1));
            ShowFocusCard();
            return true;
        }
        if (!next && at != order.begin()) {
            SetFocusCard(*(at - 1));
            ShowFocusCard();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// The cards are painted where they meet the exposed part only: the canvas is
// as tall as all rows (and the viewport), but only the viewport's part of it
// is ever painted.
void CardCanvas::paintEvent(QPaintEvent *event)
{
    m_dirty = QRect();
    QPainter p(this);
    Paint(p, event->region(), false);
}

void CardCanvas::Paint(QPainter &p, const QRegion &exposed, bool fromControls) const
{
    // The background only around the cards: each card paints its whole place.
    QRegion bare = exposed;
    const QRect around = exposed.boundingRect();
    std::vector<int> meeting;
    for (std::size_t i = 1; i < m_cards.size(); ++i) {
        const Card &card = m_cards[i];
        const QRect panel = !fromControls ? card.place : card.panel->isHidden() ? QRect() : card.panel->geometry();
        if (panel.isNull() || !Place(panel.topLeft()).intersects(around))
            continue;
        meeting.push_back(int(i));
        bare -= Place(panel.topLeft());
    }
    for (const QRect &r : bare)
        p.fillRect(r, forms::OleColor(forms::kColorBackground));
    for (int i : meeting) {
        const Card &card = m_cards[std::size_t(i)];
        const bool down = i == m_buttonDown || (m_keys.Down() && i == m_focus && hasFocus());
        const int state = down ? 2 : i == m_hover ? 1 : 0;
        const bool focus = hasFocus() && i == m_focus;
        if (fromControls) {
            PaintCard(p, card, card.panel->geometry(), LookOf(card), state, focus);
            continue;
        }
        PaintCard(p, card, card.place, TakeLook(card), state, focus);
    }
}

void CardCanvas::PaintCard(QPainter &p, const Card &card, const QRect &panel, const Look &look, int state,
                           bool focus) const
{
    // The panel, and the outline's right and bottom line in the pixel
    // between it and its neighbours.
    const QRect place = Place(panel.topLeft());
    p.fillRect(panel, look.colour);
    p.fillRect(QRect(place.right(), place.top(), 1, place.height()), Qt::black);
    p.fillRect(QRect(place.left(), place.bottom(), place.width(), 1), Qt::black);
    const QRect button = look.button.translated(panel.topLeft());
    if (state == 0 && !focus && !look.laid.isNull())
        // What the button paints at rest: its picture, centred.
        p.drawPixmap(button.topLeft()
                         + QPoint((button.width() - look.laid.width()) / 2, (button.height() - look.laid.height()) / 2),
                     look.laid);
    else
        card.button->PaintFace(p, button.topLeft(), state, focus, look.colour,
                               look.laid.isNull() ? nullptr : &look.laid);
    p.drawPixmap(panel.topLeft() + look.name.at, look.name.picture);
    p.drawPixmap(panel.topLeft() + look.persons.at, look.persons.picture);
}

QImage CardCanvas::Surface() const
{
    QImage surface(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&surface);
    Paint(p, QRegion(surface.rect()), true);
    return surface;
}

} // namespace vlt
